/*
 * Answers queries on attributed text and edits it, keeping a UTF-16 buffer and a sorted list of
 * runs in step. Queries find the run for an index by binary search and derive its extent from the
 * next run's start. An edit clamps its range, splits runs so that both ends fall on run starts,
 * changes the runs between them, and for text changes also the buffer, shifting the later runs. It
 * ends by merging equal neighbours and normalizing. Splitting must come before the buffer changes,
 * because it reads the old length.
 */
#include "engine/textdraw/TFAttributedString.h"

#include "platform/foundation/Error.h"

#include <algorithm>
#include <cstdio>

using platform::Range;
using platform::Ref;

namespace
{

[[noreturn]] void rangeError(const char* reason)
{
    throw platform::Exception(platform::kRangeException, reason);
}

// Null means that the key is absent. The pointer leads into the map, so it holds only while that
// map lives and keeps the entry.
const TFAttributeValue* find(const TFAttributes& attributes, const std::string& key)
{
    const auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
}

// Two absent values count as the same and an absent one differs from any present one, so stretches
// of text without the key can be joined like stretches that share a value.
bool sameValue(const TFAttributeValue* a, const TFAttributeValue* b)
{
    if (!a || !b)
        return a == b;
    return a == b || tfValuesEqual(*a, *b);
}

} // namespace

bool tfValuesEqual(const TFAttributeValue& a, const TFAttributeValue& b)
{
    // Kinds are compared first, so integer 1 and real 1.0 differ, and the std::get calls below
    // cannot throw.
    if (a.index() != b.index())
        return false;
    if (const auto* fa = std::get_if<Ref<TFFont>>(&a))
    {
        const auto& fb = std::get<Ref<TFFont>>(b);
        // The pointer test comes first: it settles shared objects and two null references, and
        // isEqual is then called only when both sides exist.
        return *fa == fb || (*fa && fb && (*fa)->isEqual(*fb));
    }
    if (const auto* ca = std::get_if<Ref<platform::Color>>(&a))
    {
        const auto& cb = std::get<Ref<platform::Color>>(b);
        return *ca == cb || (*ca && cb && (*ca)->isEqual(*cb));
    }
    return a == b;
}

bool tfAttributesEqual(const TFAttributes& a, const TFAttributes& b)
{
    if (a.size() != b.size())
        return false;
    // Maps iterate in key order, so equal dictionaries line up entry by entry. The size test above
    // keeps j from running past the end of b.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !tfValuesEqual(i->second, j->second))
            return false;
    return true;
}

std::string tfDescribe(const TFAttributeValue& v)
{
    char buffer[128];
    if (const auto* f = std::get_if<Ref<TFFont>>(&v))
    {
        if (!*f)
            return "(null)";
        // The temporary string behind c_str() lives until the end of this statement, long enough
        // for the call. A name too long for the buffer is cut, not overrun.
        std::snprintf(buffer, sizeof buffer, "<TFFont %s %.1f>", (*f)->postScriptName().value_or("?").c_str(),
                      double((*f)->pointSize()));
        return buffer;
    }
    if (const auto* c = std::get_if<Ref<platform::Color>>(&v))
    {
        if (!*c)
            return "(null)";
        std::snprintf(buffer, sizeof buffer, "<Color %g %g %g %g>", double((*c)->red()),
                      double((*c)->green()), double((*c)->blue()), double((*c)->alpha()));
        return buffer;
    }
    if (const auto* i = std::get_if<long long>(&v))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v))
    {
        std::snprintf(buffer, sizeof buffer, "%g", *d);
        return buffer;
    }
    // Only the string kind is left here, so std::get cannot throw.
    return std::get<std::string>(v);
}

std::string TFAttributeRun::description() const
{
    char head[96];
    // Only this fixed-size head goes through the buffer; the attributes are appended to a
    // std::string, so their length is not limited by it.
    std::snprintf(head, sizeof head, "<TFAttributeRun: %p index=%lu attributes={",
                  static_cast<const void*>(this), static_cast<unsigned long>(index));
    std::string out = head;
    bool first = true;
    for (const auto& [key, value] : attributes)
    {
        if (!first)
            out += " ";
        first = false;
        out += key + "=" + tfDescribe(value);
    }
    return out + "}>";
}

// --- TFAttributedString ---

Ref<TFAttributedString> TFAttributedString::attributedString(const std::string& text,
                                                             const TFAttributes& attributes)
{
    auto s = platform::make<TFAttributedString>();
    return s->initWithString(text, attributes) ? s : nullptr;
}

bool TFAttributedString::init()
{
    return initWithString(std::string(), {});
}
bool TFAttributedString::initWithString(const std::string& text)
{
    return initWithString(text, {});
}

bool TFAttributedString::initWithString(const std::string& text, const TFAttributes& attributes)
{
    buffer_ = platform::toUTF16(text);
    // Even an empty text gets its run at 0, which the search and the edits rely on when they read
    // runs_ without checking for an empty list.
    runs_ = {TFAttributeRun{0, attributes}};
    return true;
}

bool TFAttributedString::initWithAttributedString(const TFAttributedString& other)
{
    buffer_ = other.buffer_;
    runs_ = other.runs_;
    return true;
}

// Takes a position in runs_, not a text index. With runs at 0 and 4 and 10 units, position 0 gives
// {0, 4} and position 1 gives {4, 6}. A start beyond the end gives length 0 instead of wrapping
// round.
Range TFAttributedString::runRange(std::size_t position) const
{
    const std::size_t start = runs_[position].index;
    const std::size_t end = position + 1 < runs_.size() ? runs_[position + 1].index : buffer_.size();
    return {start, end > start ? end - start : 0};
}

// Binary search that keeps runs_[lo] at or before index and runs_[hi], if there is one, after it.
// With starts 0, 4, 9 and index 6, mid is 1 and lo becomes 1, then mid is 2 and hi becomes 2, so
// the answer is 1. An index past the text gives the last run; the callers that need a real unit
// check that themselves.
std::size_t TFAttributedString::indexOfEffectiveAttributeRunForIndex(std::size_t index) const
{
    std::size_t lo = 0;
    std::size_t hi = runs_.size();
    while (hi - lo > 1)
    {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (runs_[mid].index == index)
            return mid;
        if (runs_[mid].index < index)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

TFAttributes TFAttributedString::attributesAtIndex(std::size_t index, Range* effectiveRange) const
{
    // The length itself is already out of range, so on an empty text every index throws.
    if (index >= length())
        rangeError("index beyond range of attributed string");
    const std::size_t r = indexOfEffectiveAttributeRunForIndex(index);
    if (effectiveRange)
        *effectiveRange = runRange(r);
    return runs_[r].attributes;
}

// The range reported is that of a single run, even if the next run holds an equal value for the
// key; the overload with a limit looks across runs.
std::optional<TFAttributeValue> TFAttributedString::attribute(const std::string& key, std::size_t index,
                                                              Range* effectiveRange) const
{
    // The copy has to be a named local: v points into it until the value is copied out.
    const TFAttributes attributes = attributesAtIndex(index, effectiveRange);
    const TFAttributeValue* v = find(attributes, key);
    return v ? std::optional<TFAttributeValue>(*v) : std::nullopt;
}

namespace
{
// The part of r inside limit: {2, 6} within {4, 10} gives {4, 4}. Ranges that do not meet give
// length 0.
Range clip(Range r, Range limit)
{
    const std::size_t start = std::max(r.location, limit.location);
    const std::size_t end = std::min(platform::maxRange(r), platform::maxRange(limit));
    return {start, end > start ? end - start : 0};
}
} // namespace

TFAttributes TFAttributedString::attributesAtIndex(std::size_t index, Range* longestEffectiveRange,
                                                   Range rangeLimit) const
{
    if (index >= length())
        rangeError("index beyond range of attributed string");
    if (platform::maxRange(rangeLimit) > length())
        rangeError("rangeLimit beyond range of attributed string");
    const std::size_t r = indexOfEffectiveAttributeRunForIndex(index);
    // Neighbouring runs differ in some key, so one run is already the longest stretch with this
    // dictionary and no walk is needed.
    if (longestEffectiveRange)
        *longestEffectiveRange = clip(runRange(r), rangeLimit);
    return runs_[r].attributes;
}

// Widens from the run at index to both sides while neighbours agree on this key, whatever their
// other keys hold. Take runs at 0, 3 and 7 in 10 units, the first two with equal values, index 4
// and limit {1, 9}: first goes to 0, last stays at 1, and the range is {1, 6}. It works the same
// for an absent key, giving the stretch without it.
std::optional<TFAttributeValue> TFAttributedString::attribute(const std::string& key, std::size_t index,
                                                              Range* longestEffectiveRange,
                                                              Range rangeLimit) const
{
    if (index >= length())
        rangeError("index beyond range of attributed string");
    if (platform::maxRange(rangeLimit) > length())
        rangeError("rangeLimit beyond range of attributed string");
    const std::size_t r = indexOfEffectiveAttributeRunForIndex(index);
    const TFAttributeValue* value = find(runs_[r].attributes, key);
    std::size_t first = r;
    // A run that starts at or before the limit already reaches it, so going further back could not
    // widen the clipped result.
    while (first > 0 && rangeLimit.location < runs_[first].index &&
           sameValue(find(runs_[first - 1].attributes, key), value))
        --first;
    std::size_t last = r;
    while (last + 1 < runs_.size() && runs_[last + 1].index < platform::maxRange(rangeLimit) &&
           sameValue(find(runs_[last + 1].attributes, key), value))
        ++last;
    if (longestEffectiveRange)
    {
        const std::size_t start = std::max(runs_[first].index, rangeLimit.location);
        const std::size_t next = last + 1 < runs_.size() ? runs_[last + 1].index : length();
        const std::size_t end = std::min(platform::maxRange(rangeLimit), next);
        *longestEffectiveRange = {start, end > start ? end - start : 0};
    }
    return value ? std::optional<TFAttributeValue>(*value) : std::nullopt;
}

Ref<TFMutableAttributedString> TFAttributedString::attributedSubstringFromRange(Range range) const
{
    if (platform::maxRange(range) > length() || range.location > length())
        rangeError("range was outisde of the attributed string");
    auto sub = mutableCopy();
    // The tail goes first so that range.location still names the same unit in the second deletion.
    // For {3, 4} of 10 units this deletes {7, 3}, then {0, 3}, and leaves 4 units.
    sub->deleteCharactersInRange({platform::maxRange(range), length() - platform::maxRange(range)});
    sub->deleteCharactersInRange({0, range.location});
    return sub;
}

void TFAttributedString::enumerateAttributesInRange(Range range, unsigned options,
                                                    const AttributesBlock& block) const
{
    // A snapshot, so that a block that edits the string cannot invalidate the walk.
    const std::vector<TFAttributeRun> runs = runs_;
    // Ranges are worked out before the first call too, since runRange reads the live runs and
    // buffer, which the block may change.
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < runs.size(); ++i)
        ranges.push_back(runRange(i));
    const std::size_t startLength = length();
    // The range {0, 0} asks for the whole string.
    const bool all = range.location == 0 && range.length == 0;
    auto visit = [&](std::size_t i, bool shift)
    {
        const Range r = ranges[i];
        // Runs that only touch the range are skipped: for {4, 2}, the run {0, 4} ends where the
        // range starts and is left out.
        if (!all && !(r.location < platform::maxRange(range) && platform::maxRange(r) > range.location))
            return false;
        Range given = all ? r : clip(r, range);
        // Moves the range by the change in length since the walk began. If the block adds 2 units
        // while handling {0, 4}, the next run {4, 6} is given as {6, 6}. This fits edits made at
        // or before the run being visited. The sum is signed because the text may also shrink.
        if (shift)
            given.location = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(given.location) +
                                                      static_cast<std::ptrdiff_t>(length()) -
                                                      static_cast<std::ptrdiff_t>(startLength));
        bool stop = false;
        block(runs[i].attributes, given, stop);
        return stop;
    };
    if (options & TFAttributedStringEnumerationReverse)
    {
        // Going backwards, an edit inside the current run leaves the earlier runs where they were,
        // so no shift is applied. Testing i before the decrement ends the loop at 0 without
        // wrapping.
        for (std::size_t i = runs.size(); i-- > 0;)
            if (visit(i, false))
                return;
        return;
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (visit(i, true))
            return;
}

void TFAttributedString::enumerateAttribute(const std::string& key, Range range, unsigned options,
                                            const AttributeBlock& block) const
{
    // The snapshot also owns the values that visited points to, so an edit by the block leaves
    // them valid. They die when this method returns, so the block must copy a value it wants to
    // keep.
    const std::vector<TFAttributeRun> runs = runs_;
    const bool all = range.location == 0 && range.length == 0;
    std::vector<std::pair<Range, const TFAttributeValue*>> visited;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const Range r = runRange(i);
        if (!all && !(r.location < platform::maxRange(range) && platform::maxRange(r) > range.location))
            continue;
        visited.emplace_back(all ? r : clip(r, range), find(runs[i].attributes, key));
    }
    bool stop = false;
    // One call for each run that has the key, with equal neighbours left unjoined.
    if (options & TFAttributedStringEnumerationLongestEffectiveRangeNotRequired)
    {
        for (const auto& [r, v] : visited)
            if (v)
            {
                block(v, r, stop);
                if (stop)
                    return;
            }
        return;
    }
    const TFAttributeValue* current = nullptr;
    Range currentRange{};
    bool started = false;
    for (const auto& [r, v] : visited)
    {
        // Joins neighbouring runs with equal values: {0, 4} followed by {4, 3} becomes {0, 7}.
        // Runs without the key form a group of their own, which separates the others and is never
        // passed to the block.
        if (started && sameValue(v, current))
        {
            currentRange.length = platform::maxRange(r) - currentRange.location;
            continue;
        }
        if (current)
        {
            block(current, currentRange, stop);
            if (stop)
                return;
        }
        current = v;
        currentRange = r;
        started = true;
    }
    // The loop reports a group only when the next one begins, so the last group is still waiting
    // here.
    if (current)
        block(current, currentRange, stop);
}

bool TFAttributedString::isEqualToAttributedString(const TFAttributedString& other) const
{
    // Comparing the run lists directly is enough because equal neighbours are kept merged: the
    // same styling reached by different edits ends in the same runs.
    return buffer_ == other.buffer_ && runs_ == other.runs_;
}

// Sharing one object works because this class has no editing methods; the mutable subclass
// overrides this with a real copy.
Ref<TFAttributedString> TFAttributedString::copy() const
{
    return Ref<TFAttributedString>(const_cast<TFAttributedString*>(this));
}

Ref<TFMutableAttributedString> TFAttributedString::mutableCopy() const
{
    auto m = platform::make<TFMutableAttributedString>();
    (void)m->initWithAttributedString(*this);
    return m;
}

// Each run is written as its dictionary followed by its quoted text, with a space between runs. A
// run without units shows the dictionary alone, so an empty string with no attributes gives {}.
std::string TFAttributedString::description() const
{
    std::string out;
    for (std::size_t i = 0; i < runs_.size(); ++i)
    {
        if (i)
            out += " ";
        out += "{";
        bool first = true;
        for (const auto& [key, value] : runs_[i].attributes)
        {
            if (!first)
                out += ", ";
            first = false;
            out += key + ": " + tfDescribe(value);
        }
        out += "}";
        const Range r = runRange(i);
        if (r.length)
            out +=
                "\"" + platform::fromUTF16(std::u16string_view(buffer_).substr(r.location, r.length)) + "\"";
    }
    return out;
}

// --- TFMutableAttributedString ---

Ref<TFMutableAttributedString> TFMutableAttributedString::attributedString(const std::string& text,
                                                                           const TFAttributes& attributes)
{
    auto s = platform::make<TFMutableAttributedString>();
    return s->initWithString(text, attributes) ? s : nullptr;
}

Ref<TFAttributedString> TFMutableAttributedString::copy() const
{
    auto s = platform::make<TFAttributedString>();
    (void)s->initWithAttributedString(*this);
    return s;
}

// The location is clamped first, so length() - location cannot wrap. In 10 units, {8, 5} becomes
// {8, 2} and {20, 3} becomes {10, 0}.
Range TFMutableAttributedString::clamped(Range range) const
{
    const std::size_t location = std::min(range.location, length());
    return {location, std::min(range.length, length() - location)};
}

// The result counts positions in runs_, not text units. With runs at 0, 4 and 9 and range {4, 2},
// the run at 4 is found, a copy of it is inserted at 6, and the answer is {1, 1}. An empty range
// answers no runs but still splits at its location, which gives insertions their place. The splits
// leave equal neighbours behind, so callers must merge afterwards. The range must already be
// clamped.
Range TFMutableAttributedString::rangeOfAttributeRunsForRange(Range range)
{
    const std::size_t location = range.location;
    const std::size_t end = platform::maxRange(range);
    std::size_t first = runs_.size();
    for (std::size_t i = 0; i < runs_.size(); ++i)
    {
        if (runs_[i].index == location)
        {
            first = i;
            break;
        }
        if (runs_[i].index > location)
        {
            // i is at least 1 here: the run at 0 cannot start after location.
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i),
                         TFAttributeRun{location, runs_[i - 1].attributes});
            first = i;
            break;
        }
    }
    // No run starts at or after location, so the last one is split. When location is the length,
    // the new run covers nothing until the caller inserts text or normalizes.
    if (first == runs_.size())
        runs_.push_back(TFAttributeRun{location, runs_.back().attributes});

    if (end > runs_.back().index)
    {
        // Taken before the push, so the run that starts at end stays out of the answer. If end is
        // the length, the last run already stops there and needs no split.
        const std::size_t lastExisting = runs_.size() - 1;
        if (end < length())
            runs_.push_back(TFAttributeRun{end, runs_.back().attributes});
        return {first, lastExisting - first + 1};
    }
    std::size_t j = indexOfEffectiveAttributeRunForIndex(end);
    while (j + 1 < runs_.size() && runs_[j + 1].index <= end)
        ++j;
    // After this step run j starts exactly at end, so the positions from first up to j are the
    // ones inside the range.
    if (runs_[j].index < end)
    {
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(j + 1),
                     TFAttributeRun{end, runs_[j].attributes});
        ++j;
    }
    return {first, j > first ? j - first : 0};
}

void TFMutableAttributedString::offsetRunsInRange(Range positions, std::ptrdiff_t offset)
{
    // Callers pass runs_.size() as the length to mean "to the end of the list", and the minimum
    // cuts off the excess.
    const std::size_t end = std::min(platform::maxRange(positions), runs_.size());
    for (std::size_t i = positions.location; i < end; ++i)
        runs_[i].index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(runs_[i].index) + offset);
}

void TFMutableAttributedString::cleanupAttributesInRange(Range positions)
{
    if (runs_.empty())
        return;
    // Each run is compared with the one before it, so the scan starts at the first position
    // itself, or at 1 when that is 0. A length of 0 checks just the seam in front of that
    // position.
    const std::size_t start = positions.location == 0 ? 0 : positions.location - 1;
    std::size_t stop = std::min(platform::maxRange(positions), runs_.size() - 1);
    std::size_t i = start + 1;
    while (i <= stop && i < runs_.size())
    {
        if (tfAttributesEqual(runs_[i].attributes, runs_[i - 1].attributes))
        {
            // Dropping the later run lets the earlier one reach over its text. i stays put because
            // the next run has moved into its place.
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
            --stop;
        }
        else
            ++i;
    }
}

void TFMutableAttributedString::normalize()
{
    // Replacing the whole text with nothing removes every run, and the list gets back a run with
    // no attributes.
    if (runs_.empty())
        runs_.push_back(TFAttributeRun{});
    runs_.front().index = 0;
    for (std::size_t i = 0; i + 1 < runs_.size();)
    {
        // A run that ends where it starts, or starts at or after the end of a non-empty text, covers
        // nothing.
        const bool empty = runs_[i].index >= runs_[i + 1].index;
        const bool past = runs_[i + 1].index >= length();
        // In an empty text every run after the first lands here, so the first dictionary survives.
        if (past)
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i + 1));
        else if (empty)
        {
            // The following run takes over the start, so no gap opens. i is not advanced, since
            // the new pair needs the same test.
            runs_[i + 1].index = runs_[i].index;
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
    cleanupAttributesInRange({0, runs_.size()});
}

// Shared path of the attribute edits. The split confines change to the units in range, and the
// merges undo splits that made no difference. An empty range reaches no run, so setting attributes
// on an empty text has no effect.
void TFMutableAttributedString::editAttributes(Range range, const std::function<void(TFAttributes&)>& change)
{
    range = clamped(range);
    const Range positions = rangeOfAttributeRunsForRange(range);
    for (std::size_t i = positions.location; i < platform::maxRange(positions); ++i)
        change(runs_[i].attributes);
    cleanupAttributesInRange(positions);
    normalize();
}

void TFMutableAttributedString::setAttributes(const TFAttributes& attributes, Range range)
{
    editAttributes(range, [&](TFAttributes& a) { a = attributes; });
}

void TFMutableAttributedString::addAttributes(const TFAttributes& attributes, Range range)
{
    // Keys already present get the new value, and keys not named in attributes stay as they were.
    editAttributes(range,
                   [&](TFAttributes& a)
                   {
                       for (const auto& [key, value] : attributes)
                           a.insert_or_assign(key, value);
                   });
}

void TFMutableAttributedString::addAttribute(const std::string& key, const TFAttributeValue& value,
                                             Range range)
{
    editAttributes(range, [&](TFAttributes& a) { a.insert_or_assign(key, value); });
}

void TFMutableAttributedString::removeAttribute(const std::string& key, Range range)
{
    editAttributes(range, [&](TFAttributes& a) { a.erase(key); });
}

void TFMutableAttributedString::replaceCharactersInRange(Range range, const std::string& text)
{
    TFAttributedString plain;
    (void)plain.initWithString(text);
    replaceCharactersInRange(range, plain);
}

// Swaps both units and runs. Replacing {2, 2} of 6 units in one run with 3 units splits the runs
// to 0, 2, 4, replaces the run at 2 with the inserted ones moved up by 2, and shifts the run at 4
// by the delta of 1 to 5.
void TFMutableAttributedString::replaceCharactersInRange(Range range, const TFAttributedString& text)
{
    range = clamped(range);
    // The other may be this string itself.
    const std::u16string units = text.units();
    std::vector<TFAttributeRun> inserted = text.attributes();
    const Range positions = rangeOfAttributeRunsForRange(range);
    const auto delta = static_cast<std::ptrdiff_t>(units.size()) - static_cast<std::ptrdiff_t>(range.length);
    buffer_.replace(range.location, range.length, units);
    const auto at = runs_.begin() + static_cast<std::ptrdiff_t>(positions.location);
    runs_.erase(at, at + static_cast<std::ptrdiff_t>(positions.length));
    // An empty text still has one run, which would cover nothing here.
    if (units.empty())
        inserted.clear();
    for (auto& run : inserted)
        run.index += range.location;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(positions.location), inserted.begin(),
                 inserted.end());
    // Only the runs behind the inserted ones move, as those already have their final starts. When
    // appending, the leftover run at the old end moves to the new length and normalize drops it.
    offsetRunsInRange({positions.location + inserted.size(), runs_.size()}, delta);
    cleanupAttributesInRange({positions.location, 0});
    cleanupAttributesInRange({positions.location + inserted.size(), 0});
    normalize();
}

void TFMutableAttributedString::insertAttributedString(const TFAttributedString& text, std::size_t index)
{
    replaceCharactersInRange({index, 0}, text);
}

void TFMutableAttributedString::appendAttributedString(const TFAttributedString& text)
{
    replaceCharactersInRange({length(), 0}, text);
}

void TFMutableAttributedString::deleteCharactersInRange(Range range)
{
    range = clamped(range);
    if (range.length == 0)
        return;
    const Range positions = rangeOfAttributeRunsForRange(range);
    // Saved before the erase, because the list may be empty afterwards and the remaining run needs
    // this dictionary.
    TFAttributes firstDeleted = runs_[positions.location].attributes;
    buffer_.erase(range.location, range.length);
    const auto at = runs_.begin() + static_cast<std::ptrdiff_t>(positions.location);
    runs_.erase(at, at + static_cast<std::ptrdiff_t>(positions.length));
    // After the erase, this position holds the first run behind the gap. Deleting {2, 3} with runs
    // at 0 and 4 in 10 units leaves 0 and 5, and the 5 becomes 2.
    offsetRunsInRange({positions.location, runs_.size()}, -static_cast<std::ptrdiff_t>(range.length));
    if (runs_.empty())
        runs_.push_back(TFAttributeRun{0, std::move(firstDeleted)});
    cleanupAttributesInRange({positions.location, 0});
    normalize();
}

void TFMutableAttributedString::setAttributedString(const TFAttributedString& text)
{
    if (&text == this)
        return;
    (void)initWithAttributedString(text);
}
