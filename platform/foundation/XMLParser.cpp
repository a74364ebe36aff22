/*
 * Runs expat over a document held in memory and turns its C callbacks into delegate events.
 * parse() puts an Impl on its own stack, registers it as expat's user data and publishes it
 * through m_impl, which abortParsing() and the position getters use while the parse lasts. Text
 * collects in Impl::pending and goes out just before the next element event, so adjacent runs
 * arrive as one. An abort or an entity declaration sets a flag that silences later callbacks, and
 * parse() then turns that flag, or expat's own error, into m_error.
 */
#include "platform/foundation/XMLParser.h"

#include "platform/foundation/Text.h"

#include <expat.h>

#include <algorithm>

namespace platform
{

// Per-parse state, reached by the static callbacks through expat's user data pointer. It lives
// only as long as the parse() call that created it.
struct XMLParser::Impl
{
    XMLParser& owner;
    XML_Parser expat = nullptr;
    std::string pending; // characters not delivered yet
    bool entitiesDeclared = false;
    bool sawElement = false;
    long lastLine = 0;
    long lastColumn = 0;

    explicit Impl(XMLParser& o) : owner(o) {}

    // Expat may still make some callbacks after XML_StopParser, so each element and character
    // callback checks this before doing anything.
    bool stopped() const { return owner.m_aborted || entitiesDeclared; }

    void flushCharacters()
    {
        if (pending.empty())
            return;
        // pending is emptied before the delegate is called. If the parse has been stopped, the
        // text is dropped.
        std::string text;
        text.swap(pending);
        if (owner.m_delegate && !stopped())
            owner.m_delegate->parserFoundCharacters(owner, text);
    }

    static Impl& of(void* userData) { return *static_cast<Impl*>(userData); }

    static void onStart(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        Impl& self = of(userData);
        if (self.stopped())
            return;
        self.sawElement = true;
        // Text read before this tag has to reach the delegate before the tag does. The delegate
        // may abort while receiving it, which is why stopped() is tested again below.
        self.flushCharacters();
        Dictionary attrs;
        // Expat passes a null-terminated array of alternating names and values, hence the step of
        // two.
        for (int i = 0; attributes && attributes[i]; i += 2)
            attrs.set(attributes[i], std::string(attributes[i + 1] ? attributes[i + 1] : ""));
        if (self.owner.m_delegate && !self.stopped())
            self.owner.m_delegate->parserDidStartElement(self.owner, name, std::string(), name, attrs);
    }

    static void onEnd(void* userData, const XML_Char* name)
    {
        Impl& self = of(userData);
        if (self.stopped())
            return;
        self.flushCharacters();
        if (self.owner.m_delegate && !self.stopped())
            self.owner.m_delegate->parserDidEndElement(self.owner, name, std::string(), name);
    }

    // Expat may split one run of text over several calls, for example at line breaks or slice
    // ends. No comment or CDATA handlers are registered, so text on both sides of such markup also
    // joins into one event.
    static void onCharacters(void* userData, const XML_Char* s, int len)
    {
        Impl& self = of(userData);
        if (!self.stopped() && len > 0)
            self.pending.append(s, static_cast<std::size_t>(len));
    }

    static void onEntityDecl(void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                             const XML_Char*, const XML_Char*, const XML_Char*)
    {
        Impl& self = of(userData);
        // The flag records why the parse stopped, since expat itself reports only a generic abort.
        // XML_FALSE makes the stop final rather than resumable.
        self.entitiesDeclared = true;
        XML_StopParser(self.expat, XML_FALSE);
    }

    // Never loads anything: an external entity reference is an error.
    static int onExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                const XML_Char*)
    {
        (void)parser;
        // This constant is 0, which expat takes as failure and reports as
        // XML_ERROR_EXTERNAL_ENTITY_HANDLING.
        return XML_STATUS_ERROR;
    }
};

namespace
{

// Folds expat's errors into the smaller set of platform codes; anything unlisted becomes an
// internal error. parse() deals with aborts and entity declarations first, since expat's abort
// error would otherwise land in that default.
long codeForExpatError(XML_Error e)
{
    switch (e)
    {
    case XML_ERROR_NO_MEMORY:
        return kXMLParserOutOfMemoryError;
    case XML_ERROR_NO_ELEMENTS:
        return kXMLParserEmptyDocumentError;
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return kXMLParserPrematureDocumentEndError;
    case XML_ERROR_INVALID_TOKEN:
    case XML_ERROR_BAD_CHAR_REF:
        return kXMLParserInvalidCharacterError;
    case XML_ERROR_TAG_MISMATCH:
        return kXMLParserTagNameMismatchError;
    case XML_ERROR_UNDEFINED_ENTITY:
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
        return kXMLParserUndeclaredEntityError;
    case XML_ERROR_RECURSIVE_ENTITY_REF:
        return kXMLParserEntityRefLoopError;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return kXMLParserAttributeRedefinedError;
    case XML_ERROR_UNKNOWN_ENCODING:
    case XML_ERROR_INCORRECT_ENCODING:
        return kXMLParserUnknownEncodingError;
    case XML_ERROR_SYNTAX:
        return kXMLParserNotWellBalancedError;
    default:
        return kXMLParserInternalError;
    }
}

} // namespace

XMLParser::~XMLParser() = default;

Ref<XMLParser> XMLParser::parserWithData(Data data)
{
    Ref<XMLParser> p = make<XMLParser>();
    p->initWithData(std::move(data));
    return p;
}

Ref<XMLParser> XMLParser::parserWithContentsOfFile(const std::string& path)
{
    Ref<XMLParser> p = make<XMLParser>();
    if (!p->initWithContentsOfFile(path))
        return {};
    return p;
}

bool XMLParser::initWithData(Data data)
{
    m_data = std::move(data);
    return true;
}

// On failure m_data keeps its earlier contents.
bool XMLParser::initWithContentsOfFile(const std::string& path)
{
    std::string p = path;
    if (hasPrefix(p, "file://"))
    {
        // Skips the seven characters of the scheme. Percent escapes are decoded only for URLs:
        // "a%20b.xml" given as a plain path names a file with those literal characters.
        auto unescaped = removingPercentEscapes(p.substr(7));
        if (!unescaped)
            return false;
        p = *unescaped;
        // "file://localhost/path" names the same file as "file:///path".
        if (hasPrefix(p, "localhost/"))
            p = p.substr(9);
    }
    auto data = Data::contentsOfFile(p);
    if (!data)
        return false;
    m_data = std::move(*data);
    return true;
}

void XMLParser::abortParsing()
{
    // Without a running parse there is nothing to stop, so a call before or after parse() has no
    // effect.
    if (!m_impl || m_aborted)
        return;
    // This flag, not expat's status, decides the outcome, so an abort from parserDidStartDocument
    // also counts, although no data has been fed yet.
    m_aborted = true;
    XML_StopParser(m_impl->expat, XML_FALSE);
}

// Gives 0 outside parse(). Text is delivered late, so during parserFoundCharacters the position is
// normally that of the tag that ended the run.
long XMLParser::lineNumber() const
{
    return m_impl ? static_cast<long>(XML_GetCurrentLineNumber(m_impl->expat)) : 0;
}

long XMLParser::columnNumber() const
{
    return m_impl ? static_cast<long>(XML_GetCurrentColumnNumber(m_impl->expat)) : 0;
}

bool XMLParser::parse()
{
    if (m_started)
        return false;
    // Set before any callback can run, so a nested parse() on the same object returns false at
    // once. It is not reset, even on failure.
    m_started = true;

    Impl impl(*this);
    // No forced encoding: the document's declaration (UTF-8, UTF-16, ISO-8859-1, US-ASCII) is
    // honoured; events always carry UTF-8.
    impl.expat = XML_ParserCreate(nullptr);
    if (!impl.expat)
    {
        m_error = Error(kXMLParserErrorDomain, kXMLParserOutOfMemoryError, "out of memory");
        if (m_delegate)
            m_delegate->parserParseErrorOccurred(*this, *m_error);
        return false;
    }
    m_impl = &impl;
    XML_SetUserData(impl.expat, &impl);
    XML_SetElementHandler(impl.expat, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(impl.expat, &Impl::onCharacters);
    XML_SetEntityDeclHandler(impl.expat, &Impl::onEntityDecl);
    XML_SetExternalEntityRefHandler(impl.expat, &Impl::onExternalEntity);
    XML_SetParamEntityParsing(impl.expat, XML_PARAM_ENTITY_PARSING_NEVER);

    if (m_delegate)
        m_delegate->parserDidStartDocument(*this);

    // Fed in slices so that documents beyond the library's int length still parse.
    constexpr std::size_t kSlice = 1 << 20;
    const char* bytes = reinterpret_cast<const char*>(m_data.bytes());
    std::size_t left = m_data.length();
    XML_Status status = XML_STATUS_OK;
    do
    {
        // 2,500,000 bytes go in as 1,048,576, 1,048,576 and 402,848, with only the last call
        // marked final. An empty document still gets one final call of length 0, which makes expat
        // report that no element was found.
        const std::size_t n = std::min(left, kSlice);
        const bool last = n == left;
        status = XML_Parse(impl.expat, bytes, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        bytes += n;
        left -= n;
    } while (status == XML_STATUS_OK && left > 0);

    bool ok = status == XML_STATUS_OK && !m_aborted && !impl.entitiesDeclared;
    if (ok)
    {
        impl.flushCharacters();
        if (m_delegate)
            m_delegate->parserDidEndDocument(*this);
    }
    else
    {
        // Expat must be asked for the position and error code before XML_ParserFree below.
        const long line = static_cast<long>(XML_GetCurrentLineNumber(impl.expat));
        const long column = static_cast<long>(XML_GetCurrentColumnNumber(impl.expat));
        long code;
        std::string description;
        if (m_aborted)
        {
            code = kXMLParserDelegateAbortedParseError;
            description = "the delegate aborted the parse";
        }
        else if (impl.entitiesDeclared)
        {
            code = kXMLParserEntitiesNotAllowedError;
            description = "entity declarations are not allowed";
        }
        else
        {
            const XML_Error e = XML_GetErrorCode(impl.expat);
            code = codeForExpatError(e);
            // expat says "no element found" both for an empty document and for one that ends early.
            if (e == XML_ERROR_NO_ELEMENTS && impl.sawElement)
                code = kXMLParserPrematureDocumentEndError;
            description = XML_ErrorString(e) ? XML_ErrorString(e) : "parse error";
        }
        // Characters read before a document error are delivered; after an abort nothing more is.
        if (!m_aborted && !impl.entitiesDeclared)
            impl.flushCharacters();
        Dictionary info;
        info.set(kLocalizedDescriptionKey, description);
        info.set(kXMLParserErrorLineNumberKey, line);
        info.set(kXMLParserErrorColumnKey, column);
        // Stored before the delegate is told, so parserError() already works inside the callback.
        m_error = Error(kXMLParserErrorDomain, code, std::move(info));
        if (m_delegate)
            m_delegate->parserParseErrorOccurred(*this, *m_error);
    }
    XML_ParserFree(impl.expat);
    // impl is about to go out of scope and its expat parser is freed; a pointer left here would
    // make lineNumber() or abortParsing() use dead memory.
    m_impl = nullptr;
    return ok;
}

} // namespace platform
