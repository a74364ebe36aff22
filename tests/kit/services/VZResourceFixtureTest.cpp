// Every resource class of the services read from the emulator's reply fixtures (the files the
// emulator answers with), then from replies with empty and missing elements; the classes that are
// written back go out and come in again unchanged.

#include "../core/KitTestSupport.h"

#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VadoZidor.h"
#include "kit/kernel/VZSystem.h"
#include "kit/services/VZAnnouncementService.h"
#include "kit/services/VZChallenge.h"
#include "kit/services/VZChatService.h"
#include "kit/services/VZCloudStorageService.h"
#include "kit/services/VZConversationService.h"
#include "kit/services/VZDeviceContact.h"
#include "kit/services/VZForumService.h"
#include "kit/services/VZFriendsService.h"
#include "kit/services/VZHighScore.h"
#include "kit/services/VZInviteService.h"

#include "platform/foundation/Data.h"

#include <gtest/gtest.h>

#include <functional>

namespace kittest
{
namespace
{

// Every resource class of these services under its element name, as a service's name map holds them.
VZResourceNameMap everyResource()
{
    // An element is turned into an object only if its name is in this map; others are passed over,
    // as the device contact below shows. A new resource class has to be added here before a
    // fixture can produce it.
    VZResourceNameMap m;
    m.addResource(VZUser::kResourceName, VZUser::resourceClassRecord());
    m.addResource(VZHighScore::kResourceName, VZHighScore::resourceClassRecord());
    m.addResource(VZGamePlayer::kResourceName, VZGamePlayer::resourceClassRecord());
    m.addResource(VZCloudStorageBlob::kResourceName, VZCloudStorageBlob::resourceClassRecord());
    m.addResource(VZChallenge::kResourceName, VZChallenge::resourceClassRecord());
    m.addResource(VZChallengeToUser::kResourceName, VZChallengeToUser::resourceClassRecord());
    m.addResource(VZChallengeDefinition::kResourceName, VZChallengeDefinition::resourceClassRecord());
    m.addResource(VZChallengeDefinitionStats::kResourceName,
                  VZChallengeDefinitionStats::resourceClassRecord());
    m.addResource(VZChatRoomDefinition::kResourceName, VZChatRoomDefinition::resourceClassRecord());
    m.addResource(VZChatRoomInstance::kResourceName, VZChatRoomInstance::resourceClassRecord());
    m.addResource(VZChatMessage::kResourceName, VZChatMessage::resourceClassRecord());
    m.addResource(VZForumTopic::kResourceName, VZForumTopic::resourceClassRecord());
    m.addResource(VZForumThread::kResourceName, VZForumThread::resourceClassRecord());
    m.addResource(VZForumPost::kResourceName, VZForumPost::resourceClassRecord());
    m.addResource(VZConversation::kResourceName, VZConversation::resourceClassRecord());
    m.addResource(VZSubscription::kResourceName, VZSubscription::resourceClassRecord());
    m.addResource(VZInviteDefinition::kResourceName, VZInviteDefinition::resourceClassRecord());
    m.addResource(VZInvite::kResourceName, VZInvite::resourceClassRecord());
    m.addResource(VZPlayerReview::kResourceName, VZPlayerReview::resourceClassRecord());
    return m;
}

// The announcement service's map: "discussion" is an announcement there.
VZResourceNameMap announcementResources()
{
    // This has to be a map of its own, because the general map already gives the "discussion"
    // element to VZForumThread.
    VZResourceNameMap m;
    m.addResource(VZAnnouncement::kResourceName, VZAnnouncement::resourceClassRecord());
    m.addResource(VZForumPost::kResourceName, VZForumPost::resourceClassRecord());
    return m;
}

// Returns null when the text is not well-formed XML. A well-formed reply with no known element
// gives a page with no objects instead.
platform::Ref<VZPaginatedSeries> parse(const std::string& xml, const VZResourceNameMap& map)
{
    auto document = VZXmlDocument::xmlDocumentWithString(xml);
    if (!document)
        return nullptr;
    return VZResource::resourcesFromXml(*document, map);
}

// Returns the fixture with its placeholders filled: every "{page}" becomes 2 and every "{id}"
// becomes 31. The search starts again from the front after each replacement and ends because
// neither value contains its own placeholder.
std::string fixtureText(const std::string& name)
{
    auto data =
        platform::Data::contentsOfFile(std::string(BD_SOURCE_DIR) + "/tools/emulator/fixtures/" + name);
    // A file that can't be read gives an empty string, which the main fixture test reports before
    // it tries to parse.
    std::string text = data ? data->toString() : std::string();
    // The emulator's templates, filled as it would.
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{page}", "2"}, {"{id}", "31"}})
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
            text.replace(at, key.size(), value);
    return text;
}

// Gives the object at an index as the wanted class, or null if the page is null, the index is past
// the end or the object has another class. One null check in the caller therefore covers all
// three. The page owns the object, so the pointer is good only while the page lives.
template <class T> T* at(const platform::Ref<VZPaginatedSeries>& page, std::size_t i)
{
    return page && i < page->count() ? dynamic_cast<T*>(page->objectAtIndex(i).get()) : nullptr;
}

// Turns an optional date into text so that a missing date and a wrong one both show up readably in
// a failed comparison.
std::string dateText(const std::optional<platform::Date>& d)
{
    return d ? railsFormatter().stringFromDate(*d) : std::string("none");
}

// Starts the kit and signs in a local user, because some resources read differently depending on
// who that is.
class ResourceFixtureTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        initializeKit();
        auto local = platform::make<VZUser>();
        // The id has to match the fixtures: conversations leave out the user with id 4242 when
        // they pick the other party.
        local->setResourceId(std::string("4242"));
        local->setName("Emulated Player");
        VadoZidor::setLocalUser(local);
    }
};

// One fixture with the number of objects expected at the top level of its page and a function that
// checks their fields.
struct FixtureCase
{
    const char* fixture;
    std::size_t objects;
    std::function<void(const platform::Ref<VZPaginatedSeries>&)> check;
    // Set for a reply that has to be read with the announcement map; the other cases leave it out
    // and get the general one.
    bool announcements = false;
};

TEST_F(ResourceFixtureTest, EveryFixtureReadsIntoItsFields)
{
    // An ASSERT inside one of these functions ends that function only, so the loop below still
    // goes on to the next fixture. Pointers are asserted before use for that reason: the rest of
    // the check is skipped and nothing null is read.
    const FixtureCase cases[] = {
        {"score-page.xml", 2,
         [](const auto& p)
         {
             auto* s = at<VZHighScore>(p, 0);
             ASSERT_TRUE(s);
             // Nine billion is above 4294967295, the largest unsigned 32-bit value, so a score cut
             // to 32 bits would fail here.
             EXPECT_EQ(s->score(), 9000000000LL) << "64-bit scores";
             EXPECT_EQ(s->displayText(), "Nine billion");
             EXPECT_FALSE(s->hasBlob()) << "an empty blob URL is none";
             ASSERT_TRUE(s->user());
             EXPECT_EQ(s->user()->name(), "Second Player");
             ASSERT_TRUE(p->header());
             EXPECT_EQ(p->header()->currentPage, 2u);
             EXPECT_EQ(p->header()->totalPages, 3u);
         }},
        {"cloud-stores.xml", 3,
         [](const auto& p)
         {
             auto* b = at<VZCloudStorageBlob>(p, 1);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->keyStr(), "Save_1");
             EXPECT_EQ(b->userId(), "4242");
         }},
        {"challenge-user.xml", 1,
         [](const auto& p)
         {
             auto* r = at<VZChallengeToUser>(p, 0);
             ASSERT_TRUE(r);
             EXPECT_EQ(r->resourceId(), "31");
             EXPECT_EQ(r->result(), VZChallengeToUser::kResultLose);
             EXPECT_EQ(r->formattedResultDescription(), "You lost by 3");
             EXPECT_FALSE(r->isCompleted()) << "an empty completion time";
             EXPECT_TRUE(r->hasBeenViewed());
             EXPECT_EQ(r->attempts(), 2u);
             // The definition sits two levels down, inside the challenge inside this record. The
             // first half of the condition guards the second.
             ASSERT_TRUE(r->challenge() && r->challenge()->challengeDefinition());
             EXPECT_EQ(r->challenge()->hiddenText(), "h");
             EXPECT_EQ(r->challenge()->userMessage(), "Try this");
             EXPECT_EQ(r->challenge()->challengeDefinition()->iconUrl(), "https://img.example/5.png");
             EXPECT_EQ(r->challenge()->challengeDefinition()->clientApplicationId(), "app-9");
         }},
        {"challenge-users.xml", 2,
         [](const auto& p)
         {
             auto* won = at<VZChallengeToUser>(p, 0);
             auto* odd = at<VZChallengeToUser>(p, 1);
             ASSERT_TRUE(won && odd);
             EXPECT_EQ(won->result(), VZChallengeToUser::kResultWin);
             EXPECT_TRUE(won->isCompleted()) << "a completion time reads as completed";
             EXPECT_FALSE(won->hasBeenViewed());
             // A word the class doesn't know is dropped and not kept: the result is none and its
             // text is empty.
             EXPECT_EQ(odd->result(), VZChallengeToUser::kResultNone) << "an unknown result word";
             EXPECT_EQ(odd->getResultAsString(), "");
             EXPECT_EQ(odd->attempts(), 0u);
         }},
        {"challenges.xml", 1,
         [](const auto& p)
         {
             auto* c = at<VZChallenge>(p, 0);
             ASSERT_TRUE(c);
             EXPECT_FALSE(c->usesChallengeData());
             ASSERT_TRUE(c->challenger());
             EXPECT_EQ(c->challenger()->userId(), "4242");
         }},
        {"challenge-created.xml", 1,
         [](const auto& p)
         { EXPECT_TRUE(at<VZChallenge>(p, 0) && at<VZChallenge>(p, 0)->usesChallengeData()); }},
        {"challenge-definitions.xml", 4,
         [](const auto& p)
         {
             // Two classes share this reply, definitions first and then their statistics. The
             // casts in at() check that each element became the right class.
             auto* speed = at<VZChallengeDefinition>(p, 0);
             auto* collector = at<VZChallengeDefinition>(p, 1);
             auto* mine = at<VZChallengeDefinitionStats>(p, 2);
             auto* compared = at<VZChallengeDefinitionStats>(p, 3);
             ASSERT_TRUE(speed && collector && mine && compared);
             EXPECT_TRUE(speed->multiAttempt());
             EXPECT_FALSE(collector->multiAttempt());
             EXPECT_EQ(mine->localUsersWins(), 4);
             EXPECT_EQ(mine->localUsersLosses(), 2);
             EXPECT_EQ(mine->localUsersTies(), 1);
             EXPECT_FALSE(mine->comparison()) << "an empty compared count";
             // Without a comparison the compared counts read as 0, so comparison() is what tells
             // "not compared" from a real zero. The last object shows the other case: it is
             // compared, with 0 losses.
             EXPECT_EQ(mine->comparedUsersWins(), 0);
             ASSERT_TRUE(mine->challengeDefinition());
             EXPECT_EQ(mine->challengeDefinition()->title(), "Speed run");
             EXPECT_TRUE(compared->comparison());
             EXPECT_EQ(compared->comparedUsersWins(), 3);
             EXPECT_EQ(compared->comparedUsersLosses(), 0);
         }},
        {"chat-room-definitions.xml", 3,
         [](const auto& p)
         {
             auto* global = at<VZChatRoomDefinition>(p, 0);
             auto* studio = at<VZChatRoomDefinition>(p, 1);
             // A room instance answers the same questions about its kind as a definition does, and
             // adds its user counts.
             auto* lobby = at<VZChatRoomInstance>(p, 2);
             ASSERT_TRUE(global && studio && lobby);
             EXPECT_TRUE(global->isGlobalRoom());
             EXPECT_TRUE(studio->isDeveloperRoom());
             EXPECT_FALSE(studio->isGlobalRoom());
             EXPECT_FALSE(studio->isApplicationRoom());
             EXPECT_TRUE(lobby->isApplicationRoom());
             EXPECT_EQ(lobby->numUsersInRoom(), 12);
             EXPECT_EQ(lobby->maxNumUsersInRoom(), 50);
         }},
        {"chat-room-instances.xml", 2,
         [](const auto& p)
         {
             auto* other = at<VZChatRoomInstance>(p, 1);
             ASSERT_TRUE(other);
             EXPECT_EQ(other->numUsersInRoom(), 0);
             // A room may be none of the three kinds, so no kind can be concluded from the other
             // two being false.
             EXPECT_FALSE(other->isGlobalRoom() || other->isDeveloperRoom() || other->isApplicationRoom());
         }},
        {"forum-topics.xml", 2,
         [](const auto& p)
         {
             auto* general = at<VZForumTopic>(p, 0);
             auto* bugs = at<VZForumTopic>(p, 1);
             ASSERT_TRUE(general && bugs);
             EXPECT_FALSE(general->hasParent());
             EXPECT_EQ(general->threadCount(), 42);
             // Topics nest: general holds one child, which holds one of its own. Reading gives
             // each level an indent one deeper than its parent, here 1 and 2.
             ASSERT_EQ(general->children().size(), 1u);
             const auto& tips = general->children()[0];
             EXPECT_TRUE(tips->hasParent());
             EXPECT_EQ(tips->indentLevel(), 1);
             ASSERT_EQ(tips->children().size(), 1u);
             EXPECT_EQ(tips->children()[0]->indentLevel(), 2);
             // Setting the indent of a topic moves everything below it: with the top at 2, the
             // child goes to 3 and the grandchild to 4.
             general->setIndentLevel(2);
             EXPECT_EQ(tips->indentLevel(), 3);
             EXPECT_EQ(tips->children()[0]->indentLevel(), 4);
             EXPECT_FALSE(bugs->hasChildren());
             EXPECT_FALSE(bugs->hasParent());
         }},
        {"forum-threads.xml", 2,
         [](const auto& p)
         {
             auto* hard = at<VZForumThread>(p, 0);
             auto* hello = at<VZForumThread>(p, 1);
             ASSERT_TRUE(hard && hello);
             EXPECT_TRUE(hard->isLocked());
             EXPECT_EQ(hard->lockedAsString(), "true");
             EXPECT_FALSE(hard->isSticky());
             EXPECT_TRUE(hard->isSubscribed());
             EXPECT_EQ(hard->postCount(), 5);
             EXPECT_EQ(dateText(hard->date()), "2010-06-01T12:30:00Z");
             // The name of the last poster is not looked at here, only that the nested user was
             // read.
             ASSERT_TRUE(hard->lastPostAuthor());
             EXPECT_FALSE(hello->isLocked()) << "a missing element";
             // A date that is missing stays unset and does not turn into some default moment.
             EXPECT_EQ(dateText(hello->date()), "none");
         }},
        {"forum-posts.xml", 2,
         [](const auto& p)
         {
             auto* first = at<VZForumPost>(p, 0);
             auto* reply = at<VZForumPost>(p, 1);
             ASSERT_TRUE(first && reply);
             EXPECT_EQ(first->discussionId(), "300");
             EXPECT_EQ(dateText(first->date()), "2010-06-01T12:00:00Z");
             EXPECT_FALSE(first->isDiscussionConversation());
             // A date that can't be parsed is treated like a missing one, and the rest of the post
             // is still read.
             EXPECT_EQ(dateText(reply->date()), "none") << "text that is no date";
             EXPECT_TRUE(reply->isDiscussionConversation());
         }},
        {"announcements.xml", 2,
         [](const auto& p)
         {
             // The top level of this reply is made of sections, so the expected 2 counts sections.
             // The announcements are one level down, in the section's own page.
             auto* game = at<VZTableSectionDescription>(p, 0);
             ASSERT_TRUE(game && game->page);
             ASSERT_EQ(game->page->count(), 3u);
             auto* news = at<VZAnnouncement>(game->page, 0);
             auto* pinned = at<VZAnnouncement>(game->page, 2);
             ASSERT_TRUE(news && pinned);
             EXPECT_EQ(news->title(), "Old news");
             EXPECT_EQ(news->body(), "Patch notes");
             ASSERT_TRUE(news->lastPostAuthor()) << "a list row names the announcement's last poster";
             EXPECT_EQ(news->lastPostAuthor()->name(), "Studio");
             EXPECT_TRUE(news->isUnread());
             EXPECT_FALSE(news->isImportant());
             // The announcement keeps two dates: the first post's, and a later one that date()
             // returns.
             EXPECT_EQ(dateText(news->originalPostDate()), "2010-01-01T00:00:00Z");
             EXPECT_EQ(dateText(news->date()), "2010-07-01T00:00:00Z");
             EXPECT_TRUE(pinned->isSticky());
             EXPECT_EQ(pinned->body(), "");
         },
         true},
        {"conversation.xml", 2,
         [](const auto& p)
         {
             // Two conversations list their two users in opposite orders. The other party is found
             // by leaving out the local user, not by position.
             auto* a = at<VZConversation>(p, 0);
             auto* b = at<VZConversation>(p, 1);
             ASSERT_TRUE(a && b);
             ASSERT_TRUE(a->otherUser() && b->otherUser());
             EXPECT_EQ(a->otherUser()->userId(), "77") << "the local user first, then the other";
             EXPECT_EQ(b->otherUser()->userId(), "78") << "the other first, then the local user";
             EXPECT_EQ(a->messageCount(), 4);
             EXPECT_EQ(a->messageCountAsString(), "4");
             EXPECT_EQ(a->lastMessageAtAsString(), "2010-06-02T08:00:00Z");
         }},
        {"subscriptions.xml", 2,
         [](const auto& p)
         {
             // The first subscription follows a conversation and the second a forum thread. Each
             // is read with its own nested object, conversation() for one and discussion() for the
             // other.
             auto* talk = at<VZSubscription>(p, 0);
             auto* thread = at<VZSubscription>(p, 1);
             ASSERT_TRUE(talk && thread);
             EXPECT_TRUE(talk->isConversation());
             EXPECT_EQ(talk->typeFromString(), "Conversation");
             EXPECT_TRUE(talk->locked());
             EXPECT_EQ(talk->lockedAsString(), "true");
             EXPECT_EQ(talk->unreadCount(), 2);
             EXPECT_EQ(talk->lastViewedAsString(), "2010-06-01T08:00:00Z");
             ASSERT_TRUE(talk->conversation() && talk->otherUser());
             EXPECT_EQ(talk->conversation()->subject(), "Rematch?");
             EXPECT_TRUE(thread->isForumThread()) << "any other type text";
             EXPECT_EQ(thread->topicId(), "10");
             ASSERT_TRUE(thread->discussion());
             EXPECT_EQ(thread->discussion()->title(), "Level 3 is hard");
             EXPECT_FALSE(thread->locked());
         }},
        {"invite-definition.xml", 1,
         [](const auto& p)
         {
             auto* d = at<VZInviteDefinition>(p, 0);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->clientApplicationName, "Emulated Game");
             EXPECT_EQ(d->inviteIdentifier, "friends-1");
             EXPECT_EQ(d->senderParameter, "s=1");
             EXPECT_EQ(d->receiverParameter, "r=1");
             EXPECT_EQ(d->inviteIconURL, "https://img.example/invite.png");
             EXPECT_EQ(d->developerMessage, "Thanks");
             EXPECT_EQ(d->receiverNotification, "You were invited");
             EXPECT_EQ(d->senderNotification, "Invite sent");
             EXPECT_EQ(d->senderIncentiveText, "Get 10 coins");
             EXPECT_EQ(d->suggestedSenderMessage, "Play with me!");
         }},
        {"invites.xml", 1,
         [](const auto& p)
         {
             // The invite holds two users; both are asserted first, since the lines below read
             // their ids.
             auto* i = at<VZInvite>(p, 0);
             ASSERT_TRUE(i && i->senderUser && i->receiverUser);
             EXPECT_EQ(i->senderUser->userId(), "77");
             EXPECT_EQ(i->receiverUser->userId(), "4242");
             EXPECT_EQ(i->userMessage, "Join me");
             EXPECT_EQ(i->state, "pending");
             EXPECT_EQ(i->inviteIdentifier, "friends-1");
         }},
        {"friends.xml", 2,
         [](const auto& p) { EXPECT_TRUE(at<VZUser>(p, 1) && at<VZUser>(p, 1)->userId() == "77"); }},
        {"game-players.xml", 2,
         [](const auto& p)
         {
             auto* player = at<VZGamePlayer>(p, 0);
             ASSERT_TRUE(player && player->user());
             EXPECT_EQ(player->user()->name(), "Second Player");
             EXPECT_EQ(player->applicationId(), "1");
         }},
    };
    // Both maps are built once and used for all the cases.
    const auto map = everyResource();
    const auto announcementMap = announcementResources();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        const std::string text = fixtureText(c.fixture);
        // This ASSERT is in the test body itself, so an unreadable fixture ends the whole test,
        // unlike a failed one inside a check.
        ASSERT_FALSE(text.empty());
        auto page = parse(text, c.announcements ? announcementMap : map);
        ASSERT_TRUE(page);
        // Only an EXPECT: the check still runs when the count is off, as at() returns null for an
        // index past the end.
        EXPECT_EQ(page->count(), c.objects);
        c.check(page);
    }
}

// The players of the friends lists, in the reply's order (sections read in turn).
void collectUsers(const VZPaginatedSeries& page, std::vector<const VZUser*>& out)
{
    // Sections are entered as they are met, which keeps the reply's order; objects of other
    // classes are skipped. The else belongs to the inner if, so a section is tried only when the
    // object is no user. The collected pointers are not owned and need the page to stay alive.
    for (const auto& o : page.objects())
        if (const auto* user = dynamic_cast<const VZUser*>(o.get()))
            out.push_back(user);
        else if (const auto* section = dynamic_cast<const VZTableSectionDescription*>(o.get());
                 section && section->page)
            collectUsers(*section->page, out);
}

TEST_F(ResourceFixtureTest, EveryPlayerOfTheFriendsListsNamesTheGameTheyPlayOrLastPlayed)
{
    // The friends rows read "playing <game>" or "Last played <game>": a player without the game
    // leaves the row half-filled.
    const auto map = everyResource();
    // One reply is a flat list and the other comes in sections; collectUsers gives both as one
    // list.
    for (const char* fixture : {"friends.xml", "friends-sections.xml"})
    {
        SCOPED_TRACE(fixture);
        auto page = parse(fixtureText(fixture), map);
        ASSERT_TRUE(page);
        std::vector<const VZUser*> users;
        collectUsers(*page, users);
        // Without this, a reply with no players would pass, as the loop would have nothing to
        // check.
        ASSERT_FALSE(users.empty());
        for (const VZUser* user : users)
        {
            EXPECT_FALSE(user->name().empty());
            EXPECT_FALSE(user->lastPlayedGameName().empty()) << user->name();
        }
    }
}

TEST_F(ResourceFixtureTest, EmptyAndMissingElementsLeaveTheDefaults)
{
    // Like FixtureCase, but with the reply written out in place; each holds exactly one object.
    struct Case
    {
        const char* xml;
        std::function<void(const platform::Ref<VZPaginatedSeries>&)> check;
    };
    const Case cases[] = {
        {"<resources><challenges_user><id>1</id><result></result><completed_at/><viewed/><attempts/>"
         "<challenge/><user/></challenges_user></resources>",
         [](const auto& p)
         {
             auto* r = at<VZChallengeToUser>(p, 0);
             ASSERT_TRUE(r);
             // An empty element reads like an unset one: the result is 0, the flags are false and
             // the number of attempts is 0.
             EXPECT_EQ(r->result(), 0);
             EXPECT_FALSE(r->isCompleted());
             EXPECT_FALSE(r->hasBeenViewed());
             EXPECT_EQ(r->attempts(), 0u);
         }},
        {"<resources><challenge_definition_stats/></resources>",
         [](const auto& p)
         {
             auto* s = at<VZChallengeDefinitionStats>(p, 0);
             ASSERT_TRUE(s);
             EXPECT_FALSE(s->comparison());
             // The nested definition stays null, since this element has no content at all.
             EXPECT_FALSE(s->challengeDefinition());
         }},
        {"<resources><topic><name/><children/></topic></resources>",
         [](const auto& p)
         {
             auto* t = at<VZForumTopic>(p, 0);
             ASSERT_TRUE(t);
             // An empty children element gives no child, not one blank topic.
             EXPECT_FALSE(t->hasChildren());
             EXPECT_FALSE(t->hasParent());
             EXPECT_EQ(t->threadCount(), 0);
         }},
        {"<resources><subscription><discussion_type>forum</discussion_type><locked/></subscription></"
         "resources>",
         [](const auto& p)
         {
             auto* s = at<VZSubscription>(p, 0);
             ASSERT_TRUE(s);
             // "forum" is not the word "Conversation", so it falls to the forum thread kind like
             // any other text.
             EXPECT_TRUE(s->isForumThread()) << "the type words are exact";
             EXPECT_FALSE(s->locked());
             // The element for the last activity is absent, and its text is then empty.
             EXPECT_EQ(s->lastActivityAsString(), "");
         }},
        {"<resources><conversation><user><id>4242</id></user></conversation></resources>",
         [](const auto& p)
         {
             auto* c = at<VZConversation>(p, 0);
             ASSERT_TRUE(c);
             // The only user listed is 4242, the one signed in by the fixture. With that one left
             // out, nobody remains and the result is null.
             EXPECT_FALSE(c->otherUser()) << "the local user is never the other party";
         }},
        {"<resources><client_application_user><favorite>true</favorite><user><id>77</id></user>"
         "</client_application_user></resources>",
         [](const auto& p)
         {
             auto* r = at<VZPlayerReview>(p, 0);
             ASSERT_TRUE(r);
             EXPECT_TRUE(r->favorite());
             // Favorite was sent and is read, while the review was not sent and stays unset, so a
             // caller can tell that there is no review.
             EXPECT_FALSE(r->review()) << "no review element: no text";
             ASSERT_TRUE(r->user());
         }},
        {"<resources><game_player><app_id>app-9</app_id><app_gamerscore>120</app_gamerscore>"
         "<favorite>0</favorite><user><id>77</id></user></game_player></resources>",
         [](const auto& p)
         {
             auto* g = at<VZGamePlayer>(p, 0);
             ASSERT_TRUE(g && g->user());
             EXPECT_EQ(g->applicationGamerscore(), 120u);
             // Flags come in several spellings: "0" is false here, while "true" in the case above
             // and "yes" in the one below are true.
             EXPECT_FALSE(g->isFavorite());
         }},
        {"<resources><chat_message><message>hi</message><date>whenever</date>"
         "<local_user_owns_application>yes</local_user_owns_application></chat_message></resources>",
         [](const auto& p)
         {
             auto* m = at<VZChatMessage>(p, 0);
             ASSERT_TRUE(m);
             // A chat message keeps its date as plain text, unlike a forum post, where text that
             // is no date leaves the date unset.
             EXPECT_EQ(m->date(), "whenever") << "stored as sent";
             EXPECT_TRUE(m->doesLocalPlayerOwnGame());
             EXPECT_FALSE(m->user());
         }},
    };
    const auto map = everyResource();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        auto page = parse(c.xml, map);
        ASSERT_TRUE(page);
        // Has to hold before the check runs, because each check looks at index 0 only.
        ASSERT_EQ(page->count(), 1u);
        c.check(page);
    }
    // Every class from a bare element: one object of its class with no id, nothing else.
    for (const char* name :
         {"high_score", "game_player", "cloud_store", "challenge", "challenges_user", "challenge_definition",
          "challenge_definition_stats", "chat_room_definition", "chat_room_instance", "chat_message", "topic",
          "discussion", "post", "conversation", "subscription", "invite_definition", "invite",
          "client_application_user"})
    {
        SCOPED_TRACE(name);
        // Builds, for example, <resources><topic/></resources>, an element with neither attributes
        // nor content.
        auto page = parse(std::string("<resources><") + name + "/></resources>", map);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->count(), 1u);
        auto* r = dynamic_cast<VZResource*>(page->objectAtIndex(0).get());
        ASSERT_TRUE(r);
        // The name used to find the class in the map has to be the name its objects give for
        // themselves; otherwise a resource written out could not be read in again.
        EXPECT_EQ(r->getResourceName(), name);
        EXPECT_EQ(r->resourceId(), "");
    }
    // A device contact is never made from a reply.
    auto page =
        parse("<resources><device_contact><name>x</name></device_contact><><name/></></resources>", map);
    // An element without a name breaks the XML, so the whole reply is refused and even the valid
    // contact before it is not returned.
    EXPECT_FALSE(page) << "not well-formed";
    page = parse("<resources><device_contact><name>x</name></device_contact></resources>", map);
    ASSERT_TRUE(page);
    // The same contact in a well-formed reply gives a page, but an empty one: its element name is
    // not in the map.
    EXPECT_EQ(page->count(), 0u);
}

TEST_F(ResourceFixtureTest, WrittenBackResourcesReadTheSame)
{
    const auto map = everyResource();
    for (const char* fixture :
         {"challenge-user.xml", "subscriptions.xml", "forum-threads.xml", "invites.xml"})
    {
        SCOPED_TRACE(fixture);
        auto first = parse(fixtureText(fixture), map);
        ASSERT_TRUE(first && first->count() > 0);
        auto* r = dynamic_cast<VZResource*>(first->objectAtIndex(0).get());
        ASSERT_TRUE(r);
        const std::string written = r->toResourceArrayXml();
        // The written text is a resource array like a server reply, so the same parse function
        // reads it with the same map.
        auto again = parse(written, map);
        ASSERT_TRUE(again && again->count() == 1) << written;
        auto* back = dynamic_cast<VZResource*>(again->objectAtIndex(0).get());
        ASSERT_TRUE(back);
        // Compares the first written text with the second, not with the fixture, whose layout and
        // spelling of values may differ. A field that changes between writing and reading makes
        // the two texts differ.
        EXPECT_EQ(back->toResourceArrayXml(), written);
    }
    auto page = parse(fixtureText("challenge-user.xml"), map);
    auto* record = at<VZChallengeToUser>(page, 0);
    ASSERT_TRUE(record);
    // Equal texts don't show which values were written, so three of them are looked for by name.
    const std::string xml = record->toResourceArrayXml();
    // The result goes out as the server's word and not as the number the class holds.
    EXPECT_NE(xml.find("<result>lose</result>"), std::string::npos) << xml;
    // The fixture's completion time is empty, and an uncompleted challenge is written as 0. The
    // loop above reads this same record back, so 0 has to come in as not completed for the texts
    // to match.
    EXPECT_NE(xml.find("<completed_at>0</completed_at>"), std::string::npos) << xml;
    // The flag belongs to the definition inside the challenge, which shows that nested objects are
    // written too. Flags go out as 1.
    EXPECT_NE(xml.find("<multi_attempt>1</multi_attempt>"), std::string::npos) << xml;
}

} // namespace
} // namespace kittest
