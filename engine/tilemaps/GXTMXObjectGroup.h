#pragma once
// The free-form objects of one object group of a TMX map, each a dictionary ("name", "type", "x",
// "y", "width", "height" and its own properties), and the group's properties.

#include "engine/base/GXTypes.h"

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

class GXTMXObjectGroup : public platform::Object
{
public:
    [[nodiscard]] const std::string& groupName() const { return groupName_; }
    void setGroupName(std::string n) { groupName_ = std::move(n); }
    [[nodiscard]] CGPoint positionOffset() const { return positionOffset_; }
    void setPositionOffset(CGPoint p) { positionOffset_ = p; }
    [[nodiscard]] const std::vector<platform::Dictionary>& objects() const { return objects_; }
    [[nodiscard]] std::vector<platform::Dictionary>& objects() { return objects_; }
    [[nodiscard]] const platform::Dictionary& properties() const { return properties_; }
    [[nodiscard]] platform::Dictionary& properties() { return properties_; }

    // The first object whose "name" equals the name; nullptr when none.
    [[nodiscard]] const platform::Dictionary* objectNamed(const std::string& name) const;
    // nullptr when absent.
    [[nodiscard]] const platform::Value* propertyNamed(const std::string& name) const;

private:
    std::string groupName_;
    CGPoint positionOffset_{};
    std::vector<platform::Dictionary> objects_;
    platform::Dictionary properties_;
};
