#pragma once
// The host's "kit-notice KIND TEXT" script command: shows one kind of the kit's notices over the
// game, filled as the kit's services fill it, so that a script can look at each kind.
//
//   plain        TEXT with no icon                        (a presence or plain notice)
//   login        TEXT with the kit's logo                 (the welcome notice after a log-in)
//   high-score   TEXT with the high-score icon            (a score saved or submitted)
//   failure      TEXT with the failure status icon        (a refused log-in, going offline)
//   achievement  an achievement titled TEXT, 25 points, unlocked
//   challenge    a challenge received from a player named TEXT
//   server       a server notification "text[|detail[|score]]"

#include "platform/ui/testing/UIDriver.h"

#include <string>

namespace host
{

// Shows the notice; fails for an unknown kind (naming the kinds).
platform::testing::DriverResult showKitNotice(const std::string& kind, const std::string& text);

// The picture a kit picture view shows, as the UI dump names it: "W x H" points ("" when none).
std::string kitPictureName(const platform::View& view);

} // namespace host
