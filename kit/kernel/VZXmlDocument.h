#pragma once
// The XML document the kit's reply parser reads: a tree of elements parsed with expat, read through a
// stack of scopes. Every child is marked read once taken, so each is read once. The stack starts at an
// outer scope that holds the root element as its only child.
//
// Outside input is bounded: at most kMaxBytes of input, kMaxElements elements and kMaxDepth levels of
// nesting; document type
// declarations (and with them entity definitions) are refused. Malformed input gives no document and
// a clear error text.

#include "kit/kernel/VZSmartObject.h"
#include "platform/foundation/Data.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz::detail
{

class XmlNodeStore;

// Memory for an element's list of children: a parsed element's comes from its tree's blocks (and goes
// back with them), any other's from the heap.
void* allocateXmlChildren(XmlNodeStore* store, std::size_t bytes);
void deallocateXmlChildren(XmlNodeStore* store, void* p) noexcept;

template <class T> struct XmlChildAllocator
{
    using value_type = T;

    XmlChildAllocator() noexcept = default;
    explicit XmlChildAllocator(XmlNodeStore* s) noexcept : store(s) {}
    template <class U> XmlChildAllocator(const XmlChildAllocator<U>& o) noexcept : store(o.store) {}

    // A copy of a list is the caller's own, on the heap.
    [[nodiscard]] XmlChildAllocator select_on_container_copy_construction() const noexcept { return {}; }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateXmlChildren(store, n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { deallocateXmlChildren(store, p); }
    friend bool operator==(const XmlChildAllocator& a, const XmlChildAllocator& b) noexcept
    {
        return a.store == b.store;
    }

    XmlNodeStore* store = nullptr;
};

} // namespace vz::detail

class VZXmlElement : public VZSmartObject
{
public:
    using Children =
        std::vector<VZPointer<VZXmlElement>, vz::detail::XmlChildAllocator<VZPointer<VZXmlElement>>>;

    explicit VZXmlElement(std::string name = {}) : m_name(std::move(name)) {}

    // An element made on its own comes from the heap; the elements of a parsed document come from
    // blocks their document's tree shares, so that parsing and releasing a tree cost one allocation
    // per block rather than per element. The blocks go back when the last element in them is gone.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, vz::detail::XmlNodeStore& store);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, vz::detail::XmlNodeStore& store) noexcept;

    [[nodiscard]] const std::string& name() const noexcept { return m_name; }
    // The element's own character data (entities decoded).
    [[nodiscard]] const std::string& text() const noexcept { return m_text; }
    [[nodiscard]] const Children& children() const noexcept { return m_children; }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& attributes() const noexcept
    {
        return m_attributes;
    }
    [[nodiscard]] std::optional<std::string> attribute(std::string_view name) const;
    [[nodiscard]] bool isRead() const noexcept { return m_read; }
    void markRead() noexcept { m_read = true; }

    // Stores the text of the first (unread, when unreadOnly) child of that name in out and marks it
    // read; false, with out untouched, when there is none.
    bool getValueWithName(std::string_view name, std::string& out, bool unreadOnly = true);
    // The next unread child, marked read, or empty.
    VZPointer<VZXmlElement> dequeueNextUnreadChild();
    // The same without a reference of its own (the child stays this element's): for readers that
    // walk the children while they hold the element.
    VZXmlElement* takeNextUnreadChild() noexcept;
    // The first unread child of that name, marked read, or empty.
    VZPointer<VZXmlElement> dequeueNextUnreadChild(std::string_view name);
    // The first child of that name, read or not, without marking it.
    [[nodiscard]] VZPointer<VZXmlElement> firstChildNamed(std::string_view name) const;

private:
    friend class VZXmlDocument;
    friend struct VZXmlBuilderAccess;
    friend class VZXmlReplyReader;
    // A parsed element, placed in store.
    VZXmlElement(const char* name, vz::detail::XmlNodeStore& store)
        : m_name(name), m_children(vz::detail::XmlChildAllocator<VZPointer<VZXmlElement>>(&store))
    {
    }

    std::string m_name;
    std::string m_text;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    Children m_children;
    std::size_t m_firstUnread = 0; // children before this index are all read
    bool m_read = false;
};

class VZXmlDocument : public VZSmartObject
{
public:
    static constexpr std::size_t kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 128;
    static constexpr std::size_t kMaxElements = 1000000;

    // Parses UTF-8 XML bytes; empty (with the reason in error when given) when they do not parse.
    static VZPointer<VZXmlDocument> xmlDocumentWithData(const platform::Data& data,
                                                        std::string* error = nullptr);
    static VZPointer<VZXmlDocument> xmlDocumentWithData(std::string_view bytes, std::string* error = nullptr);
    // XML text, encoded as UTF-8.
    static VZPointer<VZXmlDocument> xmlDocumentWithString(const std::string& text,
                                                          std::string* error = nullptr);

    VZXmlDocument();
    // Parses into this fresh document; false with errorMessage() set when the input is refused.
    bool initWithData(std::string_view bytes);
    [[nodiscard]] const std::string& errorMessage() const noexcept { return m_error; }

    [[nodiscard]] const VZPointer<VZXmlElement>& root() const noexcept { return m_root; }

    // Opens the first unread child of that name of the current scope (marking it read), or an empty
    // scope when there is none. Returns whether the child was there.
    bool pushNextScope(std::string_view name);
    // The same, but opens nothing and answers false when there is no such child.
    bool pushNextUnreadScopeWithNameIfAvailable(std::string_view name);
    // Closes the current scope (the outer scope itself stays).
    void popScope();
    // The next unread child of the current scope, marked read, or empty.
    VZPointer<VZXmlElement> readNextElement();
    // The text of the first unread child of that name of the current scope (marked read).
    bool nextValueAtCurrentScopeWithKey(std::string_view name, std::string& out);
    [[nodiscard]] const VZPointer<VZXmlElement>& currentScope() const { return m_scopes.back(); }
    [[nodiscard]] std::size_t scopeDepth() const noexcept { return m_scopes.size(); }

    // A "."-separated path ("errors.SnclientCredential"): the first component names the root, or
    // else the first element of that name in document order; each further step takes the first
    // child of its name. The text of the element reached, or nothing when a step is missing.
    [[nodiscard]] std::optional<std::string> getElementValue(std::string_view path) const;

private:
    VZPointer<VZXmlElement> m_root;
    std::vector<VZPointer<VZXmlElement>> m_scopes;
    std::string m_error;
};

namespace vz
{
// Parses with expat, as the document does, without building anything: how fast the raw parser goes.
std::size_t countXmlElements(std::string_view bytes);
} // namespace vz
