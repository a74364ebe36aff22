#include "kit/kernel/VZXmlDocument.h"

#include "platform/foundation/Log.h"

#include <expat.h>

#include <climits>

std::optional<std::string> VZXmlElement::attribute(std::string_view name) const
{
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
    return std::nullopt;
}

bool VZXmlElement::getValueWithName(std::string_view name, std::string& out, bool unreadOnly)
{
    for (std::size_t i = unreadOnly ? m_firstUnread : 0; i < m_children.size(); ++i)
    {
        auto& child = m_children[i];
        if ((unreadOnly && child->m_read) || child->m_name != name)
            continue;
        child->m_read = true;
        out = child->m_text;
        return true;
    }
    return false;
}

VZPointer<VZXmlElement> VZXmlElement::dequeueNextUnreadChild()
{
    while (m_firstUnread < m_children.size())
    {
        auto& child = m_children[m_firstUnread++];
        if (!child->m_read)
        {
            child->m_read = true;
            return child;
        }
    }
    return nullptr;
}

VZPointer<VZXmlElement> VZXmlElement::dequeueNextUnreadChild(std::string_view name)
{
    for (std::size_t i = m_firstUnread; i < m_children.size(); ++i)
    {
        auto& child = m_children[i];
        if (!child->m_read && child->m_name == name)
        {
            child->m_read = true;
            return child;
        }
    }
    return nullptr;
}

VZPointer<VZXmlElement> VZXmlElement::firstChildNamed(std::string_view name) const
{
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child;
    return nullptr;
}

namespace
{

struct Builder
{
    XML_Parser parser = nullptr;
    VZPointer<VZXmlElement> root;
    std::vector<VZXmlElement*> open;
    std::size_t elements = 0;
    std::string error;
};

void stop(Builder& b, std::string message)
{
    if (b.error.empty())
        b.error = std::move(message);
    XML_StopParser(b.parser, XML_FALSE);
}

} // namespace

// Element building needs the element's private fields.
struct VZXmlBuilderAccess
{
    static void start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& b = *static_cast<Builder*>(data);
        if (static_cast<int>(b.open.size()) >= VZXmlDocument::kMaxDepth)
        {
            stop(b, "XML nested deeper than " + std::to_string(VZXmlDocument::kMaxDepth) + " levels");
            return;
        }
        if (++b.elements > VZXmlDocument::kMaxElements)
        {
            stop(b, "XML holds more than " + std::to_string(VZXmlDocument::kMaxElements) + " elements");
            return;
        }
        auto element = platform::make<VZXmlElement>(name);
        for (int i = 0; attributes[i] && attributes[i + 1]; i += 2)
            element->m_attributes.emplace_back(attributes[i], attributes[i + 1]);
        VZXmlElement* raw = element.get();
        if (b.open.empty())
            b.root = std::move(element);
        else
            b.open.back()->m_children.push_back(std::move(element));
        b.open.push_back(raw);
    }
    static void end(void* data, const XML_Char*)
    {
        auto& b = *static_cast<Builder*>(data);
        if (!b.open.empty())
            b.open.pop_back();
    }
    static void text(void* data, const XML_Char* s, int len)
    {
        auto& b = *static_cast<Builder*>(data);
        if (!b.open.empty() && len > 0)
            b.open.back()->m_text.append(s, static_cast<std::size_t>(len));
    }
    static void doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        stop(*static_cast<Builder*>(data), "XML document type declarations are not accepted");
    }
    static void entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                       const XML_Char*, const XML_Char*, const XML_Char*)
    {
        stop(*static_cast<Builder*>(data), "XML entity declarations are not accepted");
    }
};

VZXmlDocument::VZXmlDocument()
{
    m_scopes.push_back(platform::make<VZXmlElement>());
}

bool VZXmlDocument::initWithData(std::string_view bytes)
{
    if (bytes.size() > kMaxBytes)
    {
        m_error = "XML input of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                  std::to_string(kMaxBytes);
        return false;
    }
    Builder b;
    b.parser = XML_ParserCreate("UTF-8");
    if (!b.parser)
    {
        m_error = "XML parser could not be created";
        return false;
    }
    XML_SetUserData(b.parser, &b);
    XML_SetElementHandler(b.parser, &VZXmlBuilderAccess::start, &VZXmlBuilderAccess::end);
    XML_SetCharacterDataHandler(b.parser, &VZXmlBuilderAccess::text);
    XML_SetStartDoctypeDeclHandler(b.parser, &VZXmlBuilderAccess::doctype);
    XML_SetEntityDeclHandler(b.parser, &VZXmlBuilderAccess::entity);
    XML_SetParamEntityParsing(b.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_Status status = XML_Parse(b.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
    if (status != XML_STATUS_OK && b.error.empty())
        b.error = platform::format("malformed XML at line %lu, column %lu: %s",
                                   static_cast<unsigned long>(XML_GetCurrentLineNumber(b.parser)),
                                   static_cast<unsigned long>(XML_GetCurrentColumnNumber(b.parser)),
                                   XML_ErrorString(XML_GetErrorCode(b.parser)));
    XML_ParserFree(b.parser);
    if (!b.error.empty() || !b.root)
    {
        m_error = b.error.empty() ? "XML input holds no element" : b.error;
        return false;
    }
    m_root = std::move(b.root);
    m_scopes.clear();
    auto outer = platform::make<VZXmlElement>();
    outer->m_children.push_back(m_root);
    m_scopes.push_back(std::move(outer));
    return true;
}

VZPointer<VZXmlDocument> VZXmlDocument::xmlDocumentWithData(std::string_view bytes, std::string* error)
{
    auto document = platform::make<VZXmlDocument>();
    if (!document->initWithData(bytes))
    {
        platform::logf("VZXmlDocument: %s", document->errorMessage().c_str());
        if (error)
            *error = document->errorMessage();
        return nullptr;
    }
    return document;
}

VZPointer<VZXmlDocument> VZXmlDocument::xmlDocumentWithData(const platform::Data& data, std::string* error)
{
    return xmlDocumentWithData(data.view(), error);
}

VZPointer<VZXmlDocument> VZXmlDocument::xmlDocumentWithString(const std::string& text, std::string* error)
{
    return xmlDocumentWithData(std::string_view(text), error);
}

bool VZXmlDocument::pushNextScope(std::string_view name)
{
    if (pushNextUnreadScopeWithNameIfAvailable(name))
        return true;
    m_scopes.push_back(platform::make<VZXmlElement>(std::string(name)));
    return false;
}

bool VZXmlDocument::pushNextUnreadScopeWithNameIfAvailable(std::string_view name)
{
    auto child = m_scopes.back()->dequeueNextUnreadChild(name);
    if (!child)
        return false;
    m_scopes.push_back(std::move(child));
    return true;
}

void VZXmlDocument::popScope()
{
    if (m_scopes.size() <= 1)
    {
        platform::log("VZXmlDocument: popScope at the outer scope");
        return;
    }
    m_scopes.pop_back();
}

VZPointer<VZXmlElement> VZXmlDocument::readNextElement()
{
    return m_scopes.back()->dequeueNextUnreadChild();
}

bool VZXmlDocument::nextValueAtCurrentScopeWithKey(std::string_view name, std::string& out)
{
    return m_scopes.back()->getValueWithName(name, out, true);
}

namespace
{
// The first element of that name in document order (the element itself first).
const VZXmlElement* firstElementNamed(const VZXmlElement& element, std::string_view name)
{
    if (element.name() == name)
        return &element;
    for (const auto& child : element.children())
        if (const VZXmlElement* found = firstElementNamed(*child, name))
            return found;
    return nullptr;
}
} // namespace

std::optional<std::string> VZXmlDocument::getElementValue(std::string_view path) const
{
    if (!m_root)
        return std::nullopt;
    const VZXmlElement* element = nullptr;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t dot = path.find('.', start);
        std::string_view step =
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!element)
        {
            element = firstElementNamed(*m_root, step);
            if (!element)
                return std::nullopt;
        }
        else
        {
            auto child = element->firstChildNamed(step);
            if (!child)
                return std::nullopt;
            element = child.get();
        }
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return element ? std::optional<std::string>(element->text()) : std::nullopt;
}

namespace vz
{

std::size_t countXmlElements(std::string_view bytes)
{
    struct Counter
    {
        std::size_t count = 0;
        int depth = 0;
    } counter;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return 0;
    XML_SetUserData(parser, &counter);
    XML_SetElementHandler(
        parser,
        [](void* d, const XML_Char*, const XML_Char**)
        {
            auto& c = *static_cast<Counter*>(d);
            ++c.count;
            ++c.depth;
        },
        [](void* d, const XML_Char*) { --static_cast<Counter*>(d)->depth; });
    XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
    bool ok = bytes.size() <= INT_MAX &&
              XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok ? counter.count : 0;
}

} // namespace vz
