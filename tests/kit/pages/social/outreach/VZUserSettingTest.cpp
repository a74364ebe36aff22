#include "OutreachTestSupport.h"

#include "kit/core/VadoZidor.h"
#include "kit/core/VadoZidorNames.h"
#include "kit/pages/social/VZUserSettingController.h"
#include "kit/ui/VZViewHelper.h"
#include "platform/foundation/NotificationCenter.h"

using outreachtest::gPages;
using platform::Ref;

namespace
{

const char* const kSettings = R"(<resource_sections>
  <resource_section><name>Privacy</name><identifier>privacy</identifier><resources>
    <user_setting><id>11</id><name>Share Location</name><value>0</value><value_type>bool</value_type><key>location</key></user_setting>
    <user_setting><id>12</id><name>Show Me Online</name><value>1</value><value_type>bool</value_type><key>presence</key></user_setting>
    <user_setting><id>13</id><name>Name Style</name><value>1</value><value_type>string</value_type><key>style</key></user_setting>
    <user_setting><id>14</id><name>Developer News</name><value>1</value><value_type>bool</value_type><key>newsletter_open_dedir</key></user_setting>
  </resources></resource_section>
  <resource_section><name>Facebook Permissions</name><identifier>facebook</identifier><resources>
    <user_setting><id>21</id><name>News Feed Integration</name><value>1</value><value_type>bool</value_type><key>facebookstream</key></user_setting>
    <user_setting><id>22</id><name>Wall Posts</name><value>0</value><value_type>bool</value_type><key>facebookstream</key></user_setting>
  </resources></resource_section>
  <resource_section><name>Twitter Permissions</name><identifier>twitter</identifier><resources>
    <user_setting><id>31</id><name>Stream Integration</name><value>0</value><value_type>bool</value_type><key>twitterstream</key></user_setting>
    <user_setting><id>32</id><name>Tweets</name><value>0</value><value_type>bool</value_type><key>twitterstream</key></user_setting>
  </resources></resource_section>
  <resource_section><name>Account</name><identifier>account</identifier><resources>
    <user_setting_push_controller><id>41</id><controller_name>FacebookAccountLogin</controller_name><setting_title>Link Facebook</setting_title><selector_to_call></selector_to_call></user_setting_push_controller>
    <user_setting_push_controller><id>42</id><controller_name>VadoZidorAccountLogin</controller_name><setting_title>Log In</setting_title><selector_to_call></selector_to_call></user_setting_push_controller>
    <user_setting_push_controller><id>43</id><controller_name>TwitterExtendedCredential</controller_name><setting_title>Anything</setting_title><selector_to_call>dealloc</selector_to_call></user_setting_push_controller>
  </resources></resource_section>
</resource_sections>)";

class UserSettingsPage : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        VadoZidor::setLoggedInUserHasHttpBasicCredential(false);
        VadoZidor::setLoggedInUserHasSnclientCredential(false);
        VadoZidor::setLoggedInUserHasTwitterCredential(false);
        VadoZidor::setUserDistanceUnit(1);
        reply("settings.xml", kSettings);
        page = platform::ref_cast<VZUserSettingController>(VZControllerLoader::load("UserSetting", nullptr));
        ASSERT_TRUE(page) << "the settings page is not registered";
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitUntil([&] { return page->sections() && page->sections()->size() == 4; }));
    }
    void TearDown() override
    {
        m_cells.clear();
        page = nullptr;
        OutreachPageTest::TearDown();
    }
    // The switch row of the setting of that name, as the page makes it for the table.
    VZUserSettingCell* row(const std::string& name)
    {
        platform::TableView& table = *page->tableView();
        for (int s = 0; s < page->numberOfSectionsInTableView(table); ++s)
            for (int r = 0; r < page->numberOfRowsInSection(table, s); ++r)
            {
                auto setting = platform::ref_cast<VZUserSetting>(page->getCellAtIndexPath({s, r}));
                if (!setting || setting->name != name)
                    continue;
                auto cell = platform::ref_cast<VZUserSettingCell>(page->cellForRowAtIndexPath(table, {s, r}));
                m_cells.push_back(cell);
                return cell.get();
            }
        return nullptr;
    }
    // The names and titles of the section's rows, from what the page shows in them.
    std::vector<std::string> shownNames(int section)
    {
        std::vector<std::string> names;
        platform::TableView& table = *page->tableView();
        for (int r = 0; r < page->numberOfRowsInSection(table, section); ++r)
        {
            Ref<platform::TableViewCell> cell = page->cellForRowAtIndexPath(table, {section, r});
            if (auto* setting = dynamic_cast<VZUserSettingCell*>(cell.get()))
                names.push_back(setting->name->text());
            else if (auto* label = dynamic_cast<platform::Label*>(VZViewHelper::findViewByTag(cell.get(), 1)))
                names.push_back(label->text());
        }
        return names;
    }
    // Flips the row's switch as a tap would and waits for the server's answer: the stored value
    // follows a saved change, the alert tells a refused one.
    void flip(VZUserSettingCell& cell)
    {
        auto setting = platform::ref_cast<VZUserSetting>(cell.resource());
        ASSERT_TRUE(setting);
        const bool on = !cell.booleanSwitch->isOn();
        cell.booleanSwitch->setOn(on);
        cell.booleanSwitch->sendActionsForControlEvents(platform::ControlEventValueChanged);
        ASSERT_TRUE(
            waitUntil([&] { return platform::AlertBase::topmost() || setting->value == (on ? "1" : "0"); }));
    }

    std::vector<Ref<VZUserSettingCell>> m_cells;
    Ref<VZUserSettingController> page;
};

TEST_F(UserSettingsPage, IntegrationRowsAreHiddenAndEachSwitchShowsItsSetting)
{
    EXPECT_EQ(shownNames(0),
              (std::vector<std::string>{"Share Location", "Show Me Online", "Name Style", "Developer News"}));
    EXPECT_EQ(shownNames(1), std::vector<std::string>{"Wall Posts"});
    EXPECT_EQ(shownNames(2), std::vector<std::string>{"Tweets"});
    EXPECT_EQ(shownNames(3), (std::vector<std::string>{"Link Facebook", "Log In", "Anything"}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(2), 1);

    struct Case
    {
        const char* name;
        bool on, enabled;
    } cases[] = {
        {"Share Location", false, true},
        {"Show Me Online", true, true},
        {"Name Style", false, false},    // not a switch setting: off and disabled
        {"Developer News", false, true}, // stored on, but the player has no e-mail credential
    };
    for (const Case& c : cases)
    {
        VZUserSettingCell* cell = row(c.name);
        ASSERT_TRUE(cell) << c.name;
        EXPECT_EQ(cell->booleanSwitch->isOn(), c.on) << c.name;
        EXPECT_EQ(cell->booleanSwitch->isEnabled(), c.enabled) << c.name;
    }
}

TEST_F(UserSettingsPage, ASwitchKeepsToTheRowsRightEdgeAtEveryRowWidth)
{
    VZUserSettingCell* cell = row("Share Location");
    ASSERT_TRUE(cell);
    // A phone's grouped rows, a full phone width and a tablet's rows.
    for (const float width : {308.0f, 320.0f, 756.0f})
    {
        cell->setFrame({0, 0, width, 44});
        const platform::Rect f = cell->booleanSwitch->convertRectToView(cell->booleanSwitch->bounds(), cell);
        EXPECT_FLOAT_EQ(f.origin.x + f.size.width, width - 10) << width;
    }
}

TEST_F(UserSettingsPage, ASwitchChangeIsSentAndTheKitReactsOnlyAfterTheServerSavedIt)
{
    VZUserSettingCell* location = row("Share Location");
    ASSERT_TRUE(location);
    reply("outreach-setting-refused.xml", "<errors><error>not now</error></errors>");
    flip(*location);
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Oops! There was a problem");
    platform::AlertBase::topmost()->cancelBySystem();
    EXPECT_FALSE(location->booleanSwitch->isOn()) << "a refused change puts the switch back";
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1) << "no reaction to a change the server refused";
    auto sent = form("users/@me/settings.xml", 0, "POST");
    EXPECT_EQ(sent,
              (std::vector<std::string>{"POST 422", "user_setting[id]=11", "user_setting[value]=true"}));

    removeReply("outreach-setting-refused.xml");
    flip(*location);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 0);
    EXPECT_TRUE(location->booleanSwitch->isOn());
    EXPECT_EQ(form("users/@me/settings.xml", 1, "POST")[0], "POST 200");
    EXPECT_FALSE(platform::AlertBase::topmost());

    flip(*location);
    EXPECT_EQ(VadoZidor::userDistanceUnit(), 1);
}

TEST_F(UserSettingsPage, StreamSettingsOpenTheNetworksLoginOnlyWhenSavedOnWithoutACredential)
{
    struct Case
    {
        const char* row;
        bool refused;
        std::vector<std::string> opened;
    } cases[] = {
        {"Wall Posts", true, {}},
        {"Wall Posts", false, {"FacebookAccountLogin"}},
        {"Wall Posts", false, {}}, // switched off again: the setting only
        {"Tweets", false, {"TwitterAccountLogin"}},
        {"Developer News", false, {"HttpCredentialsCreate"}},
    };
    int sent = 0;
    for (const Case& c : cases)
    {
        gPages.reset();
        if (c.refused)
            reply("outreach-setting-refused.xml", "<errors/>");
        else
            removeReply("outreach-setting-refused.xml");
        (void)nav->popToViewController(page.get(), false);
        VZUserSettingCell* cell = row(c.row);
        ASSERT_TRUE(cell) << c.row;
        flip(*cell);
        ++sent;
        ASSERT_EQ(requests("users/@me/settings.xml", "POST"), sent);
        EXPECT_EQ(gPages.opened, c.opened) << c.row << (c.refused ? " refused" : "");
        if (!c.opened.empty())
        {
            EXPECT_TRUE(gPages.addingAdditional);
            EXPECT_NE(nav->topViewController(), page.get());
        }
        if (c.row == std::string("Developer News"))
        {
            ASSERT_TRUE(platform::AlertBase::topmost());
            EXPECT_EQ(platform::AlertBase::topmost()->title(), "Enable Account Retrieval");
        }
        while (platform::AlertBase::topmost())
            platform::AlertBase::topmost()->cancelBySystem();
    }
}

TEST_F(UserSettingsPage, ARowOpensOnlyAnAllowedPage)
{
    struct Case
    {
        int row;
        std::vector<std::string> opened;
        bool adding, hideSpacer;
    } cases[] = {
        {0, {"FacebookAccountLogin"}, true, false},
        {1, {"VadoZidorAccountLogin"}, false, true},
        // A page the settings may not open (nor run "dealloc" on): nothing happens.
        {2, {}, false, false},
    };
    for (const Case& c : cases)
    {
        gPages.reset();
        (void)nav->popToViewController(page.get(), false);
        // Shown again, the list reloads.
        ASSERT_TRUE(waitUntil([&] { return !nav->loadingView(); }));
        page->didSelectRowAtIndexPath(*page->tableView(), {3, c.row});
        EXPECT_EQ(gPages.opened, c.opened) << "row " << c.row;
        EXPECT_EQ(gPages.addingAdditional, c.adding) << "row " << c.row;
        EXPECT_EQ(gPages.hideIntroFlowSpacer, c.hideSpacer) << "row " << c.row;
        EXPECT_EQ(nav->topViewController() == page.get(), c.opened.empty()) << "row " << c.row;
    }
}

TEST_F(UserSettingsPage, TheLogoutSheetGoesOnRotationAndLogsOutOnlyWhenChosen)
{
    page->navigationItem()->rightBarButtonItem()->sendAction();
    ASSERT_TRUE(page->logoutSheet());
    platform::AlertBase* sheet = platform::AlertBase::topmost();
    ASSERT_EQ(sheet, page->logoutSheet());
    EXPECT_EQ(sheet->title(), "Logging out will disable all Dedir features.  Are you sure?");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "Cancel");

    platform::NotificationCenter::defaultCenter().postNotificationName(
        VZNSNotificationDashboardOrientationChanged, nullptr);
    EXPECT_FALSE(page->logoutSheet());
    EXPECT_FALSE(platform::AlertBase::topmost()) << "the rotation dismissed the sheet";
    EXPECT_FALSE(recorded("dismissDashboard"));

    page->logout();
    sheet = platform::AlertBase::topmost();
    ASSERT_TRUE(sheet);
    sheet->pressButtonAtIndex(sheet->cancelButtonIndex());
    EXPECT_FALSE(page->logoutSheet());
    EXPECT_FALSE(recorded("dismissDashboard"));

    page->logout();
    auto* logoutSheet = page->logoutSheet();
    ASSERT_TRUE(logoutSheet);
    logoutSheet->pressButtonAtIndex(logoutSheet->destructiveButtonIndex());
    EXPECT_FALSE(page->logoutSheet());
    EXPECT_TRUE(recorded("dismissDashboard"));
}

} // namespace
