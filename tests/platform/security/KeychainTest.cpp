/*
 * Exercises the file-backed Keychain through its status codes and the items it hands back. Each
 * test gets its own temporary folder from the fixture, and path() points at a keychain file inside
 * it, so several Keychain objects can share one file within a test. tokenItem builds the attribute
 * set for adding and exact lookup, while deleteQuery builds a looser query without the type
 * attributes. The later tests look at the file itself, its permissions, the log, and writes that
 * compete from threads and processes.
 */
#include "platform/security/Keychain.h"
#include "platform/foundation/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace platform;
using namespace platform::keychain;

namespace
{

// The attributes the OAuth token items use.
Dictionary tokenItem(const std::string& account)
{
    return Dictionary{{kClass, kClassInternetPassword},
                      {kSecurityDomain, "api.example.com"},
                      {kServer, "api.example.com"},
                      {kAccount, account},
                      {kAuthenticationType, kAuthenticationTypeDefault},
                      {kType, fourCharCode("oaut")}};
}

// Leaves out the authentication type and kType, so it matches an item on class, domain, server and
// account whatever its type is.
Dictionary deleteQuery(const std::string& account)
{
    return Dictionary{{kClass, kClassInternetPassword},
                      {kSecurityDomain, "api.example.com"},
                      {kServer, "api.example.com"},
                      {kAccount, account}};
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps the bytes exact, and a file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class KeychainTest : public ::testing::Test
{
protected:
    std::string path() const { return m_dir.file("Library/Keychains/keychain"); }
    bdtest::TempDir m_dir;
};

TEST_F(KeychainTest, AddFindUpdateDelete)
{
    Keychain k(path());
    // The first character lands in the highest byte: o, a, u, t are 6F, 61, 75, 74.
    EXPECT_EQ(fourCharCode("oaut"), 0x6F617574);
    EXPECT_EQ(k.add(tokenItem("oauth_token_access"), Data::fromString("tok-1")), KeychainStatus::Success);
    // The same attributes with another value still count as a duplicate. The lookup below finds
    // "tok-1", so the refused add changed nothing.
    EXPECT_EQ(k.add(tokenItem("oauth_token_access"), Data::fromString("tok-2")),
              KeychainStatus::DuplicateItem);
    // This account name begins with the first one, yet it is a separate item, so accounts are
    // compared whole and not by prefix.
    EXPECT_EQ(k.add(tokenItem("oauth_token_access_secret"), Data::fromString("sec-1")),
              KeychainStatus::Success);

    KeychainItem item;
    ASSERT_EQ(k.findOne(tokenItem("oauth_token_access"), &item), KeychainStatus::Success);
    EXPECT_EQ(item.value.toString(), "tok-1");
    EXPECT_EQ(item.attributes[kType].integerValue(), 0x6F617574);
    EXPECT_EQ(k.findOne(tokenItem("oauth_session_handle"), &item), KeychainStatus::ItemNotFound);

    // A value of another kind does not match.
    Dictionary wrongType = tokenItem("oauth_token_access");
    // A string holding the same four letters is not equal to the integer that fourCharCode gives.
    wrongType.set(kType, "oaut");
    EXPECT_EQ(k.findOne(wrongType, &item), KeychainStatus::ItemNotFound);

    Data newValue = Data::fromString("tok-3");
    // The changes are merged into the item and the value is replaced only when a pointer is
    // passed; the next update leaves that argument out.
    EXPECT_EQ(k.update(deleteQuery("oauth_token_access"), {{kLabel, "access"}}, &newValue),
              KeychainStatus::Success);
    ASSERT_EQ(k.findOne(tokenItem("oauth_token_access"), &item), KeychainStatus::Success);
    EXPECT_EQ(item.value.toString(), "tok-3");
    EXPECT_EQ(item.attributes[kLabel].stringValue(), "access");
    // Renaming the account would make this item collide with the secret's item, so an update has
    // to pass the same duplicate check as an add.
    EXPECT_EQ(k.update(deleteQuery("oauth_token_access"), {{kAccount, "oauth_token_access_secret"}}),
              KeychainStatus::DuplicateItem);

    EXPECT_EQ(k.remove(deleteQuery("oauth_token_access")), KeychainStatus::Success);
    EXPECT_EQ(k.remove(deleteQuery("oauth_token_access")), KeychainStatus::ItemNotFound);
    std::vector<KeychainItem> all;
    ASSERT_EQ(k.findAll({{kClass, kClassInternetPassword}}, &all), KeychainStatus::Success);
    ASSERT_EQ(all.size(), 1u);
    // The item left over is the one the removal did not name, which shows that deleteQuery did not
    // reach its neighbour.
    EXPECT_EQ(all[0].attributes[kAccount].stringValue(), "oauth_token_access_secret");
}

TEST_F(KeychainTest, MalformedQueriesAreRefused)
{
    Keychain k(path());
    EXPECT_EQ(k.add({{kAccount, "a"}}, Data()), KeychainStatus::Param);
    // The class is present here, but an array is not an acceptable attribute value.
    EXPECT_EQ(k.add({{kClass, kClassInternetPassword}, {kAccount, Array{}}}, Data()), KeychainStatus::Param);
    EXPECT_EQ(k.findOne({{kAccount, "a"}}, nullptr), KeychainStatus::Param);
    // An item's class can't be changed by an update. The file holds no items, so the query is
    // judged before any search; otherwise this would be ItemNotFound.
    EXPECT_EQ(k.update(deleteQuery("a"), {{kClass, kClassGenericPassword}}), KeychainStatus::Param);
    EXPECT_EQ(Keychain("").add(tokenItem("a"), Data()), KeychainStatus::NotAvailable);
}

TEST_F(KeychainTest, FileIsPrivateAndSurvivesAReload)
{
    {
        Keychain k(path());
        // The length is given because the text holds a zero byte: 5 + 1 + 5 + 1 + 3 characters,
        // plus the literal's own terminator, make 16. Without it the string would end after
        // "line2".
        ASSERT_EQ(k.add(tokenItem("oauth_token_request"),
                        Data::fromString(std::string_view("line1\nline2\0bin", 16))),
                  KeychainStatus::Success);
    }
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others. The folder also needs the owner's search bit, hence 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(m_dir.file("Library/Keychains").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A second object has no memory of the first, so whatever it finds was read from the file.
    Keychain reloaded(path());
    KeychainItem item;
    ASSERT_EQ(reloaded.findOne(tokenItem("oauth_token_request"), &item), KeychainStatus::Success);
    EXPECT_EQ(item.value, Data::fromString(std::string_view("line1\nline2\0bin", 16)));
}

TEST_F(KeychainTest, ValuesNeverReachTheLog)
{
    const std::string secret = "very-secret-token-value";
    LogCapture capture;
    {
        Keychain k(path());
        EXPECT_EQ(k.add(tokenItem("t"), Data::fromString(secret)), KeychainStatus::Success);
        KeychainItem item;
        // The results of this lookup and of the duplicate add are not checked; the calls run for
        // whatever they may log.
        k.findOne(tokenItem("t"), &item);
        k.add(tokenItem("t"), Data::fromString(secret));
    }
    // A write that fails: the folder is a plain file.
    {
        std::ofstream(m_dir.file("blocker")) << "x";
        Keychain broken(m_dir.file("blocker/keychain"));
        EXPECT_EQ(broken.add(tokenItem("t"), Data::fromString(secret)), KeychainStatus::IO);
    }
    // A damaged file.
    {
        std::string damaged = m_dir.file("damaged");
        std::ofstream(damaged) << "bd-keychain 1\nitem\nv zz\n";
        Keychain k(damaged);
        EXPECT_EQ(k.add(tokenItem("t"), Data::fromString(secret)), KeychainStatus::Decode);
        // An add that can't decode the file must leave it byte for byte as it was, or the items in
        // it would be overwritten.
        EXPECT_EQ(fileText(damaged), "bd-keychain 1\nitem\nv zz\n");
    }
    // Guards the loop below, which would pass without checking anything if the capture were empty.
    EXPECT_FALSE(capture.lines().empty());
    for (const auto& line : capture.lines())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // Nor is the value in the file as plain text.
    EXPECT_EQ(fileText(path()).find(secret), std::string::npos);
}

TEST_F(KeychainTest, ConcurrentWritersFromTwoThreadsLoseNothing)
{
    constexpr int perThread = 60;
    auto writer = [&](const std::string& prefix)
    {
        // Each thread opens its own Keychain on the shared path, so a lock held inside one object
        // would not be enough to keep the writers apart.
        Keychain k(path());
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(k.add(tokenItem(prefix + std::to_string(i)), Data::fromString("v" + std::to_string(i))),
                      KeychainStatus::Success);
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    std::vector<KeychainItem> all;
    ASSERT_EQ(Keychain(path()).findAll({{kClass, kClassInternetPassword}}, &all), KeychainStatus::Success);
    // The prefixes keep the accounts distinct, so 2 × 60 = 120 items must remain. An unguarded
    // read, change and write would let one thread drop the other's item.
    EXPECT_EQ(all.size(), 2u * perThread);
}

TEST_F(KeychainTest, ConcurrentWritersFromTwoProcessesLoseNothing)
{
    constexpr int perProcess = 40;
    Keychain(path()).add(tokenItem("first"), Data::fromString("x")); // makes the folder
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    bool ok = true;
    // Made after the fork, so parent and child each work with an object of their own and meet only
    // in the file.
    Keychain k(path());
    // The add stands left of && so that it still runs after an earlier failure, while ok stays
    // false once it has become false.
    for (int i = 0; i < perProcess; ++i)
        ok = k.add(tokenItem((child == 0 ? "child" : "parent") + std::to_string(i)), Data::fromString("v")) ==
                 KeychainStatus::Success &&
             ok;
    // _exit ends the child here without running destructors or the rest of the test program, so
    // the fixture and its temporary folder are left to the parent.
    if (child == 0)
        ::_exit(ok ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ok);
    std::vector<KeychainItem> all;
    ASSERT_EQ(k.findAll({{kClass, kClassInternetPassword}}, &all), KeychainStatus::Success);
    // 40 items from each process and the "first" item make 81.
    EXPECT_EQ(all.size(), 2u * perProcess + 1);
}

TEST_F(KeychainTest, DefaultKeychainNeedsAPath)
{
    // The default path is shared by the whole process, so it is cleared here and again at the end
    // to keep this test from affecting others.
    Keychain::setDefaultPath("");
    EXPECT_EQ(Keychain::defaultKeychain().add(tokenItem("a"), Data()), KeychainStatus::NotAvailable);
    Keychain::setDefaultPath(path());
    EXPECT_EQ(Keychain::defaultKeychain().add(tokenItem("a"), Data()), KeychainStatus::Success);
    // A null result pointer is accepted when only the presence of the item matters.
    EXPECT_EQ(Keychain(path()).findOne(tokenItem("a"), nullptr), KeychainStatus::Success);
    Keychain::setDefaultPath("");
}

} // namespace
