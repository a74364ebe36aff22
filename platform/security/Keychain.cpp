/*
 * Keeps items, each a set of attributes with a value, in one text file and lets callers add, find,
 * update and remove them. Each operation checks its arguments and hands a lambda to transact,
 * which takes the locks, loads the whole file, runs the lambda on the items in memory and saves
 * the whole file if the lambda reports a change. No items are held between calls, so each
 * operation sees what other processes saved before it. The default path is process-wide state
 * under its own mutex.
 */
#include "platform/security/Keychain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace platform
{

namespace
{

std::mutex g_defaultMutex;
std::string g_defaultPath;

// One mutex per keychain file, for the threads of this process.
std::mutex& fileMutex(const std::string& path)
{
    // guard covers the map alone and is released before the caller locks the returned mutex, so
    // work on one file does not hold up another. Entries are never erased, which keeps the
    // returned reference valid.
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
    std::lock_guard lock(guard);
    auto& m = mutexes[path];
    if (!m)
        m = std::make_unique<std::mutex>();
    return *m;
}

std::string folderOf(const std::string& path)
{
    // "k" gives ".", "/k" gives "/" and "/a/b/k" gives "/a/b".
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes every missing folder of dir with mode 0700.
bool makeFolders(const std::string& dir)
{
    std::string prefix;
    std::size_t pos = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one, from the leading slash, is
    // skipped. Parents come before children because mkdir makes one level at a time.
    while (pos <= dir.size())
    {
        auto next = dir.find('/', pos);
        if (next == std::string::npos)
            next = dir.size();
        prefix = dir.substr(0, next);
        pos = next + 1;
        if (prefix.empty())
            continue;
        // EEXIST is also what mkdir reports when a plain file has the name, so the stat at the end
        // decides whether dir really is a folder.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st
    {
    };
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Holds an exclusive lock on "<file>.lock" against other processes.
class FileLock
{
public:
    // The lock sits on a file of its own because save renames a new file over the keychain: a lock
    // on the replaced file would not hold back a process that opens the new one. The lock file is
    // left in place after unlocking.
    explicit FileLock(const std::string& path)
    {
        m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        // Blocks until the other holder lets go. A signal can interrupt the wait, which is then
        // taken up again; another error closes the descriptor and makes ok() false.
        while (::flock(m_fd, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock()
    {
        if (m_fd >= 0)
        {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    [[nodiscard]] bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string toHex(std::string_view bytes)
{
    return hexString(bytes.data(), bytes.size());
}

// Each pair of digits makes one byte: "4a" is 4 * 16 + 10 = 74. Empty input succeeds with empty
// output. An odd length or an uppercase digit fails, and after a bad digit out may hold the bytes
// before it.
bool fromHex(std::string_view hex, std::string& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    auto nibble = [](char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2)
    {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// File format: "bd-keychain 1", then for each item the lines "item", "a <key> s <text>" or
// "a <key> i <integer>" per attribute, "v <value>" and "end"; keys, texts and values in hex.
std::string encode(const std::vector<KeychainItem>& items)
{
    // Hex keeps spaces and line breaks inside keys and texts from being taken for the format's
    // own. The key "ab" with the integer 5 becomes "a 6162 i 5".
    std::string text = "bd-keychain 1\n";
    for (const auto& item : items)
    {
        text += "item\n";
        for (const auto& [key, value] : item.attributes)
        {
            if (value.isInteger())
                text += "a " + toHex(key) + " i " + std::to_string(value.integerValue()) + "\n";
            else
                text += "a " + toHex(key) + " s " + toHex(value.stringValue()) + "\n";
        }
        text += "v " + toHex(item.value.view()) + "\nend\n";
    }
    return text;
}

// Reads line by line, with inItem and haveValue as the state; a line that does not fit the state
// fails the whole text. Items read before the failure stay in items, so the caller has to discard
// them.
bool decode(const std::string& text, std::vector<KeychainItem>& items)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "bd-keychain 1")
        return false;
    items.clear();
    bool inItem = false;
    bool haveValue = false;
    KeychainItem current;
    while (std::getline(in, line))
    {
        if (line == "item")
        {
            if (inItem)
                return false;
            inItem = true;
            haveValue = false;
            current = KeychainItem();
        }
        else if (line == "end")
        {
            // An item needs its value line, though the value may be empty: "v " with nothing after
            // it still counts.
            if (!inItem || !haveValue)
                return false;
            items.push_back(std::move(current));
            inItem = false;
        }
        else if (inItem && line.rfind("v ", 0) == 0)
        {
            std::string bytes;
            if (haveValue || !fromHex(std::string_view(line).substr(2), bytes))
                return false;
            current.value = Data::fromString(bytes);
            haveValue = true;
        }
        else if (inItem && line.rfind("a ", 0) == 0)
        {
            std::string_view rest = std::string_view(line).substr(2);
            auto sp1 = rest.find(' ');
            // In "6162 i 5" sp1 is 4, the kind is at 5, the second space at 6 and the payload
            // starts at 7. The size test comes first so that sp1 + 2 is a valid index; an empty
            // payload passes here, as an empty text needs.
            if (sp1 == std::string_view::npos || sp1 + 3 > rest.size() || rest[sp1 + 2] != ' ')
                return false;
            std::string key;
            if (!fromHex(rest.substr(0, sp1), key) || key.empty())
                return false;
            char kind = rest[sp1 + 1];
            std::string_view payload = rest.substr(sp1 + 3);
            if (kind == 'i')
            {
                if (payload.empty())
                    return false;
                char* end = nullptr;
                std::string p(payload);
                // strtoll reports overflow through errno but does not clear it on success, so an
                // old error would look like a bad number. The test of *end refuses trailing
                // characters, as in "5x".
                errno = 0;
                long long v = std::strtoll(p.c_str(), &end, 10);
                if (errno != 0 || *end != '\0')
                    return false;
                current.attributes.set(key, Value(v));
            }
            else if (kind == 's')
            {
                std::string v;
                if (!fromHex(payload, v))
                    return false;
                current.attributes.set(key, Value(v));
            }
            else
                return false;
        }
        else
            return false;
    }
    // A text that stops in the middle of an item is refused.
    return !inItem;
}

KeychainStatus load(const std::string& path, std::vector<KeychainItem>& items)
{
    items.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // A file that does not exist yet is an empty keychain; the first successful add creates
        // it.
        if (errno == ENOENT)
            return KeychainStatus::Success;
        logf("Keychain: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return KeychainStatus::IO;
    }
    std::string text;
    char buf[8192];
    for (;;)
    {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // close may change errno, so the read's error is kept for the log.
            int err = errno;
            ::close(fd);
            logf("Keychain: cannot read %s: %s", path.c_str(), std::strerror(err));
            return KeychainStatus::IO;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // On this status transact returns before running the operation, so the file is not overwritten
    // with a partial list.
    if (!decode(text, items))
    {
        items.clear();
        logf("Keychain: %s is damaged; it is left as it is", path.c_str());
        return KeychainStatus::Decode;
    }
    return KeychainStatus::Success;
}

// Writes a temporary file beside the keychain and renames it into place, so the path names either
// the old contents or the complete new ones. The fixed temporary name relies on the caller holding
// the locks.
KeychainStatus save(const std::string& path, const std::vector<KeychainItem>& items)
{
    std::string text = encode(items);
    // A temporary file left by an interrupted save would make O_EXCL fail, so it is removed first.
    // O_EXCL then ensures that the file is newly created, with mode 0600 at most.
    std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        logf("Keychain: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return KeychainStatus::IO;
    }
    std::size_t done = 0;
    int err = 0;
    while (done < text.size())
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // write may take fewer bytes than asked, hence the loop. A return of 0 sets no errno, so
        // EIO stands in for it and ends the loop.
        if (n <= 0)
        {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the keychain's
    // name on an incomplete file.
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    // The descriptor is closed after a failure too, but the first error is the one reported.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err != 0)
    {
        ::unlink(tmp.c_str());
        logf("Keychain: cannot write %s: %s", path.c_str(), std::strerror(err));
        return KeychainStatus::IO;
    }
    // Flushing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here does not change the result.
    int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return KeychainStatus::Success;
}

bool validAttributes(const Dictionary& attributes)
{
    // Strings and integers are the two kinds encode can write.
    for (const auto& [key, value] : attributes)
        if (key.empty() || !(value.isString() || value.isInteger()))
            return false;
    return true;
}

// Every pair in the query must be present and equal; further attributes of the item are ignored. A
// query holding just the class therefore matches all items of that class.
bool matches(const KeychainItem& item, const Dictionary& query)
{
    for (const auto& [key, value] : query)
    {
        const Value* v = item.attributes.find(key);
        if (!v || !(*v == value))
            return false;
    }
    return true;
}

// The attributes that tell items of a class apart. An empty list makes sameKey compare the whole
// dictionaries.
std::vector<const char*> primaryKey(const std::string& itemClass)
{
    using namespace keychain;
    if (itemClass == kClassInternetPassword)
        return {kAccount, kSecurityDomain, kServer, kProtocol, kAuthenticationType, kPort, kPath};
    if (itemClass == kClassGenericPassword)
        return {kAccount, kService};
    return {};
}

// Two generic passwords with the same account and service are the same item even when another
// attribute differs.
bool sameKey(const Dictionary& a, const Dictionary& b)
{
    const std::string& cls = a[keychain::kClass].string();
    if (b[keychain::kClass].string() != cls)
        return false;
    auto keys = primaryKey(cls);
    if (keys.empty())
        return a == b;
    for (const char* k : keys)
        if (!(a[k] == b[k]))
            return false;
    return true;
}

// Runs op on the items of the file with both locks held; writes the file back when op changed it.
template <class Op> KeychainStatus transact(const std::string& path, bool mayWrite, Op op)
{
    // The default path is empty until setDefaultPath is called, and a keychain made from it then
    // gets this status.
    if (path.empty())
        return KeychainStatus::NotAvailable;
    std::lock_guard lock(fileMutex(path));
    // The folder must exist before FileLock creates its file there.
    if (!makeFolders(folderOf(path)))
    {
        logf("Keychain: cannot make the folder of %s: %s", path.c_str(), std::strerror(errno));
        return KeychainStatus::IO;
    }
    // Taken after the mutex, so threads using the same path queue there. Both locks are held
    // through load, op and save; otherwise another writer's change in between would be lost.
    FileLock fileLock(path);
    if (!fileLock.ok())
    {
        logf("Keychain: cannot lock %s: %s", path.c_str(), std::strerror(errno));
        return KeychainStatus::IO;
    }
    std::vector<KeychainItem> items;
    if (KeychainStatus s = load(path, items); s != KeychainStatus::Success)
        return s;
    bool changed = false;
    KeychainStatus result = op(items, changed);
    // When op fails, its changes to items are dropped with the vector and the file stays as it
    // was.
    if (result == KeychainStatus::Success && changed && mayWrite)
        return save(path, items);
    return result;
}

} // namespace

Keychain::Keychain(std::string path) : m_path(std::move(path)) {}

Keychain Keychain::defaultKeychain()
{
    return Keychain(defaultPath());
}

void Keychain::setDefaultPath(std::string path)
{
    std::lock_guard lock(g_defaultMutex);
    g_defaultPath = std::move(path);
}

std::string Keychain::defaultPath()
{
    // The string is copied under the lock, so a setDefaultPath on another thread cannot change it
    // during the copy.
    std::lock_guard lock(g_defaultMutex);
    return g_defaultPath;
}

KeychainStatus Keychain::add(const Dictionary& attributes, const Data& value)
{
    if (!attributes[keychain::kClass].isString() || attributes[keychain::kClass].string().empty() ||
        !validAttributes(attributes))
        return KeychainStatus::Param;
    return transact(m_path, true,
                    [&](std::vector<KeychainItem>& items, bool& changed)
                    {
                        // Compares the identifying attributes, so an item with the same key but
                        // another value is a duplicate and is not replaced.
                        for (const auto& item : items)
                            if (sameKey(item.attributes, attributes))
                                return KeychainStatus::DuplicateItem;
                        items.push_back(KeychainItem{attributes, value});
                        changed = true;
                        return KeychainStatus::Success;
                    });
}

// Gives the first match in file order, which is the order of adding. A null item just asks whether
// there is a match.
KeychainStatus Keychain::findOne(const Dictionary& query, KeychainItem* item) const
{
    if (!query[keychain::kClass].isString() || !validAttributes(query))
        return KeychainStatus::Param;
    return transact(m_path, false,
                    [&](std::vector<KeychainItem>& items, bool&)
                    {
                        for (auto& candidate : items)
                            if (matches(candidate, query))
                            {
                                // Moving out is fine: items was loaded for this call and is not
                                // saved.
                                if (item)
                                    *item = std::move(candidate);
                                return KeychainStatus::Success;
                            }
                        return KeychainStatus::ItemNotFound;
                    });
}

KeychainStatus Keychain::findAll(const Dictionary& query, std::vector<KeychainItem>* out) const
{
    if (!query[keychain::kClass].isString() || !validAttributes(query))
        return KeychainStatus::Param;
    return transact(m_path, false,
                    [&](std::vector<KeychainItem>& items, bool&)
                    {
                        std::vector<KeychainItem> found;
                        for (auto& candidate : items)
                            if (matches(candidate, query))
                                found.push_back(std::move(candidate));
                        // out keeps its old contents when nothing matches.
                        if (found.empty())
                            return KeychainStatus::ItemNotFound;
                        if (out)
                            *out = std::move(found);
                        return KeychainStatus::Success;
                    });
}

// Applies the changes to every match; a null newValue leaves the values alone. The class cannot be
// changed, as it decides which attributes identify an item.
KeychainStatus Keychain::update(const Dictionary& query, const Dictionary& changes, const Data* newValue)
{
    if (!query[keychain::kClass].isString() || !validAttributes(query) || !validAttributes(changes) ||
        changes.contains(keychain::kClass))
        return KeychainStatus::Param;
    return transact(m_path, true,
                    [&](std::vector<KeychainItem>& items, bool& changed)
                    {
                        // Works on a copy, so items stays untouched unless the whole update is
                        // accepted.
                        std::vector<KeychainItem> next = items;
                        bool any = false;
                        for (auto& item : next)
                        {
                            if (!matches(item, query))
                                continue;
                            any = true;
                            for (const auto& [k, v] : changes)
                                item.attributes.set(k, v);
                            if (newValue)
                                item.value = *newValue;
                        }
                        // Giving one account to two generic passwords of the same service would
                        // make their keys equal, so that update ends in DuplicateItem and neither
                        // item changes.
                        if (!any)
                            return KeychainStatus::ItemNotFound;
                        // Changed keys must not make two items the same.
                        for (std::size_t i = 0; i < next.size(); ++i)
                            for (std::size_t j = i + 1; j < next.size(); ++j)
                                if (sameKey(next[i].attributes, next[j].attributes))
                                    return KeychainStatus::DuplicateItem;
                        items = std::move(next);
                        changed = true;
                        return KeychainStatus::Success;
                    });
}

KeychainStatus Keychain::remove(const Dictionary& query)
{
    if (!query[keychain::kClass].isString() || !validAttributes(query))
        return KeychainStatus::Param;
    return transact(m_path, true,
                    [&](std::vector<KeychainItem>& items, bool& changed)
                    {
                        // Removes all matches; an unchanged size means there were none, and the
                        // file is not rewritten.
                        auto before = items.size();
                        std::erase_if(items, [&](const KeychainItem& item) { return matches(item, query); });
                        if (items.size() == before)
                            return KeychainStatus::ItemNotFound;
                        changed = true;
                        return KeychainStatus::Success;
                    });
}

} // namespace platform
