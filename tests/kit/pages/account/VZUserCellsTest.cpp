/*
 * Builds single table cells outside any table, hands each a player record or a checked state, and
 * compares the labels and pictures that result. The two helpers in the fixture supply the input:
 * one makes a player with a chosen id, online state and score, the other makes a cell of a given
 * class and sets it up by name. Changing a cell's resource is the step that fills its labels, so
 * the tests do it before they read any text.
 */
#include "kit/pages/account/VZUserCells.h"

#include "kit/core/VZUser.h"
#include "tests/kit/ui/KitUITestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using platform::Ref;

namespace
{

class UserCells : public kituitest::KitScreen
{
protected:
    static Ref<VZUser> user(const std::string& id, bool online, std::uint32_t score)
    {
        auto u = platform::make<VZUser>();
        u->setResourceId(id);
        // The name is built from the id and the game is fixed, so the expected texts below follow
        // from the arguments: id "77" gives "Player 77" and, when online, "playing Brinedash".
        u->setName("Player " + id);
        u->setLastPlayedGameName("Brinedash");
        u->setOnline(online);
        u->setGamerScoreText(std::to_string(score));
        return u;
    }
    template <class Cell> static Ref<Cell> cell(const char* name)
    {
        auto c = platform::make<Cell>();
        c->initVZTableCellHelper(name);
        return c;
    }
};

TEST_F(UserCells, TheRowShowsTheStateWordBeforeTheGameAndTheOnlineLabelOnlyForAnOnlinePlayer)
{
    // Without a running kit the local player is the one with id "0", and is never online.
    struct Case
    {
        const char* what;
        const char* id;
        bool online;
        const char* text;
        bool onlineLabelShown;
    } cases[] = {
        {"another player online", "77", true, "playing Brinedash", true},
        {"another player offline", "77", false, "Last played Brinedash", false},
        {"the local player offline", "0", false, "You are playing Brinedash", false},
    };
    for (const auto& c : cases)
    {
        auto row = cell<VZUserCell>("User");
        row->changeResource(user(c.id, c.online, 5));
        EXPECT_EQ(row->lastPlayedGameLabel->text(), c.text) << c.what;
        EXPECT_EQ(row->onlineLabel->isHidden(), !c.onlineLabelShown) << c.what;
        EXPECT_EQ(row->nameLabel->text(), std::string("Player ") + c.id) << c.what;
    }
}

// The last case is 2^31 - 1, the largest score that still fits a signed 32-bit number, and it must
// come through with all ten digits.
TEST_F(UserCells, TheScoreIsUnsignedDecimal)
{
    // (A player's score arrives as text, read as a signed 32-bit number.)
    for (const auto& [score, text] :
         {std::pair<std::uint32_t, const char*>{0, "0"}, {120, "120"}, {2147483647u, "2147483647"}})
    {
        auto row = cell<VZUserCell>("User");
        row->changeResource(user("9", false, score));
        EXPECT_EQ(row->gamerScoreLabel->text(), text);
    }
}

TEST_F(UserCells, EditingHidesTheScoreAndItsIconAndLeavingItRestoresThem)
{
    auto row = cell<VZUserCell>("User");
    row->changeResource(user("9", false, 10));
    row->setEditing(true, false);
    EXPECT_EQ(row->gamerScoreLabel->alpha(), 0.0f);
    EXPECT_EQ(row->dedirScoreIconImageView->alpha(), 0.0f);
    EXPECT_EQ(row->nameLabel->alpha(), 1.0f) << "only the score goes";
    row->setEditing(false, false);
    EXPECT_EQ(row->gamerScoreLabel->alpha(), 1.0f);
    EXPECT_EQ(row->dedirScoreIconImageView->alpha(), 1.0f);
}

TEST_F(UserCells, TheCheckBoxFollowsTheCheckedState)
{
    auto row = cell<VZSelectableUserCell>("SelectableUser");
    EXPECT_FALSE(row->checked());
    EXPECT_EQ(row->checkbox->imageName(), "VZCheckBox.png");
    row->setChecked(true);
    // Setting the same state twice shows that the call assigns the state and does not toggle it.
    row->setChecked(true);
    EXPECT_TRUE(row->checked());
    EXPECT_EQ(row->checkbox->imageName(), "VZCheckBoxSelected.png");
    EXPECT_TRUE(row->checkbox->image()) << "the picture is in the kit's bundle";
    row->setChecked(false);
    EXPECT_EQ(row->checkbox->imageName(), "VZCheckBox.png");
}

TEST_F(UserCells, ARowThatIsNotAPlayerLeavesTheCellAsItWas)
{
    auto row = cell<VZUserCell>("User");
    row->changeResource(user("9", false, 10));
    // A plain object is no player, so the cell must keep the labels of the player it was given
    // before.
    row->changeResource(platform::make<platform::Object>());
    EXPECT_EQ(row->nameLabel->text(), "Player 9");
}

} // namespace
