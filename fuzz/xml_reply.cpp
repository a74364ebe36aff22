// A reply of the service read into resources straight from the bytes, checked against the same
// reply read through the document: both give the same resources, with the same ids and names, or
// both refuse it.
#include "fuzz/FuzzInput.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZResource.h"
#include "kit/core/VZUser.h"
#include "kit/kernel/VZXmlDocument.h"

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

// What a reply read gives, in a form two readings can be compared by.
std::vector<std::string> summary(const platform::Ref<VZPaginatedSeries>& series)
{
    std::vector<std::string> out;
    if (!series)
        return out;
    for (const auto& object : series->objects())
    {
        if (!object)
        {
            out.push_back("(none)");
            continue;
        }
        const platform::Object& o = *object;
        std::string line = typeid(o).name();
        if (auto user = platform::ref_cast<VZUser>(object))
            line += " " + user->resourceId() + " " + user->name();
        else if (auto resource = platform::ref_cast<VZResource>(object))
            line += " " + resource->resourceId();
        out.push_back(line);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VZResourceNameMap map;
    map.addResource("user", VZUser::resourceClassRecord());
    map.addResource("game_profile_page_info", VZGameProfilePageInfo::resourceClassRecord());
    const std::string bytes(bdfuzz::text(data, size));
    const auto direct = VZResource::resourcesFromXmlData(bytes, map);
    platform::Ref<VZPaginatedSeries> throughDocument;
    if (auto document = VZXmlDocument::xmlDocumentWithData(bytes))
        throughDocument = VZResource::resourcesFromXml(*document, map);
    if (!direct != !throughDocument || summary(direct) != summary(throughDocument))
        std::abort();
    return 0;
}
