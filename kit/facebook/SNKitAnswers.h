#pragma once
// What the dialogs ask of the kit's facade: its resource bundle (the "SNClient" images), whether
// the screen is large, whether the kit is in landscape on the pad, and the dashboard orientation.
// The facade answers unless a test sets its own (empty members fall back on the facade).

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PlatformImage.h"

#include <functional>
#include <string>

struct SNKitAnswers
{
    std::function<platform::Ref<platform::Bundle>()> resourceBundle;
    std::function<bool()> isLargeScreen;
    std::function<bool()> isInLandscapeModeOniPad;
    std::function<int()> dashboardOrientation;

    static void set(SNKitAnswers answers);
    [[nodiscard]] static platform::Ref<platform::Bundle> kitResourceBundle();
    [[nodiscard]] static bool largeScreen();
    [[nodiscard]] static bool landscapeOnPad();
    [[nodiscard]] static int orientation();
};

// The platform's pad idiom test.
[[nodiscard]] bool SNIsDeviceIPad();

// The image at a relative path ("images/close.png") inside "SNClient.bundle" in the kit's resource
// bundle; empty when there is none.
[[nodiscard]] platform::Ref<platform::PlatformImage> imageFromSNBundleNamed(const std::string& name);
