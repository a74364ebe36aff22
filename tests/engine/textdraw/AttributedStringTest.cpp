// Attributed strings: the runs after each kind of edit, the effective and longest ranges, the
// enumerations, copying and the range errors. Runs are written "index{key=value,...}" in order.

#include "engine/textdraw/TFAttributedString.h"

#include "platform/foundation/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using platform::Range;
using platform::Ref;

// Writes only where each run starts; it ends at the next run's index or at the end of the string.
// A run without attributes gives "{}", so it still shows.
std::string runs(const TFAttributedString& s)
{
    std::string out;
    for (const auto& run : s.attributes())
    {
        out += std::to_string(run.index) + "{";
        bool first = true;
        for (const auto& [key, value] : run.attributes)
        {
            if (!first)
                out += ",";
            first = false;
            out += key + "=" + tfDescribe(value);
        }
        out += "}";
    }
    return out;
}

// "0123456789" with runs 0{k=a} 3{k=b} 6{k=c}.
Ref<TFMutableAttributedString> threeRuns()
{
    // The whole string starts as one run. Setting {3, 3} splits it into 0{k=a}3{k=b}6{k=a}, and
    // setting {6, 4} then replaces the last part.
    auto s = TFMutableAttributedString::attributedString("0123456789", {{"k", std::string("a")}});
    s->setAttributes({{"k", std::string("b")}}, {3, 3});
    s->setAttributes({{"k", std::string("c")}}, {6, 4});
    return s;
}

// One edit, applied to a new threeRuns() string, with the text and the runs expected afterwards.
struct EditCase
{
    const char* what;
    std::function<void(TFMutableAttributedString&)> edit;
    const char* text;
    const char* runs;
};

TEST(AttributedString, EditsSplitShiftAndMergeRuns)
{
    // Checks the starting point first, since every expected result below is worked out from it.
    ASSERT_EQ(runs(*threeRuns()), "0{k=a}3{k=b}6{k=c}");
    const std::vector<EditCase> cases = {
        {"set over three runs splits the outer two",
         [](auto& s) {
             // Ranges are {location, length}, so this covers 2 to 7: the first run keeps 0 and 1,
             // the middle run disappears and the last keeps 8 and 9.
             s.setAttributes({{"k", std::string("z")}}, {2, 6});
         },
         "0123456789", "0{k=a}2{k=z}8{k=c}"},
        {"the same dictionary again changes nothing",
         [](auto& s) {
             s.setAttributes({{"k", std::string("b")}}, {3, 3});
         },
         "0123456789", "0{k=a}3{k=b}6{k=c}"},
        {"an added attribute that equals the neighbour merges",
         [](auto& s) {
             // Characters 3 to 5 now equal the run before them, so the boundary at 3 goes and the
             // first run reaches up to 6.
             s.addAttribute("k", std::string("a"), {3, 3});
         },
         "0123456789", "0{k=a}6{k=c}"},
        {"add keeps other keys",
         [](auto& s) {
             // Only character 4 changes, which cuts the middle run in three; the outer pieces stay
             // apart because the run between them differs.
             s.addAttributes({{"u", 1LL}}, {4, 1});
         },
         "0123456789", "0{k=a}3{k=b}4{k=b,u=1}5{k=b}6{k=c}"},
        {"remove",
         [](auto& s) {
             // All three runs end up with empty dictionaries, which are equal, so they merge into
             // one.
             s.removeAttribute("k", {0, 10});
         },
         "0123456789", "0{}"},
        {"append plain text adds a run without attributes",
         [](auto& s)
         {
             TFAttributedString plain;
             (void)plain.initWithString("xy");
             s.appendAttributedString(plain);
         },
         "0123456789xy", "0{k=a}3{k=b}6{k=c}10{}"},
        {"replace with plain text",
         [](auto& s) {
             // Plain text does not take over the attributes around it. Four characters become two,
             // so the rest of the last run, once 8 and 9, now starts at 6.
             s.replaceCharactersInRange({4, 4}, std::string("XY"));
         },
         "0123XY89", "0{k=a}3{k=b}4{}6{k=c}"},
        {"insert an attributed string",
         [](auto& s) {
             // Inserting inside the first run splits it around the new text, and the later runs
             // move by 2: 3 to 5 and 6 to 8.
             s.insertAttributedString(*TFAttributedString::attributedString("ZZ", {{"k", std::string("b")}}),
                                      1);
         },
         "0ZZ123456789", "0{k=a}1{k=b}3{k=a}5{k=b}8{k=c}"},
        {"insert merges with an equal neighbour",
         [](auto& s) {
             // The new text lands just before the run with the same value, so both form one run
             // from 3 to 7.
             s.insertAttributedString(*TFAttributedString::attributedString("ZZ", {{"k", std::string("b")}}),
                                      3);
         },
         "012ZZ3456789", "0{k=a}3{k=b}8{k=c}"},
        {"delete ending inside a run keeps its remainder",
         [](auto& s) {
             // Removes 1 to 3, the last two characters of the first run and the first of the
             // second. What is left of the second run moves to index 1.
             s.deleteCharactersInRange({1, 3});
         },
         "0456789", "0{k=a}1{k=b}3{k=c}"},
        {"delete a whole run",
         [](auto& s) {
             s.deleteCharactersInRange({3, 3});
         },
         "0126789", "0{k=a}3{k=c}"},
        {"delete everything keeps one run",
         [](auto& s) {
             // The first run stays with its attributes although no character is left, so the run
             // list does not become empty.
             s.deleteCharactersInRange({0, 10});
         },
         "", "0{k=a}"},
        {"replace with an empty attributed string deletes",
         [](auto& s) {
             s.replaceCharactersInRange({2, 5}, TFAttributedString());
         },
         "01789", "0{k=a}2{k=c}"},
        {"edits past the end are clamped",
         [](auto& s)
         {
             // The set reaches only 8 and 9, the deletion at 50 removes nothing, and the
             // replacement at 20 lands at the end as a plain run at 10. Reads outside the string
             // throw instead, as a later test checks.
             s.setAttributes({{"k", std::string("q")}}, {8, 100});
             s.deleteCharactersInRange({50, 5});
             s.replaceCharactersInRange({20, 3}, std::string("!"));
         },
         "0123456789!", "0{k=a}3{k=b}6{k=c}8{k=q}10{}"},
        {"set attributed string",
         [](auto& s) { s.setAttributedString(*TFAttributedString::attributedString("x")); }, "x", "0{}"},
    };
    for (const auto& c : cases)
    {
        // A new string for each case, so no edit depends on the ones before it.
        auto s = threeRuns();
        c.edit(*s);
        EXPECT_EQ(s->string(), c.text) << c.what;
        EXPECT_EQ(runs(*s), c.runs) << c.what;
    }
}

TEST(AttributedString, EffectiveAndLongestRanges)
{
    auto s = threeRuns();
    s->addAttribute("u", 1LL, {4, 1}); // runs 0{a} 3{b} 4{b,u} 5{b} 6{c}
    Range r;
    const auto at4 = s->attributesAtIndex(4, &r);
    EXPECT_EQ(r, (Range{4, 1}));
    EXPECT_EQ(at4.size(), 2u);
    const auto k = s->attribute("k", 4, &r);
    ASSERT_TRUE(k);
    EXPECT_EQ(std::get<std::string>(*k), "b");
    EXPECT_EQ(r, (Range{4, 1})); // the run's own range
    // The longest range of k = b spans three runs; clipped to the limit.
    (void)s->attribute("k", 4, &r, {0, 10});
    // Runs 3, 4 and 5 differ in u but share k = b, so they count as one range when a limit is
    // given.
    EXPECT_EQ(r, (Range{3, 3}));
    (void)s->attribute("k", 4, &r, {4, 6});
    // The limit starts at 4, which cuts off character 3 and leaves 4 and 5.
    EXPECT_EQ(r, (Range{4, 2}));
    (void)s->attributesAtIndex(4, &r, {0, 10});
    // Without a key the whole dictionary has to match, and u sets this run apart from both
    // neighbours.
    EXPECT_EQ(r, (Range{4, 1}));
    // An absent key has a longest range too.
    EXPECT_FALSE(s->attribute("u", 0, &r, {0, 10}));
    // The key is missing from the runs at 0 and 3, so they join up to the run at 4 that has it.
    EXPECT_EQ(r, (Range{0, 4}));
    // The result is a position in the list of runs, not a character index: character 5 lies in the
    // fourth run, number 3.
    EXPECT_EQ(s->indexOfEffectiveAttributeRunForIndex(0), 0u);
    EXPECT_EQ(s->indexOfEffectiveAttributeRunForIndex(5), 3u);
    EXPECT_EQ(s->indexOfEffectiveAttributeRunForIndex(9), 4u);
}

TEST(AttributedString, RangeErrorsCarryThePlatformMessages)
{
    auto s = threeRuns();
    // Returns the reason of the exception that f throws. If nothing is thrown, the text returned
    // matches none of the expected messages, so the comparison fails.
    auto reason = [](const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const platform::Exception& e)
        {
            EXPECT_EQ(e.name(), "NSRangeException");
            return e.reason();
        }
        return std::string("no exception");
    };
    // An index equal to the length is already out of range; 9 is the last valid one.
    EXPECT_EQ(reason([&] { (void)s->attribute("k", 10, nullptr); }),
              "index beyond range of attributed string");
    EXPECT_EQ(reason([&] { (void)s->attributesAtIndex(10, nullptr); }),
              "index beyond range of attributed string");
    // The index 2 is valid here; the limit is at fault, as 5 + 6 ends at 11, past the length of
    // 10.
    EXPECT_EQ(reason(
                  [&] {
                      (void)s->attribute("k", 2, nullptr, {5, 6});
                  }),
              "rangeLimit beyond range of attributed string");
    EXPECT_EQ(reason(
                  [&] {
                      (void)s->attributedSubstringFromRange({8, 3});
                  }),
              "range was outisde of the attributed string");
    const auto sub = s->attributedSubstringFromRange({2, 5});
    EXPECT_EQ(sub->string(), "23456");
    // Run indices are relative to the new string: the old boundaries 3 and 6 become 1 and 4.
    EXPECT_EQ(runs(*sub), "0{k=a}1{k=b}4{k=c}");
}

TEST(AttributedString, EnumerationsVisitRunsInOrderMergedOrReversed)
{
    auto s = threeRuns();
    s->addAttribute("u", 1LL, {4, 1});
    std::vector<std::pair<std::string, Range>> seen;
    // Without options, runs with equal k are joined, so the split at 4 made by u does not show.
    // The outer ranges are clipped to {2, 6}.
    s->enumerateAttribute("k", {2, 6}, 0,
                          [&](const TFAttributeValue* v, Range r, bool&)
                          { seen.emplace_back(tfDescribe(*v), r); });
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, Range>>{{"a", {2, 1}}, {"b", {3, 3}}, {"c", {6, 2}}}));
    seen.clear();
    // A range of {0, 0} stands for the whole string here.
    s->enumerateAttribute("k", {0, 0}, TFAttributedStringEnumerationLongestEffectiveRangeNotRequired,
                          [&](const TFAttributeValue* v, Range r, bool&)
                          { seen.emplace_back(tfDescribe(*v), r); });
    EXPECT_EQ(seen.size(), 5u); // one call per run
    seen.clear();
    // The block is called only where the key exists, which is why it can use *v without a null
    // check.
    s->enumerateAttribute("u", {0, 0}, 0,
                          [&](const TFAttributeValue* v, Range r, bool&)
                          { seen.emplace_back(tfDescribe(*v), r); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Range>>{{"1", {4, 1}}}));

    std::vector<Range> ranges;
    s->enumerateAttributesInRange({0, 0}, TFAttributedStringEnumerationReverse,
                                  [&](const TFAttributes&, Range r, bool& stop)
                                  {
                                      ranges.push_back(r);
                                      // Stopping takes effect after the current call, so exactly
                                      // two ranges are seen, counted from the end.
                                      stop = ranges.size() == 2;
                                  });
    EXPECT_EQ(ranges, (std::vector<Range>{{6, 4}, {5, 1}}));
    // A block that edits the string sees the later ranges shifted by the change in length.
    ranges.clear();
    s->enumerateAttributesInRange({0, 10}, 0,
                                  [&](const TFAttributes&, Range r, bool&)
                                  {
                                      ranges.push_back(r);
                                      // Inserts once only; doing it on each call would shift the
                                      // ranges again. The first range was reported before the
                                      // insertion, and the new "++" is not visited.
                                      if (ranges.size() == 1)
                                          s->replaceCharactersInRange({0, 0}, std::string("++"));
                                  });
    EXPECT_EQ(ranges, (std::vector<Range>{{0, 3}, {5, 1}, {6, 1}, {7, 1}, {8, 4}}));
}

TEST(AttributedString, CopiesEqualityAndDescriptions)
{
    const auto plain = TFAttributedString::attributedString("hey", {{"k", std::string("v")}});
    // An immutable string returns itself as its copy.
    EXPECT_EQ(plain->copy().get(), plain.get());
    const auto m = plain->mutableCopy();
    EXPECT_NE(static_cast<TFAttributedString*>(m.get()), plain.get());
    EXPECT_TRUE(m->isEqualToAttributedString(*plain));
    // Copying a mutable string makes a separate immutable one, so the edit below changes m and
    // leaves frozen equal to plain.
    const auto frozen = m->copy();
    EXPECT_NE(frozen.get(), static_cast<TFAttributedString*>(m.get()));
    EXPECT_FALSE(frozen->isKindOf<TFMutableAttributedString>());
    m->addAttribute("k", std::string("w"), {0, 1});
    EXPECT_FALSE(m->isEqualToAttributedString(*plain));
    EXPECT_TRUE(frozen->isEqualToAttributedString(*plain));
    // The edit split the text after "h", and each run is described by its attributes followed by
    // its own characters.
    EXPECT_EQ(m->description(), "{k: w}\"h\" {k: v}\"ey\"");
    EXPECT_EQ(TFAttributedString::attributedString("")->description(), "{}");
    EXPECT_EQ(m->length(), 3u);
    const TFAttributeRun run{3, {{"a", 1LL}}};
    // Looks for the ending only, which leaves whatever the description puts before it open.
    EXPECT_NE(run.description().find("index=3 attributes={a=1}>"), std::string::npos);
    // Values compare by kind and value: fonts and colours by their own equality.
    EXPECT_TRUE(tfValuesEqual(platform::Color::colorWithRed(1, 0, 0, 1), platform::Color::redColor()));
    // An integer and a floating-point value are different kinds, so they are unequal even when the
    // numbers match.
    EXPECT_FALSE(tfValuesEqual(1LL, 1.0));
}

} // namespace
