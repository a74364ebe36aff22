/*
 * Gives notices their class record and the table that links reply field names to setters and
 * getters. Both are built on first use and then shared by every instance.
 */
#include "kit/core/VZServerNotification.h"

const VZClass* VZServerNotification::resourceClassRecord()
{
    // The superclass record is an argument, so it exists before this one is defined.
    static const VZClass* cls = vz::ClassRegistry::shared().define<VZServerNotification>(
        "VZServerNotification", VZResource::resourceClass());
    return cls;
}

const VZResourceDataMap& VZServerNotification::getDataMap() const
{
    static const VZResourceDataMap map = []
    {
        using N = VZServerNotification;
        VZResourceDataMap m;
        m.addField("showDefaultNotification", &N::setShowDefaultNotification, &N::showDefaultNotification);
        m.addField("text", &N::setText, &N::text);
        m.addField("detail", &N::setDetail, &N::detail);
        // The quoted names are the reply's own and can differ from the members here: "backImage"
        // fills backgroundImage. A member can be renamed, the quoted text cannot.
        m.addField("backDefaultImage", &N::setBackgroundDefaultImage, &N::backgroundDefaultImage);
        m.addField("backImage", &N::setBackgroundImage, &N::backgroundImage);
        m.addField("iconDefaultImage", &N::setIconDefaultImage, &N::iconDefaultImage);
        m.addField("iconImage", &N::setIconImage, &N::iconImage);
        m.addField("statusDefaultImage", &N::setStatusDefaultImage, &N::statusDefaultImage);
        m.addField("statusImage", &N::setStatusImage, &N::statusImage);
        m.addField("score", &N::setScore, &N::score);
        m.addField("inputTab", &N::setInputTab, &N::inputTab);
        m.addField("inputControllerName", &N::setInputControllerName, &N::inputControllerName);
        return m;
    }();
    return map;
}
