/*
 * Checks that settings reach the disk and come back, and what happens when the file is bad. The
 * fixture points process-wide state (data directory, main bundle, shared defaults) at temporary
 * folders; the bundle identifier it writes gives the preferences file its name. Tests stage a
 * restart by resetting the shared instance and asking for it again, which makes the next one load
 * from disk. Anything kept in memory alone is gone after that, so later reads prove what was
 * stored.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace platform;

namespace
{

// A fresh data directory and bundle for each test; the shared defaults are made anew.
class UserDefaultsTest : public ::testing::Test
{
protected:
    // The reset comes last so that the next instance picks up the new directory and bundle
    // identifier. The stream is a temporary, closed at the end of its statement, so the property
    // list is complete before the bundle path is set.
    void SetUp() override
    {
        FileLocations::setDataDirectory(data.path());
        std::ofstream(bundle.file("Info.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.example.defaults</string></dict></plist>)";
        Bundle::setMainBundlePath(bundle.path());
        UserDefaults::resetStandardUserDefaults();
    }
    // A reset writes unsaved changes, so it has to happen here, while the temporary folders still
    // exist; they go with the members, after TearDown.
    void TearDown() override { UserDefaults::resetStandardUserDefaults(); }

    std::string preferencesFile() const
    {
        return data.path() + "/Library/Preferences/org.example.defaults.plist";
    }

    bdtest::TempDir data;
    bdtest::TempDir bundle;
};

TEST_F(UserDefaultsTest, ValuesSurviveARestart)
{
    const std::uint8_t archive[] = {1, 2, 3};
    {
        // The inner block drops this reference before the reset, so the values read later cannot
        // come from the old instance.
        Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
        EXPECT_EQ(d->path(), preferencesFile());
        d->setObject("Ann", "VadoZidorSettingLocalUserName");
        // 2 to the 40th is 1099511627776, which a 32-bit integer would lose.
        d->setInteger(std::int64_t{1} << 40, "uid");
        d->setBool(true, "approved");
        d->setDouble(2.5, "ratio");
        d->setObject(Data(archive, sizeof archive), "archive");
        d->setObject(Date{1288960496}, "when");
        d->setObject(Array{1, "two"}, "list");
        d->setObject(Dictionary{{"k", "v"}}, "map");
        d->setObject("gone", "removed");
        d->removeObjectForKey("removed");
        EXPECT_TRUE(d->synchronize());
    }
    UserDefaults::resetStandardUserDefaults();

    Ref<UserDefaults> again = UserDefaults::standardUserDefaults();
    EXPECT_EQ(again->stringForKey("VadoZidorSettingLocalUserName"), "Ann");
    EXPECT_EQ(again->integerForKey("uid"), std::int64_t{1} << 40);
    EXPECT_TRUE(again->boolForKey("approved"));
    EXPECT_DOUBLE_EQ(again->doubleForKey("ratio"), 2.5);
    EXPECT_EQ(again->dataForKey("archive"), Data(archive, sizeof archive));
    EXPECT_EQ(again->objectForKey("when"), Value(Date{1288960496}));
    EXPECT_EQ(again->arrayForKey("list"), (Array{1, "two"}));
    EXPECT_EQ(again->dictionaryForKey("map"), (Dictionary{{"k", "v"}}));
    EXPECT_TRUE(again->objectForKey("removed").isNull());

    // The file is a property list another reader can inspect, and not open to others.
    const auto onDisk = dictionaryWithContentsOfFile(preferencesFile());
    ASSERT_TRUE(onDisk.has_value());
    EXPECT_EQ((*onDisk)["VadoZidorSettingLocalUserName"], Value("Ann"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(preferencesFile().c_str(), &st), 0);
    // The mask strips the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto names =
        FileManager::defaultManager().contentsOfDirectoryAtPath(data.path() + "/Library/Preferences");
    EXPECT_EQ(names, std::vector<std::string>{"org.example.defaults.plist"})
        << "no temporary files left behind";
}

TEST_F(UserDefaultsTest, ChangesAreWrittenWhenTheInstanceIsReset)
{
    UserDefaults::standardUserDefaults()->setInteger(7, "count");
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->integerForKey("count"), 7);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNotStored)
{
    Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
    // Registered values sit below stored ones: shadowed is 1 here and 2 once set, and counts once
    // among the 5 keys. They live in this instance alone, so after a restart flag is gone and
    // shadowed, which was stored, remains.
    d->registerDefaults({{"flag", "YES"}, {"off", "NO"}, {"count", "12"}, {"name", 5}, {"shadowed", 1}});
    d->setInteger(2, "shadowed");
    EXPECT_TRUE(d->boolForKey("flag")) << "the string YES reads as true";
    EXPECT_FALSE(d->boolForKey("off"));
    EXPECT_EQ(d->integerForKey("count"), 12);
    EXPECT_EQ(d->stringForKey("name"), "5") << "numbers read as text";
    EXPECT_EQ(d->integerForKey("shadowed"), 2);
    EXPECT_EQ(d->dictionaryRepresentation().count(), 5u);
    EXPECT_TRUE(d->synchronize());
    UserDefaults::resetStandardUserDefaults();
    Ref<UserDefaults> again = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(again->objectForKey("flag").isNull());
    EXPECT_EQ(again->integerForKey("shadowed"), 2);
}

TEST_F(UserDefaultsTest, TypedGettersFollowThePlatformReadings)
{
    Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
    // Text is read as a number from its start: blanks are skipped and reading stops at the a,
    // giving 42. A value that cannot convert gives 0 or false from the number getters and nullopt
    // from those that return an optional.
    d->setObject("  42abc", "text");
    d->setObject(3.75, "real");
    d->setObject(Array{1}, "list");
    d->setBool(true, "yes");
    EXPECT_EQ(d->integerForKey("text"), 42);
    EXPECT_FLOAT_EQ(d->floatForKey("text"), 42.0f);
    EXPECT_EQ(d->integerForKey("real"), 3);
    EXPECT_EQ(d->stringForKey("real"), "3.75");
    EXPECT_EQ(d->stringForKey("yes"), "1");
    EXPECT_EQ(d->integerForKey("list"), 0);
    EXPECT_FALSE(d->boolForKey("list"));
    EXPECT_EQ(d->stringForKey("list"), std::nullopt);
    EXPECT_EQ(d->arrayForKey("text"), std::nullopt);
    EXPECT_EQ(d->dictionaryForKey("list"), std::nullopt);
    EXPECT_EQ(d->dataForKey("text"), std::nullopt);
    EXPECT_EQ(d->integerForKey("absent"), 0);
    EXPECT_EQ(d->stringForKey("absent"), std::nullopt);

    LogCapture log;
    // A null inside an array has no property list form, so the whole value is refused and the log
    // names the key. A null on its own, below, is a request to remove. Neither spoils the later
    // save.
    d->setObject(Array{1, Value()}, "bad");
    EXPECT_TRUE(d->objectForKey("bad").isNull());
    EXPECT_TRUE(log.contains("bad"));
    d->setObject(Value(), "text");
    EXPECT_TRUE(d->objectForKey("text").isNull()) << "setting null removes";
    EXPECT_TRUE(d->synchronize());
}

// The name becomes part of the test name, so it has to be unique and made of letters and digits.
// The bytes are built from a C string literal, so a case with a zero byte would need an explicit
// length.
struct CorruptCase
{
    const char* name;
    std::string bytes;
    friend void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }
};

class CorruptDefaultsTest : public UserDefaultsTest, public ::testing::WithParamInterface<CorruptCase>
{
};

// A corrupt file does not crash, is moved aside with a log line (so it is not lost), and the
// defaults start empty and save normally afterwards.
TEST_P(CorruptDefaultsTest, IsMovedAsideAndLogged)
{
    FileManager::defaultManager().createDirectoryAtPath(data.path() + "/Library/Preferences");
    std::ofstream(preferencesFile(), std::ios::binary) << GetParam().bytes;

    // Loading happens when the shared instance is made, so the capture has to be in place first.
    LogCapture log;
    Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
    EXPECT_EQ(d->dictionaryRepresentation().count(), 0u);
    EXPECT_TRUE(log.contains("moved it to")) << testing::PrintToString(log.lines());

    const auto names =
        FileManager::defaultManager().contentsOfDirectoryAtPath(data.path() + "/Library/Preferences");
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->size(), 1u);
    EXPECT_TRUE((*names)[0].starts_with("org.example.defaults.plist.corrupt-")) << (*names)[0];
    const auto kept = Data::contentsOfFile(data.path() + "/Library/Preferences/" + (*names)[0]);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->toString(), GetParam().bytes) << "the old bytes are kept as they were";

    d->setObject("fresh", "key");
    EXPECT_TRUE(d->synchronize());
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("key"), "fresh");
}

// An empty file counts as corrupt, not as absent. NotADictionary is well formed but has an array
// at its root, where settings need a dictionary.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptDefaultsTest,
    ::testing::Values(CorruptCase{"Garbage", "\x01\x02garbage\xFF"}, CorruptCase{"Empty", ""},
                      CorruptCase{"TruncatedXML", "<?xml version=\"1.0\"?><plist><dict><key>a"},
                      CorruptCase{"TruncatedBinary", "bplist00\xD1\x01\x02"},
                      CorruptCase{"NotADictionary", "<plist version=\"1.0\"><array><integer>1"
                                                    "</integer></array></plist>"}),
    [](const auto& info) { return info.param.name; });

// Something that cannot be read at all (here a folder in the file's place, which binds even the
// superuser) is not corrupt data: it is left where it is and never written over.
TEST_F(UserDefaultsTest, AnUnreadableFileIsNeitherMovedNorOverwritten)
{
    FileManager::defaultManager().createDirectoryAtPath(preferencesFile());
    std::ofstream(preferencesFile() + "/inside") << "kept";
    LogCapture log;
    Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(log.contains("cannot read")) << testing::PrintToString(log.lines());
    d->setObject("x", "y");
    EXPECT_EQ(d->stringForKey("y"), "x") << "still usable in memory";
    // The change stays unsaved, and the false result is how a caller learns of it. TearDown then
    // resets with that change still pending.
    EXPECT_FALSE(d->synchronize());
    EXPECT_EQ(Data::contentsOfFile(preferencesFile() + "/inside")->toString(), "kept");
}

TEST_F(UserDefaultsTest, SafeFromSeveralThreads)
{
    Ref<UserDefaults> d = UserDefaults::standardUserDefaults();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [d, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    // Each thread has ten keys of its own, so the outcome does not depend on
                    // timing: the last write to key 9 is i = 199, and four threads leave 40 keys.
                    // Saves at i = 0, 50, 100 and 150 can overlap with writes from the others.
                    const std::string key = "k" + std::to_string(t) + "-" + std::to_string(i % 10);
                    d->setInteger(i, key);
                    (void)d->integerForKey(key);
                    (void)d->dictionaryRepresentation();
                    if (i % 50 == 0)
                        d->synchronize();
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(d->synchronize());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(d->integerForKey("k" + std::to_string(t) + "-9"), 199);
    UserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->dictionaryRepresentation().count(), 40u);
}

} // namespace
