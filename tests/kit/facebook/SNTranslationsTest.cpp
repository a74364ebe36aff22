// Translations and the native-string upload against the stand-in: the locale table arrives
// asynchronously, lookups follow the loaded table, the named exceptions, and the upload's JSON
// parsed back by Python's json with awkward strings.

#include "StandInFixture.h"
#include "kit/facebook/SNNativeStringUploader.h"
#include "kit/facebook/SNTranslationsLoader.h"

namespace
{

using namespace sntest;
using platform::Ref;

// Counts the outcomes and does not just flag them, so one recorder can follow several loads: a
// second success is seen as loaded == 2. The error is that of the last failure and is not cleared
// by a later success.
class LoadRecorder : public SNTranslationsLoaderDelegate
{
public:
    void translationsDidLoad() override { ++loaded; }
    void translationsDidFailWithError(const platform::Error& e) override
    {
        error = e;
        ++failed;
    }
    int loaded = 0;
    int failed = 0;
    std::optional<platform::Error> error;
};

// Gives "name: reason" for a platform exception and an empty text when nothing was thrown, so one
// comparison checks both parts. Exceptions of other types pass through and fail the test.
template <class F> std::string exceptionName(F&& f)
{
    try
    {
        f();
    }
    catch (const platform::Exception& e)
    {
        return e.name() + ": " + e.reason();
    }
    return "";
}

class SNTranslationsTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The loader keeps its table and status in static state, which would carry over from one
        // test to the next. It is reset before and after each.
        SNTranslationsLoader::reset();
        // As the first session made, this one becomes the shared session. The loader and the
        // uploader are handed no session by the tests, so this is the one they work with.
        m_session = platform::make<SNSession>(kAppKey, kAppSecret, std::nullopt);
        m_session->begin(1, "session-key", std::nullopt, std::nullopt);
    }
    void TearDown() override
    {
        // Torn down in the reverse order: the loader is reset while the session and the endpoints
        // still exist.
        SNTranslationsLoader::reset();
        m_session = Ref<SNSession>();
        StandInTest::TearDown();
    }
    Ref<SNSession> m_session;
};

TEST_F(SNTranslationsTest, LocaleTableArrivesAsynchronouslyAndLookupsFollowTheTable)
{
    // First use returns at once: the table is still on its way.
    EXPECT_FALSE(SNTranslationsLoader::supportsLocale("fr_FR"));
    // The false above therefore means not known yet, not unsupported: the same question is
    // answered with true once the table is here. That first question is also what started the
    // load.
    EXPECT_EQ(SNTranslationsLoader::localeTableState(), SNTranslationsLoader::LocaleTableState::Loading);
    EXPECT_EQ(
        exceptionName([] { (void)SNTranslationsLoader::getTranslationFor("Hello", "greeting"); }),
        "TranslationsNotLoadedException: Translations have not been loaded yet. See      loadTranslations:, "
        "loadTranslationsForLocale:, and your      SNTranslationsLoaderDelegate implementation.");

    LoadRecorder rec;
    // The status turns to loading at once, even though the strings cannot be asked for until the
    // locale table has come.
    SNTranslationsLoader::loadTranslationsForLocale("fr_FR", &rec); // waits for the table
    EXPECT_EQ(SNTranslationsLoader::status(), SNTranslationsLoader::kLoading);
    // Waits for either outcome, so a failed load ends the wait early and its error text is printed
    // below.
    ASSERT_TRUE(waitUntil([&] { return rec.loaded + rec.failed > 0; }));
    ASSERT_EQ(rec.loaded, 1) << rec.error->localizedDescription();
    EXPECT_EQ(SNTranslationsLoader::status(), SNTranslationsLoader::kLoaded);

    // The description is part of the lookup: "Hello" has one translation as a greeting and another
    // on a sign. A pair that is not in the table gives the native string back, even when the same
    // string is known under another description.
    struct Case
    {
        const char* native;
        const char* description;
        const char* expected;
    } cases[] = {
        {"Hello", "greeting", "Bonjour"},   {"Hello", "on a sign", "Salut"},
        {"Bye", "farewell", "Au revoir"},   {"Hello", "no such description", "Hello"},
        {"Unknown", "greeting", "Unknown"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(SNTranslationsLoader::getTranslationFor(c.native, c.description), c.expected);
        EXPECT_EQ(SNTranslationsLoader::stringWithString(std::string(c.native), std::string(c.description)),
                  c.expected);
    }
    EXPECT_EQ(SNTranslationsLoader::getKeyForNativeString("a b", "c"), "a b c");
    EXPECT_TRUE(SNTranslationsLoader::supportsLocale("fr_FR"));
    EXPECT_FALSE(SNTranslationsLoader::supportsLocale(""));
    EXPECT_FALSE(SNTranslationsLoader::supportsLocale("xx_XX"));
    // A locale without strings of its own can be served by a related one, here de_CH by de_DE. An
    // unknown locale gives no value at all.
    EXPECT_EQ(SNTranslationsLoader::getFbtLocaleFor("de_CH"), "de_DE");
    EXPECT_EQ(SNTranslationsLoader::getFbtLocaleFor("xx_XX"), std::nullopt);
    EXPECT_EQ(
        exceptionName([] { (void)SNTranslationsLoader::stringWithString(std::nullopt, std::string("c")); }),
        "NilArgumentException: Key or comment was null.");
    const std::string noLocale =
        "NoLocaleException: Locale was empty string, nil, not recognized, or could not be detected.";
    // With the table loaded, a bad locale is refused by an exception from the call itself. Before
    // the table is there the same mistake can only reach the delegate later, as the next test
    // shows.
    EXPECT_EQ(exceptionName([&] { SNTranslationsLoader::loadTranslationsForLocale("", &rec); }), noLocale);
    EXPECT_EQ(exceptionName([&] { SNTranslationsLoader::loadTranslationsForLocale("xx_XX", &rec); }),
              noLocale);

    // A locale the network has no strings for loads an empty table: lookups give the native string.
    SNTranslationsLoader::loadTranslationsForLocale("en_US", &rec);
    ASSERT_TRUE(waitUntil([&] { return rec.loaded == 2; }));
    // French gave "Bonjour" for this pair, so the new load must have replaced the old strings and
    // not added to them.
    EXPECT_EQ(SNTranslationsLoader::getTranslationFor("Hello", "greeting"), "Hello");
}

TEST_F(SNTranslationsTest, FailuresReachTheDelegate)
{
    LoadRecorder unknown;
    SNTranslationsLoader::loadTranslationsForLocale("xx_XX",
                                                    &unknown); // before the table: checked on arrival
    ASSERT_TRUE(waitUntil([&] { return unknown.failed > 0; }));
    // There is no caller left to throw to when the table arrives, so the exception's name travels
    // as the error's domain.
    EXPECT_EQ(unknown.error->domain, "NoLocaleException");
    EXPECT_EQ(SNTranslationsLoader::status(), SNTranslationsLoader::kIdle);

    // The call itself refused: a session signed with a secret the stand-in does not know.
    auto wrong = platform::make<SNSession>(kAppKey, "wrong", std::nullopt);
    wrong->begin(1, "k", std::nullopt, std::nullopt);
    // Has to be set by hand: the fixture's session is already the shared one, and a newer session
    // does not take its place.
    SNSession::setSession(wrong.get());
    LoadRecorder refused;
    SNTranslationsLoader::loadTranslationsForLocale("fr_FR", &refused);
    ASSERT_TRUE(waitUntil([&] { return refused.failed > 0; }));
    EXPECT_EQ(refused.error->code, 104);
    // A failed load puts the status back to idle, not to loaded or still loading.
    EXPECT_EQ(SNTranslationsLoader::status(), SNTranslationsLoader::kIdle);
    // Puts the fixture's session back before the local one is destroyed, which would otherwise
    // leave no shared session.
    SNSession::setSession(m_session.get());
}

std::string hex(const std::string& s)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned. As a signed char a UTF-8 byte such as 0xC3 would be negative and
    // index outside the digits; here it gives 0xC3 >> 4 = 12, 'c', and 0xC3 & 15 = 3, '3'.
    for (unsigned char c : s)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST_F(SNTranslationsTest, UploadJsonParsesBackWithAwkwardStrings)
{
    platform::Dictionary strings;
    const std::pair<std::string, std::string> pairs[] = {
        {"say \"hi\"", "quotes"},
        {"back\\slash", "C:\\path\\"},
        {"line\nbreak\ttab\r", "control \x01 char"},
        {"ünïcødé ✓ 𝄞", "</script> & <b>"},
        {"", "empty text"},
        {"{\"text\" : \"x\"}, ", "looks like JSON]"},
    };
    for (const auto& [text, description] : pairs)
        strings.set(text, description);
    platform::Error error("", 0);
    // The result is the number of strings uploaded, one for each pair. The empty text counts as
    // well.
    EXPECT_EQ(SNNativeStringUploader::uploadStringSet(strings, &error), 6);
    EXPECT_TRUE(error.domain.empty());

    // Hex keeps quotes, line breaks and control characters from upsetting the line-by-line
    // comparison. The upload must keep the order in which the strings were set. The empty text
    // gives a line that starts with the space.
    std::string expected;
    for (const auto& [text, description] : pairs)
        expected += hex(text) + " " + hex(description) + "\n";
    EXPECT_EQ(checkLog("import json,sys\n"
                       "r=[json.loads(l) for l in open(sys.argv[1])]\n"
                       "up=[e for e in r if e['path']=='uploaded'][0]['strings']\n"
                       "for e in up: print(e['text'].encode().hex(), e['description'].encode().hex())\n"),
              expected);
}

TEST_F(SNTranslationsTest, UploadShapesAndFailures)
{
    EXPECT_EQ(SNNativeStringUploader::nativeStringsJson({}), "[]");
    platform::Dictionary one;
    one.set("a", "b");
    const std::string json = SNNativeStringUploader::nativeStringsJson(one);
    EXPECT_EQ(json.back(), ']');
    // The list must close right after its last object: a separator left before the bracket would
    // not be valid JSON.
    EXPECT_EQ(json.substr(json.size() - 2), "}]");
    // Nothing to upload gives 0 and is no error, and the error pointer may be null. A dictionary
    // that is absent altogether is a different case and throws, as the next check shows.
    EXPECT_EQ(SNNativeStringUploader::uploadStringSet(platform::Dictionary{}, nullptr), 0);

    EXPECT_EQ(exceptionName([] { SNNativeStringUploader::uploadStringSet(std::nullopt, nullptr); }),
              "NilDictionaryException: dictionary was nil.");

    auto wrong = platform::make<SNSession>(kAppKey, "wrong", std::nullopt);
    wrong->begin(1, "k", std::nullopt, std::nullopt);
    SNSession::setSession(wrong.get());
    platform::Error error("", 0);
    // A refused upload gives -1, so it cannot be taken for the 0 of an empty set.
    EXPECT_EQ(SNNativeStringUploader::uploadStringSet(one, &error), -1);
    EXPECT_EQ(error.code, 104);
    SNSession::setSession(m_session.get());
}

} // namespace
