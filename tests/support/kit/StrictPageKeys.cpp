// Linked into every test program on the kit's screens: a parameter that a page does not declare
// fails the test that passed it, instead of only leaving a log line behind.

#include "kit/ui/VZControllerLoader.h"

#include <gtest/gtest.h>

namespace
{

class StrictPageKeys : public ::testing::Environment
{
public:
    void SetUp() override
    {
        VZControllerLoader::setUnknownKeyHandler(
            [](const std::string& page, const std::string& key)
            {
                ADD_FAILURE() << "the page \"" << page << "\" was given the key \"" << key
                              << "\", which it does not declare";
            });
    }
    void TearDown() override { VZControllerLoader::setUnknownKeyHandler({}); }
};

// Registered before main runs: gtest's main sets environments up ahead of the first test.
[[maybe_unused]] ::testing::Environment* const gStrictPageKeys =
    ::testing::AddGlobalTestEnvironment(new StrictPageKeys);

} // namespace
