#pragma once
// What the account pages' tests against the service emulator set up alike: the kit signed in to
// the emulator, the user service running, the account pages registered under the kit's class
// names, and a phone-sized window shown.

#include "kit/pages/account/VZAccountPages.h"
#include "kit/services/VZUserService.h"
#include "kit/ui/VZControllerLoader.h"
#include "platform/ui/Window.h"
#include "tests/kit/core/RequestPathSupport.h"

#include <gtest/gtest.h>

namespace accounttest
{

class AccountPagesTest : public kittest::RequestPathTest
{
protected:
    void SetUp() override
    {
        RequestPathTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(authenticate());
        if (!VZUserService::sharedInstance())
            VZUserService::initializeService();
        VZControllerLoader::setClassNamePrefix("VZ");
        vz::pages::registerAccountPages();
        window = platform::Window::windowWithFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
    }

    platform::Ref<platform::Window> window;
};

} // namespace accounttest
