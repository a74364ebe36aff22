/*
 * Runs the Python fixture scripts on first request and reads their output back, keeping each
 * script's directory and its success for the rest of the process.
 */
#include "tests/platform/graphics/Fixtures.h"

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace gfxtest
{

std::string fixtureDir(const std::string& script)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<bdtest::TempDir>> dirs;
    static std::map<std::string, bool> ok;
    // Held while the script runs, so a second thread asking for it waits for finished files.
    std::lock_guard<std::mutex> guard(lock);
    auto it = dirs.find(script);
    if (it == dirs.end())
    {
        auto dir = std::make_unique<bdtest::TempDir>();
        std::string cmd = "/usr/bin/python3 '" + bdtest::sourceDir() + "/tests/platform/graphics/" + script +
                          "' '" + dir->path() + "/out'";
        // A failure is remembered too: later calls return empty without running the script again.
        ok[script] = std::system(cmd.c_str()) == 0;
        it = dirs.emplace(script, std::move(dir)).first;
    }
    return ok[script] ? it->second->path() + "/out" : std::string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace gfxtest
