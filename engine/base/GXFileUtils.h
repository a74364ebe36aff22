#pragma once
// Resource names to full paths in the application bundle, with the "-hd" variants of a
// high-resolution display (content scale 2).

#include <optional>
#include <string>

class GXFileUtils
{
public:
    // An absolute path is kept; a relative one becomes the bundle's file of that name when the
    // bundle has it (else it stays relative). Then getDoubleResolutionImage of the result.
    [[nodiscard]] static std::string fullPathFromRelativePath(const std::string& relPath);
    // At content scale 2: the "-hd" twin (boat.png → boat-hd.png, boat.pvr.gz → boat-hd.pvr.gz)
    // when that file exists and the name does not already carry "-hd"; otherwise the path as given.
    [[nodiscard]] static std::string getDoubleResolutionImage(const std::string& path);
};

// At content scale 2, the path with every "-hd" taken out of its last component (sea-hd-hd.png →
// sea.png; the folder part is kept as it is); otherwise the path unchanged.
[[nodiscard]] std::string gxRemoveHDSuffixFromFile(const std::string& path);

// Reads a whole file into a new malloc'd buffer (the caller frees it). Returns the length, or -1
// with *out cleared.
int gxLoadFileIntoMemory(const char* path, unsigned char** out);

namespace gx
{

// Whether a name read from a data file (a sheet's texture, a font's page file, a tileset image)
// may be followed: relative, no ".." component, not empty.
[[nodiscard]] bool isSafeDataFileReference(const std::string& name);
// The name joined to the folder of the data file that names it; empty when the name is refused.
[[nodiscard]] std::optional<std::string> resolveDataFileReference(const std::string& dataFilePath,
                                                                  const std::string& name);

} // namespace gx
