/*
 * Takes URL text apart, resolves references against a base and turns paths into file URLs. Both
 * URLWithString factories feed text to parse(), which fills a fresh object and returns false at
 * the first broken rule, whereupon the factory hands back an empty Ref. Resolution builds its
 * answer in a scratch URL, writes it out with recompose() and parses that text again, so host,
 * port and user come from the final text. Path, query, fragment and authority are stored as
 * written and path() decodes on demand, whereas user, password and an unbracketed host are decoded
 * during parsing.
 */
#include "platform/net/URL.h"

#include "platform/foundation/Text.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <vector>

namespace platform
{

namespace
{

bool isUnreserved(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isHex(unsigned char c)
{
    return std::isxdigit(c) != 0;
}

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Valid for letters because percentDecode() tests isHex() first: 'F' gives 5 + 10 = 15.
    return (std::tolower(c) - 'a') + 10;
}

// Characters that may appear in a URL text as written (RFC 3986 reserved and unreserved, plus
// '%' for escapes).
bool isURLCharacter(unsigned char c)
{
    if (isUnreserved(c))
        return true;
    switch (c)
    {
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '%':
        return true;
    default:
        return false;
    }
}

bool validCharacters(std::string_view text)
{
    bool inFragment = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        auto c = static_cast<unsigned char>(text[i]);
        if (!isURLCharacter(c))
            return false;
        // Both digits must lie inside the text: in "a%4" the '%' is at 1, so i + 2 is 3, the size,
        // and the text is refused.
        if (c == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
            return false;
        if (c == '#')
        {
            // A raw '#' cannot occur inside a fragment, so a second one refuses the whole text.
            if (inFragment)
                return false;
            inFragment = true;
        }
    }
    return true;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view in)
{
    std::string input(in);
    std::string output;
    // Each round shortens input, so the loop ends. For "/a/b/../c" the output grows to "/a/b",
    // loses "/b" at "/../" and ends as "/a/c".
    while (!input.empty())
    {
        if (input.rfind("../", 0) == 0)
            input.erase(0, 3);
        else if (input.rfind("./", 0) == 0)
            input.erase(0, 2);
        else if (input.rfind("/./", 0) == 0)
            input.replace(0, 3, "/");
        else if (input == "/.")
            input = "/";
        else if (input.rfind("/../", 0) == 0 || input == "/..")
        {
            // The slash after ".." stays in input as the start of the next segment; a bare "/.."
            // has none and becomes "/".
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            // At the top there is nothing to take back: "/../a" finds output empty and gives "/a".
            auto slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            // The leading slash belongs to the segment, so the search starts behind it. Starting
            // at 0 would find that same slash, move nothing and loop for ever.
            std::size_t start = input[0] == '/' ? 1 : 0;
            std::size_t end = input.find('/', start);
            if (end == std::string::npos)
                end = input.size();
            output += input.substr(0, end);
            input.erase(0, end);
        }
    }
    return output;
}

int defaultPort(const std::string& scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return -1;
}

} // namespace

namespace url
{

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        auto c = static_cast<unsigned char>(text[i]);
        // An incomplete escape falls through and is copied. There is a single pass, so "%2541"
        // becomes "%41", not "A".
        if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]))
        {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string percentEncode(std::string_view text, std::string_view keep)
{
    // The URL-legal characters less those outside RFC 3986's unreserved set leave exactly the
    // unreserved ones; keep adds to them.
    return addingPercentEscapes(text, keep, "!$&'()*+,/:;=?@");
}

bool isIPAddress(std::string_view host)
{
    // inet_pton() needs a terminated string, which a string_view does not promise; buf is sized
    // for the longer IPv6 address.
    std::string h(host);
    unsigned char buf[16];
    return inet_pton(AF_INET, h.c_str(), buf) == 1 || inet_pton(AF_INET6, h.c_str(), buf) == 1;
}

bool isLoopbackHost(std::string_view host)
{
    std::string h(host);
    if (h.size() > 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    for (char& c : h)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (h == "localhost" || h == "localhost.")
        return true;
    unsigned char v4[4];
    if (inet_pton(AF_INET, h.c_str(), v4) == 1)
        return v4[0] == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

} // namespace url

// Expects a newly made object, as fields the text does not set are not cleared. After a false
// return some fields may be filled, so the object is to be dropped. Scheme, fragment, query and
// authority are cut off in that order, and what remains is the path.
bool URL::parse(std::string_view text)
{
    if (!validCharacters(text))
        return false;
    std::string_view rest = text;

    // Scheme: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":" before any "/", "?" or "#".
    auto colon = rest.find(':');
    auto delim = rest.find_first_of("/?#");
    // A colon behind "/", "?" or "#" belongs to that part, so "a/b:c" has no scheme.
    // "localhost:80", by contrast, reads as scheme "localhost" with path "80".
    if (colon != std::string_view::npos && (delim == std::string_view::npos || colon < delim) && colon > 0)
    {
        std::string_view candidate = rest.substr(0, colon);
        bool ok = std::isalpha(static_cast<unsigned char>(candidate[0])) != 0;
        for (char c : candidate)
            ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        if (!ok)
            return false;
        m_scheme.clear();
        for (char c : candidate)
            m_scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        rest.remove_prefix(colon + 1);
    }

    // The fragment goes first because it may contain '?': "a#b?c" has no query and the fragment
    // "b?c".
    if (auto hash = rest.find('#'); hash != std::string_view::npos)
    {
        m_fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    // Cut before the authority is looked at, whose end is searched for by '/' alone: "//h?x" would
    // otherwise have the authority "h?x".
    if (auto q = rest.find('?'); q != std::string_view::npos)
    {
        m_query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }

    if (rest.rfind("//", 0) == 0)
    {
        m_hasAuthority = true;
        rest.remove_prefix(2);
        auto end = rest.find('/');
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // Kept undecoded, with user and port, because recompose() writes it back as it was.
        m_authority = std::string(authority);

        if (auto at = authority.rfind('@'); at != std::string_view::npos)
        {
            std::string_view info = authority.substr(0, at);
            authority.remove_prefix(at + 1);
            // Splitting at the first colon lets the password contain others: "u:a:b" gives user
            // "u" and password "a:b".
            auto c = info.find(':');
            m_user = url::percentDecode(info.substr(0, c));
            if (c != std::string_view::npos)
                m_password = url::percentDecode(info.substr(c + 1));
        }
        std::string_view portText;
        if (!authority.empty() && authority[0] == '[')
        {
            auto close = authority.find(']');
            if (close == std::string_view::npos)
                return false;
            m_host = std::string(authority.substr(1, close - 1));
            m_ipv6Host = true;
            // Behind the closing bracket there may be nothing, or a colon and the port.
            std::string_view after = authority.substr(close + 1);
            if (!after.empty())
            {
                if (after[0] != ':')
                    return false;
                portText = after.substr(1);
            }
            unsigned char buf[16];
            if (inet_pton(AF_INET6, m_host.c_str(), buf) != 1)
                return false;
        }
        else
        {
            auto c = authority.rfind(':');
            if (c != std::string_view::npos)
            {
                portText = authority.substr(c + 1);
                authority = authority.substr(0, c);
            }
            if (authority.find_first_of("[]") != std::string_view::npos)
                return false;
            m_host = url::percentDecode(authority);
        }
        // A colon with no digits, as in "//h:", is accepted and leaves the port unset.
        if (!portText.empty())
        {
            // Five digits keep the sum at 99999 or less, so the int cannot overflow before the
            // range test. "000080" is refused for its length, though its value is 80.
            if (portText.size() > 5)
                return false;
            int port = 0;
            for (char ch : portText)
            {
                if (!std::isdigit(static_cast<unsigned char>(ch)))
                    return false;
                port = port * 10 + (ch - '0');
            }
            if (port > 65535)
                return false;
            m_port = port;
        }
    }
    // Query and fragment are already cut off, so brackets are allowed in them but not in the path.
    if (std::string_view(rest).find_first_of("[]") != std::string_view::npos)
        return false;
    m_path = std::string(rest);
    return true;
}

// Recomposes the absolute string from the parts (RFC 3986 section 5.3).
void URL::recompose()
{
    std::string s;
    if (!m_scheme.empty())
        s += m_scheme + ":";
    if (m_hasAuthority)
        s += "//" + m_authority;
    s += m_path;
    // A query that is present but empty keeps its mark: "a?" holds "" and is written with "?",
    // while "a" holds nullopt.
    if (m_query)
        s += "?" + *m_query;
    if (m_fragment)
        s += "#" + *m_fragment;
    m_absolute = std::move(s);
}

Ref<URL> URL::URLWithString(std::string_view text)
{
    if (text.empty())
        return {};
    auto u = make<URL>();
    if (!u->parse(text))
        return {};
    u->m_relative = std::string(text);
    u->m_absolute = std::string(text);
    return u;
}

Ref<URL> URL::URLWithString(std::string_view text, const Ref<URL>& base)
{
    if (!base)
        return URLWithString(text);
    // Unlike the factory without a base, an empty text is accepted here: it takes the base's path
    // and query, but not its fragment.
    Ref<URL> ref = make<URL>();
    if (!ref->parse(text))
        return {};
    const URL& b = base->m_base ? *base->absoluteURL() : *base;

    // RFC 3986 section 5.2.2.
    auto t = make<URL>();
    if (!ref->m_scheme.empty())
    {
        t->m_scheme = ref->m_scheme;
        t->m_hasAuthority = ref->m_hasAuthority;
        t->m_authority = ref->m_authority;
        t->m_path = removeDotSegments(ref->m_path);
        t->m_query = ref->m_query;
    }
    else
    {
        if (ref->m_hasAuthority)
        {
            t->m_hasAuthority = true;
            t->m_authority = ref->m_authority;
            t->m_path = removeDotSegments(ref->m_path);
            t->m_query = ref->m_query;
        }
        else
        {
            if (ref->m_path.empty())
            {
                t->m_path = b.m_path;
                t->m_query = ref->m_query ? ref->m_query : b.m_query;
            }
            else
            {
                if (ref->m_path[0] == '/')
                    t->m_path = removeDotSegments(ref->m_path);
                else
                {
                    std::string merged;
                    if (b.m_hasAuthority && b.m_path.empty())
                        merged = "/" + ref->m_path;
                    else
                    {
                        // The reference replaces what follows the base's last slash: "/a/b" and
                        // "c" merge into "/a/c".
                        auto slash = b.m_path.rfind('/');
                        merged =
                            (slash == std::string::npos ? std::string() : b.m_path.substr(0, slash + 1)) +
                            ref->m_path;
                    }
                    t->m_path = removeDotSegments(merged);
                }
                t->m_query = ref->m_query;
            }
            t->m_hasAuthority = b.m_hasAuthority;
            t->m_authority = b.m_authority;
        }
        t->m_scheme = b.m_scheme;
    }
    t->m_fragment = ref->m_fragment;
    t->recompose();

    // Re-parse the result so that host, port and user come out of the final authority.
    auto result = make<URL>();
    if (!result->parse(t->m_absolute))
        return {};
    result->m_absolute = t->m_absolute;
    result->m_relative = std::string(text);
    result->m_base = base;
    return result;
}

Ref<URL> URL::fileURLWithPath(std::string_view path)
{
    if (path.empty())
        return {};
    std::string full(path);
    if (full[0] != '/')
    {
        std::vector<char> buf(PATH_MAX);
        if (!getcwd(buf.data(), buf.size()))
            return {};
        std::string cwd(buf.data());
        // In the root directory getcwd() gives "/"; another slash would make the path begin with
        // "//".
        if (cwd.empty() || cwd.back() != '/')
            cwd += '/';
        full = cwd + full;
    }
    return URLWithString("file://" + url::percentEncode(full, "/!$&'()*+,;=:@"));
}

int URL::effectivePort() const
{
    return m_port ? *m_port : defaultPort(m_scheme);
}

std::string URL::path() const
{
    std::string p = url::percentDecode(m_path);
    // Stripping follows decoding, so an escaped final slash goes too: "/a%2F" gives "/a". The size
    // test spares the root.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string URL::pathAndQuery() const
{
    std::string s = m_path.empty() ? std::string("/") : m_path;
    if (m_query)
        s += "?" + *m_query;
    return s;
}

std::string URL::lastPathComponent() const
{
    std::string p = path();
    // The root is handled apart, since cutting behind its slash would leave "".
    if (p == "/")
        return p;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const
{
    std::string last = lastPathComponent();
    auto dot = last.rfind('.');
    // A dot in first place belongs to the name: ".profile" has no extension, while "a.tar.gz" has
    // "gz".
    if (dot == std::string::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

Ref<URL> URL::absoluteURL() const
{
    if (!m_base)
        return Ref<URL>(const_cast<URL*>(this));
    // Made from the resolved text, so the new URL's relativeString() is the absolute string as
    // well.
    return URLWithString(m_absolute);
}

} // namespace platform
