/*
 * Ties a uniquely named folder to an object's lifetime, and finds the source folder from the
 * environment before the build's definition.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bdtest
{

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp writes the final name over the X's, hence a modifiable string.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/bdtest-XXXXXX";
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string sourceDir()
{
    if (const char* env = std::getenv("BD_SOURCE_DIR"))
        return env;
#ifdef BD_SOURCE_DIR
    return BD_SOURCE_DIR;
#else
    return ".";
#endif
}

} // namespace bdtest
