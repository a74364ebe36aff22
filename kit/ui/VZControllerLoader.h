#pragma once
// Makes every screen, cell and custom view of the kit from a short name ("Leaderboard", "User"):
// an interface file found through the kit's resource bundle (then the main bundle) by the name's
// forms, or else a registered class. A game replaces a kit screen by shipping a file or a class
// under its own prefix and suffix (the override pair). The class records come from the kit's class
// registry, whose key setters also serve loadWithParamsDictionary.

#include "kit/kernel/VZSmartObject.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class VZClass;

// A controller that configures itself from the whole parameter dictionary (customLoader:).
class VZCustomLoader
{
public:
    virtual ~VZCustomLoader() = default;
    virtual void customLoader(const platform::Dictionary& params) = 0;
};

// A cell class made by the loader: it learns its short name, and its owner when it wants one.
class VZLoadableCell
{
public:
    virtual ~VZLoadableCell() = default;
    virtual void initVZTableCellHelper(const std::string& name) = 0;
    // Whether the cell takes an owner (setOwner:).
    [[nodiscard]] virtual bool respondsToSetOwner() const { return false; }
    virtual void setOwner(platform::Object* owner) {}
};

namespace VZControllerLoader
{

void setClassNamePrefix(const std::string& prefix);
void setAssetFileSuffix(const std::string& suffix);
// nullopt clears.
void setOverrideClassNamePrefix(std::optional<std::string> prefix);
void setOverrideAssetFileSuffix(std::optional<std::string> suffix);

[[nodiscard]] platform::Ref<platform::ViewController> load(const std::string& name, platform::Object* owner);
[[nodiscard]] platform::Ref<platform::ViewController>
loadWithParamsDictionary(const std::string& name, const platform::Dictionary& params,
                         platform::Object* owner);
[[nodiscard]] platform::Ref<platform::TableViewCell> loadCell(const std::string& name,
                                                              platform::Object* owner);
[[nodiscard]] platform::Ref<platform::View> loadView(const std::string& name, platform::Object* owner);
[[nodiscard]] const VZClass* getControllerClass(const std::string& name);
[[nodiscard]] const VZClass* getViewClass(const std::string& name);

// Hears each parameter that loadWithParamsDictionary was given and the page does not declare, after
// the product's log line; the test support installs one that fails the test that passed the key.
// Empty clears. Returns the handler it replaces, so that a test can put it back.
using UnknownKeyHandler = std::function<void(const std::string& page, const std::string& key)>;
UnknownKeyHandler setUnknownKeyHandler(UnknownKeyHandler handler);

// For tests and the driver: sees every candidate tried, as ("nib" or "class", name).
void setLookupObserver(std::function<void(const std::string& kind, const std::string& name)> observer);

} // namespace VZControllerLoader

// Which cell shows which resource class: the first entry for exactly that class wins.
class VZResourceControllerMap : public VZSmartObject
{
public:
    void addResource(const VZClass* resourceClass, const std::string& controllerName);
    // Empty when the class (exactly) has no entry.
    [[nodiscard]] std::optional<std::string> getControllerName(const VZClass* resourceClass) const;

private:
    struct ResourceDescription
    {
        const VZClass* resourceClass;
        std::string controllerName;
    };
    std::vector<ResourceDescription> m_entries;
};
