/*
 * Turns resource names into paths and loads files. A relative name is looked up in the bundle and
 * the result is then offered its "-hd" twin, which is chosen only at content scale 2 and only if
 * it exists on disk. The path helpers at the top work on text alone and treat '/' as the sole
 * separator. Names found inside data files are checked before being joined to that file's folder.
 */
#include "engine/base/GXFileUtils.h"

#include "engine/base/gxMacros.h"

#include "platform/foundation/Bundle.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{

std::string lastPathComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part ("" when there is none; "/" for a file at the root).
std::string deletingLastPathComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Avoids a doubled slash after "/" and a leading one when the folder is empty, which would turn a
// relative name into an absolute path.
std::string appendingPathComponent(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The last component's extension without its dot ("" when it has none).
std::string pathExtension(const std::string& path)
{
    const std::string last = lastPathComponent(path);
    // Searching only the last component keeps a dot in a folder name from counting. A leading dot
    // does not start an extension either, so ".profile" has none.
    const auto dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& path)
{
    const std::string ext = pathExtension(path);
    if (ext.empty())
        return path;
    // The extra 1 is the dot: "img/boat.png" has 12 characters, less 3 and 1 leaves the 8 of
    // "img/boat".
    return path.substr(0, path.size() - ext.size() - 1);
}

bool fileExists(const std::string& path)
{
    // With an error code the query does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

} // namespace

std::string GXFileUtils::fullPathFromRelativePath(const std::string& relPath)
{
    std::string fullPath = relPath;
    if (relPath.empty() || relPath.front() != '/')
    {
        const auto bundle = platform::Bundle::mainBundle();
        if (bundle)
        {
            const std::string folder = deletingLastPathComponent(relPath);
            const std::string name = lastPathComponent(relPath);
            // The name is passed with its extension still attached, hence the empty second
            // argument; the folder is given only when there is one.
            auto found = folder.empty() ? bundle->pathForResource(name, "")
                                        : bundle->pathForResource(name, "", folder);
            if (found)
                fullPath = *found;
        }
    }
    return getDoubleResolutionImage(fullPath);
}

std::string GXFileUtils::getDoubleResolutionImage(const std::string& path)
{
    if (__gxContentScaleFactor != 2.f)
        return path;

    std::string stem = deletingPathExtension(path);
    // Looks for "-hd" anywhere in the file name's stem, but not in the folders, so a folder called
    // "art-hd" does not stop the search for a twin.
    if (lastPathComponent(stem).find("-hd") != std::string::npos)
        return path;

    std::string extension = pathExtension(path);
    if (extension == "gxz" || extension == "gz")
    {
        // Compressed files keep their inner extension: boat.pvr.gz → boat-hd.pvr.gz.
        const std::string inner = pathExtension(stem);
        // Without an inner extension, as in "boat.gz", the suffix simply goes before the outer
        // one: "boat-hd.gz".
        if (!inner.empty())
        {
            extension = inner + "." + extension;
            stem = deletingPathExtension(stem);
        }
    }

    const std::string candidate = stem + "-hd" + "." + extension;
    return fileExists(candidate) ? candidate : path;
}

std::string gxRemoveHDSuffixFromFile(const std::string& path)
{
    if (__gxContentScaleFactor != 2.f)
        return path;
    std::string name = lastPathComponent(path);
    if (name.find("-hd") == std::string::npos)
        return path;
    // Every occurrence, in one left-to-right pass: what the removal joins up is not looked at again
    // ("x-h-hdd.png" gives "x-hd.png").
    std::string kept;
    for (std::size_t from = 0;;)
    {
        const std::size_t at = name.find("-hd", from);
        // For "sea-hd-hd.png" this appends "sea", then nothing, then ".png". The last pass has no
        // match and takes the rest of the name.
        kept.append(name, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos)
            break;
        from = at + 3;
    }
    name = std::move(kept);
    return appendingPathComponent(deletingLastPathComponent(path), name);
}

// The buffer is handed over only after a complete read; on a short read it is freed and *out stays
// null. The data has no terminating zero, so callers must use the returned length.
int gxLoadFileIntoMemory(const char* path, unsigned char** out)
{
    *out = nullptr;
    if (!path)
        return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;

    int result = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        // The length is returned as an int, so larger files are refused before anything is
        // allocated.
        if (size >= 0 && size <= INT_MAX && std::fseek(file, 0, SEEK_SET) == 0)
        {
            // An empty file still gets one byte, because malloc(0) may return null and would look
            // like a failure; the result is then 0 with a valid buffer.
            auto* buffer =
                static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
            if (buffer)
            {
                if (std::fread(buffer, 1, static_cast<std::size_t>(size), file) ==
                    static_cast<std::size_t>(size))
                {
                    *out = buffer;
                    result = static_cast<int>(size);
                }
                else
                    std::free(buffer);
            }
        }
    }
    std::fclose(file);
    return result;
}

namespace gx
{

bool isSafeDataFileReference(const std::string& name)
{
    return platform::isConfinedRelativePath(name);
}

// Purely a join, with no test that the file exists: "data/sheet.plist" and "sheet.png" give
// "data/sheet.png".
std::optional<std::string> resolveDataFileReference(const std::string& dataFilePath, const std::string& name)
{
    if (!isSafeDataFileReference(name))
        return std::nullopt;
    return appendingPathComponent(deletingLastPathComponent(dataFilePath), name);
}

} // namespace gx
