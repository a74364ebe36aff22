// Every picture the kit's code names is in the kit bundle at both scales, so that no image view
// of a page is left empty for want of its file.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The picture names written whole in the kit's sources ("VZ…png", "VadoZidor…png"); names made by
// joining pieces are checked by the pages' own tests.
std::set<std::string> picturesNamedInTheKit()
{
    const std::regex name("\"((VZ|VadoZidor)[A-Za-z0-9_]*\\.png)\"");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bdtest::sourceDir() + "/kit"))
    {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), name), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

TEST(KitArt, EveryPictureTheKitNamesIsInTheBundleAtOneAndTwoTimes)
{
    const std::filesystem::path bundle = bdtest::sourceDir() + "/assets/VZResources_Universal.bundle";
    const std::set<std::string> names = picturesNamedInTheKit();
    ASSERT_GT(names.size(), 50u) << "the kit's sources were read";
    std::vector<std::string> missing;
    for (const std::string& n : names)
    {
        std::string twice = n;
        twice.insert(twice.size() - 4, "@2x");
        for (const std::string& file : {n, twice})
            if (!std::filesystem::exists(bundle / file))
                missing.push_back(file);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
}

} // namespace
