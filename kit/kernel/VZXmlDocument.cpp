#include "kit/kernel/VZXmlDocument.h"

#include "kit/kernel/VZXmlRun.h"
#include "platform/foundation/Log.h"

#include <expat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

namespace vz::detail
{

namespace
{

// Full-size blocks that trees let go of, kept (up to a bound) for the next trees: a tree of a large
// reply is several megabytes, which the allocator would otherwise hand back to the system when the
// tree goes and fault in afresh, page by page, for the next one.
class XmlBlockPool
{
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kMaxKept = 128; // 8 MiB

    static XmlBlockPool& shared()
    {
        // Never destroyed: a tree may outlive the other statics.
        static XmlBlockPool* pool = new XmlBlockPool;
        return *pool;
    }
    char* take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_blocks.empty())
            {
                char* block = m_blocks.back();
                m_blocks.pop_back();
                return block;
            }
        }
        return static_cast<char*>(::operator new(kBlockBytes));
    }
    void give(char* block) noexcept
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_blocks.size() < kMaxKept)
            {
                m_blocks.push_back(block); // reserved up front: never throws
                return;
            }
        }
        ::operator delete(block);
    }

private:
    XmlBlockPool() { m_blocks.reserve(kMaxKept); }
    std::mutex m_mutex;
    std::vector<char*> m_blocks;
};

} // namespace

// The blocks that the elements of one parsed tree are placed in. It counts the elements placed in
// it that are still alive and frees every block when the count reaches zero. Only the parser places
// elements (one thread); any thread may release one. While the parser places, it holds a count far
// above any number of elements, so that placing needs no atomic step (nor can an early release
// reach zero); finishPlacing() turns that hold into the number of elements placed.
class XmlNodeStore
{
public:
    XmlNodeStore() = default;
    XmlNodeStore(const XmlNodeStore&) = delete;
    XmlNodeStore& operator=(const XmlNodeStore&) = delete;

    // Room for bytes (a multiple of the block alignment), counted until given back by release().
    void* place(std::size_t bytes)
    {
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
            addBlock(bytes);
        void* p = m_next;
        m_next += bytes;
        ++m_placed;
        return p;
    }
    // Room that is not an element (nor counted): it goes with the blocks.
    void* placeUncounted(std::size_t bytes)
    {
        bytes = (bytes + kAlign - 1) / kAlign * kAlign;
        if (static_cast<std::size_t>(m_end - m_next) < bytes)
            addBlock(bytes);
        void* p = m_next;
        m_next += bytes;
        return p;
    }
    void release() noexcept { drop(1); }
    // The parser is done: its hold becomes the count of the elements placed (the store goes now
    // when none of them is alive any more).
    void finishPlacing() noexcept { drop(kParserHold - m_placed); }

private:
    // Each block starts with its size and the link to the block before.
    struct BlockHead
    {
        std::size_t size;
        char* previous;
    };
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static_assert(sizeof(BlockHead) <= kAlign);
    // Small trees take small blocks of their own; from the full size on, blocks come from the pool.
    static constexpr std::size_t kFirstBlock = 4 * 1024;

    ~XmlNodeStore()
    {
        while (m_blocks)
        {
            const BlockHead head = *std::launder(reinterpret_cast<BlockHead*>(m_blocks));
            if (head.size == XmlBlockPool::kBlockBytes)
                XmlBlockPool::shared().give(m_blocks);
            else
                ::operator delete(m_blocks);
            m_blocks = head.previous;
        }
    }
    void addBlock(std::size_t bytes)
    {
        std::size_t size = m_blockSize;
        if (m_blockSize < XmlBlockPool::kBlockBytes)
            m_blockSize *= 2;
        char* block = nullptr;
        if (bytes + kAlign > XmlBlockPool::kBlockBytes)
            block = static_cast<char*>(::operator new(size = bytes + kAlign));
        else if (size == XmlBlockPool::kBlockBytes)
            block = XmlBlockPool::shared().take();
        else
        {
            size = std::max(size, bytes + kAlign);
            block = static_cast<char*>(::operator new(size));
        }
        ::new (block) BlockHead{size, m_blocks};
        m_blocks = block;
        m_next = block + kAlign;
        m_end = block + size;
    }

    static constexpr std::size_t kParserHold = std::size_t(1) << 48;
    static_assert(VZXmlDocument::kMaxElements < kParserHold);

    void drop(std::size_t count) noexcept
    {
        if (m_count.fetch_sub(count, std::memory_order_acq_rel) == count)
            delete this;
    }

    std::atomic<std::size_t> m_count{kParserHold};
    std::size_t m_placed = 0;
    char* m_blocks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_blockSize = kFirstBlock;
};

void* allocateXmlChildren(XmlNodeStore* store, std::size_t bytes)
{
    return store ? store->placeUncounted(bytes) : ::operator new(bytes);
}

void deallocateXmlChildren(XmlNodeStore* store, void* p) noexcept
{
    if (!store)
        ::operator delete(p);
}

} // namespace vz::detail

namespace
{

using vz::detail::XmlNodeStore;

// Every element is preceded by a word naming the store it was placed in (none: the heap), in a
// prefix that keeps the element as aligned as new would.
constexpr std::size_t kElementPrefix = alignof(std::max_align_t);

constexpr std::size_t elementBytes(std::size_t size)
{
    return kElementPrefix + (size + kElementPrefix - 1) / kElementPrefix * kElementPrefix;
}

void* afterPrefix(void* block, XmlNodeStore* store, [[maybe_unused]] std::size_t size) noexcept
{
    ::new (block) XmlNodeStore*(store);
    void* p = static_cast<char*>(block) + kElementPrefix;
#ifndef NDEBUG
    platform::detail::noteHeapBlock(p, size); // owned by its Refs like any object made with new
#endif
    return p;
}

} // namespace

void* VZXmlElement::operator new(std::size_t size)
{
    return afterPrefix(::operator new(elementBytes(size)), nullptr, size);
}

void* VZXmlElement::operator new(std::size_t size, XmlNodeStore& store)
{
    return afterPrefix(store.place(elementBytes(size)), &store, size);
}

void VZXmlElement::operator delete(void* p) noexcept
{
    if (!p)
        return;
#ifndef NDEBUG
    platform::detail::forgetHeapBlock(p);
#endif
    char* block = static_cast<char*>(p) - kElementPrefix;
    if (XmlNodeStore* store = *std::launder(reinterpret_cast<XmlNodeStore**>(block)))
        store->release();
    else
        ::operator delete(block);
}

void VZXmlElement::operator delete(void* p, XmlNodeStore&) noexcept
{
    operator delete(p);
}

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

VZXmlElement* VZXmlElement::takeNextUnreadChild() noexcept
{
    while (m_firstUnread < m_children.size())
    {
        VZXmlElement* child = m_children[m_firstUnread++].get();
        if (!child->m_read)
        {
            child->m_read = true;
            return child;
        }
    }
    return nullptr;
}

VZPointer<VZXmlElement> VZXmlElement::dequeueNextUnreadChild()
{
    return VZPointer<VZXmlElement>(takeNextUnreadChild());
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
    Builder() : store(new XmlNodeStore) {}
    // The elements not taken (the tree of a refused input) go after this, each with its count.
    ~Builder() { store->finishPlacing(); }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void start(const XML_Char* name, const XML_Char** attributes);
    void end();
    void text(const XML_Char* s, int len);

    XmlNodeStore* store;
    VZPointer<VZXmlElement> root;
    // The open elements, innermost last, each with where its children start in pending.
    struct Open
    {
        VZXmlElement* element;
        std::size_t firstPending;
    };
    std::vector<Open> open;
    // The children of the open elements, in document order; each open element's start here. An
    // element takes its children when it ends, in a vector of their exact number.
    std::vector<VZPointer<VZXmlElement>> pending;
};

} // namespace

// Element building needs the element's private fields.
struct VZXmlBuilderAccess
{
    static void start(Builder& b, const XML_Char* name, const XML_Char** attributes)
    {
        VZPointer<VZXmlElement> element(new (*b.store) VZXmlElement(name, *b.store));
        if (attributes[0])
        {
            std::size_t count = 0;
            while (attributes[count] && attributes[count + 1])
                count += 2;
            element->m_attributes.reserve(count / 2);
            for (std::size_t i = 0; i < count; i += 2)
                element->m_attributes.emplace_back(attributes[i], attributes[i + 1]);
        }
        VZXmlElement* raw = element.get();
        if (b.open.empty())
            b.root = std::move(element);
        else
            b.pending.push_back(std::move(element));
        b.open.push_back({raw, b.pending.size()});
    }
    static void end(Builder& b)
    {
        if (b.open.empty())
            return;
        const Builder::Open& closing = b.open.back();
        const auto first = b.pending.begin() + static_cast<std::ptrdiff_t>(closing.firstPending);
        if (first != b.pending.end())
        {
            closing.element->m_children.assign(std::make_move_iterator(first),
                                               std::make_move_iterator(b.pending.end()));
            b.pending.erase(first, b.pending.end());
        }
        b.open.pop_back();
    }
    static void text(Builder& b, const XML_Char* s, int len)
    {
        if (!b.open.empty())
            b.open.back().element->m_text.append(s, static_cast<std::size_t>(len));
    }
};

namespace
{
void Builder::start(const XML_Char* name, const XML_Char** attributes)
{
    VZXmlBuilderAccess::start(*this, name, attributes);
}
void Builder::end()
{
    VZXmlBuilderAccess::end(*this);
}
void Builder::text(const XML_Char* s, int len)
{
    VZXmlBuilderAccess::text(*this, s, len);
}
} // namespace

VZXmlDocument::VZXmlDocument()
{
    m_scopes.push_back(platform::make<VZXmlElement>());
}

bool VZXmlDocument::initWithData(std::string_view bytes)
{
    Builder b;
    vz::detail::XmlRun<Builder> run(b);
    if (!run.parse(bytes) || !b.root)
    {
        m_error = run.error().empty() ? "XML input holds no element" : run.error();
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
