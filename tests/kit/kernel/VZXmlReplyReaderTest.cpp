// The reply reader: resources filled straight from the parser's events, in the order and with the
// values the document-based reader gives (the id before every field, unknown elements skipped with
// all they hold, text joined from its pieces with entities decoded), parts handed over as elements,
// other roots declined, and input refused with the document's own error texts.

#include "kit/kernel/VZXmlReplyReader.h"

#include "KernelTestSupport.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A resource that writes down what the reader does to it, in order: "@id" for its id, "name=text"
// for a text field, "name=<resource>" or "name=null" for a nested one, "name=[...]" for a list.
struct Rec : platform::Object
{
    std::string kind;
    std::vector<std::string> calls;
    // Joins the calls with single spaces, as in "high_score{@7 score=100}"; a resource nothing was
    // set on gives "high_score{}".
    std::string describe() const
    {
        std::string out = kind + "{";
        for (std::size_t i = 0; i < calls.size(); ++i)
            out += (i ? " " : "") + calls[i];
        return out + "}";
    }
};

// A null reference becomes "null", so a nested class that makes no object shows up as
// "picture=null" instead of crashing the test.
std::string describe(const platform::Ref<platform::Object>& o)
{
    auto* rec = o ? dynamic_cast<Rec*>(o.get()) : nullptr;
    return rec ? rec->describe() : "null";
}

// The name is captured by value because the setter lives on in the field description after this
// function returns. The text "throw" makes the setter throw, which the exception test below uses.
// The cast is unchecked, so the description may only be used on Rec objects.
VZFieldDescription textField(const std::string& name)
{
    VZFieldDescription f;
    f.elementName = name;
    f.textSetter = [name](platform::Object& o, const std::string& text)
    {
        if (text == "throw")
            throw std::runtime_error("setter refused " + name);
        static_cast<Rec&>(o).calls.push_back(name + "=" + text);
    };
    return f;
}

// The value is turned into text at the moment it is set. The reader must therefore have filled the
// nested object before handing it over; anything set on it later would be absent from the parent's
// record.
VZFieldDescription nestedField(const std::string& name, const VZClass* cls)
{
    VZFieldDescription f;
    f.elementName = name;
    f.nestedClass = cls;
    f.objectSetter = [name](platform::Object& o, const platform::Ref<platform::Object>& value)
    { static_cast<Rec&>(o).calls.push_back(name + "=" + describe(value)); };
    return f;
}

// Like the nested field, this writes the list down as it stands when set, so its members must be
// complete by then. An element with no usable children still calls the setter and gives
// "replies=[]".
VZFieldDescription arrayField(const std::string& name)
{
    VZFieldDescription f;
    f.elementName = name;
    f.isArray = true;
    f.arraySetter = [name](platform::Object& o, const VZObjectList& list)
    {
        std::string out = name + "=[";
        for (std::size_t i = 0; i < list.size(); ++i)
            out += (i ? " " : "") + describe(list[i]);
        static_cast<Rec&>(o).calls.push_back(out + "]");
    };
    return f;
}

// Every class made here has the same C++ type, Rec, and differs only in its kind text. The factory
// keeps the bare pointer, so kind must outlive the class; the callers pass string literals.
VZClass recordClass(const char* kind)
{
    return VZClass(kind, typeid(Rec),
                   [kind]
                   {
                       auto r = platform::make<Rec>();
                       r->kind = kind;
                       return platform::Ref<platform::Object>(r);
                   });
}

// The field descriptions and the name map hold addresses of this object's own VZClass members. It
// must therefore stay where it was built and outlive each read; a copy's maps would still point
// into the first object. The classes come before the maps so that they are built first and
// destroyed last.
struct Classes
{
    VZClass score = recordClass("high_score");
    VZClass user = recordClass("user");
    VZClass nothing{"Nothing", typeid(Rec), nullptr}; // makes no object
    VZResourceDataMap scoreFields;
    VZResourceDataMap userFields;
    VZResourceNameMap names;

    Classes()
    {
        scoreFields.addFieldDescription(textField("score"));
        scoreFields.addFieldDescription(textField("display_text"));
        scoreFields.addFieldDescription(textField("id")); // the "id" children after the first
        // Scores hold users, and users hold scores through "best", so the two maps refer to each
        // other and a test can nest resources as deeply as it likes.
        scoreFields.addFieldDescription(nestedField("user", &user));
        scoreFields.addFieldDescription(arrayField("replies"));
        VZFieldDescription secret; // a field with no setter
        secret.elementName = "secret";
        scoreFields.addFieldDescription(secret);
        VZFieldDescription silentList; // a list with no setter
        silentList.elementName = "silent";
        silentList.isArray = true;
        scoreFields.addFieldDescription(silentList);
        userFields.addFieldDescription(textField("name"));
        userFields.addFieldDescription(nestedField("picture", &nothing));
        userFields.addFieldDescription(nestedField("best", &score));
        names.addResource("high_score", &score);
        names.addResource("user", &user);
        // This name has a class, yet the class makes no object. A top-level element or list member
        // of this name must vanish without leaving a "null" in the output.
        names.addResource("nothing", &nothing);
    }
};

// Reads a "resources" root: "meta" children are parts, every other child by the name map.
class Recorder final : public VZXmlReplyReader::Handler
{
public:
    // Keeps a reference only, so the Classes object must outlive the recorder.
    explicit Recorder(const Classes& c) : m_classes(c) {}

    // Answering false makes the read end as Declined, with nothing handed over.
    bool readsRoot(std::string_view name) override { return name == "resources"; }
    // cls is the second result and counts for Resource alone. It is null when Skip is returned,
    // and "meta" returns before it is touched.
    VZXmlReplyReader::Part partNamed(std::string_view name, const VZClass*& cls) override
    {
        if (name == "meta")
            return VZXmlReplyReader::Part::Element;
        cls = m_classes.names.getTypeNamed(name);
        return cls ? VZXmlReplyReader::Part::Resource : VZXmlReplyReader::Part::Skip;
    }
    platform::Ref<platform::Object> make(const VZClass& cls) override { return cls.make(); }
    // The choice goes by kind, since the C++ type is the same for both; anything but "user" gets
    // the score fields. The counter lets a test see how often the reader asks.
    const VZResourceDataMap& fieldsOf(platform::Object& object) override
    {
        ++fieldMapsAsked;
        return static_cast<Rec&>(object).kind == "user" ? m_classes.userFields : m_classes.scoreFields;
    }
    // Written into the same list as the fields, so the record shows whether the id came before
    // them. An empty id element is still set and leaves a bare "@".
    void setId(platform::Object& object, std::string id) override
    {
        static_cast<Rec&>(object).calls.push_back("@" + id);
    }
    // The resource is described on arrival, so one handed over before its last field was set would
    // give a shorter text than expected.
    void resource(platform::Ref<platform::Object> object) override { out.push_back(describe(object)); }
    void element(VZPointer<VZXmlElement> element) override
    {
        out.push_back("E:" + describeElement(*element));
    }

    // Writes the name, the attributes in brackets, the element's own text in quotes and then the
    // children in parentheses. For example, <x c="2">u<y/></x> becomes x[c=2]'u'(y''). It is
    // static so that the fixture comparison at the end can use it for both trees.
    static std::string describeElement(const VZXmlElement& e)
    {
        std::string s = e.name();
        for (const auto& [key, value] : e.attributes())
            s += "[" + key + "=" + value + "]";
        s += "'" + e.text() + "'";
        if (!e.children().empty())
        {
            s += "(";
            for (std::size_t i = 0; i < e.children().size(); ++i)
                s += (i ? " " : "") + describeElement(*e.children()[i]);
            s += ")";
        }
        return s;
    }
    std::string transcript() const
    {
        std::string s;
        for (std::size_t i = 0; i < out.size(); ++i)
            s += (i ? " " : "") + out[i];
        return s;
    }

    std::vector<std::string> out;
    int fieldMapsAsked = 0;

private:
    const Classes& m_classes;
};

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores. The expected text is the recorder's whole transcript, with one space between
// parts.
struct ReadCase
{
    const char* label;
    const char* body; // inside <resources>...</resources>
    const char* expected;
};

class ReplyReaderReads : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReplyReaderReads, GivesTheResourcesInOrderWithTheirFieldsAsSet)
{
    const Classes classes;
    Recorder recorder(classes);
    // The declaration, the comment and the root's attribute are there to be passed over: none of
    // them may reach the handler.
    const std::string xml = std::string("<?xml version=\"1.0\"?><!-- reply --><resources a=\"1\">") +
                            GetParam().body + "</resources>";
    // A successful read must leave the caller's error string alone, so it starts with a text that
    // would show a change.
    std::string error = "untouched";
    ASSERT_EQ(VZXmlReplyReader::read(xml, classes.names, recorder, &error), VZXmlReplyReader::Result::Read)
        << error;
    EXPECT_EQ(recorder.transcript(), GetParam().expected);
    EXPECT_EQ(error, "untouched");
}

// Fields met before the id are held back until it is known: with score 5, display_text d, id 9,
// score 6 the calls are @9, score=5, display_text=d, score=6. If the resource ends without an id,
// the held fields are still set, in order. Only the first id is the id; a second one is looked up
// as a field, giving "@1 id=2". Near names such as score_x and scor must not match score, even
// when earlier resources had score in that place.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyReaderReads,
    ::testing::Values(
        ReadCase{
            "Plain",
            "<high_score><id>7</id><score>100</score><unknown_field>x<b>y</b></unknown_field></high_score>"
            "<user x=\"y\"><id>42</id><name>Ana</name></user>",
            "high_score{@7 score=100} user{@42 name=Ana}"},
        ReadCase{"EmptyRoot", "", ""},
        ReadCase{"IdAfterFieldsIsSetFirst",
                 "<high_score><score>5</score><display_text>d</display_text><id>9</id><score>6</score>"
                 "</high_score>",
                 "high_score{@9 score=5 display_text=d score=6}"},
        ReadCase{"NoIdLeavesItUnset", "<high_score><score>5</score><user><name>n</name></user></high_score>",
                 "high_score{score=5 user=user{name=n}}"},
        ReadCase{"LaterIdIsAField", "<high_score><id>1</id><id>2</id></high_score>", "high_score{@1 id=2}"},
        ReadCase{"EmptyAndBlankValues",
                 "<high_score><id/><score></score><display_text>  5 \n</display_text>"
                 "</high_score>",
                 "high_score{@ score= display_text=  5 \n}"},
        ReadCase{"TextJoinedAndDecoded",
                 "<high_score><display_text>a &amp; b<i>skip <b>me</b></i> c<![CDATA[<d>]]>&#233;&lt;"
                 "</display_text></high_score>",
                 "high_score{display_text=a & b c<d>\xC3\xA9<}"},
        ReadCase{"TheIdsOwnTextOnly", "<high_score><id>4<x>0</x>2</id></high_score>", "high_score{@42}"},
        ReadCase{"NestedResource",
                 "<high_score><id>1</id><user><id>99</id><name>Bo</name></user></high_score>",
                 "high_score{@1 user=user{@99 name=Bo}}"},
        ReadCase{"NestedClassThatMakesNothing", "<user><picture><x>1</x></picture><name>N</name></user>",
                 "user{picture=null name=N}"},
        ReadCase{"NestedInsideNested",
                 "<user><id>1</id><best><id>2</id><user><id>3</id><best><score>9</score></best></user>"
                 "</best></user>",
                 "user{@1 best=high_score{@2 user=user{@3 best=high_score{score=9}}}}"},
        ReadCase{"ListOfResourcesByTheirNames",
                 "<high_score><replies>t<high_score><id>1</id></high_score><nope><user/></nope>"
                 "<nothing><id>0</id></nothing><user><id>2</id></user></replies></high_score>",
                 "high_score{replies=[high_score{@1} user{@2}]}"},
        ReadCase{"ListsInsideLists",
                 "<high_score><replies><high_score><replies><user><id>u</id></user></replies></high_score>"
                 "</replies><replies/></high_score>",
                 "high_score{replies=[high_score{replies=[user{@u}]}] replies=[]}"},
        ReadCase{"HeldUntilALateId",
                 "<high_score><user><id>1</id></user><replies><user><id>2</id></user></replies><id>3</id>"
                 "<score>4</score></high_score>",
                 "high_score{@3 user=user{@1} replies=[user{@2}] score=4}"},
        ReadCase{"FieldsWithoutSettersAreSkipped",
                 "<high_score><secret>s</secret><silent><user><id>1</id></user></silent><score>1</score>"
                 "</high_score>",
                 "high_score{score=1}"},
        ReadCase{"UnknownTopLevelElementsAreSkippedWithAllTheyHold",
                 "<nope><high_score><id>1</id></high_score></nope><high_score><id>2</id></high_score>"
                 "<nothing><id>3</id></nothing>",
                 "high_score{@2}"},
        ReadCase{"PartsAreElementsInDocumentOrder",
                 "<high_score><id>1</id></high_score><meta a=\"1\" b=\"&amp;\">t<x c=\"2\">u<y/></x>v</meta>"
                 "<high_score><id>2</id></high_score>",
                 "high_score{@1} E:meta[a=1][b=&]'tv'(x[c=2]'u'(y'')) high_score{@2}"},
        ReadCase{"FieldsInAnotherOrderThanTheResourceBefore",
                 "<high_score><id>1</id><score>1</score><display_text>a</display_text></high_score>"
                 "<high_score><display_text>b</display_text><id>2</id><nope/><score>2</score></high_score>"
                 "<high_score><id>3</id><score_x>x</score_x><scor>y</scor><display_text>c</display_text>"
                 "</high_score><high_score><id>4</id><score>4</score><display_text>d</display_text>"
                 "</high_score>",
                 "high_score{@1 score=1 display_text=a} high_score{@2 display_text=b score=2} "
                 "high_score{@3 display_text=c} high_score{@4 score=4 display_text=d}"},
        ReadCase{"CommentsAndInstructionsInside",
                 "<high_score><!-- c --><?pi x?><id>1<!-- c -->2</id></high_score>", "high_score{@12}"}),
    [](const auto& info) { return std::string(info.param.label); });

// The 20 scores and their 20 nested users make 40 objects but only two requests, so a handler must
// return the same map for every object of a class. The map has to be remembered by VZClass: both
// kinds are Rec in C++, and a user given the score map would lose its name.
TEST(ReplyReader, AsksForAClassFieldMapOnce)
{
    const Classes classes;
    Recorder recorder(classes);
    std::string xml = "<resources>";
    for (int i = 0; i < 20; ++i)
        xml += "<high_score><id>" + std::to_string(i) + "</id><user><name>n</name></user></high_score>";
    xml += "</resources>";
    ASSERT_EQ(VZXmlReplyReader::read(xml, classes.names, recorder), VZXmlReplyReader::Result::Read);
    EXPECT_EQ(recorder.out.size(), 20u);
    EXPECT_EQ(recorder.out[19], "high_score{@19 user=user{name=n}}");
    EXPECT_EQ(recorder.fieldMapsAsked, 2) << "one for the scores, one for the users";
}

TEST(ReplyReader, ResourcesWithManyChildrenInChangingOrders)
{
    // 100 children each, the fields at other positions in every resource.
    const Classes classes;
    Recorder recorder(classes);
    std::string xml = "<resources>";
    std::vector<std::string> expected;
    for (int r = 0; r < 5; ++r)
    {
        xml += "<high_score><id>" + std::to_string(r) + "</id>";
        std::string calls = "high_score{@" + std::to_string(r);
        for (int c = 0; c < 100; ++c)
        {
            // Shifts the pattern by one place per resource: resource 0 starts score, display_text,
            // unknown, and resource 1 starts display_text, unknown, score. A reader that guesses
            // the next field from the resource before must cope with a wrong guess.
            const int kind = (c + r) % 3;
            // Each value names its resource and position, such as "1.2", so a lost, repeated or
            // swapped field shows in the comparison.
            const std::string value = std::to_string(r) + "." + std::to_string(c);
            if (kind == 0)
            {
                xml += "<score>" + value + "</score>";
                calls += " score=" + value;
            }
            else if (kind == 1)
            {
                xml += "<display_text>" + value + "</display_text>";
                calls += " display_text=" + value;
            }
            else
                xml += "<unknown>" + value + "</unknown>";
        }
        xml += "</high_score>";
        expected.push_back(calls + "}");
    }
    xml += "</resources>";
    ASSERT_EQ(VZXmlReplyReader::read(xml, classes.names, recorder), VZXmlReplyReader::Result::Read);
    EXPECT_EQ(recorder.out, expected);
}

TEST(ReplyReader, DeclinesAnotherRootAndGivesNothing)
{
    const Classes classes;
    // Each root is close to an accepted one in its own way: the first holds a known resource, the
    // second holds a "resources" child, and the third begins with the accepted name. Only the
    // root's whole name may decide.
    for (const char* xml : {"<errors><high_score><id>1</id></high_score></errors>",
                            "<resource_sections><resources/></resource_sections>", "<resources_x/>"})
    {
        Recorder recorder(classes);
        std::string error = "untouched";
        EXPECT_EQ(VZXmlReplyReader::read(xml, classes.names, recorder, &error),
                  VZXmlReplyReader::Result::Declined)
            << xml;
        EXPECT_TRUE(recorder.out.empty()) << xml;
        // Declining is not an error, so the error string stays as it was.
        EXPECT_EQ(error, "untouched") << xml;
    }
}

// Gives the document class's error for the same input, as the text the reply reader must match.
// Its log capture ends when the function returns.
std::string documentError(std::string_view xml)
{
    std::string error;
    platform::LogCapture quiet;
    EXPECT_FALSE(VZXmlDocument::xmlDocumentWithData(xml, &error));
    return error;
}

TEST(ReplyReader, RefusesWhatTheDocumentRefusesWithTheSameError)
{
    // The a elements lie inside an unknown element, so the depth limit must hold in skipped parts
    // too. With resources at depth 1 and nope at 2, the 127th a is the first one too deep, at 129.
    std::string deep = "<resources><nope>";
    for (int i = 0; i < VZXmlDocument::kMaxDepth; ++i)
        deep += "<a>";
    // These children are unknown and skipped, yet each counts. Together with the root they make
    // 1000001 elements, one over the limit.
    std::string many = "<resources>";
    for (std::size_t i = 0; i < VZXmlDocument::kMaxElements; ++i)
        many += "<a/>";
    many += "</resources>";
    struct Case
    {
        const char* label;
        std::string xml;
        const char* says;
    } cases[] = {
        {"truncated after resources", "<resources><high_score><id>1</id></high_score><high_score><id>2</id>",
         "malformed XML"},
        {"mismatched", "<resources><high_score></user></resources>", "mismatched tag"},
        {"two roots", "<resources/><resources/>", "junk after document element"},
        {"not xml", "oauth_problem=token_rejected", "not well-formed"},
        {"empty", "", "no element found"},
        {"bad utf-8", "<resources><high_score><score>\xC3\x28</score></high_score></resources>",
         "not well-formed"},
        {"undefined entity", "<resources><high_score><score>&nope;</score></high_score></resources>",
         "undefined entity"},
        {"entity declarations",
         "<!DOCTYPE resources [<!ENTITY e 'x'>]><resources><high_score><score>&e;</score></high_score>"
         "</resources>",
         "document type declarations"},
        {"external entity", "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><resources/>", "document type"},
        {"too deep", deep, "nested deeper than 128 levels"},
        {"too many elements", many, "more than 1000000 elements"},
        {"too big", "<resources>" + std::string(VZXmlDocument::kMaxBytes, ' ') + "</resources>",
         "exceeds the limit"},
    };
    const Classes classes;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // This must run before the capture below is made. Otherwise the document's own log line
        // could satisfy the last check even if the reply reader logged nothing.
        const std::string documentSays = documentError(c.xml);
        Recorder recorder(classes);
        std::string error;
        platform::LogCapture log;
        EXPECT_EQ(VZXmlReplyReader::read(c.xml, classes.names, recorder, &error),
                  VZXmlReplyReader::Result::Refused);
        // Checked besides the equality below, because two readers giving the same wrong text would
        // still be equal.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error, documentSays);
        // The reply reader logs under the document's prefix, so the log line is the same whichever
        // of the two refused the input.
        EXPECT_TRUE(log.contains("VZXmlDocument: " + error));
    }
}

TEST(ReplyReader, NestingAtTheLimitIsRead)
{
    std::string xml = "<resources><high_score><id>1</id><nope>";
    // resources, high_score and nope take depths 1 to 3, and the 125 passes from 3 to 127 add one
    // level each, which ends exactly at 128.
    for (int i = 3; i < VZXmlDocument::kMaxDepth; ++i)
        xml += "<a>";
    for (int i = 3; i < VZXmlDocument::kMaxDepth; ++i)
        xml += "</a>";
    xml += "</nope><score>2</score></high_score></resources>";
    const Classes classes;
    Recorder recorder(classes);
    std::string error;
    ASSERT_EQ(VZXmlReplyReader::read(xml, classes.names, recorder, &error), VZXmlReplyReader::Result::Read)
        << error;
    // The score follows the deep skipped part, so this also shows that the reader finds its way
    // back to the resource's own level after skipping.
    EXPECT_EQ(recorder.transcript(), "high_score{@1 score=2}");
    EXPECT_TRUE(VZXmlDocument::xmlDocumentWithString(xml)) << "the document reads it too";
}

TEST(ReplyReader, ASettersExceptionLeavesTheReaderAndTheNextReadWorks)
{
    const Classes classes;
    {
        Recorder recorder(classes);
        // The setter throws while the parser is still at work, and the exception must reach the
        // caller with its own type. The unfinished resource must not be handed over.
        EXPECT_THROW(
            (void)VZXmlReplyReader::read("<resources><high_score><score>throw</score><score>1</score>"
                                         "</high_score></resources>",
                                         classes.names, recorder),
            std::runtime_error);
        EXPECT_TRUE(recorder.out.empty());
    }
    // A fresh recorder with the same classes shows that the broken-off read left nothing behind
    // that disturbs the next one.
    Recorder recorder(classes);
    EXPECT_EQ(VZXmlReplyReader::read("<resources><high_score><score>1</score></high_score></resources>",
                                     classes.names, recorder),
              VZXmlReplyReader::Result::Read);
    EXPECT_EQ(recorder.transcript(), "high_score{score=1}");
}

TEST(ReplyReader, TheKernelsPlainReplyFixtureReadsAsTheDocumentHoldsIt)
{
    auto data = platform::Data::contentsOfFile(kerneltest::fixture("xml/resources_plain.xml"));
    ASSERT_TRUE(data);
    auto doc = VZXmlDocument::xmlDocumentWithData(*data);
    ASSERT_TRUE(doc);
    // Every child of the root read as an element gives the document's own tree back.
    class Parts final : public VZXmlReplyReader::Handler
    {
    public:
        // Accepts any root, so the comparison doesn't depend on what the fixture's root is called.
        bool readsRoot(std::string_view) override { return true; }
        VZXmlReplyReader::Part partNamed(std::string_view, const VZClass*&) override
        {
            return VZXmlReplyReader::Part::Element;
        }
        // partNamed answers Element for every name, so no resource is ever begun. This and the
        // other resource callbacks exist only to complete the interface.
        platform::Ref<platform::Object> make(const VZClass&) override { return nullptr; }
        const VZResourceDataMap& fieldsOf(platform::Object&) override
        {
            // Static because a reference is returned, which must stay valid after the call.
            static const VZResourceDataMap none;
            return none;
        }
        void setId(platform::Object&, std::string) override {}
        void resource(platform::Ref<platform::Object>) override {}
        void element(VZPointer<VZXmlElement> element) override
        {
            out += (out.empty() ? "" : " ") + Recorder::describeElement(*element);
        }
        std::string out;
    } parts;
    const Classes classes;
    // Both sides read the same bytes, and both trees are written out by the same function, so a
    // difference can only come from the readers.
    ASSERT_EQ(VZXmlReplyReader::read(data->view(), classes.names, parts), VZXmlReplyReader::Result::Read);
    std::string expected;
    for (const auto& child : doc->root()->children())
        expected += (expected.empty() ? "" : " ") + Recorder::describeElement(*child);
    EXPECT_EQ(parts.out, expected);
    // Two empty texts would be equal as well, so the fixture must have given at least one element.
    EXPECT_FALSE(parts.out.empty());
}

} // namespace
