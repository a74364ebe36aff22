/*
 * Answers the dialogs' questions from one replaceable set of functions, falling back on VadoZidor
 * member by member where the set is empty. Each question works on its own copy of the set, taken
 * under the mutex. The image lookup at the end starts from the resource bundle answered here and
 * gives an empty image as soon as one step finds nothing.
 */
#include "kit/facebook/SNKitAnswers.h"

#include "kit/core/VadoZidor.h"
#include "platform/foundation/Device.h"

#include <mutex>

namespace
{
std::mutex g_mutex;
SNKitAnswers g_answers;

SNKitAnswers answers()
{
    // Only the copy is made under the lock. An answer can therefore call set or ask another
    // question without blocking on this non-recursive mutex.
    std::lock_guard lock(g_mutex);
    return g_answers;
}
} // namespace

void SNKitAnswers::set(SNKitAnswers a)
{
    std::lock_guard lock(g_mutex);
    g_answers = std::move(a);
}

platform::Ref<platform::Bundle> SNKitAnswers::kitResourceBundle()
{
    const SNKitAnswers a = answers();
    return a.resourceBundle ? a.resourceBundle() : VadoZidor::getResourceBundle();
}

bool SNKitAnswers::largeScreen()
{
    const SNKitAnswers a = answers();
    return a.isLargeScreen ? a.isLargeScreen() : VadoZidor::isLargeScreen();
}

int SNKitAnswers::orientation()
{
    const SNKitAnswers a = answers();
    return a.dashboardOrientation ? a.dashboardOrientation() : VadoZidor::dashboardOrientation();
}

bool SNKitAnswers::landscapeOnPad()
{
    const SNKitAnswers a = answers();
    if (a.isInLandscapeModeOniPad)
        return a.isInLandscapeModeOniPad();
    // Goes through orientation(), so a set that gives only dashboardOrientation decides this too:
    // 3 gives true, 1 gives false.
    const int o = orientation();
    return o == 3 || o == 4;
}

bool SNIsDeviceIPad()
{
    return platform::userInterfaceIdiom() == platform::UserInterfaceIdiom::Pad;
}

platform::Ref<platform::PlatformImage> imageFromSNBundleNamed(const std::string& name)
{
    auto kit = SNKitAnswers::kitResourceBundle();
    if (!kit)
        return {};
    auto path = kit->pathForResource("SNClient", "bundle");
    if (!path)
        return {};
    auto bundle = platform::Bundle::bundleWithPath(*path);
    if (!bundle)
        return {};
    auto file = bundle->pathForResource(name, "");
    if (!file)
        return {};
    return platform::PlatformImage::imageWithContentsOfFile(*file);
}
