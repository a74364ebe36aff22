// The reply reader (plain and sectioned forms, nested fields, server notices kept out of the
// series, refused input) and the writer read back by the reader, with awkward values.

#include "ResourceTestTypes.h"

#include "kit/core/VZBootstrap.h"
#include "kit/core/VZPaginatedSeries.h"
#include "kit/core/VZServerNotification.h"
#include "kit/core/VZTableSectionDescription.h"
#include "kit/core/VZXmlResourceWriter.h"
#include "kit/core/VadoZidor.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{

using kittest::TestScore;
using platform::Ref;

// Keeps the server notices the reader shows.
class NoticeScreens : public vz::KitScreens
{
public:
    // The reader's way of showing a notice ends up here. An object of another type is kept as
    // null, which takeShown() reports as "null" instead of losing it.
    void showServerNotification(const Ref<platform::Object>& n) override
    {
        std::lock_guard lock(mutex);
        shown.push_back(platform::ref_cast<VZServerNotification>(n));
    }
    std::mutex mutex;
    std::vector<Ref<VZServerNotification>> shown;
};

// Installs a facade whose only subsystem is the recording screens, enough for the reader to show
// notices without starting the kit. TearDown replaces it with an empty set, so no test inherits
// another's screens.
class ResourceXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_screens = std::make_shared<NoticeScreens>();
        vz::KitSubsystems s;
        s.screens = m_screens;
        VadoZidor::setSubsystems(s);
    }
    void TearDown() override { VadoZidor::setSubsystems({}); }

    // Through the document, and checked against the reading straight from the bytes.
    static Ref<VZPaginatedSeries> read(const std::string& xml)
    {
        // Both readings show the notices they meet, so a reply holding a notice is shown twice
        // when it goes through here. Tests that count notices read the document themselves.
        auto fromBytes = VZResource::resourcesFromXmlData(xml, kittest::testNameMap());
        auto doc = VZXmlDocument::xmlDocumentWithString(xml);
        if (!doc)
        {
            // Input the document refuses must be refused by the byte reader too. The null return
            // lets the caller's own assertion report it.
            EXPECT_FALSE(fromBytes) << xml;
            return nullptr;
        }
        auto series = VZResource::resourcesFromXml(*doc, kittest::testNameMap());
        // The two readings build separate objects, so they are compared as text and not by
        // pointer.
        EXPECT_EQ(describe(fromBytes), describe(series)) << xml;
        return series;
    }

    // Everything a series holds, as text: each object's class, id and written form (and the score's
    // field that is not written), sections with their pages, the header, the table meta data.
    static std::string describe(const Ref<platform::Object>& o)
    {
        // A section holds a page, which is a series of its own, so this overload and the one for
        // series call each other until the innermost page is written.
        if (auto section = platform::ref_cast<VZTableSectionDescription>(o))
            return "section(" + section->title + "," + section->identifier + "){" + describe(section->page) +
                   "}";
        auto resource = platform::ref_cast<VZResource>(o);
        if (!resource)
            return o ? "object" : "null";
        // Taken through a reference so that typeid gives the class of the object itself and not
        // VZResource. The name differs between compilers, but it is compared only with text made
        // in the same run.
        const VZResource& r = *resource;
        std::string out = typeid(r).name();
        // An unset id adds nothing while an empty one adds a bare "#". The written form cannot
        // tell them apart, since both give an empty id element.
        if (resource->hasResourceId())
            out += "#" + resource->resourceId();
        // The rank has a setter but no getter in the data map, so the writer leaves it out.
        // Without this line, a difference in how the two readers fill it would go unnoticed.
        if (auto score = platform::ref_cast<TestScore>(o))
            out += "[rank=" + score->rank() + "]";
        return out + VZResource::resourcesToXml({o});
    }
    static std::string describe(const Ref<VZPaginatedSeries>& series)
    {
        // A null series has its own text, so it cannot be taken for an empty one, which still ends
        // with its status.
        if (!series)
            return "no series";
        std::string out;
        for (const auto& o : *series)
            out += describe(o) + ";";
        // Present only if the reply had a header. An offset of 10 on page 2 of 3, with 10 per page
        // and 25 in all, gives "header(10,2,3,10,25)".
        if (const auto& h = series->header())
            out += platform::format("header(%u,%u,%u,%u,%u)", h->currentOffset, h->currentPage, h->totalPages,
                                    h->perPage, h->totalObjects);
        // Missing meta data adds nothing, while an empty list adds "meta[]", so the two stay
        // distinct.
        if (const auto& meta = series->tableMetaDataObjects())
        {
            out += "meta[";
            for (const auto& o : *meta)
                out += describe(o) + ";";
            out += "]";
        }
        return out + platform::format("status %d", series->httpResponseStatusCode());
    }
    std::vector<std::string> takeShown()
    {
        std::lock_guard lock(m_screens->mutex);
        std::vector<std::string> texts;
        for (const auto& n : m_screens->shown)
            texts.push_back(n ? n->text() + "/" + n->detail() : "null");
        // Emptied under the same lock as the reading, so the next call returns only what was shown
        // since this one.
        m_screens->shown.clear();
        return texts;
    }

    std::shared_ptr<NoticeScreens> m_screens;
};

TEST_F(ResourceXmlTest, PlainReplyKeepsRegisteredResourcesInOrderAndSkipsTheRest)
{
    auto series = read(R"(<?xml version="1.0"?><resources>
        <high_score><id>7</id><score>100</score><unknown_field>x</unknown_field></high_score>
        <chat_message><id>1</id></chat_message>
        <user><id>42</id><name>Ana</name><online>true</online></user>
        <pagination_header><current_page>2</current_page><total_pages>3</total_pages><per_page>10</per_page>
            <total_entries>25</total_entries></pagination_header>
        <table_meta_data><user><id>5</id></user></table_meta_data>
    </resources>)");
    ASSERT_TRUE(series);
    // Five children give two objects: chat_message has no class in the name map, and the header
    // and the table meta data go to their own places in the series.
    ASSERT_EQ(series->count(), 2u);
    auto score = platform::ref_cast<TestScore>(series->objectAtIndex(0));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->resourceId(), "7");
    EXPECT_EQ(score->score(), "100");
    auto user = platform::ref_cast<VZUser>(series->objectAtIndex(1));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->resourceId(), "42");
    EXPECT_EQ(user->name(), "Ana");
    EXPECT_TRUE(user->online());
    ASSERT_TRUE(series->header());
    EXPECT_EQ(series->header()->currentPage, 2u);
    EXPECT_EQ(series->header()->totalPages, 3u);
    EXPECT_EQ(series->header()->perPage, 10u);
    EXPECT_EQ(series->header()->totalObjects, 25u);
    EXPECT_EQ(series->header()->currentOffset, 0u) << "a missing child reads as 0";
    ASSERT_TRUE(series->tableMetaDataObjects());
    ASSERT_EQ(series->tableMetaDataObjects()->size(), 1u);
    // The series was read from text with no HTTP response behind it, and -1 says so.
    EXPECT_EQ(series->httpResponseStatusCode(), -1);
}

TEST_F(ResourceXmlTest, NestedFieldsGetTheirOwnIdAndAMissingIdStaysUnset)
{
    auto series = read(R"(<resources><high_score><score>5</score>
        <user><id>99</id><name>Bo</name></user>
        <replies><high_score><id>1</id></high_score><nope/><high_score><id>2</id></high_score></replies>
        </high_score></resources>)");
    ASSERT_TRUE(series);
    ASSERT_EQ(series->count(), 1u);
    auto score = platform::ref_cast<TestScore>(series->objectAtIndex(0));
    // The reply carries ids for the nested user and for both replies, and none of them may end up
    // on the outer score.
    EXPECT_FALSE(score->hasResourceId());
    ASSERT_TRUE(score->user());
    EXPECT_EQ(score->user()->resourceId(), "99");
    EXPECT_EQ(score->user()->name(), "Bo");
    // The unknown element between the two replies is skipped without leaving a gap, so the score
    // with id 2 is at index 1.
    ASSERT_EQ(score->replies().size(), 2u);
    EXPECT_EQ(platform::ref_cast<TestScore>(score->replies()[1])->resourceId(), "2");
}

TEST_F(ResourceXmlTest, ServerNotificationIsShownAndNotAnObjectEvenWhenRegistered)
{
    // Read directly and not through read(), which would show the notice a second time and break
    // the count of one below.
    auto doc = VZXmlDocument::xmlDocumentWithString(R"(<resources>
        <server_notification><text>Hi &amp; welcome</text><detail>two</detail><score></score></server_notification>
        <high_score><id>3</id></high_score></resources>)");
    ASSERT_TRUE(doc);
    auto map = kittest::testNameMap();
    // Registering the class makes the notice's name known to the map like any resource. It must
    // still be shown and kept out of the series.
    map.addResource(VZServerNotification::kResourceName, VZServerNotification::resourceClassRecord());
    auto series = VZResource::resourcesFromXml(*doc, map);
    ASSERT_EQ(series->count(), 1u);
    ASSERT_EQ(m_screens->shown.size(), 1u);
    EXPECT_EQ(m_screens->shown[0]->text(), "Hi & welcome");
    EXPECT_EQ(m_screens->shown[0]->detail(), "two");
    // The notice does contain a score element, but an empty one counts as no score.
    EXPECT_FALSE(m_screens->shown[0]->hasScore());
}

TEST_F(ResourceXmlTest, SectionedReplyGivesOneSectionPerSectionWithItsOwnPage)
{
    auto series = read(R"(<resource_sections>
        <resource_section><name>Friends</name><identifier>friends</identifier>
          <resources><user><id>1</id></user><pagination_header><total_pages>4</total_pages></pagination_header></resources>
        </resource_section>
        <table_meta_data><user><id>9</id></user></table_meta_data>
        <resource_section><name>All</name><identifier>all</identifier>
          <resources><user><id>2</id></user><user><id>3</id></user></resources>
        </resource_section></resource_sections>)");
    ASSERT_TRUE(series);
    // The table meta data stands between the two sections and is not counted as an object of the
    // outer series.
    ASSERT_EQ(series->count(), 2u);
    auto first = platform::ref_cast<VZTableSectionDescription>(series->objectAtIndex(0));
    auto second = platform::ref_cast<VZTableSectionDescription>(series->objectAtIndex(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title, "Friends");
    EXPECT_EQ(first->identifier, "friends");
    EXPECT_EQ(first->page->count(), 1u);
    ASSERT_TRUE(first->page->header());
    EXPECT_EQ(first->page->header()->totalPages, 4u);
    EXPECT_EQ(second->title, "All");
    EXPECT_EQ(second->page->count(), 2u);
    // The first section's header stays with the first page. Nothing is carried over to a section
    // that has none.
    EXPECT_FALSE(second->page->header());
    ASSERT_TRUE(series->tableMetaDataObjects()) << "the table meta data wherever it stands";
}

// A foreign root, an empty root and a root with only unknown children are all well-formed, so each
// gives a series with no objects. The null result is kept for input that cannot be parsed.
TEST_F(ResourceXmlTest, OtherRootsGiveAnEmptySeries)
{
    for (const char* xml :
         {"<errors><name>taken</name></errors>", "<resources/>", "<resources><nope/></resources>"})
    {
        auto series = read(xml);
        ASSERT_TRUE(series) << xml;
        EXPECT_EQ(series->count(), 0u) << xml;
        EXPECT_FALSE(series->header()) << xml;
    }
}

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
// The value is free text and is used for ids and fields alike.
struct RoundTripCase
{
    const char* label;
    std::string value;
};

class WriterRoundTrip : public ResourceXmlTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

// Puts one awkward value into every kind of place the writer handles: an id, a text field, a
// nested resource and a resource inside a list. Going through read() also checks that both readers
// agree on the written text.
TEST_P(WriterRoundTrip, ReaderGivesBackWhatTheWriterWrote)
{
    const std::string& v = GetParam().value;
    auto user = platform::make<VZUser>();
    user->setResourceId(v);
    user->setName(v);
    auto score = platform::make<TestScore>();
    ASSERT_TRUE(score->initWithId(v));
    score->setScore(v);
    // The value is doubled so that, unless it is empty, the display text differs from the score
    // and a mix-up between the two fields would show.
    score->setDisplayText(v + v);
    score->setRank("kept out");
    score->setUser(user);
    auto reply = platform::make<TestScore>();
    reply->setScore(v);
    score->setReplies({reply});

    // The user is written twice, once nested in the score and once at the top level, and is read
    // back as two separate objects.
    const std::string xml = VZResource::resourcesToXml({score, user});
    auto series = read(xml);
    ASSERT_TRUE(series) << xml;
    ASSERT_EQ(series->count(), 2u) << xml;
    auto back = platform::ref_cast<TestScore>(series->objectAtIndex(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->resourceId(), v);
    EXPECT_EQ(back->score(), v);
    EXPECT_EQ(back->displayText(), v + v);
    EXPECT_EQ(back->rank(), "") << "a field without getter is not written";
    ASSERT_TRUE(back->user());
    EXPECT_EQ(back->user()->resourceId(), v);
    EXPECT_EQ(back->user()->name(), v);
    ASSERT_EQ(back->replies().size(), 1u);
    EXPECT_EQ(platform::ref_cast<TestScore>(back->replies()[0])->score(), v);
    auto backUser = platform::ref_cast<VZUser>(series->objectAtIndex(1));
    ASSERT_TRUE(backUser);
    EXPECT_EQ(backUser->name(), v);
}

// Each value needs something particular from the writer. Markup must not turn into elements, and
// text that already looks like an entity must have its ampersands escaped again. XML parsers turn
// carriage returns into line feeds, so the line breaks survive only if the writer puts them as
// character references. Padding must not be trimmed.
INSTANTIATE_TEST_SUITE_P(
    AwkwardValues, WriterRoundTrip,
    ::testing::Values(RoundTripCase{"LessThan", "<"}, RoundTripCase{"Ampersand", "&"},
                      RoundTripCase{"Quotes", "say \"hi\" 'there'"}, RoundTripCase{"NonAscii", "Zoë 東京 🎮"},
                      RoundTripCase{"Empty", ""}, RoundTripCase{"Markup", "</score><injected>1</injected>"},
                      RoundTripCase{"EntityText", "&amp;&lt;"}, RoundTripCase{"GreaterThan", "a>b"},
                      RoundTripCase{"LineBreaks", "one\r\ntwo\rthree\n"},
                      RoundTripCase{"Spaces", "  padded  "}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ResourceXmlTest, WriterShapes)
{
    // An empty list still gives the declaration and the root element, which the reader accepts as
    // an empty series.
    EXPECT_EQ(VZResource::resourcesToXml({}),
              R"(<?xml version="1.0" encoding="UTF-8"?><resources></resources>)");
    auto user = platform::make<VZUser>();
    user->setName("A&B");
    // The whole text is fixed here, including the order of the fields. Unset texts and the unset
    // id are written as empty elements, flags as 0 and coordinates with six decimals, so adding or
    // moving a field in the user's data map changes this string.
    EXPECT_EQ(
        user->toResourceArrayXml(),
        R"(<?xml version="1.0" encoding="UTF-8"?><resources><user><id></id><name>A&amp;B</name>)"
        R"(<profile_picture_url></profile_picture_url><profile_picture_source></profile_picture_source>)"
        R"(<uses_facebook_profile_picture>0</uses_facebook_profile_picture>)"
        R"(<last_played_game_id></last_played_game_id><last_played_game_name></last_played_game_name>)"
        R"(<gamer_score>0</gamer_score><following_local_user>0</following_local_user>)"
        R"(<followed_by_local_user>0</followed_by_local_user><online>0</online>)"
        R"(<lat>0.000000</lat><lng>0.000000</lng></user></resources>)");
    auto score = platform::make<TestScore>();
    const std::string xml = score->toResourceArrayXml();
    // Unlike an unset text, a missing nested resource leaves out its element altogether. An empty
    // element could be read back as a user without data, and the last check here expects none.
    EXPECT_EQ(xml.find("<user>"), std::string::npos) << "a nil nested resource is not written: " << xml;
    auto back = read(xml);
    ASSERT_EQ(back->count(), 1u);
    EXPECT_FALSE(platform::ref_cast<TestScore>(back->objectAtIndex(0))->user());
}

// A node's three steps: its tags, and between them its escaped value or, with no value, each child.
TEST_F(ResourceXmlTest, ANodeWritesItsTagsAndBetweenThemItsValueOrItsChildren)
{
    // The leaf holds a text that needs escaping. The node after it has no value and no children,
    // so its tags are written with nothing between them.
    auto leaf = VZXmlResourceNode::nodeWithKey("name", std::optional<std::string>("<A&B>"));
    auto empty = VZXmlResourceNode::nodeWithKey("id", std::optional<std::string>());
    auto parent =
        VZXmlResourceNode::nodeWithKey("user", std::vector<platform::Ref<VZXmlResourceNode>>{empty, leaf});
    std::string out;
    leaf->writeContent(out);
    EXPECT_EQ(out, "&lt;A&amp;B&gt;");
    out.clear();
    parent->openScope(out);
    EXPECT_EQ(out, "<user>");
    // Each step appends to the string it is given and does not replace it, so the opening tag from
    // the step before is still at the front.
    parent->writeContent(out);
    EXPECT_EQ(out, "<user><id></id><name>&lt;A&amp;B&gt;</name>");
    parent->closeScope(out);
    // The three steps in order, after the XML declaration, are exactly what toXmlString gives.
    EXPECT_EQ(R"(<?xml version="1.0" encoding="UTF-8"?>)" + out, parent->toXmlString());
    // The children are still attached at this point. Setting a value is enough to keep them from
    // being written.
    parent->value = "set";
    out.clear();
    parent->writeContent(out);
    EXPECT_EQ(out, "set") << "a value hides the children";
}

// The label names the test and also decides the name map, as the test looks for a word in it. The
// expected result is not stored, since it comes from reading the document.
struct BytesCase
{
    const char* label;
    const char* xml;
};

class ReadFromBytes : public ResourceXmlTest, public ::testing::WithParamInterface<BytesCase>
{
};

// The reply read straight from its bytes gives the series the document's reading gives, and shows
// the same server notices.
TEST_P(ReadFromBytes, GivesWhatTheDocumentGives)
{
    auto map = kittest::testNameMap();
    // Only a case with "Registered" in its label gets the notice's class in the map. Renaming such
    // a case quietly changes what it tests.
    if (std::string(GetParam().label).find("Registered") != std::string::npos)
        map.addResource(VZServerNotification::kResourceName, VZServerNotification::resourceClassRecord());
    const std::string xml = GetParam().xml;
    auto doc = VZXmlDocument::xmlDocumentWithString(xml);
    ASSERT_TRUE(doc);
    const std::string expected = describe(VZResource::resourcesFromXml(*doc, map));
    // Taken before the second reading, because takeShown() also empties the list. The later call
    // then returns the byte reader's notices alone.
    const auto shownByDocument = takeShown();
    // A marker text, to show that a successful reading leaves the caller's error string as it was.
    std::string error = "untouched";
    auto series = VZResource::resourcesFromXmlData(xml, map, &error);
    ASSERT_TRUE(series) << error;
    EXPECT_EQ(describe(series), expected);
    EXPECT_EQ(takeShown(), shownByDocument);
    EXPECT_EQ(error, "untouched");
}

// These cases check that the two readings agree, and the tests above check fixed values. They
// concentrate on what is harder for a reader that sees the elements one after another: an id that
// follows its nested objects, a header or meta data that is repeated or stands in an unusual
// place, and a field whose text mixes a child element, entities and CDATA.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReadFromBytes,
    ::testing::Values(
        BytesCase{"Plain", R"(<?xml version="1.0"?><resources>
            <high_score><id>7</id><score>100</score><secret_rank>3</secret_rank><unknown_field>x</unknown_field>
            </high_score><chat_message><id>1</id></chat_message>
            <user a="b"><id>42</id><name>Ana &amp; Bo</name><online>true</online><lat>1.5</lat></user></resources>)"},
        BytesCase{"HeaderAndMetaDataWhereverTheyStand",
                  "<resources><table_meta_data><user><id>5</id></user><nope/><high_score/></table_meta_data>"
                  "<high_score><id>1</id></high_score><pagination_header><current_page>2</current_page>"
                  "<total_pages>3</total_pages><per_page>10</per_page><total_entries>25</total_entries>"
                  "<current_offset>10</current_offset></pagination_header></resources>"},
        BytesCase{"TheLastHeaderAndMetaDataCount",
                  "<resources><pagination_header><total_pages>1</total_pages></pagination_header>"
                  "<table_meta_data><user><id>1</id></user></table_meta_data><pagination_header>"
                  "<total_pages>2</total_pages><total_pages>9</total_pages></pagination_header>"
                  "<table_meta_data/></resources>"},
        BytesCase{"NestedAndListsAndALateId",
                  "<resources><high_score><score>5</score><user><name>Bo</name><id>99</id></user>"
                  "<replies><high_score><id>1</id></high_score><nope/><user><id>2</id></user></replies>"
                  "<id>8</id><display_text>d</display_text></high_score></resources>"},
        BytesCase{"ServerNotices",
                  "<resources><server_notification><text>Hi &amp; welcome</text><detail>two</detail>"
                  "</server_notification><high_score><id>3</id></high_score><server_notification><text>b"
                  "</text></server_notification></resources>"},
        BytesCase{"ServerNoticesRegistered",
                  "<resources><server_notification><text>t</text></server_notification><table_meta_data>"
                  "<server_notification><text>kept</text></server_notification></table_meta_data>"
                  "</resources>"},
        BytesCase{"Sectioned", R"(<resource_sections>
            <resource_section><name>Friends</name><identifier>friends</identifier>
              <resources><user><id>1</id></user><pagination_header><total_pages>4</total_pages></pagination_header></resources>
            </resource_section>
            <table_meta_data><user><id>9</id></user></table_meta_data>
            <resource_section><name>All</name><resources><user><id>2</id></user></resources></resource_section>
            </resource_sections>)"},
        BytesCase{"OtherRoot", "<errors><high_score><id>1</id></high_score></errors>"},
        BytesCase{"EmptyResources", "<resources/>"},
        BytesCase{"Text", "<resources><high_score><display_text>a<b>x</b> &lt;c&gt; <![CDATA[&d]]>"
                          "</display_text></high_score></resources>"}),
    [](const auto& info) { return std::string(info.param.label); });

// In the first two inputs the notice is complete before the error comes, one cut off later and one
// with a second root. The byte reader therefore has to hold notices back until the whole input is
// accepted, or the user would see a notice from a refused reply.
TEST_F(ResourceXmlTest, ReadFromBytesRefusesWhatTheDocumentRefusesAndShowsNothing)
{
    std::string deep = "<resources>";
    for (int i = 0; i < VZXmlDocument::kMaxDepth + 5; ++i)
        deep += "<a>";
    for (const std::string& xml :
         {std::string("<resources><server_notification><text>x</text></server_notification><user><id>1</id>"),
          std::string("<resources><server_notification><text>x</text></server_notification></resources><x/>"),
          std::string("<!DOCTYPE r [<!ENTITY e 'x'>]><resources>&e;</resources>"),
          std::string("<resource_sections><resource_section>"), std::string("oauth_problem=token_rejected"),
          deep, std::string()})
    {
        std::string documentError;
        {
            // Captures what the document's refusal logs. It ends with this block, before the
            // second capture starts, so the message looked for below can only come from the byte
            // reader.
            platform::LogCapture quiet;
            EXPECT_FALSE(VZXmlDocument::xmlDocumentWithString(xml, &documentError));
        }
        std::string error;
        platform::LogCapture log;
        EXPECT_FALSE(VZResource::resourcesFromXmlData(xml, kittest::testNameMap(), &error)) << xml;
        // The same error text is expected from both ways of reading, so callers can switch between
        // them without changing how they report a failure.
        EXPECT_EQ(error, documentError) << xml;
        EXPECT_TRUE(log.contains("VZXmlDocument: " + error)) << xml;
        EXPECT_TRUE(takeShown().empty()) << xml;
    }
}

TEST_F(ResourceXmlTest, RefusedRepliesGiveNoDocument)
{
    std::string deep;
    for (int i = 0; i < VZXmlDocument::kMaxDepth + 5; ++i)
        deep += "<a>";
    struct Case
    {
        const char* label;
        std::string xml;
    } cases[] = {{"truncated", "<resources><user><id>1</id>"},
                 {"not xml", "oauth_problem=token_rejected"},
                 {"doctype", "<!DOCTYPE r [<!ENTITY e 'x'>]><resources>&e;</resources>"},
                 {"too deep", deep},
                 {"empty", ""}};
    // The label is printed on failure in place of the input, which is very long for the nested
    // case.
    for (const auto& c : cases)
        EXPECT_FALSE(VZXmlDocument::xmlDocumentWithString(c.xml)) << c.label;
}

} // namespace

// Reads the same element once as a top-level object and once as a field of the bootstrap, and
// expects the same values both times. The result is then archived and restored.
TEST_F(ResourceXmlTest, GameProfileInfoIsAResourceAloneAndNestedInTheBootstrap)
{
    // The flags use several spellings on purpose: true, 1, yes and T must be read as true, false
    // and 0 as false.
    const std::string info = R"(<game_profile_page_info><id>812</id><name>Brinedash</name>
        <short_name>Brine</short_name><icon_url>http://127.0.0.1/i.png</icon_url>
        <has_chat_rooms>true</has_chat_rooms><has_leaderboards>1</has_leaderboards>
        <has_challenges>false</has_challenges><has_achievements>yes</has_achievements>
        <has_ipurchase>T</has_ipurchase><is_owned_by_local_player>0</is_owned_by_local_player>
        <suggestions_topic_id>77</suggestions_topic_id>
        <has_featured_application>true</has_featured_application></game_profile_page_info>)";
    // A map of its own with just the two classes used here, in place of the shared test map.
    VZResourceNameMap map;
    map.addResource(VZGameProfilePageInfo::kResourceName, VZGameProfilePageInfo::resourceClassRecord());
    map.addResource(VZBootstrap::kResourceName, VZBootstrap::resourceClassRecord());
    for (const bool nested : {false, true})
    {
        SCOPED_TRACE(nested ? "in the bootstrap" : "alone");
        const std::string xml = nested
                                    ? "<resources><bootstrap><id>1</id>" + info + "</bootstrap></resources>"
                                    : "<resources>" + info + "</resources>";
        auto doc = VZXmlDocument::xmlDocumentWithString(xml);
        ASSERT_TRUE(doc);
        auto series = VZResource::resourcesFromXml(*doc, map);
        // One object in both forms: when nested, the info is a field of the bootstrap and is not
        // listed beside it.
        ASSERT_EQ(series->count(), 1u);
        Ref<VZGameProfilePageInfo> g;
        if (nested)
        {
            auto b = platform::ref_cast<VZBootstrap>(series->objectAtIndex(0));
            ASSERT_TRUE(b);
            g = b->gameProfilePageInfo;
        }
        else
        {
            g = platform::ref_cast<VZGameProfilePageInfo>(series->objectAtIndex(0));
        }
        ASSERT_TRUE(g);
        EXPECT_EQ(g->resourceId(), "812");
        EXPECT_EQ(g->name, "Brinedash");
        EXPECT_EQ(g->shortName, "Brine");
        EXPECT_EQ(g->iconUrl, "http://127.0.0.1/i.png");
        // The element is called suggestions_topic_id, yet it fills suggestionsForumId. The data
        // map joins the two names, so renaming the member does not change the reply format.
        EXPECT_EQ(g->suggestionsForumId, "77");
        // Each entry pairs the value read with the value expected, under a name that is printed if
        // they differ.
        const std::vector<std::pair<const char*, std::pair<bool, bool>>> flags = {
            {"chat rooms", {g->hasChatRooms, true}},         {"leaderboards", {g->hasLeaderboards, true}},
            {"challenges", {g->hasChallenges, false}},       {"achievements", {g->hasAchievements, true}},
            {"in-app purchase", {g->hasiPurchase, true}},    {"owned", {g->ownedByLocalPlayer, false}},
            {"featured", {g->hasFeaturedApplication, true}},
        };
        for (const auto& [name, values] : flags)
            EXPECT_EQ(values.first, values.second) << name;

        // The archive the user options keep gives the same info back.
        auto back = VZGameProfilePageInfo::unarchive(g->archive());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->resourceId(), "812");
        // Three flags that were spelled true, T and 0 in the reply must come out of the archive as
        // they went in.
        EXPECT_EQ(back->hasChatRooms, true);
        EXPECT_EQ(back->hasiPurchase, true);
        EXPECT_EQ(back->ownedByLocalPlayer, false);
    }
}
