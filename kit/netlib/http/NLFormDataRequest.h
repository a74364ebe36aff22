#pragma once
// A request whose body is built from named form values and files: url-encoded, or multipart
// whenever a file is part of it. It goes out as POST (or PUT).

#include "kit/netlib/http/NLHTTPRequest.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

class NLFormDataRequest : public NLHTTPRequest
{
public:
    static constexpr const char* kBoundary = "0xKhTmLbOuNdArY";

    struct ValueEntry
    {
        std::string key;
        std::string value;
    };
    struct FileEntry
    {
        std::variant<std::string, platform::Data> data; // a path, or the bytes themselves
        std::string contentType;
        std::string fileName;
        std::string key;
    };

    static platform::Ref<NLFormDataRequest> requestWithURL(const platform::Ref<platform::URL>& url);
    [[nodiscard]] bool initWithURL(const platform::Ref<platform::URL>& url) override;
    [[nodiscard]] platform::Ref<NLHTTPRequest> copy() const override;

    // A value is sent as its description (text as it is, numbers in decimal).
    void addPostValue(const platform::Value& value, const std::string& key);
    void setPostValue(const platform::Value& value, const std::string& key);
    void addData(const platform::Data& data, const std::string& key);
    void addData(const platform::Data& data, const std::string& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setData(const platform::Data& data, const std::string& key);
    void setData(const platform::Data& data, const std::string& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void addFile(const std::string& path, const std::string& key);
    void addFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setFile(const std::string& path, const std::string& key);
    void setFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);

    void buildPostBody() override;
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    // Appends the text in stringEncoding; text the encoding cannot represent fails the request.
    void appendPostString(const std::string& text);
    // Escapes every byte of the encoded text except letters, digits, "-", "." and "_"; none when the
    // encoding cannot represent it.
    [[nodiscard]] std::optional<std::string> encodeURL(const std::string& text) const;

    [[nodiscard]] const std::optional<std::vector<ValueEntry>>& postData() const { return m_postData; }
    [[nodiscard]] const std::optional<std::vector<FileEntry>>& fileData() const { return m_fileData; }
    [[nodiscard]] int postFormat() const { return m_postFormat; }
    void setPostFormat(int format) { m_postFormat = format; }
    [[nodiscard]] platform::Encoding stringEncoding() const { return m_stringEncoding; }
    void setStringEncoding(platform::Encoding e) { m_stringEncoding = e; }

protected:
    [[nodiscard]] platform::Ref<NLHTTPRequest> makeRequestOfSameClass() const override;

private:
    void encodingFailed();
    // The boundary between the parts: the usual one unless the form's data holds it.
    [[nodiscard]] std::optional<std::string> chooseBoundary() const;
    std::optional<std::vector<ValueEntry>> m_postData;
    std::optional<std::vector<FileEntry>> m_fileData;
    int m_postFormat = 1;
    platform::Encoding m_stringEncoding = platform::Encoding::UTF8;
};
