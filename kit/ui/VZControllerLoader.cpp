/*
 * Turns a short name into a controller, cell or view by trying a fixed series of candidates and
 * taking the first that yields an object of the wanted type. Interface files come before
 * registered classes, and the form for the current screen comes before the plain one. The override
 * names get a full round of their own before the base names do. All of this reads one shared
 * settings record, so prefixes and suffixes have to be set before the loads that need them. The
 * resource map at the end is separate and pairs resource classes with controller names.
 */
#include "kit/ui/VZControllerLoader.h"

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZNibLoader.h"
#include "kit/ui/VZUIContext.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <utility>

using platform::Object;
using platform::Ref;

namespace VZControllerLoader
{

namespace
{

struct Names
{
    std::string prefix;
    std::string suffix;
    // How much of the override pair is needed depends on the lookup. Controllers and cells need
    // both halves, views just the suffix, and the class queries just the prefix.
    std::optional<std::string> overridePrefix;
    std::optional<std::string> overrideSuffix;
    std::function<void(const std::string&, const std::string&)> observer;
    UnknownKeyHandler unknownKey;
};

Names& names()
{
    // Built on first use, so a setter called during static initialisation finds it ready.
    static Names n;
    return n;
}

// Called before each lookup, so the observer hears failed candidates too, in the order they are
// tried.
void tried(const char* kind, const std::string& name)
{
    if (names().observer)
        names().observer(kind, name);
}

// The first top-level object of the file named name (kit bundle first, then the main bundle) that
// is a T; empty when there is no file or no such object.
template <class T> Ref<T> loadObjectFromNib(const std::string& name, Object* owner)
{
    tried("nib", name);
    // A name that is not a confined relative path ends here, before any bundle is asked. The
    // observer has already heard it.
    if (!platform::isConfinedRelativePath(name + ".nib"))
        return {};
    std::optional<std::string> path;
    if (Ref<platform::Bundle> kit = vz::ui::resourceBundle())
        path = kit->pathForResource(name, "nib");
    if (!path || path->empty())
        if (Ref<platform::Bundle> main = platform::Bundle::mainBundle())
            path = main->pathForResource(name, "nib");
    if (!path || path->empty())
        return {};
    VZNibLoader::registerPlatformClasses();
    // The returned reference is taken while the loaded list still holds the object, because that
    // list goes away on return.
    for (const Ref<Object>& o : VZNibLoader::loadNibFile(*path, owner))
        if (auto* t = dynamic_cast<T*>(o.get()))
            return Ref<T>(t);
    return {};
}

const VZClass* classNamed(const std::string& name)
{
    tried("class", name);
    return vz::ClassRegistry::shared().named(name);
}

// The suffix goes into file names and the prefix into class names. For "Leaderboard" with prefix
// "VZ" and suffix "_A" on a large screen, the order is LeaderboardControllerIPad_A,
// LeaderboardController_A, then the class VZLeaderboardController. A large screen does not try the
// landscape form, even when turned.
Ref<platform::ViewController> loadOnce(const std::string& name, const std::string& prefix,
                                       const std::string& suffix, Object* owner)
{
    Ref<platform::ViewController> c;
    if (vz::ui::isLargeScreen())
        c = loadObjectFromNib<platform::ViewController>(name + "ControllerIPad" + suffix, owner);
    else if (vz::ui::isInLandscapeMode())
        c = loadObjectFromNib<platform::ViewController>(name + "ControllerLandscape" + suffix, owner);
    if (!c)
        c = loadObjectFromNib<platform::ViewController>(name + "Controller" + suffix, owner);
    if (c)
        return c;
    if (const VZClass* cls = classNamed(prefix + name + "Controller"))
    {
        Ref<Object> o = cls->make();
        if (auto* vc = dynamic_cast<platform::ViewController*>(o.get()))
            return Ref<platform::ViewController>(vc);
    }
    return {};
}

// Here the screen form stands before "Cell", as in "UserIPadCell" or "UserLandscapeCell". A cell
// from a file is returned as loaded; the set-up further down is for cells made from a class.
Ref<platform::TableViewCell> loadCellOnce(const std::string& name, const std::string& prefix,
                                          const std::string& suffix, Object* owner)
{
    Ref<platform::TableViewCell> c;
    if (vz::ui::isLargeScreen())
        c = loadObjectFromNib<platform::TableViewCell>(name + "IPadCell" + suffix, owner);
    else if (vz::ui::isInLandscapeMode())
        c = loadObjectFromNib<platform::TableViewCell>(name + "LandscapeCell" + suffix, owner);
    if (!c)
        c = loadObjectFromNib<platform::TableViewCell>(name + "Cell" + suffix, owner);
    if (c)
        return c;
    const VZClass* cls = classNamed(prefix + name + "Cell");
    Ref<Object> o = cls ? cls->make() : Ref<Object>();
    // One check covers both an unregistered class and one that is no table cell, since the cast of
    // an empty reference also gives null.
    auto* cell = dynamic_cast<platform::TableViewCell*>(o.get());
    if (!cell)
        return {};
    // The cell learns its name before its owner, and gets the owner only if it says that it takes
    // one. Other cells get the plain style with the short name as the second argument.
    if (auto* loadable = dynamic_cast<VZLoadableCell*>(cell))
    {
        loadable->initVZTableCellHelper(name);
        if (loadable->respondsToSetOwner())
            loadable->setOwner(owner);
    }
    else
        cell->initWithStyle(platform::TableViewCellStyle::Default, name);
    return Ref<platform::TableViewCell>(cell);
}

// Unlike the two loaders above, a large screen in landscape also tries the landscape file when it
// has no tablet file. There is no fall back to a class.
Ref<platform::View> loadViewOnce(const std::string& name, const std::string& suffix, Object* owner)
{
    Ref<platform::View> v;
    if (vz::ui::isLargeScreen())
        v = loadObjectFromNib<platform::View>(name + "IPad" + suffix, owner);
    if (!v && vz::ui::isInLandscapeMode())
        v = loadObjectFromNib<platform::View>(name + "Landscape" + suffix, owner);
    if (!v)
        v = loadObjectFromNib<platform::View>(name + suffix, owner);
    return v;
}

} // namespace

void setClassNamePrefix(const std::string& prefix)
{
    names().prefix = prefix;
}

void setAssetFileSuffix(const std::string& suffix)
{
    names().suffix = suffix;
}

void setOverrideClassNamePrefix(std::optional<std::string> prefix)
{
    names().overridePrefix = std::move(prefix);
}

void setOverrideAssetFileSuffix(std::optional<std::string> suffix)
{
    names().overrideSuffix = std::move(suffix);
}

UnknownKeyHandler setUnknownKeyHandler(UnknownKeyHandler handler)
{
    return std::exchange(names().unknownKey, std::move(handler));
}

void setLookupObserver(std::function<void(const std::string&, const std::string&)> observer)
{
    names().observer = std::move(observer);
}

Ref<platform::ViewController> load(const std::string& name, Object* owner)
{
    // The override round runs through files and class before the base round starts, so an override
    // class wins over a base file.
    const Names& n = names();
    if (n.overridePrefix && n.overrideSuffix)
        if (auto c = loadOnce(name, *n.overridePrefix, *n.overrideSuffix, owner))
            return c;
    return loadOnce(name, n.prefix, n.suffix, owner);
}

Ref<platform::ViewController> loadWithParamsDictionary(const std::string& name,
                                                       const platform::Dictionary& params, Object* owner)
{
    Ref<platform::ViewController> c = load(name, owner);
    if (!c)
        return {};
    // Such a controller takes the whole dictionary itself, so no setters run and no key is
    // reported as unknown.
    if (auto* custom = dynamic_cast<VZCustomLoader*>(c.get()))
    {
        custom->customLoader(params);
        return c;
    }
    // Only the parameters the class declares are set; the rest are logged and skipped.
    const VZClass* cls = vz::ClassRegistry::shared().classOf(*c);
    for (const auto& [key, value] : params)
    {
        // An empty key, or a controller whose class has no record, counts as unknown and does not
        // stop the remaining keys.
        const VZClass::PropertySetter* set = cls && !key.empty() ? cls->setterFor(key) : nullptr;
        if (set)
            (*set)(*c, value);
        else
        {
            platform::log("ControllerLoader received unknown key " + key + " = " + value.stringValue());
            if (names().unknownKey)
                names().unknownKey(name, key);
        }
    }
    return c;
}

Ref<platform::TableViewCell> loadCell(const std::string& name, Object* owner)
{
    const Names& n = names();
    Ref<platform::TableViewCell> cell;
    if (n.overridePrefix && n.overrideSuffix)
        cell = loadCellOnce(name, *n.overridePrefix, *n.overrideSuffix, owner);
    if (!cell)
        cell = loadCellOnce(name, n.prefix, n.suffix, owner);
    // Tablet rows are at least 60 high.
    if (cell && vz::ui::isLargeScreen() && cell->frame().size.height < 60)
    {
        platform::Rect f = cell->frame();
        f.size.height = 60;
        cell->setFrame(f);
    }
    return cell;
}

Ref<platform::View> loadView(const std::string& name, Object* owner)
{
    const Names& n = names();
    if (n.overrideSuffix)
        if (auto v = loadViewOnce(name, *n.overrideSuffix, owner))
            return v;
    return loadViewOnce(name, n.suffix, owner);
}

// Asks the class registry alone, so a controller that exists just as an interface file gives null
// here although load would find it.
const VZClass* getControllerClass(const std::string& name)
{
    const Names& n = names();
    if (n.overridePrefix)
        if (const VZClass* c = classNamed(*n.overridePrefix + name + "Controller"))
            return c;
    return classNamed(n.prefix + name + "Controller");
}

const VZClass* getViewClass(const std::string& name)
{
    const Names& n = names();
    if (n.overridePrefix)
        if (const VZClass* c = classNamed(*n.overridePrefix + name + "View"))
            return c;
    return classNamed(n.prefix + name + "View");
}

} // namespace VZControllerLoader

// Entries are searched in the order added, so a later entry for the same class has no effect.
void VZResourceControllerMap::addResource(const VZClass* resourceClass, const std::string& controllerName)
{
    m_entries.push_back({resourceClass, controllerName});
}

std::optional<std::string> VZResourceControllerMap::getControllerName(const VZClass* resourceClass) const
{
    for (const auto& e : m_entries)
        if (e.resourceClass == resourceClass)
            return e.controllerName;
    return std::nullopt;
}
