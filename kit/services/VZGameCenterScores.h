#pragma once
// Game Center scores merged into the kit's leaderboard pages: the scores the bridge loaded for a
// time scope join a kit page in board order (the same score sent to both appears once, ties go to
// the kit score), and the combined page of a board gets the merged "Everyone" section, a "Friends"
// section and the player's own rank from the merged list. Main thread.

#include "kit/core/VZPaginatedSeries.h"

#include <string>

class VadoZidorGameCenterScores
{
public:
    static constexpr std::size_t kSectionLength = 25;

    // The Game Center scores of the query kept for the scope merged with the kit page (none: an
    // empty kit page), ranked 1, 2, 3 ... in the merged order.
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    _combineGameCenterScope(int timeScope, const platform::Ref<VZPaginatedSeries>& page);
    // A new page from the global page's sections: section 1 (the global scores) merged with Game
    // Center's, a "Friends" section with a copy of the friends page at position 1, the player's own
    // scores (section 0) ranked by the merged list, and every section cut to 25.
    [[nodiscard]] static platform::Ref<VZPaginatedSeries>
    combinedGameCenterForLeaderboardId(const std::string& leaderboardId, int timeScope,
                                       const platform::Ref<VZPaginatedSeries>& globals,
                                       const platform::Ref<VZPaginatedSeries>& friends);
};
