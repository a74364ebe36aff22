// The service emulator's own start-up failures are one line each, naming the port or file, with
// exit status 2, never a traceback; and its CA is made once and kept.

#include "platform/foundation/PropertyList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Require.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{

// The emulator script is run as a child process on files in a temporary folder, and judged only by
// its output, its exit status and the files it leaves. Starts meant to fail go through
// failedStart, which returns the error text for comparison with a table. Starts meant to succeed
// ask for port 0, so that the system picks a free one, and wait for the port to be announced
// before looking at the certificate or settings files. Repeated starts within a test share their
// folders, which is how the tests see what is kept and what is made again.
const std::string kEmulator = std::string(BD_SOURCE_DIR) + "/tools/emulator/emulator.py";

// Runs the emulator to its end (a failing start); its standard error and exit status. Its data
// folder is the test's unless the arguments name one.
std::string failedStart(std::vector<std::string> args, const bdtest::TempDir& dir, int& status)
{
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
        args.insert(args.end(), {"--data-dir", dir.file("data")});
    // With exec the shell becomes the emulator, so the status collected below is the emulator's
    // own.
    std::string command = "exec /usr/bin/python3 " + kEmulator;
    // Single quotes keep the shell from splitting or expanding a path; an argument must therefore
    // not contain a single quote itself.
    for (const std::string& a : args)
        command += " '" + a + "'";
    // The order of the redirections matters: standard error is first pointed at the pipe, then
    // standard output is dropped. The other way round both would go to /dev/null and the text
    // would be empty.
    bdtest::ChildProcess emulator({"/bin/sh", "-c", command + " 2>&1 >/dev/null"});
    const std::string out = emulator.readAll();
    status = emulator.wait();
    return out;
}

TEST(EmulatorStartup, EachStartFailureIsOneLineNamingThePortOrFile)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    bdtest::TempDir dir;
    // A port that another program holds.
    bdtest::ChildProcess holder({"/usr/bin/python3", kEmulator, "--plain-http", "--port", "0", "--data-dir",
                                 dir.file("holder-data")});
    // The holder lives until the end of the test, so the port stays occupied while the first case
    // asks for the same number.
    const int taken = holder.readPort("port ", 30);
    ASSERT_GT(taken, 0);
    // The XML stops inside the dictionary, so it cannot be parsed. Two later cases also use this
    // plain file as a parent folder, which is what yields "Not a directory".
    std::ofstream(dir.file("garbage.plist")) << "<?xml version=\"1.0\"?><plist><dict><key>x</key>";
    // This one is well-formed but has an array at its root, so it gets past parsing and fails on
    // the dictionary check.
    std::ofstream(dir.file("list.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>";
    std::ofstream(dir.file("bad.json")) << "{\"consumers\": ";
    // The file exists, so the failure comes from loading it and not from the check for a missing
    // file.
    std::ofstream(dir.file("not-a-cert.pem")) << "not a certificate";
    std::filesystem::create_directories(dir.file("bad-data"));
    // The folder is made beforehand and can be used; only the content, which has no SQLite header,
    // makes the start fail.
    std::ofstream(dir.file("bad-data/state.sqlite3")) << std::string(4096, 'x');
    struct Case
    {
        std::vector<std::string> args;
        // The expected start of the output. An entry that ends in a newline fixes the whole line;
        // the others stop where wording from the system or a library follows.
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--plain-http", "--port", std::to_string(taken)},
         "emulator: the port " + std::to_string(taken) +
             " on 127.0.0.1 is in use (another emulator?); stop that program or choose another --port\n"},
        {{"--port", "0", "--tls-cert", dir.file("missing.pem"), "--tls-key", dir.file("missing-key.pem")},
         "emulator: the TLS certificate file " + dir.file("missing.pem") + " does not exist\n"},
        {{"--port", "0", "--tls-cert", dir.file("not-a-cert.pem"), "--tls-key", dir.file("not-a-cert.pem")},
         "emulator: the TLS certificate " + dir.file("not-a-cert.pem") + " and key " +
             dir.file("not-a-cert.pem") + " cannot be used: "},
        {{"--plain-http", "--port", "0", "--host-settings", dir.file("garbage.plist")},
         "emulator: the kit settings file " + dir.file("garbage.plist") +
             " is not a readable property list ("},
        {{"--plain-http", "--port", "0", "--host-settings", dir.file("list.plist")},
         "emulator: the kit settings file " + dir.file("list.plist") + " does not hold a dictionary\n"},
        {{"--plain-http", "--port", "0", "--config", dir.file("bad.json")},
         "emulator: the config file " + dir.file("bad.json") + " is not JSON: "},
        {{"--plain-http", "--port", "0", "--config", dir.file("no.json")},
         "emulator: cannot read the config file " + dir.file("no.json") + ": No such file or directory\n"},
        {{"--port", "0", "--ca-dir", dir.file("garbage.plist") + "/ca"},
         "emulator: cannot make the certificate folder " + dir.file("garbage.plist") +
             "/ca: Not a directory\n"},
        {{"--plain-http", "--port", "0", "--data-dir", dir.file("garbage.plist") + "/data"},
         "emulator: cannot make the data folder " + dir.file("garbage.plist") + "/data: Not a directory\n"},
        {{"--plain-http", "--port", "0", "--data-dir", dir.file("bad-data")},
         "emulator: cannot use the data file " + dir.file("bad-data") + "/state.sqlite3: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        int status = 0;
        const std::string out = failedStart(c.args, dir, status);
        // Python ends with status 1 on an uncaught exception, so 2 tells a reported failure from a
        // crash.
        EXPECT_EQ(status, 2) << out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
        EXPECT_EQ(out.find("Traceback"), std::string::npos) << out;
    }
}

TEST(EmulatorStartup, TheCAIsMadeOnceAndTheServingCertificateIsIssuedAgainWhenItGoes)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    bdtest::TempDir dir;
    // Every call passes the same two folders, so a later start finds what an earlier one wrote.
    // Without --plain-http the emulator serves TLS and needs its certificates.
    auto start = [&]
    {
        bdtest::ChildProcess emulator({"/usr/bin/python3", kEmulator, "--port", "0", "--ca-dir",
                                       dir.file("ca"), "--data-dir", dir.file("data")});
        return emulator.readPort("port ", 30);
    };
    // A file that cannot be opened reads as an empty string.
    auto read = [&](const std::string& name)
    {
        std::ifstream f(dir.file(name));
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    ASSERT_GT(start(), 0);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(dir.file("ca").c_str(), &st), 0);
    // The mask removes the file type bits, leaving the permissions: the folder must be open to its
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string ca = read("ca/ca.pem");
    const std::string server = read("ca/server.pem");
    // Without these two checks, files missing after both starts would compare as equal empty
    // strings below.
    ASSERT_FALSE(ca.empty());
    ASSERT_FALSE(server.empty());

    ASSERT_GT(start(), 0);
    EXPECT_EQ(read("ca/ca.pem"), ca) << "a second start keeps the CA";
    EXPECT_EQ(read("ca/server.pem"), server) << "and its certificate";

    // Only the serving certificate is removed; the CA stays, so the next start has to issue from
    // it again.
    ASSERT_EQ(::unlink(dir.file("ca/server.pem").c_str()), 0);
    ASSERT_GT(start(), 0);
    EXPECT_EQ(read("ca/ca.pem"), ca) << "a lost serving certificate does not change the CA";
    EXPECT_FALSE(read("ca/server.pem").empty());
    EXPECT_NE(read("ca/server.pem"), server);

    // The certificate names 127.0.0.1 and localhost and the CA signed it for serving.
    bdtest::ChildProcess verify({"/usr/bin/openssl", "verify", "-CAfile", dir.file("ca/ca.pem"), "-purpose",
                                 "sslserver", "-verify_ip", "127.0.0.1", dir.file("ca/server.pem")});
    EXPECT_NE(verify.readAll().find(": OK"), std::string::npos);
    EXPECT_EQ(verify.wait(), 0);
    // The host name is checked in a run of its own, apart from the IP address.
    bdtest::ChildProcess named({"/usr/bin/openssl", "verify", "-CAfile", dir.file("ca/ca.pem"),
                                "-verify_hostname", "localhost", dir.file("ca/server.pem")});
    named.readAll();
    EXPECT_EQ(named.wait(), 0);
}

TEST(EmulatorStartup, ASettingsFileOfAnEarlierLocalRunGetsThePresentURLAndCAAndKeepsItsKeys)
{
    if (!bdtest::requireTool("/usr/bin/python3") || !bdtest::requireTool("openssl"))
        return;
    bdtest::TempDir dir;
    const platform::Dictionary keys{{"product-key", std::string("k1")},
                                    {"product-secret", std::string("s1")},
                                    {"other", std::string("kept")}};
    // Works on a copy of the keys, so entries added for one case do not show up in another.
    auto with = [&](std::initializer_list<std::pair<const char*, std::string>> more)
    {
        platform::Dictionary d = keys;
        for (const auto& [k, v] : more)
            d.set(k, v);
        return d;
    };
    struct Case
    {
        std::string name;
        platform::Dictionary before;
        // Whether the emulator is started with --plain-http, which also decides the scheme
        // expected in the file.
        bool plain;
        // False where the file names a server on another host: such a file must come through
        // unchanged.
        bool rewritten;
    };
    const std::vector<Case> cases = {
        {"plain http of an earlier run", with({{"server-url", "http://127.0.0.1:8800/"}}), false, true},
        {"no server-url at all", keys, false, true},
        {"localhost", with({{"server-url", "https://localhost:9/"}}), false, true},
        {"a CA no longer used",
         with({{"server-url", "https://127.0.0.1:8800/"}, {"extra-ca-file", "/x.pem"}}), true, true},
        {"a server elsewhere", with({{"server-url", "https://service.example/"}}), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one path, and each overwrites what the case before it left there.
        const std::string path = dir.file("settings.plist");
        ASSERT_TRUE(platform::writeToFile(c.before, path));
        ::chmod(path.c_str(), 0600);
        std::vector<std::string> argv{"/usr/bin/python3", kEmulator,       "--port",          "0",
                                      "--ca-dir",         dir.file("ca"),  "--host-settings", path,
                                      "--data-dir",       dir.file("data")};
        if (c.plain)
            argv.push_back("--plain-http");
        bdtest::ChildProcess emulator(argv);
        const int port = emulator.readPort("port ", 30);
        ASSERT_GT(port, 0);
        // The file is read as soon as the port is known, so the emulator must finish rewriting it
        // before announcing the port.
        auto after = platform::dictionaryWithContentsOfFile(path);
        ASSERT_TRUE(after);
        for (const char* key : {"product-key", "product-secret", "other"})
            EXPECT_EQ(after->find(key)->stringValue(), c.before.find(key)->stringValue()) << key;
        if (!c.rewritten)
        {
            // The whole dictionary is compared, so an added entry would fail here as well as a
            // changed one.
            EXPECT_EQ(*after, c.before);
            continue;
        }
        const std::string scheme = c.plain ? "http" : "https";
        ASSERT_TRUE(after->find("server-url"));
        // The port is the one just announced, not the old one: a file that named port 8800 must
        // now name, say, 51234.
        EXPECT_EQ(after->find("server-url")->stringValue(),
                  scheme + "://127.0.0.1:" + std::to_string(port) + "/");
        // Plain HTTP has no certificate to check, so the CA entry of the earlier run must be gone,
        // not merely replaced.
        if (c.plain)
            EXPECT_FALSE(after->find("extra-ca-file"));
        else
        {
            ASSERT_TRUE(after->find("extra-ca-file"));
            EXPECT_EQ(after->find("extra-ca-file")->stringValue(), dir.file("ca/ca.pem"));
        }
        struct stat st
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mode set before the start must survive the rewrite; a new file put in its place
        // under a common umask would be 0644 and let others read the keys.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

} // namespace
