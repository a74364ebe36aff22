#pragma once
// The web UI cache's manifests: the server's text list of file paths with their hashes (global
// files marked with "@", a file's dependencies on the "-" lines after it), the checks that keep a
// path from the server inside the cache folder, and the SHA-1 of the cached files.

#include "platform/foundation/Object.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

class VZWebViewManifestItem : public platform::Object
{
public:
    VZWebViewManifestItem(std::string path, std::string serverHash)
        : m_path(std::move(path)), m_serverHash(std::move(serverHash))
    {
    }
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::string& serverHash() const { return m_serverHash; }
    [[nodiscard]] std::set<std::string>& dependentObjects() { return m_dependentObjects; }
    [[nodiscard]] const std::set<std::string>& dependentObjects() const { return m_dependentObjects; }
    [[nodiscard]] std::string description() const;

private:
    std::string m_path;
    std::string m_serverHash;
    std::set<std::string> m_dependentObjects;
};

class VZWebViewManifestData : public platform::Object
{
public:
    // Parses a manifest body (ASCII, lines ended by line feeds) into objects and globalObjects.
    // File lines whose path would leave the cache folder are skipped, and the "-" lines after them
    // attach to nothing.
    void populateWithData(std::string_view body);
    [[nodiscard]] std::map<std::string, platform::Ref<VZWebViewManifestItem>>& objects() { return m_objects; }
    [[nodiscard]] std::set<std::string>& globalObjects() { return m_globalObjects; }
    [[nodiscard]] const VZWebViewManifestItem* item(const std::string& path) const;

private:
    std::map<std::string, platform::Ref<VZWebViewManifestItem>> m_objects;
    std::set<std::string> m_globalObjects;
};

namespace vz::webui
{

// A relative path that stays below the folder it is joined to: not empty, not absolute, no NUL,
// and no empty, "." or ".." component.
[[nodiscard]] bool isConfinedCachePath(std::string_view path);
// root + "/" + path when the path is confined and the joined path, with its links resolved as far
// as they exist, stays below root; empty otherwise.
[[nodiscard]] std::string confinedJoin(const std::string& root, std::string_view path);

// The SHA-1 of a file's bytes as 40 lower-case hexadecimal digits; a file that cannot be read
// hashes as no bytes.
[[nodiscard]] std::string sha1OfFile(const std::string& path);
[[nodiscard]] std::string sha1Hex(const void* bytes, std::size_t length);

// Writes bytes to path through a temporary file in the same folder and a rename, making the
// folders on the way; false when anything failed (nothing is left half-written).
bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length);

} // namespace vz::webui
