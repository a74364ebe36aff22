/*
 * Builds leaderboard pages that mix the scores loaded from Game Center with the kit's own.
 * combinedGameCenterForLeaderboardId arranges the sections and calls _combineGameCenterScope for
 * the "Everyone" list, which drops duplicates, merges both sources in board order and numbers the
 * rows. The ranks of that full list are then carried over to the player's own section, and only
 * afterwards is each section cut to length. The order matters: cutting first would lose the ranks
 * beyond the cut.
 */
#include "kit/services/VZGameCenterScores.h"

#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/gamecenter/VadoZidorGameCenter.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZLeaderboardService.h"

#include "platform/gameservices/GameScore.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace
{

using GameScores = std::vector<platform::Ref<platform::GameScore>>;

// Drops the fraction, so 1000.9 becomes 1000. The result is the key that a kit score's
// gameCenterSeconds() is looked up by.
std::uint32_t wholeSeconds(const platform::Date& date)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(date.secondsSince1970));
}

bool descendingBoard(const std::string& leaderboardId)
{
    auto board = VZLeaderboardService::getLeaderboard(leaderboardId);
    // A board that is not found counts as descending, with the highest score first.
    return board ? board->descendingScoreOrder() : true;
}

std::vector<platform::Ref<VZHighScore>> scoresOf(const platform::Ref<VZPaginatedSeries>& page)
{
    std::vector<platform::Ref<VZHighScore>> scores;
    // A null page gives an empty list, and objects that are not scores are passed over.
    if (page)
        for (const auto& object : page->objects())
            if (auto score = platform::ref_cast<VZHighScore>(object))
                scores.push_back(score);
    return scores;
}

platform::Ref<VZPaginatedSeries> cutTo(const platform::Ref<VZPaginatedSeries>& page, std::size_t length)
{
    // A page that is short enough comes back as the same object, not a copy; only a longer one is
    // rebuilt, with its header carried over.
    if (!page || page->count() <= length)
        return page;
    VZObjectList objects(page->objects().begin(),
                         page->objects().begin() + static_cast<std::ptrdiff_t>(length));
    auto cut = VZPaginatedSeries::paginatedSeriesFromArray(objects);
    cut->setHeader(page->header());
    return cut;
}

platform::Ref<VZTableSectionDescription> section(const std::string& title,
                                                 platform::Ref<VZPaginatedSeries> page)
{
    auto s = VZTableSectionDescription::create();
    s->title = title;
    s->page = std::move(page);
    return s;
}

} // namespace

platform::Ref<VZPaginatedSeries>
VadoZidorGameCenterScores::_combineGameCenterScope(int timeScope,
                                                   const platform::Ref<VZPaginatedSeries>& page)
{
    auto bridge = VadoZidorGameCenter::sharedGameCenter();
    // The Game Center scores by their second; several in one second keep their order.
    std::multimap<std::uint32_t, platform::Ref<platform::GameScore>> bySecond;
    for (const auto& score : VadoZidorGameCenter::getGameCenterScores(timeScope))
        if (score)
            bySecond.emplace(wholeSeconds(score->date()), score);
    const auto kitScores = scoresOf(page);
    // A kit score sent to both has the same second and value: it is kept once, as the kit's.
    for (const auto& kit : kitScores)
    {
        auto [first, last] = bySecond.equal_range(kit->gameCenterSeconds());
        // Each kit score removes at most one Game Center score. If two of value 500 share a second
        // and the kit has one such score, the other stays in the list. Leaving the loop right
        // after the erase also matters because the iterator is no longer valid.
        for (auto it = first; it != last; ++it)
            if (it->second->value() == kit->score())
            {
                bySecond.erase(it);
                break;
            }
    }
    // Filled in order of time, so the stable sort below leaves equal values with the earliest
    // first.
    GameScores remaining;
    for (auto& [second, score] : bySecond)
        remaining.push_back(score);
    const bool descending = descendingBoard(bridge ? bridge->currentLeaderboardId() : std::string());
    std::stable_sort(remaining.begin(), remaining.end(),
                     [descending](const auto& a, const auto& b)
                     { return descending ? a->value() > b->value() : a->value() < b->value(); });

    VZObjectList merged;
    merged.reserve(remaining.size() + kitScores.size());
    std::size_t g = 0;
    std::size_t k = 0;
    // A two-way merge that relies on the kit page already being in board order, as only the Game
    // Center side is sorted here. On a descending board, Game Center 90 and 70 with kit 90 and 80
    // give kit 90, Game Center 90, kit 80, Game Center 70, ranked 1 to 4. Equal scores therefore
    // get different ranks.
    while (g < remaining.size() || k < kitScores.size())
    {
        const int rank = static_cast<int>(merged.size()) + 1;
        // When the kit side is used up, Game Center must supply the row; when Game Center is used
        // up, this stays false. The loop condition ensures that the chosen side has a score left.
        bool takeGameCenter = k == kitScores.size();
        if (!takeGameCenter && g < remaining.size())
        {
            const auto gc = remaining[g]->value();
            const auto kit = kitScores[k]->score();
            takeGameCenter = descending ? gc > kit : gc < kit; // ties go to the kit score
        }
        auto entry = platform::make<VZHighScore>();
        if (takeGameCenter)
            (void)entry->initWithGkScore(*remaining[g++], rank);
        else
            (void)entry->initWithOfScore(*kitScores[k++], rank);
        merged.push_back(entry);
    }
    return VZPaginatedSeries::paginatedSeriesFromArray(merged);
}

platform::Ref<VZPaginatedSeries>
VadoZidorGameCenterScores::combinedGameCenterForLeaderboardId(const std::string& leaderboardId, int timeScope,
                                                              const platform::Ref<VZPaginatedSeries>& globals,
                                                              const platform::Ref<VZPaginatedSeries>& friends)
{
    auto combined = globals ? VZPaginatedSeries::paginatedSeriesFromSeries(*globals)
                            : VZPaginatedSeries::paginatedSeries();
    VZObjectList sections = combined->objects();
    // A global reply without sections (a plain page of scores) holds everyone's scores: they make
    // the "Everyone" section rather than rows among the sections.
    platform::Ref<VZPaginatedSeries> plainGlobals;
    // The first object alone decides whether the page is made of sections or of plain scores.
    if (globals && !sections.empty() && !platform::ref_cast<VZTableSectionDescription>(sections.front()))
    {
        plainGlobals = VZPaginatedSeries::paginatedSeriesFromSeries(*globals);
        sections.clear();
    }
    std::map<std::string, int> rankById;
    bool ranked = false;
    auto bridge = VadoZidorGameCenter::sharedGameCenter();
    auto category = VadoZidorGameCenter::getGameCenterLeaderboardCategory(leaderboardId);
    // The bridge's loaded scores are merged only if its current category is this board's. For
    // another board the kit's scores go through unmerged and no ranks are carried over.
    if (VadoZidor::sharedInstance() && bridge && category && *category == bridge->currentCategory())
    {
        platform::Ref<VZPaginatedSeries> merged;
        // With fewer than two sections there is no global section at index 1 to replace, so
        // "Everyone" is appended.
        if (sections.size() < 2)
        {
            merged = _combineGameCenterScope(timeScope, plainGlobals);
            sections.push_back(section("Everyone", merged));
        }
        else
        {
            // If the object at index 1 is not a section, the merge runs without a kit page and the
            // title falls back to "Everyone".
            auto global = platform::ref_cast<VZTableSectionDescription>(sections[1]);
            merged = _combineGameCenterScope(timeScope, global ? global->page : nullptr);
            sections[1] = section(global ? global->title : std::string("Everyone"), merged);
        }
        // Taken from the uncut list: an own score at merged rank 40 still gets 40, although
        // "Everyone" will show only 25 rows.
        for (const auto& score : scoresOf(merged))
            if (score->hasResourceId())
                rankById[score->resourceId()] = score->rank();
        ranked = true;
    }
    else if (plainGlobals)
        sections.push_back(section("Everyone", plainGlobals));
    // "Friends" goes second; a global page without any section gets it first (nothing to insert after).
    auto friendsSection = section("Friends", friends ? VZPaginatedSeries::paginatedSeriesFromSeries(*friends)
                                                     : VZPaginatedSeries::paginatedSeries());
    // The player's section and "Everyone" become player, "Friends", "Everyone". The lower bound
    // keeps the position valid for an empty list.
    sections.insert(sections.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(1, sections.size())),
                    friendsSection);
    // Own scores whose id is not in the merged list keep the rank they came with.
    if (ranked && !sections.empty())
        if (auto own = platform::ref_cast<VZTableSectionDescription>(sections[0]);
            own && own != friendsSection)
            for (const auto& score : scoresOf(own->page))
                if (auto it = rankById.find(score->resourceId());
                    score->hasResourceId() && it != rankById.end())
                    score->setOverrideRank(it->second);
    // The sections are new ones: the caller's page keeps its own sections whole.
    for (auto& object : sections)
        if (auto s = platform::ref_cast<VZTableSectionDescription>(object))
        {
            auto cut = section(s->title, cutTo(s->page, kSectionLength));
            cut->identifier = s->identifier;
            object = cut;
        }
    // Read before the objects are replaced and written back after, so the page ends with the
    // header it had.
    auto header = combined->header();
    combined->setObjects(std::move(sections));
    combined->setHeader(header);
    return combined;
}
