/*
 * Reads a player's verdict on a game from a reply: each element goes to its setter, and the
 * favourite's text becomes a flag.
 */
#include "kit/services/VZDeviceContact.h"

#include "platform/foundation/NumericText.h"

void VZPlayerReview::describeFields(VZResourceDataMap& m)
{
    m.addField("favorite", &VZPlayerReview::setfavorite);
    m.addField("review", &VZPlayerReview::setReview);
    m.addNestedResourceField("user", &VZPlayerReview::setUser, VZUser::resourceClassRecord());
}

void VZPlayerReview::setfavorite(const std::string& v)
{
    m_favorite = platform::boolValue(v);
}
