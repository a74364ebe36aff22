/*
 * Parses the text manifest into items keyed by path and supplies the path, hash and file-writing
 * helpers around them. The parser runs each path through isConfinedCachePath before it stores it,
 * so the items and their dependencies hold only names that pass that textual check. confinedJoin
 * then repeats the check against the real folder, where links matter, and gives the path to open.
 * The helpers share no state between threads and report failure by an empty string or false, not
 * by an exception of their own.
 */
#include "kit/pages/webui/VZWebViewManifest.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

// The set keeps dependencies sorted, so equal items print alike: {(a.css, b.js)}, or {()} for
// none.
std::string VZWebViewManifestItem::description() const
{
    std::string deps = "{(";
    bool first = true;
    for (const auto& d : m_dependentObjects)
    {
        deps += (first ? "" : ", ") + d;
        first = false;
    }
    deps += ")}";
    return "<VZWebViewManifestItem>{\"path\" = \"" + m_path + "\" \"hash\" = \"" + m_serverHash +
           "\" \"deps\" = " + deps;
}

namespace
{

std::string_view trimSpacesAndTabs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// Adds to what the object already holds. A path listed twice keeps the later item with that item's
// own dependencies, while a global mark from either line stays.
void VZWebViewManifestData::populateWithData(std::string_view body)
{
    // The item that "-" lines attach to. The raw pointer stays good because m_objects holds the
    // item, and a duplicate that replaces it moves this pointer first.
    VZWebViewManifestItem* last = nullptr;
    std::size_t start = 0;
    // With <=, start may equal the size, where substr still gives an empty line. For "a b\n" (size
    // 4) the passes begin at 0 and 4, then start is 5 and the loop ends.
    while (start <= body.size())
    {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view line = trimSpacesAndTabs(body.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '-')
        {
            std::string_view dep = trimSpacesAndTabs(line.substr(1));
            if (last && vz::webui::isConfinedCachePath(dep))
                last->dependentObjects().insert(std::string(dep));
            continue;
        }
        // Exactly two fields separated by one space.
        std::size_t space = line.find(' ');
        // "a b" passes; "a" has no space and "a  b" has a second one, so both are skipped. As the
        // line is trimmed, neither field can be empty here.
        if (space == std::string_view::npos || line.find(' ', space + 1) != std::string_view::npos)
            continue;
        std::string_view path = line.substr(0, space);
        std::string_view hash = line.substr(space + 1);
        bool global = false;
        if (!path.empty() && path.front() == '@')
        {
            // The mark is removed before the path check, so "@js/a.js" is stored as "js/a.js" and
            // a lone "@" becomes an empty path, which is refused.
            global = true;
            path.remove_prefix(1);
        }
        if (!vz::webui::isConfinedCachePath(path) || path == "manifest.plist")
        {
            // A path outside the cache (or over the local manifest) is never fetched; the "-"
            // lines after it belong to nothing.
            last = nullptr;
            continue;
        }
        auto item = platform::make<VZWebViewManifestItem>(std::string(path), std::string(hash));
        last = item.get();
        m_objects[item->path()] = item;
        if (global)
            m_globalObjects.insert(item->path());
    }
}

const VZWebViewManifestItem* VZWebViewManifestData::item(const std::string& path) const
{
    auto it = m_objects.find(path);
    return it == m_objects.end() ? nullptr : it->second.get();
}

namespace vz::webui
{

// Looks at the text alone and never touches the disk. "a/..b" passes, since only a whole component
// of ".." is refused; "a/" fails on the empty component after its slash.
bool isConfinedCachePath(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (true)
    {
        std::size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::string confinedJoin(const std::string& root, std::string_view path)
{
    if (root.empty() || !isConfinedCachePath(path))
        return {};
    // weakly_canonical resolves the part that exists and keeps the rest, so a file not yet
    // downloaded can be checked too.
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(root), ec);
    if (ec)
        return {};
    fs::path joined = fs::weakly_canonical(fs::path(root) / fs::path(std::string(path)), ec);
    if (ec)
        return {};
    // The resolved path must lie strictly below the resolved root (a link inside the cache that
    // points out of it is refused too).
    auto b = base.begin();
    auto j = joined.begin();
    // Compares whole components, not characters: a string prefix test would take "/d/webui2/x" as
    // lying below "/d/webui".
    for (; b != base.end(); ++b, ++j)
        if (j == joined.end() || *b != *j)
            return {};
    // Every component of the root matched and nothing is left, so the path resolves to the root
    // itself.
    if (j == joined.end())
        return {};
    // The caller gets the plain join, not the resolved form, so the result still begins with root
    // as it was given.
    return root + "/" + std::string(path);
}

std::string sha1Hex(const void* bytes, std::size_t length)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(bytes, length, digest.data(), &size, EVP_sha1(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i)
    {
        // High four bits first: the byte 0x3f gives "3" and then "f". SHA-1's 20 bytes make 40
        // digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string sha1OfFile(const std::string& path)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        // Reads in pieces of 64 KiB, so memory use does not grow with the file.
        std::vector<unsigned char> buffer(1 << 16);
        while (true)
        {
            ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // A read broken off by a signal has delivered nothing, so it is simply tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            EVP_DigestUpdate(ctx, buffer.data(), std::size_t(n));
        }
        ::close(fd);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest.data(), &size);
    EVP_MD_CTX_free(ctx);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i)
    {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length)
{
    std::error_code ec;
    fs::path target(path);
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return false;
    // One generator for each thread, so writers on different threads need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string temp = path + ".tmp" + std::to_string(random() & 0xffffffff);
    // O_EXCL makes a clash of temporary names fail here instead of letting two writers share one
    // file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t left = length;
    bool ok = true;
    while (left > 0)
    {
        // write may take fewer bytes than asked, so the loop moves on by n until nothing is left.
        // An empty body skips the loop and yields an empty file.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        p += n;
        left -= std::size_t(n);
    }
    // Some write errors are reported only at close, so it is checked before the rename can replace
    // the old file.
    if (::close(fd) != 0)
        ok = false;
    // rename swaps the name in one step: a reader opening path finds the old file or the complete
    // new one.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace vz::webui
