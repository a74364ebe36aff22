#include "OutreachTestSupport.h"

#include "kit/pages/social/VZSendSocialNotificationController.h"
#include "kit/ui/VZSocialNotificationApi.h"
#include "platform/foundation/Text.h"

using outreachtest::gPages;
using platform::Ref;

namespace
{

// Counts outcomes, so a test can show that a post was reported once and not merely at all.
class GameDelegate : public VZSocialNotificationApiDelegate
{
public:
    void didSendSocialNotification() override { ++sent; }
    void didFailSendSocialNotification() override { ++failed; }
    int sent = 0, failed = 0;
};

// Snclient comes before twitter here, the reverse of the table's order, so a post in table order
// cannot come from simply copying the reply.
const char* const kBothLinked =
    "<resources><users_credential><credential_type>snclient</credential_type><is_linked>1</is_linked>"
    "</users_credential><users_credential><credential_type>twitter</credential_type><is_linked>1</is_linked>"
    "</users_credential></resources>";
const char* const kTwitterLinked =
    "<resources><users_credential><credential_type>twitter</credential_type><is_linked>1</is_linked>"
    "</users_credential></resources>";
const char* const kNoneLinked = "<resources></resources>";

class SendSocialNotificationPage : public outreachtest::OutreachPageTest
{
protected:
    void SetUp() override
    {
        OutreachPageTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The API is handed a pointer to a member of this fixture, so TearDown takes it back
        // before the fixture is destroyed.
        VZSocialNotificationApi::setDelegate(&game);
    }
    void TearDown() override
    {
        VZSocialNotificationApi::setDelegate(nullptr);
        page = nullptr;
        OutreachPageTest::TearDown();
    }
    // The next posts answer 430 asking for posting rights of these networks' elements.
    void denyPosts(const std::string& errors) const
    {
        reply("outreach-post-denied.xml", "<errors>" + errors + "</errors>");
    }
    // Denial lasts as long as the reply file exists, so a test removes it at the moment when the
    // service should start accepting.
    void allowPosts() const { removeReply("outreach-post-denied.xml"); }

    // Makes the page by name as an opener does, sets it up and pushes it; waits for its rows.
    void open(const std::string& credentials,
              const std::function<void(VZSendSocialNotificationController&)>& setUp = {})
    {
        reply("credentials.xml", credentials);
        page = platform::ref_cast<VZSendSocialNotificationController>(
            VZControllerLoader::load("SendSocialNotification", nullptr));
        ASSERT_TRUE(page) << "the page is not registered";
        // The default texts are set first and the caller's setUp runs after them, still before the
        // push, so it can replace them and choose options that the page reads when it appears.
        page->setPrepopulatedText(std::string("I scored 500 points"), std::string("beat that"));
        if (setUp)
            setUp(*page);
        nav->pushViewController(page, false);
        // The network cells exist once the credentials are in; row numbers mean nothing before
        // that.
        ASSERT_TRUE(waitUntil([&] { return page->networkCell(vz::pages::kNetworkTwitter) != nullptr; }));
    }
    int rows() { return page->tableView()->numberOfRowsInSection(0); }
    // This reads the cell from the table itself, while tapRow calls the page's selection handler
    // without a touch.
    platform::TableViewCell* row(int i) { return page->tableView()->cellForRowAtIndexPath({0, i}); }
    void tapRow(int i) { page->didSelectRowAtIndexPath(*page->tableView(), {0, i}); }
    int posts() const { return requests("notifications.xml"); }
    std::vector<std::string> postForm(int n) const { return form("notifications.xml", n); }
    // Picks out the networks in the order they were sent and keeps duplicates, so comparing the
    // result checks order and count too. The prefix "networks[]=" is 11 characters long.
    static std::vector<std::string> networksOf(const std::vector<std::string>& form)
    {
        std::vector<std::string> n;
        for (const auto& line : form)
            if (line.rfind("networks[]=", 0) == 0)
                n.push_back(line.substr(11));
        return n;
    }

    GameDelegate game;
    Ref<VZSendSocialNotificationController> page;
};

TEST_F(SendSocialNotificationPage, FixedTextAndStartingWordsAreCutToTheLimitsInUTF16Units)
{
    const std::string smile = "\xF0\x9F\x98\x80"; // two UTF-16 units
    auto repeat = [](const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Fixed text is cut to 100 units and the player gets what is left of 120: 130 letters become
    // 100 and leave 20, "short" leaves 115, no text leaves 120. In the last case 60 smiles are 120
    // units, so 50 remain; the other 20 units hold 10 of the 15 smiles in the words.
    struct Case
    {
        std::optional<std::string> fixed, words;
        std::string shownFixed;
        std::size_t limit;
        std::string shownWords;
    } cases[] = {
        {repeat("a", 130), std::string("hi"), repeat("a", 100), 20, "hi"},
        {std::nullopt, repeat("w", 150), "", 120, repeat("w", 120)},
        {std::string("short"), repeat("w", 130), "short", 115, repeat("w", 115)},
        {repeat(smile, 60), repeat(smile, 15), repeat(smile, 50), 20, repeat(smile, 10)},
    };
    for (const Case& c : cases)
    {
        // A page of its own for each case, not pushed: the text cell must be usable before the
        // page is shown.
        auto p = platform::ref_cast<VZSendSocialNotificationController>(
            VZControllerLoader::load("SendSocialNotification", nullptr));
        ASSERT_TRUE(p);
        p->setPrepopulatedText(c.fixed, c.words);
        VZSendSocialNotificationSubmitTextCell* cell = p->submitTextCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(p->prepopulatedText(), c.shownFixed);
        EXPECT_EQ(cell->prePopulatedText->text(), c.shownFixed);
        EXPECT_EQ(cell->maxMessageCharacters, c.limit);
        EXPECT_EQ(cell->message->text(), c.shownWords);
    }
}

TEST_F(SendSocialNotificationPage, TypingIsRefusedOnceTheResultingTextPassesTheLimitWhereverItGoes)
{
    auto p = platform::ref_cast<VZSendSocialNotificationController>(
        VZControllerLoader::load("SendSocialNotification", nullptr));
    ASSERT_TRUE(p);
    // A hundred characters of fixed text bring the player's limit down to 20, which keeps the
    // cases short.
    p->setPrepopulatedText(std::string(100, 'a'), std::nullopt);
    VZSendSocialNotificationSubmitTextCell& cell = *p->submitTextCell();
    ASSERT_EQ(cell.maxMessageCharacters, 20u);
    platform::TextField& field = *cell.message;
    // What counts is the length after the edit: the old text, less the replaced range, plus the
    // replacement. Replacing one letter of "abc" with 18 gives 3 - 1 + 18 = 20 and is accepted;
    // with 19 it gives 21 and is refused. Deleting from a full field must always work.
    struct Case
    {
        std::string text;
        platform::Range range;
        std::string replacement;
        bool accepted;
    } cases[] = {
        {std::string(19, 'x'), {19, 0}, "y", true},
        {std::string(20, 'x'), {20, 0}, "y", false},
        {std::string(20, 'x'), {19, 1}, "", true},
        {std::string(20, 'x'), {0, 20}, "", true},
        // A long paste near the start: the end of the replaced range is far below the limit.
        {"abc", {0, 0}, std::string(500, 'p'), false},
        {"abc", {1, 1}, std::string(18, 'p'), true},
        {"abc", {1, 1}, std::string(19, 'p'), false},
        // Characters beyond the basic plane count twice.
        {std::string(18, 'x'), {18, 0}, "\xF0\x9F\x98\x80", true},
        {std::string(19, 'x'), {19, 0}, "\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases)
    {
        field.setText(c.text);
        EXPECT_EQ(cell.shouldChangeCharactersInRange(field, c.range, c.replacement), c.accepted)
            << c.text.size() << " chars, at " << c.range.location << "+" << c.range.length;
    }
    // Through the field itself: a paste is dropped whole and the text stays as it was.
    field.setText("abc");
    // The field is made first responder before text is inserted, as it would be with a player
    // typing.
    field.becomeFirstResponder();
    field.insertText(std::string(300, 'p'));
    EXPECT_EQ(field.text(), "abc");
    // Five characters fit, so the refused paste has not left the field blocked.
    field.insertText("de");
    EXPECT_EQ(field.text(), "abcde");
    field.resignFirstResponder();
}

TEST_F(SendSocialNotificationPage, LinkedNetworksAreTickedAndThePostGoesToBothInTableOrder)
{
    open(kBothLinked);
    // The text row, then Twitter, then Facebook.
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(0), page->submitTextCell());
    auto* twitter = dynamic_cast<VZSendSocialNotificationCell*>(row(1));
    auto* facebook = dynamic_cast<VZSendSocialNotificationCell*>(row(2));
    ASSERT_TRUE(twitter && facebook);
    EXPECT_EQ(twitter->networkType(), vz::pages::kNetworkTwitter);
    EXPECT_EQ(twitter->postToNetworkLabel->text(), "Post to Twitter");
    EXPECT_EQ(facebook->postToNetworkLabel->text(), "Post to Facebook");
    EXPECT_TRUE(twitter->checked() && facebook->checked());
    EXPECT_FALSE(twitter->connetedView->isHidden());
    EXPECT_TRUE(twitter->notConnetedView->isHidden());
    EXPECT_TRUE(page->sendButton()->isEnabled());

    // Unticking both disables Send; ticking one enables it again. The box shows its tick by name.
    EXPECT_EQ(twitter->sendToNetworkCheckBoxView->imageName(), "VZCheckBoxSelected.png");
    tapRow(1);
    tapRow(2);
    EXPECT_EQ(twitter->sendToNetworkCheckBoxView->imageName(), "VZCheckBox.png");
    EXPECT_EQ(facebook->sendToNetworkCheckBoxView->imageName(), "VZCheckBox.png");
    EXPECT_FALSE(page->sendButton()->isEnabled());
    // Send comes back after both rows are ticked again, ready for a post to both networks.
    tapRow(1);
    tapRow(2);
    EXPECT_TRUE(page->sendButton()->isEnabled());

    page->submitTextCell()->message->setText("beat that, friends");
    page->sendButton()->sendAction();
    // Read straight after the action, before the run loop can deliver the answer; a second press
    // must not send a second post.
    EXPECT_FALSE(page->sendButton()->isEnabled()) << "Send is off while the post is out";
    ASSERT_TRUE(waitUntil([&] { return game.sent == 1; }));
    EXPECT_EQ(nav->topViewController(), home.get()) << "the page pops itself after the post";
    auto form = postForm(0);
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form[0], "POST 200");
    EXPECT_NE(std::find(form.begin(), form.end(), "msg=I scored 500 points  beat that, friends"), form.end());
    // The order is that of the rows, and the row labelled Facebook is sent under the name
    // Snclient.
    EXPECT_EQ(networksOf(form), (std::vector<std::string>{"Twitter", "Snclient"}));
}

TEST_F(SendSocialNotificationPage, WithNoLinkedNetworkEachRowOpensItsLoginAndTicksSurviveTheTrip)
{
    open(kNoneLinked);
    ASSERT_EQ(rows(), 3);
    // Without a linked network the first row is neither a network nor the text cell, so there is
    // nowhere to type.
    EXPECT_EQ(dynamic_cast<VZSendSocialNotificationCell*>(row(0)), nullptr);
    EXPECT_NE(row(0), page->submitTextCell()) << "the not-connected row comes first";
    auto* twitter = dynamic_cast<VZSendSocialNotificationCell*>(row(1));
    ASSERT_TRUE(twitter);
    EXPECT_EQ(twitter->connectToNeworkLabel->text(), "Connect to Twitter");
    EXPECT_FALSE(twitter->notConnetedView->isHidden());
    EXPECT_FALSE(page->sendButton()->isEnabled());

    // Row 2 is Facebook. A tap on an unlinked network opens its login instead of changing a tick.
    tapRow(2);
    ASSERT_EQ(gPages.opened, std::vector<std::string>{"FacebookAccountLogin"});
    EXPECT_TRUE(gPages.addingAdditional);
    EXPECT_TRUE(gPages.postingPermission);
    // The login is told which page to return to, so the player ends up back on this post.
    EXPECT_EQ(gPages.popTo, page.get());
    ASSERT_TRUE(waitUntil([&] { return nav->topViewController() != page.get(); }));

    // The player linked Twitter and comes back: rows reload with the ticks as they were.
    gPages.reset();
    // The reply changes before the pop, because the page asks for its credentials again when it
    // comes back.
    reply("credentials.xml", kTwitterLinked);
    (void)nav->popViewControllerAnimated(false);
    ASSERT_TRUE(
        waitUntil([&] { return page->networkCell(vz::pages::kNetworkTwitter)->connectedToNetwork(); }));
    EXPECT_EQ(row(0), page->submitTextCell());
    // The tick was on all along but had no effect while Twitter was unlinked; now it shows, and it
    // is enough to enable Send.
    EXPECT_TRUE(page->networkCell(vz::pages::kNetworkTwitter)->checked());
    EXPECT_TRUE(page->sendButton()->isEnabled());
    tapRow(1);
    EXPECT_FALSE(page->networkCell(vz::pages::kNetworkTwitter)->checked());
    EXPECT_FALSE(page->sendButton()->isEnabled());
    EXPECT_EQ(posts(), 0);
}

TEST_F(SendSocialNotificationPage, OneNetworkOnlyOpensItsLoginWhenUnlinkedAndTicksOnlyThatRowWhenLinked)
{
    open(kNoneLinked,
         [](VZSendSocialNotificationController& p) { p.setUseNetwork(vz::pages::kNetworkTwitter); });
    // The network is chosen before the push, so its login opens without a tap once the page learns
    // that it is not linked.
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"TwitterAccountLogin"});
    EXPECT_EQ(page->onlyCheckNetwork(), -2);
    // The first page is dropped, popped and its record cleared, so an opened login found below can
    // come from the second page alone.
    page = nullptr;
    (void)nav->popToRootViewControllerAnimated(false);
    gPages.reset();
    open(kBothLinked,
         [](VZSendSocialNotificationController& p) { p.setUseNetwork(vz::pages::kNetworkTwitter); });
    EXPECT_TRUE(gPages.opened.empty());
    EXPECT_TRUE(page->networkCell(vz::pages::kNetworkTwitter)->checked());
    EXPECT_FALSE(page->networkCell(vz::pages::kNetworkFacebook)->checked());
}

TEST_F(SendSocialNotificationPage, A430ForBothNetworksRunsFacebookThenTwitterCredentialsThenSendsOnce)
{
    open(kBothLinked);
    // The errors name both networks, one element each, and each asks for its own credential page.
    denyPosts("<SnclientCredential>extended_credentials</SnclientCredential>"
              "<TwitterCredential>extended_credentials</TwitterCredential>");
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !gPages.opened.empty(); }));
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"FacebookExtendedCredential"});
    EXPECT_EQ(posts(), 1);
    // Invoking the callback plays the part of a player who granted the rights. Facebook's success
    // opens the Twitter page at once, without another request in between.
    gPages.success.invoke();
    EXPECT_EQ(gPages.opened,
              (std::vector<std::string>{"FacebookExtendedCredential", "TwitterExtendedCredential"}));
    EXPECT_EQ(posts(), 1) << "nothing is sent before every network has its rights";
    // The denial is lifted before the last success, because that success sends the post again
    // immediately.
    allowPosts();
    gPages.success.invoke();
    ASSERT_TRUE(waitUntil([&] { return game.sent == 1; }));
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(postForm(0)[0], "POST 430");
    auto resent = postForm(1);
    EXPECT_EQ(resent[0], "POST 200");
    // The second post still goes to both networks, not just to the one whose rights came last.
    EXPECT_EQ(networksOf(resent), (std::vector<std::string>{"Twitter", "Snclient"}));
    EXPECT_EQ(gPages.opened.size(), 2u);
    EXPECT_EQ(game.failed, 0);
}

TEST_F(SendSocialNotificationPage, EachPostThePlayerSendsMayAskForCredentialsAgain)
{
    open(kBothLinked);
    // This denial stays in place for the whole test, so the post sent after the credentials is
    // refused too.
    denyPosts("<TwitterCredential>extended_credentials</TwitterCredential>");
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !gPages.opened.empty(); }));
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"TwitterExtendedCredential"});
    // The rights were granted but the service still refuses: the post fails for good this time.
    gPages.success.invoke();
    // The second 430 counts as a failure instead of opening the credential page again. Otherwise a
    // service that keeps refusing would send the player round in circles.
    ASSERT_TRUE(waitUntil([&] { return game.failed == 1; }));
    EXPECT_EQ(posts(), 2);
    EXPECT_EQ(gPages.opened.size(), 1u) << "one pass per post";
    ASSERT_TRUE(platform::AlertBase::topmost());
    // The alert is closed before the next attempt, as the player would have to do.
    platform::AlertBase::topmost()->cancelBySystem();
    EXPECT_TRUE(page->sendButton()->isEnabled());

    // The player's next post starts a new pass.
    gPages.reset();
    // The limit of one pass belongs to a post, not to the page, so this one may ask again.
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !gPages.opened.empty(); }));
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"TwitterExtendedCredential"});
}

TEST_F(SendSocialNotificationPage, CredentialFailureReenablesSendAndCancelAbandonsThePost)
{
    open(kBothLinked);
    denyPosts("<SnclientCredential>extended_credentials</SnclientCredential>");
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !gPages.opened.empty(); }));
    EXPECT_FALSE(page->sendButton()->isEnabled());
    // Failing to get the rights keeps the player on the page with Send enabled, and the post is
    // not repeated without them.
    gPages.failure.invoke();
    EXPECT_TRUE(page->sendButton()->isEnabled());
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(nav->topViewController(), page.get());

    gPages.reset();
    page->send();
    ASSERT_TRUE(waitUntil([&] { return !gPages.opened.empty(); }));
    EXPECT_EQ(gPages.opened, std::vector<std::string>{"FacebookExtendedCredential"});
    // Cancelling gives up the post: the page pops and the game hears of one failure.
    gPages.cancel.invoke();
    EXPECT_EQ(nav->topViewController(), home.get());
    // The total for both attempts.
    EXPECT_EQ(game.failed, 1);
    EXPECT_EQ(game.sent, 0);
    EXPECT_EQ(posts(), 2);
}

TEST_F(SendSocialNotificationPage, AFailureOtherThan430ReenablesSendAndSaysSo)
{
    open(kBothLinked);
    // With this reply the emulator answers 422, which asks for no rights.
    reply("outreach-post-rejected.xml", "<errors><error>rejected</error></errors>");
    page->send();
    ASSERT_TRUE(waitUntil([&] { return game.failed == 1; }));
    EXPECT_EQ(postForm(0)[0], "POST 422");
    // No credential page opens, because those belong to a 430 alone.
    EXPECT_TRUE(gPages.opened.empty());
    EXPECT_TRUE(page->sendButton()->isEnabled());
    ASSERT_TRUE(platform::AlertBase::topmost());
    EXPECT_EQ(platform::AlertBase::topmost()->title(), "Post Failed");
    EXPECT_EQ(nav->topViewController(), page.get());
}

TEST_F(SendSocialNotificationPage, AnImageUrlBeforeAnyImageLeavesTheMissingPostAlone)
{
    auto p = platform::ref_cast<VZSendSocialNotificationController>(
        VZControllerLoader::load("SendSocialNotification", nullptr));
    ASSERT_TRUE(p);
    p->setImageUrl(std::string("http://127.0.0.1:9/x.png"), std::string("VZCheckBox.png"));
    // Giving a URL does not create a post by itself.
    EXPECT_FALSE(p->notification());
    // Setting the image type creates it, so the URL that follows has something to attach to.
    p->setImageType(std::string("achievement"), std::string("17"), std::string("http://game.example/"));
    p->setImageUrl(std::string("http://127.0.0.1:9/x.png"), std::nullopt);
    ASSERT_TRUE(p->notification());
    EXPECT_EQ(p->notification()->imageUrl, std::optional<std::string>("http://127.0.0.1:9/x.png"));
    // With no name given along with the URL, the identifier set before it stays "17".
    EXPECT_EQ(p->notification()->imageIdentifier, std::optional<std::string>("17"));
}

} // namespace
