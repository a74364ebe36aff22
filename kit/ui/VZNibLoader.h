#pragma once
// Interface files of ours: JSON that lists objects (a class from the class registry, a frame,
// properties set through the class's key setters, subviews, a controller's view), outlets and
// actions. Loading makes the objects, connects the outlets (owner or object → object) and the
// actions (control, event, selector resolved by the target), then sends awakeFromNib to every
// object that takes part, and returns the top-level objects in file order.
//
//   {"objects": [{"id": "cell", "class": "UITableViewCell", "frame": [0, 0, 320, 44], "tag": 1,
//                 "properties": {"text": "..."}, "subviews": [ ... ], "view": { ... }}],
//    "outlets": [{"from": "owner", "name": "cell", "to": "cell"}],
//    "actions": [{"control": "button", "event": "touchUpInside", "target": "owner",
//                 "selector": "done:"}]}

#include "platform/foundation/Object.h"
#include "platform/ui/Control.h"

#include <string>
#include <vector>

class VZClass;

// What an owner or a loaded object offers the loader.
class VZNibParticipant
{
public:
    virtual ~VZNibParticipant() = default;
    // False when the object has no outlet of that name.
    virtual bool setOutlet(const std::string& name, platform::Object* object) { return false; }
    // The action for a selector name; empty when the object has none.
    virtual platform::Control::Action actionForSelector(const std::string& selector) { return {}; }
    virtual void awakeFromNib() {}
};

namespace VZNibLoader
{

// Registers the platform's classes under their interface-file names ("UIView", "UILabel",
// "UIButton", "UIImageView", "UITableViewCell", "UIViewController", "UITextField", "UIScrollView",
// "UISwitch"). Idempotent.
void registerPlatformClasses();

// The top-level objects of the file; empty (and a log line) when the file cannot be read, is not
// our JSON, or names an unknown class. owner may be nullptr.
[[nodiscard]] std::vector<platform::Ref<platform::Object>>
loadNibFile(const std::string& path, platform::Object* owner, std::string* error = nullptr);

} // namespace VZNibLoader
