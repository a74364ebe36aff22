/*
 * Tests reading and refusing XML. Reading goes through a stack of scopes that hands out each child
 * once; SetUp registers the test classes and maps element names to them, parseResource picks the
 * class for an element, and populate fills the object with the setters of that class's data map,
 * calling itself for nested resources. Read marks stay in the tree, so a loop ends when no unread
 * child is left and a second pass finds nothing. Refused input must give a null document, an error
 * text and, for the malformed files, a log line.
 */
#include "kit/kernel/VZXmlDocument.h"
#include "kit/kernel/VZResourceMaps.h"

#include "KernelTestSupport.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// The read is checked with EXPECT because gtest's ASSERT macros can't be used in a function that
// returns a value. After a failed read the parse goes on with empty data, so callers still have to
// check the pointer.
VZPointer<VZXmlDocument> load(const std::string& name, std::string* error = nullptr)
{
    auto data = platform::Data::contentsOfFile(kerneltest::fixture("xml/" + name));
    EXPECT_TRUE(data.has_value()) << name;
    return VZXmlDocument::xmlDocumentWithData(data.value_or(platform::Data()), error);
}

// Two small resource classes and a parser that reads them the way the kit's reply parser does:
// through the document's scope stack, the name map and each class's data map.
struct Resource : platform::Object
{
    std::string resourceId;
    void setResourceId(const std::string& v) { resourceId = v; }
};

struct HighScore : Resource
{
    long long score = 0;
    // stoll throws on text with no leading number, so a score in a fixture must be numeric.
    void setScore(const std::string& v) { score = std::stoll(v); }
    // The map is built on the first call and kept for the whole run, which is what lets callers
    // hold a plain reference to it.
    static const VZResourceDataMap& dataMap()
    {
        static const auto map = []
        {
            auto m = platform::make<VZResourceDataMap>();
            m->addField("score", &HighScore::setScore);
            return m;
        }();
        return *map;
    }
};

struct User : Resource
{
    std::string name;
    bool online = false;
    platform::Ref<HighScore> highScore;
    void setName(const std::string& v) { name = v; }
    const std::string& getName() const { return name; }
    // Just the exact text "true" switches this on; "1", "TRUE" and an empty text all give false.
    void setOnline(const std::string& v) { online = v == "true"; }
    void setHighScore(const platform::Ref<HighScore>& v) { highScore = v; }
    static const VZClass* cls();
    // The class of the nested field is looked up once, when this map is first built, so HighScore
    // must be in the registry before the first User is populated. SetUp sees to that.
    static const VZResourceDataMap& dataMap()
    {
        static const auto map = []
        {
            auto m = platform::make<VZResourceDataMap>();
            m->addField("name", &User::setName, &User::getName);
            m->addField("online", &User::setOnline);
            m->addNestedResourceField("high_score", &User::setHighScore,
                                      vz::ClassRegistry::shared().named("HighScore"));
            return m;
        }();
        return *map;
    }
};

// Whatever is not a User gets the HighScore map, so a third resource class needs its own branch
// here, or its fields would be looked up in the wrong map.
const VZResourceDataMap& dataMapOf(const platform::Object& o)
{
    if (dynamic_cast<const User*>(&o))
        return User::dataMap();
    return HighScore::dataMap();
}

platform::Ref<platform::Object> parseResource(VZXmlElement& element, const VZResourceNameMap& names);

// Fills an object that already exists and uses up the element's children while doing so. The
// object must derive from Resource, since the cast for the id is unchecked.
void populate(platform::Object& object, VZXmlElement& element, const VZResourceNameMap& names)
{
    std::string id;
    // The id is taken first, wherever it stands among the children. Passing true marks it as read,
    // so the loop below does not meet it again as an ordinary field.
    if (element.getValueWithName("id", id, true))
        static_cast<Resource&>(object).setResourceId(id);
    const VZResourceDataMap& map = dataMapOf(object);
    while (auto child = element.dequeueNextUnreadChild())
    {
        // A child the map doesn't know has already been dequeued, so skipping it can't make the
        // loop spin.
        const VZFieldDescription* field = map.getFieldDescription(child->name());
        if (!field)
            continue;
        if (field->isNested())
        {
            // A nested object's class comes from the field description, not from the name map, and
            // the object is filled completely before the parent's setter receives it.
            auto nested = field->nestedClass->make();
            populate(*nested, *child, names);
            field->objectSetter(object, nested);
        }
        else if (field->textSetter)
            field->textSetter(object, child->text());
    }
}

// Returns null when the element's name is not in the name map. Callers pass the result through
// ref_cast and test it, so unknown elements and resources of another class drop out in the same
// place.
platform::Ref<platform::Object> parseResource(VZXmlElement& element, const VZResourceNameMap& names)
{
    const VZClass* cls = names.getTypeNamed(element.name());
    if (!cls)
        return nullptr;
    auto object = cls->make();
    populate(*object, element, names);
    return object;
}

class VZXmlDocumentTest : public ::testing::Test
{
protected:
    // Resource has to be defined first because its pointer is given as the parent of the other
    // two. The registry is shared by all tests while the name map belongs to one fixture object,
    // so the map is filled anew for each test.
    void SetUp() override
    {
        auto& registry = vz::ClassRegistry::shared();
        auto* resource = registry.define<Resource>("Resource");
        registry.define<User>("User", resource);
        registry.define<HighScore>("HighScore", resource);
        names.addResource("user", registry.named("User"));
        names.addResource("high_score", registry.named("HighScore"));
    }
    VZResourceNameMap names;
};

TEST_F(VZXmlDocumentTest, PlainReplyThroughTheScopeStack)
{
    auto doc = load("resources_plain.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->scopeDepth(), 1u) << "starts at the outer scope";
    EXPECT_FALSE(doc->pushNextUnreadScopeWithNameIfAvailable("resource_sections"));
    EXPECT_EQ(doc->scopeDepth(), 1u) << "nothing opened";
    ASSERT_TRUE(doc->pushNextScope("resources"));

    std::vector<platform::Ref<User>> users;
    std::string page;
    while (auto element = doc->readNextElement())
    {
        if (element->name() == "pagination_header")
        {
            // The header sits among the resources, so it must be picked out by name before
            // parseResource, whose name map has no entry for it.
            ASSERT_TRUE(element->getValueWithName("total_pages", page, true));
            continue;
        }
        if (auto user = platform::ref_cast<User>(parseResource(*element, names)))
            users.push_back(user);
    }
    doc->popScope();
    EXPECT_EQ(page, "3");
    ASSERT_EQ(users.size(), 2u) << "the unknown element is skipped";
    EXPECT_EQ(users[0]->resourceId, "101");
    // Neither & nor < can stand unescaped in XML text, so this value shows that the setter
    // receives decoded text.
    EXPECT_EQ(users[0]->name, "Ann & Bob <3");
    EXPECT_TRUE(users[0]->online);
    EXPECT_FALSE(users[0]->highScore);
    EXPECT_EQ(users[1]->resourceId, "102");
    // C3 AB is the UTF-8 form of the letter ë, so names are kept as UTF-8 bytes.
    EXPECT_EQ(users[1]->name, "Zo\xC3\xAB");
    EXPECT_FALSE(users[1]->online);
    ASSERT_TRUE(users[1]->highScore);
    EXPECT_EQ(users[1]->highScore->resourceId, "55") << "the nested element's own id";
    // 9000000000 is above 4294967295, the largest unsigned 32-bit value, so a score cut to 32 bits
    // would fail here.
    EXPECT_EQ(users[1]->highScore->score, 9000000000LL);

    // Parsing consumed the document.
    EXPECT_FALSE(doc->pushNextScope("resources"));
    // With "resources" used up, reading gives null rather than starting over. The pop that follows
    // pairs with the failed push, and the depth must be 1 after it.
    EXPECT_FALSE(doc->readNextElement());
    doc->popScope();
    EXPECT_EQ(doc->scopeDepth(), 1u);
    doc->popScope(); // at the outer scope: logged, stays
    EXPECT_EQ(doc->scopeDepth(), 1u);
}

// Scopes nest here: resource_sections holds table_meta_data and then the sections, and each
// section holds its own resources. Each push needs its pop before the next sibling can be found.
TEST_F(VZXmlDocumentTest, SectionedReply)
{
    auto doc = load("resource_sections.xml");
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->pushNextUnreadScopeWithNameIfAvailable("resource_sections"));
    ASSERT_TRUE(doc->pushNextUnreadScopeWithNameIfAvailable("table_meta_data"));
    auto meta = doc->readNextElement();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->name(), "leaderboard");
    doc->popScope();
    std::vector<std::pair<std::string, std::vector<long long>>> sections;
    // Each pass opens the next section not yet read, and the loop ends when none is left.
    while (doc->pushNextUnreadScopeWithNameIfAvailable("resource_section"))
    {
        std::string title, identifier;
        EXPECT_TRUE(doc->nextValueAtCurrentScopeWithKey("title", title));
        EXPECT_TRUE(doc->nextValueAtCurrentScopeWithKey("identifier", identifier));
        // A failed lookup must leave its output alone: title is stored after this call and is
        // still expected to be "Friends" in the first section.
        EXPECT_FALSE(doc->nextValueAtCurrentScopeWithKey("title", title)) << "each child read once";
        std::vector<long long> scores;
        doc->pushNextScope("resources");
        while (auto e = doc->readNextElement())
            if (auto s = platform::ref_cast<HighScore>(parseResource(*e, names)))
                scores.push_back(s->score);
        // The first pop closes resources and the second the section. With one missing, the loop
        // would look for the next section inside the current one.
        doc->popScope();
        doc->popScope();
        sections.emplace_back(title, scores);
    }
    doc->popScope();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].first, "Friends");
    EXPECT_EQ(sections[0].second, std::vector<long long>({10}));
    EXPECT_EQ(sections[1].first, "Everyone");
    EXPECT_EQ(sections[1].second, std::vector<long long>({20, 30}));
}

// A path that starts with the root's name is followed child by child from the root; any other
// start is searched for in the whole tree.
TEST_F(VZXmlDocumentTest, ElementValueByDottedPath)
{
    auto doc = load("errors.xml");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->getElementValue("errors.SnclientCredential"), "is already linked to another account");
    EXPECT_EQ(doc->getElementValue("errors.email"), "is invalid");
    // A missing step gives nothing (not an empty text), so callers can tell the two apart.
    EXPECT_EQ(doc->getElementValue("errors.password"), std::nullopt);
    EXPECT_EQ(doc->getElementValue("other.email"), std::nullopt);
    // A first component that is not the root names the first element of that name.
    EXPECT_EQ(doc->getElementValue("email"), "is invalid");
    auto nested = VZXmlDocument::xmlDocumentWithString(
        "<reply><status>426</status><detail><error_message>Please upgrade %@</error_message></detail>"
        "<error_message>second</error_message></reply>");
    ASSERT_TRUE(nested);
    // The error_message inside detail starts before the one directly under reply, so a depth-first
    // search meets it first. A search level by level would return "second".
    EXPECT_EQ(nested->getElementValue("error_message"), "Please upgrade %@") << "document order";
    EXPECT_EQ(nested->getElementValue("reply.error_message"), "second") << "a child of the root";
    EXPECT_EQ(nested->getElementValue("reply.status"), "426");
    EXPECT_EQ(doc->getElementValue("errors.email.deeper"), std::nullopt);
    EXPECT_EQ(doc->getElementValue(""), std::nullopt);
    // The path does not consume anything.
    ASSERT_TRUE(doc->pushNextScope("errors"));
    std::string value;
    EXPECT_TRUE(doc->nextValueAtCurrentScopeWithKey("email", value));
}

// Traces the read marks over the children a=1, b, a=3: two unread lookups of "a" give 1 and then
// 3, and a third finds none.
TEST_F(VZXmlDocumentTest, ElementReadFlags)
{
    auto doc = VZXmlDocument::xmlDocumentWithString("<r><a>1</a><b>2</b><a>3</a></r>");
    ASSERT_TRUE(doc);
    auto root = doc->root();
    std::string v;
    EXPECT_TRUE(root->getValueWithName("a", v, true));
    EXPECT_EQ(v, "1");
    EXPECT_TRUE(root->getValueWithName("a", v, true));
    EXPECT_EQ(v, "3");
    EXPECT_FALSE(root->getValueWithName("a", v, true));
    EXPECT_TRUE(root->getValueWithName("a", v, false)) << "read ones still count when unreadOnly is off";
    // Both "a" children were marked by the lookups above, so b is the one child left to dequeue.
    // Lookups by name and dequeuing share the same marks.
    auto next = root->dequeueNextUnreadChild();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name(), "b");
    EXPECT_FALSE(root->dequeueNextUnreadChild());
    EXPECT_FALSE(root->dequeueNextUnreadChild("a"));
}

// A large tree's elements share memory blocks; whichever elements are kept stay whole after the
// document and the rest of the tree are gone, and may be let go of on another thread.
TEST_F(VZXmlDocumentTest, KeptElementsOutliveTheirDocument)
{
    // The name texts are 35 characters or more, too long for the inline buffer of common
    // std::string implementations, so storage outside the string object is tested as well.
    std::string text = "<r a=\"1\" b=\"two\">";
    for (int i = 0; i < 5000; ++i)
        text += "<item n=\"" + std::to_string(i) + "\"><name>a name longer than the short form " +
                std::to_string(i) + "</name><v>" + std::to_string(i) + "</v></item>";
    text += "</r>";
    auto doc = VZXmlDocument::xmlDocumentWithString(text);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root()->children().size(), 5000u);
    VZPointer<VZXmlElement> first = doc->root()->children().front();
    VZPointer<VZXmlElement> last = doc->root()->children().back();
    // Here the parent, item 2500, is not kept, only its name child, so a child must not depend on
    // its parent staying alive.
    VZPointer<VZXmlElement> middleName = doc->root()->children()[2500]->firstChildNamed("name");
    VZPointer<VZXmlElement> root = doc->root();
    const VZXmlElement::Children copied = root->children()[7]->children();
    doc = nullptr;
    root = nullptr; // the tree goes, but for the kept elements (and their children)

    ASSERT_EQ(first->children().size(), 2u);
    EXPECT_EQ(first->attribute("n"), "0");
    EXPECT_EQ(first->children()[0]->text(), "a name longer than the short form 0");
    EXPECT_EQ(last->attribute("n"), "4999");
    std::string v;
    EXPECT_TRUE(last->getValueWithName("v", v));
    EXPECT_EQ(v, "4999");
    EXPECT_EQ(middleName->text(), "a name longer than the short form 2500");
    ASSERT_EQ(copied.size(), 2u) << "a copied list of children is the copy's own";
    EXPECT_EQ(copied[1]->text(), "7");
    // Moving the pointer into the lambda makes the thread the one that releases the element, and
    // leaves last null here. The join makes sure the release is over before first is used again.
    std::thread([held = std::move(last)]() mutable { held = nullptr; }).join();
    EXPECT_FALSE(last);
    EXPECT_EQ(first->name(), "item");

    // An element made on its own is independent of any document.
    auto alone = platform::make<VZXmlElement>("alone");
    EXPECT_EQ(alone->name(), "alone");
    EXPECT_TRUE(alone->children().empty());
}

// A parse refused part-way (here at the depth bound, after thousands of elements) keeps nothing.
TEST(VZXmlDocumentLimits, RefusedPartWayLeavesNothingBehind)
{
    std::string text = "<r>";
    for (int i = 0; i < 3000; ++i)
        text += "<a><b>x</b></a>";
    // The root is at depth 1, so the 128th d is at depth 129 and is refused there. The tags are
    // never closed, but the depth error must come before the end of the input is reached.
    for (int i = 0; i < VZXmlDocument::kMaxDepth + 1; ++i)
        text += "<d>";
    platform::LogCapture quiet;
    std::string error;
    EXPECT_FALSE(VZXmlDocument::xmlDocumentWithString(text, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

// The parameter is a fixture's file name and a piece of text its error must contain.
class MalformedXml : public ::testing::TestWithParam<std::pair<const char*, const char*>>
{
};

TEST_P(MalformedXml, FailsCleanlyWithAClearError)
{
    // The capture has to exist before load runs, or the logged message would be missed.
    platform::LogCapture log;
    std::string error;
    auto doc = load(GetParam().first, &error);
    EXPECT_FALSE(doc);
    EXPECT_NE(error.find(GetParam().second), std::string::npos) << error;
    EXPECT_TRUE(log.contains("VZXmlDocument:"));
}

// gtest allows only letters, digits and underscores in a test name, so the extension is cut off:
// "malformed_deep.xml" becomes "malformed_deep".
std::string caseName(const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info)
{
    std::string name = info.param.first;
    name = name.substr(0, name.find('.'));
    return name;
}

// Both entity files are expected to fail on the document type declaration itself, not on what
// their entities would expand to or refer to.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedXml,
    ::testing::Values(std::pair{"malformed_mismatched.xml", "mismatched tag"},
                      std::pair{"malformed_truncated.xml", "malformed XML"},
                      std::pair{"malformed_two_roots.xml", "junk after document element"},
                      std::pair{"malformed_text.xml", "syntax error"},
                      std::pair{"malformed_empty.xml", "malformed XML"},
                      std::pair{"malformed_bad_utf8.xml", "not well-formed"},
                      std::pair{"malformed_entity_expansion.xml", "document type declarations"},
                      std::pair{"malformed_external_entity.xml", "document type declarations"},
                      std::pair{"malformed_deep.xml", "nested deeper than 128 levels"}),
    caseName);

TEST(VZXmlDocumentLimits, DepthAtTheLimitParsesAndSizeIsBounded)
{
    auto data = platform::Data::contentsOfFile(kerneltest::fixture("xml/deep_at_limit.xml"));
    ASSERT_TRUE(data);
    auto doc = VZXmlDocument::xmlDocumentWithData(*data);
    ASSERT_TRUE(doc);
    // Builds one name for each level: "a" and then 127 times ".a" make 128 steps, so the text x is
    // found only if the deepest permitted element was kept.
    std::string path = "a";
    for (int i = 1; i < VZXmlDocument::kMaxDepth; ++i)
        path += ".a";
    EXPECT_EQ(doc->getElementValue(path), "x");

    // The root counts too, so 1000000 children make 1000001 elements, one over the limit.
    std::string many = "<r>";
    for (std::size_t i = 0; i < VZXmlDocument::kMaxElements; ++i)
        many += "<a/>";
    many += "</r>";
    std::string tooMany;
    {
        platform::LogCapture quiet;
        EXPECT_FALSE(VZXmlDocument::xmlDocumentWithString(many, &tooMany));
    }
    EXPECT_NE(tooMany.find("more than 1000000 elements"), std::string::npos) << tooMany;

    // The spaces alone fill the limit and the tags add 7 bytes, so the input is just over it.
    std::string big = "<r>" + std::string(VZXmlDocument::kMaxBytes, ' ') + "</r>";
    std::string error;
    platform::LogCapture log;
    EXPECT_FALSE(VZXmlDocument::xmlDocumentWithString(big, &error));
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos);
}

} // namespace
