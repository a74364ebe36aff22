#pragma once
// Pages of the kit's page areas as the screen framework's tests see them (those areas are not
// linked here): each name loads a page that keeps its name and the parameters it was opened with.

#include "kit/kernel/VZClass.h"
#include "kit/ui/VZControllerLoader.h"
#include "kit/ui/VZViewController.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <typeindex>

namespace kittest
{

class StandInPage : public VZViewController, public VZCustomLoader
{
public:
    std::string pageName;
    platform::Dictionary params;
    void customLoader(const platform::Dictionary& p) override { params = p; }
};

// Registers "VZ<name>Controller" for each name.
inline void defineStandInPages(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        const std::string page = name;
        vz::ClassRegistry::shared().registerClass(
            std::make_unique<VZClass>("VZ" + page + "Controller", std::type_index(typeid(StandInPage)),
                                      [page]
                                      {
                                          auto p = platform::make<StandInPage>();
                                          p->pageName = page;
                                          p->setTitle(page);
                                          return platform::Ref<platform::Object>(p);
                                      }));
    }
}

} // namespace kittest
