/*
 * Builds the object tree that a JSON interface file describes, then wires it up. loadNibFile()
 * reads and decodes the file; build() makes each object through the class registry and hands it to
 * configure(), which sets its properties and calls build() again for nested views. A Loaded record
 * travels through that recursion and collects the objects, their ids and the reason for a failure.
 * Outlets and actions are connected once the whole tree exists, and awakeFromNib() comes last. A
 * broken structure fails the whole file, while a property or connection that cannot be set is
 * logged and passed over.
 */
#include "kit/ui/VZNibLoader.h"

#include "kit/kernel/VZClass.h"
#include "kit/kernel/VZJsonCoder.h"
#include "kit/ui/VZImageView.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

using platform::Object;
using platform::Ref;
using platform::Value;
using platform::View;

namespace VZNibLoader
{

namespace
{

// An interface file is a screen's layout: a few kilobytes. Anything far larger is not ours.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// Shared by one load. byId serves the connections, and a repeated id leaves the later object in
// place. all also holds objects without an id, so that they can be woken, and its references keep
// everything alive until the load ends.
struct Loaded
{
    std::map<std::string, Ref<Object>> byId;
    std::vector<Ref<Object>> all;
    std::string error;
};

// Reads four numbers in the order of the rectangle's members, such as [10, 20, 100, 44]. An array
// of another length gives the zero rectangle, with no log entry.
platform::Rect rectOf(const Value& v)
{
    const platform::Array& a = v.array();
    if (a.size() != 4)
        return {};
    return {float(a[0].doubleValue()), float(a[1].doubleValue()), float(a[2].doubleValue()),
            float(a[3].doubleValue())};
}

// Two numbers are white and alpha, four are red, green, blue and alpha: [0.5, 1] is an opaque mid
// grey. The numbers are passed on unscaled. Another length, or a value that is not an array, gives
// nothing, which the caller reports.
std::optional<platform::Ref<platform::Color>> colorOf(const Value& v)
{
    if (!v.isArray())
        return std::nullopt;
    const platform::Array& a = v.array();
    auto c = [&](std::size_t i) { return float(a[i].doubleValue()); };
    if (a.size() == 2)
        return platform::Color::colorWithWhite(c(0), c(1));
    if (a.size() == 4)
        return platform::Color::colorWithRed(c(0), c(1), c(2), c(3));
    return std::nullopt;
}

// "bold 14", "italic 12" or "14": the system font of that face and size.
platform::Ref<platform::Font> fontOf(const Value& v)
{
    // The first word is read as the face before it is known whether a size follows. "bold 14"
    // gives face "bold" and size "14". For "14" the second read fails, so the word moves over to
    // size and the face is left empty, which selects the regular font.
    std::istringstream words(v.stringValue());
    std::string face, size;
    words >> face;
    if (!(words >> size))
        size = std::exchange(face, "");
    // The whole word must be a number, so "14pt" is refused because end stops at the "p". Writing
    // the range test as a negation also refuses NaN, which fails every comparison. Zero is out and
    // 200 is still in.
    char* end = nullptr;
    const float points = std::strtof(size.c_str(), &end);
    if (size.empty() || *end || !(points > 0 && points <= 200))
        return {};
    if (face.empty())
        return platform::Font::systemFontOfSize(points);
    if (face == "bold")
        return platform::Font::boldSystemFontOfSize(points);
    if (face == "italic")
        return platform::Font::italicSystemFontOfSize(points);
    return {};
}

// The match is exact, including case: "Center" does not find "center" and gives nothing.
template <class E>
std::optional<E> enumOf(const Value& v, std::initializer_list<std::pair<const char*, E>> names)
{
    for (const auto& [name, e] : names)
        if (v.stringValue() == name)
            return e;
    return std::nullopt;
}

// A label's text attributes. False when the key is not one of them; a value that does not read
// is logged and skipped.
bool setLabelProperty(platform::Label& label, const std::string& key, const Value& v)
{
    // Tells a known key with a bad value apart from an unknown key. Both good and bad values end
    // in true, so configure() does not go on to look for a setter and log the same key again.
    bool ok = true;
    if (key == "font")
    {
        if (auto font = fontOf(v))
            label.setFont(font);
        else
            ok = false;
    }
    else if (key == "textColor" || key == "shadowColor")
    {
        auto color = colorOf(v);
        if (!color)
            ok = false;
        else if (key == "textColor")
            label.setTextColor(*color);
        else
            label.setShadowColor(*color);
    }
    else if (key == "shadowOffset")
    {
        if (v.isArray() && v.array().size() == 2)
            label.setShadowOffset({float(v.array()[0].doubleValue()), float(v.array()[1].doubleValue())});
        else
            ok = false;
    }
    else if (key == "numberOfLines")
        label.setNumberOfLines(int(v.integerValue()));
    else if (key == "adjustsFontSizeToFitWidth")
        label.setAdjustsFontSizeToFitWidth(v.boolValue());
    else if (key == "minimumFontSize")
        label.setMinimumFontSize(float(v.doubleValue()));
    else if (key == "lineBreakMode")
    {
        using M = platform::LineBreakMode;
        if (auto m = enumOf<M>(v, {{"wordWrap", M::WordWrap},
                                   {"characterWrap", M::CharacterWrap},
                                   {"clip", M::Clip},
                                   {"headTruncation", M::HeadTruncation},
                                   {"tailTruncation", M::TailTruncation},
                                   {"middleTruncation", M::MiddleTruncation}}))
            label.setLineBreakMode(*m);
        else
            ok = false;
    }
    else if (key == "textAlignment")
    {
        using A = platform::TextAlignment;
        if (auto a = enumOf<A>(v, {{"left", A::Left}, {"center", A::Center}, {"right", A::Right}}))
            label.setTextAlignment(*a);
        else
            ok = false;
    }
    else
        return false;
    if (!ok)
        platform::log("interface file: UILabel " + key + " cannot be " +
                      VZJsonCoder::encodeObject(v).value_or("that"));
    return true;
}

// The keys every view and the common controls take, before the class's own setters.
bool setCommonProperty(Object& o, const std::string& key, const Value& v)
{
    // True means the key is dealt with. configure() asks here first, so a class setter registered
    // under a key handled here, such as "hidden" on a view, is not reached from a file.
    auto* view = dynamic_cast<View*>(&o);
    if (!view)
    {
        // Of the objects that are not views, only controllers have a common key, their title.
        // Everything else is left to the class's own setters.
        if (auto* vc = dynamic_cast<platform::ViewController*>(&o); vc && key == "title")
        {
            vc->setTitle(v.stringValue());
            return true;
        }
        return false;
    }
    // The keys shared by all views are tested before a label's attributes, because the label
    // branch hands over whatever is left and returns its answer directly.
    if (key == "hidden")
        view->setHidden(v.boolValue());
    else if (key == "alpha")
        view->setAlpha(float(v.doubleValue()));
    else if (key == "tag")
        view->setTag(int(v.integerValue()));
    else if (key == "autoresizingMask")
        view->setAutoresizingMask(unsigned(v.integerValue()));
    else if (key == "userInteractionEnabled")
        view->setUserInteractionEnabled(v.boolValue());
    else if (key == "accessibilityLabel")
        view->setAccessibilityLabel(v.stringValue());
    else if (key == "text" && dynamic_cast<platform::Label*>(view))
        static_cast<platform::Label*>(view)->setText(v.stringValue());
    else if (key == "text" && dynamic_cast<platform::TextField*>(view))
        static_cast<platform::TextField*>(view)->setText(v.stringValue());
    else if (key == "placeholder" && dynamic_cast<platform::TextField*>(view))
        static_cast<platform::TextField*>(view)->setPlaceholder(v.stringValue());
    else if (key == "title" && dynamic_cast<platform::Button*>(view))
        static_cast<platform::Button*>(view)->setTitleForAllStates(v.stringValue());
    else if (auto* label = dynamic_cast<platform::Label*>(view))
        return setLabelProperty(*label, key, v);
    else
        return false;
    return true;
}

// Declared ahead because configure() and build() call each other.
Ref<Object> build(const Value& desc, Loaded& out, int depth);

// Applies a description to an object that build() has already made and recorded. False means that
// out.error holds the reason and the whole file is given up.
bool configure(Object& o, const Value& desc, Loaded& out, int depth)
{
    auto* view = dynamic_cast<View*>(&o);
    // build() has already started plain views and picture views from this frame. A table cell is
    // started from its style alone, so this is where it gets its frame.
    if (const Value* f = desc.dictionary().find("frame"); f && view)
        view->setFrame(rectOf(*f));
    if (const Value* t = desc.dictionary().find("tag"); t && view)
        view->setTag(int(t->integerValue()));
    // May be null for an object whose class the registry does not know. The setter lookup and the
    // log text below both allow for that.
    const VZClass* cls = vz::ClassRegistry::shared().classOf(o);
    if (const Value* props = desc.dictionary().find("properties"))
        for (const auto& [key, value] : props->dictionary())
        {
            if (setCommonProperty(o, key, value))
                continue;
            if (const VZClass::PropertySetter* set = cls ? cls->setterFor(key) : nullptr)
                (*set)(o, value);
            else
                platform::log("interface file: " + std::string(cls ? cls->name() : "object") +
                              " has no property " + key);
        }
    // Children are added in file order, so a later entry lies above an earlier one where they
    // overlap.
    if (const Value* subs = desc.dictionary().find("subviews"))
        for (const Value& s : subs->array())
        {
            Ref<Object> child = build(s, out, depth + 1);
            // build() has already filled in the error, so it is passed up unchanged.
            if (!child)
                return false;
            auto* cv = dynamic_cast<View*>(child.get());
            if (!view || !cv)
            {
                out.error = "a subview that is not a view, or of an object that is not one";
                return false;
            }
            // A cell's subviews go in its content view.
            if (auto* cell = dynamic_cast<platform::TableViewCell*>(view))
                cell->contentView()->addSubview(cv);
            else
                view->addSubview(cv);
        }
    if (const Value* v = desc.dictionary().find("view"))
    {
        auto* vc = dynamic_cast<platform::ViewController*>(&o);
        Ref<Object> child = build(*v, out, depth + 1);
        auto* cv = child ? dynamic_cast<View*>(child.get()) : nullptr;
        if (!vc || !cv)
        {
            // A child that failed to build has left its own, more exact reason, such as an unknown
            // class deep inside it. The general text is used only when there is none.
            if (out.error.empty())
                out.error = "a \"view\" that is not a view, or of an object that is not a controller";
            return false;
        }
        vc->setView(Ref<View>(cv));
    }
    return true;
}

// Makes one object, records it and then configures it with everything below it. A null result
// always comes with a reason in out.error. Objects made before the failure stay in the record,
// which loadNibFile() discards.
Ref<Object> build(const Value& desc, Loaded& out, int depth)
{
    // Top-level objects have depth 0, so depth 64 is still accepted and 65 is refused. The limit
    // bounds the recursion, and with it the stack a file can use up.
    if (depth > 64)
    {
        out.error = "objects nested too deep";
        return {};
    }
    if (desc.kind() != Value::Kind::Dictionary)
    {
        out.error = "an object that is not a JSON object";
        return {};
    }
    const std::string className = desc.dictionary()["class"].stringValue();
    const VZClass* cls = vz::ClassRegistry::shared().named(className);
    // The new object still needs its initializer. The branches below go from the special kinds to
    // the general one: a cell or a picture view is a View too, and would be started the wrong way
    // if the plain case came first.
    Ref<Object> o = cls ? cls->make() : Ref<Object>();
    if (!o)
    {
        out.error = "unknown class \"" + className + "\"";
        return {};
    }
    // initWithCoder: views start from their frame, cells from their style.
    if (auto* cell = dynamic_cast<platform::TableViewCell*>(o.get()))
        cell->initWithStyle(platform::TableViewCellStyle::Default,
                            desc.dictionary()["reuseIdentifier"].stringValue());
    else if (auto* picture = dynamic_cast<VZImageView*>(o.get()))
    {
        // A picture view from a file scales its picture, shows a wait indicator and cross-fades.
        if (!picture->initWithCoder(desc.dictionary().contains("frame") ? rectOf(desc.dictionary()["frame"])
                                                                        : platform::Rect{}))
        {
            out.error = "a VZImageView that cannot be made";
            return {};
        }
    }
    else if (auto* view = dynamic_cast<View*>(o.get()))
        view->initWithFrame(desc.dictionary().contains("frame") ? rectOf(desc.dictionary()["frame"])
                                                                : platform::Rect{});
    if (const Value* id = desc.dictionary().find("id"))
        out.byId[id->stringValue()] = o;
    // Recorded before configure() makes the children, so a parent stands ahead of its children in
    // the list and is woken before them.
    out.all.push_back(o);
    if (!configure(*o, desc, out, depth))
        return {};
    return o;
}

// Gives 0 for a name it does not know, which loadNibFile() takes as no event and leaves the action
// unconnected. Names are case-sensitive, and each action entry names one event.
unsigned eventNamed(const std::string& name)
{
    static const std::map<std::string, unsigned> events = {
        {"touchDown", platform::ControlEventTouchDown},
        {"touchUpInside", platform::ControlEventTouchUpInside},
        {"touchUpOutside", platform::ControlEventTouchUpOutside},
        {"touchDragExit", platform::ControlEventTouchDragExit},
        {"valueChanged", platform::ControlEventValueChanged},
        {"editingChanged", platform::ControlEventEditingChanged},
        {"editingDidEndOnExit", platform::ControlEventEditingDidEndOnExit},
    };
    auto it = events.find(name);
    return it == events.end() ? 0 : it->second;
}

} // namespace

// Has to run before a file that uses these names is loaded, or build() reports an unknown class.
// Repeated calls do nothing, since finding "UIView" is taken to mean that the whole set is there.
void registerPlatformClasses()
{
    auto& r = vz::ClassRegistry::shared();
    if (r.named("UIView"))
        return;
    // Kept as the parent class for the view types below. The controller is defined without it
    // because it is not a view.
    const VZClass* view = r.define<View>("UIView");
    r.define<platform::Label>("UILabel", view);
    r.define<platform::Button>("UIButton", view);
    r.define<platform::ImageView>("UIImageView", view);
    r.define<platform::TableViewCell>("UITableViewCell", view);
    r.define<platform::TextField>("UITextField", view);
    r.define<platform::ScrollView>("UIScrollView", view);
    r.define<platform::Switch>("UISwitch", view);
    r.define<platform::ViewController>("UIViewController");
}

// Returns the top-level objects in file order. A failure and a file without objects both give an
// empty list, so only the error text tells them apart. It is written on failure alone and not
// cleared on success, so pass in an empty string.
std::vector<Ref<Object>> loadNibFile(const std::string& path, Object* owner, std::string* error)
{
    auto fail = [&](const std::string& why)
    {
        platform::log("interface file " + path + ": " + why);
        if (error)
            *error = why;
        return std::vector<Ref<Object>>{};
    };
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // Checked before decoding, so an oversized text is never parsed. Exactly 1,048,576 bytes still
    // pass.
    if (text.str().size() > kMaxFileBytes)
        return fail("too large");
    std::string jsonError;
    std::optional<Value> doc = VZJsonCoder::decodeJsonValue(text.str(), &jsonError);
    // Valid JSON whose root is, say, an array leaves jsonError empty, and the message then says
    // that it is not an object.
    if (!doc || doc->kind() != Value::Kind::Dictionary)
        return fail("not an interface file (" + (jsonError.empty() ? "not a JSON object" : jsonError) + ")");
    Loaded loaded;
    std::vector<Ref<Object>> top;
    if (const Value* objects = doc->dictionary().find("objects"))
        for (const Value& desc : objects->array())
        {
            Ref<Object> o = build(desc, loaded, 0);
            // One bad object ends the load. Nothing has been connected or woken yet, so the
            // objects built so far can simply be let go.
            if (!o)
                return fail(loaded.error);
            top.push_back(o);
        }
    // "owner" is tested first, so an object in the file with that id cannot be reached by a
    // connection. Unknown ids, and "owner" when the caller gave none, come back as null.
    auto find = [&](const std::string& id) -> Object*
    {
        if (id == "owner")
            return owner;
        auto it = loaded.byId.find(id);
        return it == loaded.byId.end() ? nullptr : it->second.get();
    };
    if (const Value* outlets = doc->dictionary().find("outlets"))
        for (const Value& o : outlets->array())
        {
            const std::string name = o.dictionary()["name"].stringValue();
            Object* from = find(o.dictionary()["from"].stringValue());
            Object* to = find(o.dictionary()["to"].stringValue());
            auto* p = dynamic_cast<VZNibParticipant*>(from);
            // A source that takes no outlets, a target that was not found and a name the source
            // refuses all end here. The load carries on without that outlet.
            if (!p || !to || !p->setOutlet(name, to))
                platform::log("interface file " + path + ": outlet " + name + " not connected");
        }
    if (const Value* actions = doc->dictionary().find("actions"))
        for (const Value& a : actions->array())
        {
            auto* control = dynamic_cast<platform::Control*>(find(a.dictionary()["control"].stringValue()));
            Object* target = find(a.dictionary()["target"].stringValue());
            const std::string selector = a.dictionary()["selector"].stringValue();
            const unsigned event = eventNamed(a.dictionary()["event"].stringValue());
            auto* p = dynamic_cast<VZNibParticipant*>(target);
            platform::Control::Action action =
                p ? p->actionForSelector(selector) : platform::Control::Action();
            // All three parts are needed: an object that is a control, a known event and an action
            // that the target offers for the selector.
            if (!control || !event || !action)
            {
                platform::log("interface file " + path + ": action " + selector + " not connected");
                continue;
            }
            control->addTarget(target, std::move(action), event);
        }
    // Everything is connected: now each object wakes.
    for (auto& o : loaded.all)
        if (auto* p = dynamic_cast<VZNibParticipant*>(o.get()))
            p->awakeFromNib();
    // The id table and the full list go away with loaded. The caller reaches nested objects
    // through their parents or through the outlets connected above.
    return top;
}

} // namespace VZNibLoader
