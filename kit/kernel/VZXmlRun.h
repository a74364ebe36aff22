#pragma once
// The expat run the kernel's XML readers share (the document's tree builder and the reply reader): the
// document's bounds (input size, nesting, element count) and refusals (document type and entity
// declarations), with one set of error texts, around a handler's events. Only for the kernel's own
// readers: it includes expat.
//
// The handler has start(name, attributes), end() and text(s, len). Once the run stops (a bound
// passed, or the handler's stop()), no further event reaches the handler. An exception a handler
// throws stops the run and leaves parse() once the parser is gone.

#include "kit/kernel/VZXmlDocument.h"
#include "platform/foundation/Log.h"

#include <expat.h>

#include <exception>
#include <string>
#include <string_view>

namespace vz::detail
{

template <class Handler> class XmlRun
{
public:
    explicit XmlRun(Handler& handler) noexcept : m_handler(handler) {}
    XmlRun(const XmlRun&) = delete;
    XmlRun& operator=(const XmlRun&) = delete;

    // Parses the whole input; false with error() set when it is refused or the run was stopped.
    bool parse(std::string_view bytes)
    {
        if (bytes.size() > VZXmlDocument::kMaxBytes)
        {
            m_error = "XML input of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                      std::to_string(VZXmlDocument::kMaxBytes);
            return false;
        }
        m_parser = XML_ParserCreate("UTF-8");
        if (!m_parser)
        {
            m_error = "XML parser could not be created";
            return false;
        }
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &XmlRun::onStart, &XmlRun::onEnd);
        XML_SetCharacterDataHandler(m_parser, &XmlRun::onText);
        XML_SetStartDoctypeDeclHandler(m_parser, &XmlRun::onDoctype);
        XML_SetEntityDeclHandler(m_parser, &XmlRun::onEntity);
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
        const XML_Status status = XML_Parse(m_parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
        if (status != XML_STATUS_OK && !m_stopped)
            m_error = platform::format("malformed XML at line %lu, column %lu: %s",
                                       static_cast<unsigned long>(XML_GetCurrentLineNumber(m_parser)),
                                       static_cast<unsigned long>(XML_GetCurrentColumnNumber(m_parser)),
                                       XML_ErrorString(XML_GetErrorCode(m_parser)));
        XML_ParserFree(m_parser);
        m_parser = nullptr;
        if (m_exception)
            std::rethrow_exception(m_exception);
        return status == XML_STATUS_OK && !m_stopped;
    }

    // Stops the run from within an event; the first message stays.
    void stop(std::string message)
    {
        if (m_stopped)
            return;
        m_stopped = true;
        m_error = std::move(message);
        XML_StopParser(m_parser, XML_FALSE);
    }

    [[nodiscard]] const std::string& error() const noexcept { return m_error; }
    [[nodiscard]] bool stopped() const noexcept { return m_stopped; }

private:
    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& run = *static_cast<XmlRun*>(data);
        if (run.m_stopped)
            return;
        if (run.m_depth >= VZXmlDocument::kMaxDepth)
        {
            run.stop("XML nested deeper than " + std::to_string(VZXmlDocument::kMaxDepth) + " levels");
            return;
        }
        if (++run.m_elements > VZXmlDocument::kMaxElements)
        {
            run.stop("XML holds more than " + std::to_string(VZXmlDocument::kMaxElements) + " elements");
            return;
        }
        ++run.m_depth;
        try
        {
            run.m_handler.start(name, attributes);
        }
        catch (...)
        {
            run.fail(std::current_exception());
        }
    }
    static void onEnd(void* data, const XML_Char*)
    {
        auto& run = *static_cast<XmlRun*>(data);
        if (run.m_stopped || run.m_depth == 0)
            return;
        --run.m_depth;
        try
        {
            run.m_handler.end();
        }
        catch (...)
        {
            run.fail(std::current_exception());
        }
    }
    static void onText(void* data, const XML_Char* s, int len)
    {
        auto& run = *static_cast<XmlRun*>(data);
        if (run.m_stopped || len <= 0)
            return;
        try
        {
            run.m_handler.text(s, len);
        }
        catch (...)
        {
            run.fail(std::current_exception());
        }
    }
    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<XmlRun*>(data)->stop("XML document type declarations are not accepted");
    }
    static void onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<XmlRun*>(data)->stop("XML entity declarations are not accepted");
    }
    void fail(std::exception_ptr e)
    {
        if (!m_exception)
            m_exception = std::move(e);
        stop("XML reader failed");
    }

    Handler& m_handler;
    XML_Parser m_parser = nullptr;
    int m_depth = 0;
    std::size_t m_elements = 0;
    bool m_stopped = false;
    std::exception_ptr m_exception;
    std::string m_error;
};

} // namespace vz::detail
