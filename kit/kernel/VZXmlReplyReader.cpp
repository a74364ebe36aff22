#include "kit/kernel/VZXmlReplyReader.h"

#include "kit/kernel/VZXmlRun.h"
#include "platform/foundation/Log.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace
{

// A field's value held until its resource's id is read (or the resource ends).
struct HeldField
{
    const VZFieldDescription* field;
    std::string text;
    platform::Ref<platform::Object> object;
    VZObjectList list;
};

} // namespace

// The reader's state between events: the open elements it reads, innermost last, while everything
// it skips is only counted.
struct VZXmlReplyReader::Events
{
    enum class Kind : std::uint8_t
    {
        Root,
        Resource, // an object being filled
        Id,       // a resource's first "id" child
        Text,     // a plain field's child
        Array,    // an array field's child
    };

    // A class's field map, asked of the handler once per class, and the fields its last resource's
    // children were, by position: the resources of a reply hold their fields in one order nearly
    // always, so the field of the child at a position is first looked for where the last one was.
    struct ClassFields
    {
        const VZClass* cls;
        const VZResourceDataMap* fields;
        std::vector<const VZFieldDescription*> byPosition;
    };
    static constexpr std::size_t kPositionsKept = 64;

    // One open element. Frames are kept and reused as the nesting goes up and down, so that an
    // element read costs no allocation of its own.
    struct Frame
    {
        Kind kind = Kind::Root;
        // The field of the enclosing resource this element sets (none for a child of the root or an
        // array's item).
        const VZFieldDescription* field = nullptr;
        // Resource:
        platform::Ref<platform::Object> object;
        const VZResourceDataMap* fields = nullptr;
        ClassFields* known = nullptr; // its class's field map and children seen before
        std::size_t children = 0;
        bool idStarted = false;
        bool idRead = false;
        std::vector<HeldField> held;
        // Array:
        VZObjectList list;
    };

    // Room for the deepest nesting the run lets through, so that a frame held by reference stays put.
    Events(const VZResourceNameMap& n, Handler& h) : names(n), handler(h)
    {
        frames.reserve(VZXmlDocument::kMaxDepth + 1);
    }

    // The events: what is skipped is only counted, inline; the rest is read out of line, so that
    // the parser's call for a skipped element stays small.
    [[gnu::always_inline]] void start(const char* name, const char** attributes)
    {
        if (skipped > 0)
            ++skipped;
        else
            startElement(name, attributes);
    }
    [[gnu::always_inline]] void end()
    {
        if (skipped == 0)
            endElement();
        else if (--skipped == 0 && depth > 0 &&
                 (frames[depth - 1].kind == Kind::Text || frames[depth - 1].kind == Kind::Id))
            textTarget = &value;
    }
    [[gnu::always_inline]] void text(const char* s, int len)
    {
        if (textTarget)
            textTarget->append(s, static_cast<std::size_t>(len));
    }

    [[gnu::noinline]] void startElement(const char* name, const char** attributes)
    {
        if (!captured.empty())
        {
            capture(name, attributes);
            return;
        }
        if (depth == 0)
        {
            if (!handler.readsRoot(name))
            {
                declined = true;
                run->stop("declined");
                return;
            }
            push(Kind::Root, nullptr);
            return;
        }
        Frame& top = frames[depth - 1];
        switch (top.kind)
        {
        case Kind::Resource:
            startField(top, name);
            return;
        case Kind::Root:
            startPart(name, attributes);
            return;
        case Kind::Array:
            startResourceOrSkip(names.getTypeNamed(name));
            return;
        case Kind::Id:
        case Kind::Text:
            // The text of an element inside a field is not the field's.
            skipped = 1;
            textTarget = nullptr;
            return;
        }
    }

    [[gnu::noinline]] void endElement()
    {
        if (!captured.empty())
        {
            VZPointer<VZXmlElement> done = std::move(captured.back());
            captured.pop_back();
            if (captured.empty())
            {
                textTarget = nullptr;
                handler.element(std::move(done));
            }
            else
                textTarget = &captured.back()->m_text;
            return;
        }
        if (depth == 0)
            return;
        Frame& closing = frames[--depth];
        Frame* parent = depth > 0 ? &frames[depth - 1] : nullptr;
        switch (closing.kind)
        {
        case Kind::Text:
            textTarget = nullptr;
            set(*parent, closing.field, value);
            return;
        case Kind::Resource:
        {
            for (HeldField& h : closing.held)
                apply(closing, h);
            closing.held.clear();
            platform::Ref<platform::Object> object = std::move(closing.object);
            if (parent->kind == Kind::Root)
                handler.resource(std::move(object));
            else if (parent->kind == Kind::Array)
                parent->list.push_back(std::move(object));
            else
                setObject(*parent, closing.field, std::move(object));
            return;
        }
        case Kind::Id:
            textTarget = nullptr;
            handler.setId(*parent->object, value);
            parent->idRead = true;
            for (HeldField& h : parent->held)
                apply(*parent, h);
            parent->held.clear();
            return;
        case Kind::Array:
        {
            VZObjectList list = std::move(closing.list);
            closing.list.clear();
            setList(*parent, closing.field, std::move(list));
            return;
        }
        case Kind::Root:
            return;
        }
    }

    // An element read as a resource of cls, or skipped with all it holds when there is no class
    // or the class makes nothing the handler fills.
    void startResourceOrSkip(const VZClass* cls)
    {
        if (cls)
            if (auto object = handler.make(*cls))
            {
                pushResource(*cls, std::move(object), nullptr);
                return;
            }
        skipped = 1;
    }

    void startPart(const char* name, const char** attributes)
    {
        const VZClass* cls = nullptr;
        switch (handler.partNamed(name, cls))
        {
        case Part::Resource:
            startResourceOrSkip(cls);
            return;
        case Part::Element:
            capture(name, attributes);
            return;
        case Part::Skip:
            skipped = 1;
            return;
        }
    }

    const VZFieldDescription* fieldNamed(Frame& resource, const char* name)
    {
        const std::size_t position = resource.children++;
        std::vector<const VZFieldDescription*>& seen = resource.known->byPosition;
        if (position < seen.size() && seen[position] &&
            std::strcmp(seen[position]->elementName.c_str(), name) == 0)
            return seen[position];
        const VZFieldDescription* field = resource.fields->getFieldDescription(name);
        if (position < kPositionsKept)
        {
            if (position >= seen.size())
                seen.resize(position + 1);
            seen[position] = field;
        }
        return field;
    }

    void startField(Frame& resource, const char* name)
    {
        if (!resource.idStarted && name[0] == 'i' && name[1] == 'd' && name[2] == '\0')
        {
            resource.idStarted = true;
            value.clear();
            push(Kind::Id, nullptr);
            textTarget = &value;
            return;
        }
        const VZFieldDescription* field = fieldNamed(resource, name);
        if (!field)
        {
            skipped = 1;
            return;
        }
        if (field->isArray)
        {
            if (field->arraySetter)
                push(Kind::Array, field);
            else
                skipped = 1;
            return;
        }
        if (field->isNested())
        {
            if (auto object = handler.make(*field->nestedClass))
                pushResource(*field->nestedClass, std::move(object), field);
            else
            {
                skipped = 1;
                setObject(resource, field, nullptr);
            }
            return;
        }
        if (field->textSetter)
        {
            value.clear();
            push(Kind::Text, field);
            textTarget = &value;
        }
        else
            skipped = 1;
    }

    Frame& push(Kind kind, const VZFieldDescription* field)
    {
        if (depth == frames.size())
            frames.emplace_back();
        Frame& f = frames[depth++];
        f.kind = kind;
        f.field = field;
        return f;
    }

    void pushResource(const VZClass& cls, platform::Ref<platform::Object> object,
                      const VZFieldDescription* field)
    {
        ClassFields* known = classFieldsOf(cls, *object);
        Frame& f = push(Kind::Resource, field);
        f.object = std::move(object);
        f.fields = known->fields;
        f.known = known;
        f.children = 0;
        f.idStarted = false;
        f.idRead = false;
    }

    // A field is set at once when its resource has read its id or will read none (its "id" child
    // not open, and none to come is known only at the end: so until then it is held).
    void set(Frame& resource, const VZFieldDescription* field, const std::string& value)
    {
        if (resource.idRead)
            field->textSetter(*resource.object, value);
        else
            resource.held.push_back({field, value, nullptr, {}});
    }
    void setObject(Frame& resource, const VZFieldDescription* field, platform::Ref<platform::Object> value)
    {
        if (!field->objectSetter)
            return;
        if (resource.idRead)
            field->objectSetter(*resource.object, value);
        else
            resource.held.push_back({field, {}, std::move(value), {}});
    }
    void setList(Frame& resource, const VZFieldDescription* field, VZObjectList value)
    {
        if (resource.idRead)
            field->arraySetter(*resource.object, value);
        else
            resource.held.push_back({field, {}, nullptr, std::move(value)});
    }
    static void apply(Frame& resource, HeldField& h)
    {
        if (h.field->isArray)
            h.field->arraySetter(*resource.object, h.list);
        else if (h.field->isNested())
            h.field->objectSetter(*resource.object, h.object);
        else
            h.field->textSetter(*resource.object, h.text);
    }

    ClassFields* classFieldsOf(const VZClass& cls, platform::Object& object)
    {
        for (ClassFields& known : classFields)
            if (known.cls == &cls)
                return &known;
        classFields.push_back({&cls, &handler.fieldsOf(object), {}});
        return &classFields.back();
    }

    // An element of a part the handler reads itself, built whole.
    [[gnu::noinline]] void capture(const char* name, const char** attributes)
    {
        auto element = platform::make<VZXmlElement>(std::string(name));
        for (std::size_t i = 0; attributes[i] && attributes[i + 1]; i += 2)
            element->m_attributes.emplace_back(attributes[i], attributes[i + 1]);
        if (!captured.empty())
            captured.back()->m_children.push_back(element);
        textTarget = &element->m_text;
        captured.push_back(std::move(element));
    }

    const VZResourceNameMap& names;
    Handler& handler;
    vz::detail::XmlRun<Events>* run = nullptr;
    std::vector<Frame> frames;
    // Each class met so far (a deque: frames point into it while it grows).
    std::deque<ClassFields> classFields;
    std::size_t depth = 0;
    // How many elements deep the reader is inside one it skips (0: reading).
    std::size_t skipped = 0;
    // The open elements of a part being built, outermost first.
    std::vector<VZPointer<VZXmlElement>> captured;
    // The text of the open "id" or plain field (they never nest: what is inside one is skipped).
    std::string value;
    // Where character data goes: value, the innermost element of a part being built, or nowhere.
    std::string* textTarget = nullptr;
    bool declined = false;
};

VZXmlReplyReader::Result VZXmlReplyReader::read(std::string_view bytes, const VZResourceNameMap& names,
                                                Handler& handler, std::string* error)
{
    Events events(names, handler);
    vz::detail::XmlRun<Events> run(events);
    events.run = &run;
    if (run.parse(bytes))
        return Result::Read;
    if (events.declined)
        return Result::Declined;
    platform::logf("VZXmlDocument: %s", run.error().c_str());
    if (error)
        *error = run.error();
    return Result::Refused;
}
