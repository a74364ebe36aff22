#pragma once
// Reads a reply of the kit's API straight into resources from the parser's events, without building
// the document's tree: a reply is large (a page of scores is thousands of elements) and each of its
// elements is read once, so the tree is work the reply does not need.
//
// The reply is a root element whose children are resources or parts the handler reads on its own.
// A resource is filled as the document-based reader fills one: its first "id" child is its id,
// set before any of its fields (a field that comes before the id is held until the id is read or
// the resource ends); every other child is looked up in the object's field map, and a child that no
// field names is skipped with all it holds. A plain field takes the child's own text (entities
// decoded, the text of elements inside it left out), a nested field the child read as one resource
// of the field's class (an empty object when that class makes nothing), an array field the child's
// children that the name map names, each read as a resource of its class.
//
// The input is bounded and refused as VZXmlDocument bounds and refuses it, with the same error
// texts. What the handler was given before a refusal is the handler's to drop.

#include "kit/kernel/VZResourceMaps.h"
#include "kit/kernel/VZXmlDocument.h"

#include <string>
#include <string_view>

class VZXmlReplyReader
{
public:
    // What a child of the root is read as.
    enum class Part
    {
        Resource, // filled from its children, of the class partNamed() gives
        Element,  // built as an element with all it holds (text, attributes, children)
        Skip,     // left out with all it holds
    };

    class Handler
    {
    public:
        virtual ~Handler() = default;
        // Whether a root of that name is read; when not, the reader stops there and answers Declined.
        virtual bool readsRoot(std::string_view name) = 0;
        // What a child of the root of that name is; for a resource, its class goes in cls.
        virtual Part partNamed(std::string_view name, const VZClass*& cls) = 0;
        // The object a class makes for an element, its id unset, or empty when it makes nothing this
        // handler fills.
        virtual platform::Ref<platform::Object> make(const VZClass& cls) = 0;
        // The field map of an object make() gave. Every object of a class has the same, so it is
        // asked once per class in a reply.
        virtual const VZResourceDataMap& fieldsOf(platform::Object& object) = 0;
        // Sets an object's id to the text of its first "id" child.
        virtual void setId(platform::Object& object, std::string id) = 0;
        // A child of the root read as a resource, once its end is read, in document order.
        virtual void resource(platform::Ref<platform::Object> object) = 0;
        // A child of the root read as an element, in document order among the resources.
        virtual void element(VZPointer<VZXmlElement> element) = 0;
    };

    enum class Result
    {
        Read,     // the whole reply was read
        Declined, // the handler does not read a root of that name
        Refused,  // the input is malformed or past a bound; error says why
    };

    // Reads bytes (UTF-8 XML); names gives the classes of an array field's children. A refusal is
    // logged as the document logs one.
    static Result read(std::string_view bytes, const VZResourceNameMap& names, Handler& handler,
                       std::string* error = nullptr);

private:
    struct Events;
};
