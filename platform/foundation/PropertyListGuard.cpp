/*
 * Scans the raw bytes of a property list for what a recursive reader could not survive and answers
 * with a verdict that carries the reason for a refusal. The XML scan jumps from one '<' to the
 * next and keeps a running depth, while helpers step over quoted text, comments and the doctype.
 * The binary scan first proves that the trailer and offset table fit, because later reads are
 * computed from them. It then walks the objects from the top one, keeping its path in a vector
 * instead of recursing, and settles an object's height and expanded size once its children are
 * done.
 */
#include "platform/foundation/PropertyListGuard.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform::plist_guard
{
namespace
{

// Position just past the first occurrence of needle at or after from; npos when there is none.
std::size_t pastNext(std::string_view text, std::size_t from, std::string_view needle)
{
    // npos is passed on as it is: adding the needle's length to it would wrap round to a small
    // position and send the scan back to the start.
    const std::size_t at = text.find(needle, from);
    return at == std::string_view::npos ? at : at + needle.size();
}

// Position just past the '>' that ends the tag starting at from, quoted attribute values skipped.
std::size_t pastTag(std::string_view text, std::size_t from)
{
    // Only the quote character that opened a value closes it, so an apostrophe inside double
    // quotes changes nothing.
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
    }
    return std::string_view::npos;
}

// The doctype may carry an internal subset in brackets, which can itself hold '>'.
std::size_t pastDoctype(std::string_view text, std::size_t from)
{
    // While brackets is above 0 a '>' ends a declaration inside the subset, not the doctype
    // itself.
    int brackets = 0;
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i)
    {
        const char c = text[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++brackets;
        else if (c == ']')
            --brackets;
        else if (c == '>' && brackets <= 0)
            return i + 1;
    }
    return std::string_view::npos;
}

// The first byte is the most significant: 01 02 with size 2 gives 0x0102, which is 258. Callers
// keep size at 8 or below, as much as the result can hold.
std::uint64_t readBigEndian(const std::uint8_t* p, unsigned size)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Filled from the trailer by checkBinary. offsetOf and describe use these numbers without testing
// them again, so they may be called only after the trailer checks have passed.
struct BinaryFile
{
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    std::uint64_t count = 0;
    std::uint64_t top = 0;
    std::uint64_t tableOffset = 0;

    // Where object i starts; 0 when its offset lies outside the object area.
    [[nodiscard]] std::size_t offsetOf(std::uint64_t i) const
    {
        const std::uint64_t o = readBigEndian(bytes + tableOffset + i * offsetSize, offsetSize);
        // The first 8 bytes are the header, so no accepted offset is 0 and 0 is free to mean a bad
        // one.
        return o >= 8 && o < tableOffset ? static_cast<std::size_t>(o) : 0;
    }
};

// The references an object holds (for arrays, sets and dictionaries) and whether its own bytes
// are sound; the reason is set when they are not.
bool describe(const BinaryFile& f, std::size_t at, std::vector<std::uint64_t>& refs, std::string& reason)
{
    refs.clear();
    const std::uint8_t marker = f.bytes[at];
    // The high half of the marker chooses the kind and the low half its size or count: 0x53 is
    // type 5 with n = 3.
    const unsigned type = marker >> 4;
    const unsigned info = marker & 0x0F;
    const std::size_t end = static_cast<std::size_t>(f.tableOffset);
    std::size_t p = at + 1;
    auto fits = [&](std::uint64_t n)
    {
        // Compared by subtraction because p + n could wrap for a huge n. p moves forward only
        // after a successful fits, so it never passes end.
        if (n > end - p)
        {
            reason = "an object runs past its area";
            return false;
        }
        return true;
    };
    std::uint64_t n = info;
    const bool sized = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
    // A low half of 0x0F means the count follows as an integer object. The bytes 5F 10 14 give
    // type 5, a width of 1 and n = 0x14 = 20.
    if (sized && info == 0x0F)
    {
        if (!fits(1))
            return false;
        const std::uint8_t intMarker = f.bytes[p];
        const unsigned width = 1u << (intMarker & 0x0F);
        if ((intMarker >> 4) != 0x1 || width > 8)
        {
            reason = "a length is not an integer";
            return false;
        }
        ++p;
        if (!fits(width))
            return false;
        n = readBigEndian(f.bytes + p, width);
        p += width;
    }
    switch (type)
    {
    case 0x0:
        return true;
    case 0x1:
    case 0x2:
        // The size is a power of two: info 3 needs 1 << 3 = 8 bytes.
        return fits(std::uint64_t{1} << (info & 0x7));
    case 0x3:
        return fits(8);
    case 0x4:
        return fits(n);
    case 0x5:
        if (!fits(n))
            return false;
        if (std::memchr(f.bytes + p, 0, static_cast<std::size_t>(n)))
        {
            reason = "a string holds a NUL character";
            return false;
        }
        return true;
    case 0x6:
        // Characters take two bytes here. Comparing n with half the room avoids n * 2, which could
        // wrap. Asking fits for one byte more than is left then fails for certain and sets the
        // reason.
        if (n > (end - p) / 2)
            return fits(end - p + 1);
        // Only a pair of zero bytes is a NUL; 00 41 has one zero byte and passes.
        for (std::uint64_t i = 0; i < n; ++i)
            if (f.bytes[p + 2 * i] == 0 && f.bytes[p + 2 * i + 1] == 0)
            {
                reason = "a string holds a NUL character";
                return false;
            }
        return true;
    case 0x8:
        return fits(info + 1u);
    case 0xA:
    case 0xC:
    case 0xD:
    {
        const std::uint64_t total = type == 0xD ? n * 2 : n;
        // A dictionary has two references per entry, and n * 2 can wrap, so n is tested by itself
        // first. With 10 bytes left and a refSize of 2, three entries need 6 references but only 5
        // fit, so the object is refused before anything is reserved.
        if ((type == 0xD && n > (end - p) / 2) || total > (end - p) / f.refSize)
            return fits(end - p + 1);
        refs.reserve(static_cast<std::size_t>(total));
        for (std::uint64_t i = 0; i < total; ++i)
        {
            const std::uint64_t r = readBigEndian(f.bytes + p + i * f.refSize, f.refSize);
            // checkBinary uses references as indexes into its per-object tables, so this bound
            // must hold for those that are kept.
            if (r >= f.count)
            {
                reason = "a reference points past the object table";
                return false;
            }
            refs.push_back(r);
        }
        return true;
    }
    default:
        reason = "an object of unknown type";
        return false;
    }
}

} // namespace

Verdict checkXML(const char* bytes, std::size_t length, int maxDepth)
{
    const std::string_view text(bytes, length);
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos)
    {
        const std::string_view rest = text.substr(i);
        // Comments and CDATA also begin with "<!", so they must be tested before the doctype
        // branch.
        if (rest.starts_with("<!--"))
            i = pastNext(text, i + 4, "-->");
        else if (rest.starts_with("<![CDATA["))
            i = pastNext(text, i + 9, "]]>");
        else if (rest.starts_with("<?"))
            i = pastNext(text, i + 2, "?>");
        else if (rest.starts_with("<!"))
            i = pastDoctype(text, i + 2);
        else if (rest.starts_with("</"))
        {
            --depth;
            i = pastTag(text, i + 2);
        }
        else
        {
            const std::size_t end = pastTag(text, i + 1);
            // end - 2 is the character before '>'; a '/' there closes the element at once and adds
            // no level. With maxDepth 2, a third open element is refused.
            if (end != std::string_view::npos && text[end - 2] != '/' && ++depth > maxDepth)
                return {"it nests deeper than allowed"};
            i = end;
        }
        if (i == std::string_view::npos)
            break; // unterminated markup: the reader refuses it on its own, at no depth
    }
    return {};
}

Verdict checkBinary(const std::uint8_t* bytes, std::size_t length, int maxDepth, std::uint64_t maxNodes)
{
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (length < kHeader + kTrailer)
        return {"it is too short"};
    BinaryFile f;
    f.bytes = bytes;
    f.length = length;
    const std::uint8_t* trailer = bytes + length - kTrailer;
    f.offsetSize = trailer[6];
    f.refSize = trailer[7];
    f.count = readBigEndian(trailer + 8, 8);
    f.top = readBigEndian(trailer + 16, 8);
    f.tableOffset = readBigEndian(trailer + 24, 8);
    const std::uint64_t tableRoom = length - kTrailer;
    if (f.offsetSize < 1 || f.offsetSize > 8 || f.refSize < 1 || f.refSize > 8)
        return {"its trailer is damaged"};
    // The order matters: tableOffset is bounded before it is subtracted. With a length of 100,
    // tableRoom is 68; a table at 60 with 2-byte offsets has room for 4 entries. This also keeps
    // the tables below in proportion to the input.
    if (f.tableOffset < kHeader || f.tableOffset > tableRoom || f.count == 0 ||
        f.count > (tableRoom - f.tableOffset) / f.offsetSize || f.top >= f.count)
        return {"its offset table does not fit"};

    // Post-order walk from the top object; each object is described once and remembered.
    enum : std::uint8_t
    {
        Unseen,
        OnPath,
        Done
    };
    const auto n = static_cast<std::size_t>(f.count);
    std::vector<std::uint8_t> state(n, Unseen);
    std::vector<int> height(n, 0);
    // The number of values an object becomes when shared ones are copied out: 1 for a leaf, 3 for
    // an array naming that leaf twice, 7 for an array naming that array twice.
    std::vector<std::uint64_t> nodes(n, 0);
    struct Frame
    {
        std::uint64_t object;
        std::vector<std::uint64_t> refs;
        std::size_t next = 0;
    };
    std::vector<Frame> path;
    std::string reason;
    auto enter = [&](std::uint64_t object) -> bool
    {
        const std::size_t at = f.offsetOf(object);
        if (at == 0)
        {
            reason = "an object offset lies outside the file";
            return false;
        }
        Frame frame{object, {}, 0};
        if (!describe(f, at, frame.refs, reason))
            return false;
        // Before the push, path.size() is the number of steps from the top, so the top object
        // itself counts as 0.
        if (static_cast<int>(path.size()) > maxDepth)
        {
            reason = "it nests deeper than allowed";
            return false;
        }
        state[static_cast<std::size_t>(object)] = OnPath;
        path.push_back(std::move(frame));
        return true;
    };
    if (!enter(f.top))
        return {reason};
    while (!path.empty())
    {
        // enter may grow path and leave this reference dangling, so the loop goes straight round
        // after calling it.
        Frame& frame = path.back();
        if (frame.next < frame.refs.size())
        {
            const std::uint64_t child = frame.refs[frame.next++];
            const auto c = static_cast<std::size_t>(child);
            if (state[c] == OnPath)
                return {"an object contains itself"};
            if (state[c] == Unseen && !enter(child))
                return {reason};
            continue;
        }
        const auto self = static_cast<std::size_t>(frame.object);
        int h = 0;
        std::uint64_t total = 1;
        for (std::uint64_t r : frame.refs)
        {
            const auto c = static_cast<std::size_t>(r);
            h = std::max(h, height[c] + 1);
            // The children are all Done here, so their figures are final. Capping at maxNodes + 1
            // keeps the sum from overflowing while still showing that the limit was passed.
            total = std::min(total + nodes[c], maxNodes + 1);
        }
        // The test in enter does not see below a shared object that is already Done, since it is
        // not walked again; its stored height covers that case.
        if (h > maxDepth)
            return {"it nests deeper than allowed"};
        if (total > maxNodes)
            return {"its shared objects expand to too many values"};
        height[self] = h;
        nodes[self] = total;
        state[self] = Done;
        path.pop_back();
    }
    return {};
}

} // namespace platform::plist_guard
