#include "kit/netlib/http/NLFormDataRequest.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Text.h"

#include <algorithm>

using platform::Data;
using platform::Ref;

Ref<NLFormDataRequest> NLFormDataRequest::requestWithURL(const Ref<platform::URL>& url)
{
    Ref<NLFormDataRequest> r = platform::make<NLFormDataRequest>();
    if (!r->initWithURL(url))
        return {};
    return r;
}

bool NLFormDataRequest::initWithURL(const Ref<platform::URL>& url)
{
    if (!NLHTTPRequest::initWithURL(url))
        return false;
    m_postFormat = 1;
    m_stringEncoding = platform::Encoding::UTF8;
    return true;
}

Ref<NLHTTPRequest> NLFormDataRequest::copy() const
{
    Ref<NLHTTPRequest> base = NLHTTPRequest::copy();
    Ref<NLFormDataRequest> r = requestWithURL(url());
    // The base copy made a plain request: carry its configuration over by copying again on a form.
    Ref<NLFormDataRequest> form(r.get());
    form->setRequestMethod(base->requestMethod());
    form->setPostBody(base->postBody());
    form->setRequestHeaders(base->requestHeaders());
    form->setRequestCookies(base->requestCookies());
    form->setDelegate(base->delegate());
    form->setTimeOutSeconds(base->timeOutSeconds());
    form->setNumberOfTimesToRetryOnTimeout(base->numberOfTimesToRetryOnTimeout());
    form->setUsername(base->username());
    form->setPassword(base->password());
    form->setUploadProgressDelegate(base->uploadProgressDelegate());
    form->setDownloadProgressDelegate(base->downloadProgressDelegate());
    form->m_postData = m_postData;
    form->m_fileData = m_fileData;
    form->m_postFormat = m_postFormat;
    form->m_stringEncoding = m_stringEncoding;
    form->setRequestMethod(requestMethod());
    return form;
}

void NLFormDataRequest::addPostValue(const platform::Value& value, const std::string& key)
{
    if (!m_postData)
        m_postData.emplace();
    m_postData->push_back({key, value.stringValue()});
}

void NLFormDataRequest::setPostValue(const platform::Value& value, const std::string& key)
{
    if (m_postData)
        std::erase_if(*m_postData, [&](const ValueEntry& e) { return e.key == key; });
    addPostValue(value, key);
}

void NLFormDataRequest::addData(const Data& data, const std::string& key)
{
    addData(data, "file", std::nullopt, key);
}

void NLFormDataRequest::addData(const Data& data, const std::string& fileName,
                                const std::optional<std::string>& contentType, const std::string& key)
{
    if (!m_fileData)
        m_fileData.emplace();
    m_fileData->push_back({data, contentType.value_or("application/octet-stream"), fileName, key});
}

void NLFormDataRequest::setData(const Data& data, const std::string& key)
{
    setData(data, "file", std::nullopt, key);
}

void NLFormDataRequest::setData(const Data& data, const std::string& fileName,
                                const std::optional<std::string>& contentType, const std::string& key)
{
    if (m_fileData)
        std::erase_if(*m_fileData, [&](const FileEntry& e) { return e.key == key; });
    addData(data, fileName, contentType, key);
}

void NLFormDataRequest::addFile(const std::string& path, const std::string& key)
{
    addFile(path, std::nullopt, std::nullopt, key);
}

void NLFormDataRequest::addFile(const std::string& path, const std::optional<std::string>& fileName,
                                const std::optional<std::string>& contentType, const std::string& key)
{
    bool isDirectory = false;
    if (!platform::FileManager::defaultManager().fileExistsAtPath(path, &isDirectory) || isDirectory)
        failWithError(errorWithCode(NLInternalErrorWhileBuildingRequestType, "No file exists at " + path));
    if (!m_fileData)
        m_fileData.emplace();
    std::string type = contentType
                           ? *contentType
                           : NLHTTPRequest::mimeTypeForFileAtPath(path).value_or("application/octet-stream");
    m_fileData->push_back({path, type, fileName.value_or(platform::lastPathComponent(path)), key});
}

void NLFormDataRequest::setFile(const std::string& path, const std::string& key)
{
    setFile(path, std::nullopt, std::nullopt, key);
}

void NLFormDataRequest::setFile(const std::string& path, const std::optional<std::string>& fileName,
                                const std::optional<std::string>& contentType, const std::string& key)
{
    if (m_fileData)
        std::erase_if(*m_fileData, [&](const FileEntry& e) { return e.key == key; });
    addFile(path, fileName, contentType, key);
}

void NLFormDataRequest::buildPostBody()
{
    if (m_haveBuiltPostBody)
        return;
    if (requestMethod() != "PUT")
        setRequestMethod("POST");
    if (m_postData || m_fileData)
    {
        if (m_fileData && !m_fileData->empty())
            setShouldStreamPostDataFromDisk(true);
        if (m_postFormat == 1)
            buildURLEncodedPostBody();
        else
            buildMultipartFormDataPostBody();
    }
    if (error())
        return;
    NLHTTPRequest::buildPostBody();
}

void NLFormDataRequest::encodingFailed()
{
    if (!error())
        failWithError(errorWithCode(NLInternalErrorWhileBuildingRequestType,
                                    "Unable to represent the form text in " +
                                        platform::ianaNameOfEncoding(m_stringEncoding)));
}

void NLFormDataRequest::buildURLEncodedPostBody()
{
    if (m_fileData && !m_fileData->empty())
    {
        m_postFormat = 0;
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" +
                                         platform::ianaNameOfEncoding(m_stringEncoding));
    if (!m_postData)
        return;
    const std::size_t n = m_postData->size();
    for (std::size_t i = 0; i < n; ++i)
    {
        auto key = encodeURL((*m_postData)[i].key);
        auto value = encodeURL((*m_postData)[i].value);
        if (!key || !value)
            return encodingFailed();
        appendPostString(*key + "=" + *value + (i + 1 < n ? "&" : ""));
    }
}

void NLFormDataRequest::buildMultipartFormDataPostBody()
{
    const std::string b = kBoundary;
    addRequestHeader("Content-Type", "multipart/form-data; charset=" +
                                         platform::ianaNameOfEncoding(m_stringEncoding) + "; boundary=" + b);
    appendPostString("--" + b + "\r\n");
    const std::size_t values = m_postData ? m_postData->size() : 0;
    const std::size_t files = m_fileData ? m_fileData->size() : 0;
    for (std::size_t i = 0; i < values; ++i)
    {
        const ValueEntry& e = (*m_postData)[i];
        appendPostString("Content-Disposition: form-data; name=\"" + e.key + "\"\r\n\r\n");
        appendPostString(e.value);
        if (i + 1 < values || files > 0)
            appendPostString("\r\n--" + b + "\r\n");
    }
    for (std::size_t i = 0; i < files; ++i)
    {
        const FileEntry& e = (*m_fileData)[i];
        appendPostString("Content-Disposition: form-data; name=\"" + e.key + "\"; filename=\"" + e.fileName +
                         "\"\r\n");
        appendPostString("Content-Type: " + e.contentType + "\r\n\r\n");
        if (const std::string* path = std::get_if<std::string>(&e.data))
            appendPostDataFromFile(*path);
        else
            appendPostData(std::get<Data>(e.data));
        if (i + 1 < files)
            appendPostString("\r\n--" + b + "\r\n");
    }
    appendPostString("\r\n--" + b + "--\r\n");
}

void NLFormDataRequest::appendPostString(const std::string& text)
{
    auto bytes = platform::dataUsingEncoding(text, m_stringEncoding);
    if (!bytes)
        return encodingFailed();
    appendPostData(*bytes);
}

std::optional<std::string> NLFormDataRequest::encodeURL(const std::string& text) const
{
    auto bytes = platform::dataUsingEncoding(text, m_stringEncoding);
    if (!bytes)
        return std::nullopt;
    // Letters, digits and "-._" stay; every other byte of the encoded text (even "~") is %XX.
    const std::string_view encoded(reinterpret_cast<const char*>(bytes->bytes()), bytes->length());
    return platform::addingPercentEscapes(encoded, "", "!$&'()*+,/:;=?@~");
}
