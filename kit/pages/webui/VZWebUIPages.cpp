#include "kit/pages/webui/VZWebUIPages.h"

#include "kit/kernel/VZClass.h"
#include "kit/pages/webui/VZWebNavController.h"
#include "kit/pages/webui/VZWebNavIntroFlowController.h"

#include <memory>
#include <typeindex>

namespace vz::pages
{

void registerWebUIPages()
{
    // The web intro flow is made ready to show (its page tracked in the web UI cache), as its own
    // factory makes it.
    ClassRegistry::shared().registerClass(std::make_unique<VZClass>(
        "VZWebNavIntroFlowController", std::type_index(typeid(VZWebNavIntroFlowController)),
        [] { return platform::Ref<platform::Object>(VZWebNavIntroFlowController::controller()); }, nullptr));
    // The native screens a legacy web page may open by a "controller" link: the account forms,
    // which nothing else opens. They take no properties from the link.
    for (const char* screen : kWebLinkedScreens)
        VZWebNavController::allowScreen(screen, {});
}

} // namespace vz::pages
