/*
 * Gathers named values and files for a form and turns them into a request body shortly before
 * sending. The add and set methods fill two ordered lists; buildPostBody() then picks the HTTP
 * method and the layout, appends the bytes and lets the base class finish. Body text is converted
 * to m_stringEncoding on the way, so the encoding has to be set before the body is built. Builders
 * report trouble through the request's error, and the base step is skipped once there is one.
 */
#include "kit/netlib/http/NLFormDataRequest.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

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
    // Format 1 is url-encoded; any other value makes buildPostBody() choose multipart.
    m_postFormat = 1;
    m_stringEncoding = platform::Encoding::UTF8;
    return true;
}

// The base class's copy() and HEADRequest() create their object through this hook, which is what
// makes the cast in copy() below succeed.
Ref<NLHTTPRequest> NLFormDataRequest::makeRequestOfSameClass() const
{
    return platform::make<NLFormDataRequest>();
}

Ref<NLHTTPRequest> NLFormDataRequest::copy() const
{
    // The base copy is a form request already (of this class), with every field of the base.
    Ref<NLHTTPRequest> base = NLHTTPRequest::copy();
    auto* form = dynamic_cast<NLFormDataRequest*>(base.get());
    // An empty result of the base copy also casts to null and is handed on as it is.
    if (!form)
        return base;
    form->m_postData = m_postData;
    form->m_fileData = m_fileData;
    form->m_postFormat = m_postFormat;
    form->m_stringEncoding = m_stringEncoding;
    form->setRequestMethod(requestMethod());
    return base;
}

// Does not look for the key, so a name can be sent several times, in the order of the calls.
void NLFormDataRequest::addPostValue(const platform::Value& value, const std::string& key)
{
    if (!m_postData)
        m_postData.emplace();
    m_postData->push_back({key, value.stringValue()});
}

void NLFormDataRequest::setPostValue(const platform::Value& value, const std::string& key)
{
    // Drops all entries of the key, and the new one goes to the end: a=1, b=2, a=3 with a set to 4
    // becomes b=2, a=4.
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
    // Only the file list is searched; a plain value under the same key stays and is sent too.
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
    // A missing path or a directory fails the request at once, before it is started. The entry
    // still joins the list, but main() sends nothing for a request that already has an error.
    if (!platform::FileManager::defaultManager().fileExistsAtPath(path, &isDirectory) || isDirectory)
        failWithError(errorWithCode(NLInternalErrorWhileBuildingRequestType, "No file exists at " + path));
    if (!m_fileData)
        m_fileData.emplace();
    std::string type = contentType
                           ? *contentType
                           : NLHTTPRequest::mimeTypeForFileAtPath(path).value_or("application/octet-stream");
    // Without a given name only the last path component is sent, so the local directory does not
    // appear in the body: "/tmp/a.png" goes out as "a.png".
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
    // The form must be appended only once. copy() carries this flag along with the built body, so
    // a copy does not add the form a second time.
    if (m_haveBuiltPostBody)
        return;
    // PUT is kept; whatever else was set becomes POST.
    if (requestMethod() != "PUT")
        setRequestMethod("POST");
    if (m_postData || m_fileData)
    {
        // With a file in the form, startRequest() reads the body from disk. The flag is set before
        // the builders append their first byte.
        if (m_fileData && !m_fileData->empty())
            setShouldStreamPostDataFromDisk(true);
        if (m_postFormat == 1)
            buildURLEncodedPostBody();
        else
            buildMultipartFormDataPostBody();
    }
    // The builders return nothing, so this is where a refused field or unencodable text stops the
    // build.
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
        // The url-encoded layout has no place for file contents. The format is changed too, so
        // postFormat() tells what was really built.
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
        // The pairs a="1 2" and b="x~" give "a=1%202&b=x%7E", with no "&" after the last.
        appendPostString(*key + "=" + *value + (i + 1 < n ? "&" : ""));
    }
}

namespace
{
// A name, file name or content type goes inside a part's header line, in quotes for the first two:
// a line break or a quote there would end the header early or start another.
bool fitsAPartHeader(const std::string& text)
{
    return text.find_first_of("\r\n\"") == std::string::npos;
}

bool contains(std::string_view haystack, std::string_view needle)
{
    return haystack.find(needle) != std::string_view::npos;
}

// Whether the file holds the text, read in blocks with an overlap of the text's length.
bool fileContains(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string window;
    char block[64 * 1024];
    bool found = false;
    while (!found)
    {
        const std::size_t n = std::fread(block, 1, sizeof block, f);
        if (n == 0)
            break;
        window.append(block, n);
        found = contains(window, text);
        // Keeps just enough to find a match split between two reads. The usual delimiter has 17
        // bytes: if 10 end one block and 7 begin the next, the kept tail completes it. It also
        // bounds the window to one block plus that tail.
        if (window.size() > text.size())
            window.erase(0, window.size() - text.size());
    }
    std::fclose(f);
    return found;
}
} // namespace

std::optional<std::string> NLFormDataRequest::chooseBoundary() const
{
    // The usual boundary, unless a value or a file holds it; then one with a random tail that none holds.
    auto heldAnywhere = [&](const std::string& b)
    {
        // Parts are split at the boundary with two dashes before it, so the bare boundary text
        // inside a value does no harm.
        const std::string delimiter = "--" + b;
        if (m_postData)
            for (const ValueEntry& e : *m_postData)
                if (contains(e.value, delimiter))
                    return true;
        if (m_fileData)
            for (const FileEntry& e : *m_fileData)
            {
                if (const std::string* path = std::get_if<std::string>(&e.data))
                {
                    if (fileContains(*path, delimiter))
                        return true;
                }
                else if (contains(std::get<Data>(e.data).view(), delimiter))
                    return true;
            }
        return false;
    };
    std::string b = kBoundary;
    // Tries the usual boundary and then up to seven random ones; each try reads the form's files
    // again until a match is found.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        if (!heldAnywhere(b))
            return b;
        // Sixteen random bytes make 32 hex digits, so the boundary has 47 characters, within the
        // 70 that MIME allows.
        const std::vector<std::uint8_t> tail = platform::randomBytes(16);
        b = std::string(kBoundary) + platform::hexString(tail.data(), tail.size());
    }
    return std::nullopt;
}

void NLFormDataRequest::buildMultipartFormDataPostBody()
{
    auto refuse = [&](const std::string& why)
    {
        if (!error())
            failWithError(errorWithCode(NLInternalErrorWhileBuildingRequestType, why));
    };
    // Names and boundary are settled before the first header or byte is added, so a refusal leaves
    // no half-built body.
    if (m_postData)
        for (const ValueEntry& e : *m_postData)
            if (!fitsAPartHeader(e.key))
                return refuse("The form field name \"" + e.key + "\" holds a line break or a quote");
    if (m_fileData)
        for (const FileEntry& e : *m_fileData)
            if (!fitsAPartHeader(e.key) || !fitsAPartHeader(e.fileName) || !fitsAPartHeader(e.contentType))
                return refuse("The form file \"" + e.key +
                              "\" has a name, file name or type with a line break "
                              "or a quote");
    const std::optional<std::string> boundary = chooseBoundary();
    if (!boundary)
        return refuse("No boundary could be found that the form's data does not hold");
    const std::string& b = *boundary;
    addRequestHeader("Content-Type", "multipart/form-data; charset=" +
                                         platform::ianaNameOfEncoding(m_stringEncoding) + "; boundary=" + b);
    // For one value and one file the body is: this opening delimiter, the value, a separator
    // (because files follow), the file, no separator (it is the last), and the closing delimiter
    // with its two extra dashes.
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
        // File contents and raw data go in byte for byte; only text passes through the string
        // encoding.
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
    // The builder carries on after this, but the first error stands and buildPostBody() stops on
    // it.
    if (!bytes)
        return encodingFailed();
    appendPostData(*bytes);
}

std::optional<std::string> NLFormDataRequest::encodeURL(const std::string& text) const
{
    // Converting comes before escaping because the escapes stand for encoded bytes: "é" becomes
    // %C3%A9 in UTF-8 but %E9 in ISO Latin 1.
    auto bytes = platform::dataUsingEncoding(text, m_stringEncoding);
    if (!bytes)
        return std::nullopt;
    // Letters, digits and "-._" stay; every other byte of the encoded text (even "~") is %XX.
    const std::string_view encoded(reinterpret_cast<const char*>(bytes->bytes()), bytes->length());
    return platform::addingPercentEscapes(encoded, "", "!$&'()*+,/:;=?@~");
}
