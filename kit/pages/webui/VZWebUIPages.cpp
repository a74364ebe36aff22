#include "kit/pages/webui/VZWebUIPages.h"

#include "kit/kernel/VZClass.h"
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
}

} // namespace vz::pages
