#include "kit/services/VZDeviceContact.h"

#include "platform/foundation/NumericText.h"

const VZResourceDataMap& VZPlayerReview::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        VZResourceDataMap m;
        m.addField("favorite", &VZPlayerReview::setfavorite);
        m.addField("review", &VZPlayerReview::setReview);
        m.addNestedResourceField("user", &VZPlayerReview::setUser, VZUser::resourceClassRecord());
        return m;
    }();
    return map;
}

void VZPlayerReview::setfavorite(const std::string& v)
{
    m_favorite = platform::boolValue(v);
}
