/*
 * Hands paths back unchanged and turns down file access: loading stores a null buffer and returns
 * -1, and data file references are neither accepted nor resolved. The out pointer must not be
 * null.
 */
#include "engine/GXFileUtils.h"

std::string GXFileUtils::fullPathFromRelativePath(const std::string& relPath) { return relPath; }
std::string GXFileUtils::getDoubleResolutionImage(const std::string& path) { return path; }
std::string gxRemoveHDSuffixFromFile(const std::string& path) { return path; }
int gxLoadFileIntoMemory(const char*, unsigned char** out)
{
    *out = nullptr;
    return -1;
}
namespace gx
{
bool isSafeDataFileReference(const std::string&) { return false; }
std::optional<std::string> resolveDataFileReference(const std::string&, const std::string&) { return std::nullopt; }
} // namespace gx
