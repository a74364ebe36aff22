#pragma once
// A fresh private folder for one test, removed with everything in it when the test ends.

#include <string>

namespace bdtest
{

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // path()/name
    [[nodiscard]] std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The repository's source folder (fixtures, tools).
std::string sourceDir();

} // namespace bdtest
