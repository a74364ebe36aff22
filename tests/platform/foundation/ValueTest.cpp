/*
 * Checks the base pieces other code builds on: counted references, kind tests, callbacks bound to
 * an object and a method, reading numbers from text, and the Value and Dictionary containers. The
 * tests stand alone, apart from a static count of live objects that has to be back at zero
 * whenever a test ends.
 */
#include "platform/foundation/Value.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TargetAction.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct Counted : Object
{
    // Derived objects count here too, since their constructor runs this one.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

struct Derived : Counted
{
};

} // namespace

TEST(ObjectTest, RefCountsAndFreesAtLastRelease)
{
    {
        Ref<Counted> a = make<Counted>();
        EXPECT_EQ(a->retainCount(), 1);
        Ref<Counted> b = a;
        EXPECT_EQ(a->retainCount(), 2);
        b.reset();
        EXPECT_EQ(a->retainCount(), 1);
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ObjectTest, KindTestsAndCasts)
{
    // The reference is typed as the base while the object is Derived; the tests go by the object.
    // A cast that does not fit gives a null reference.
    Ref<Counted> base = make<Derived>();
    EXPECT_TRUE(base->isKindOf<Derived>());
    EXPECT_TRUE(ref_cast<Derived>(base));
    Ref<Counted> plain = make<Counted>();
    EXPECT_FALSE(ref_cast<Derived>(plain));
}

namespace
{
struct Receiver
{
    int sum = 0;
    void add(int v) { sum += v; }
    void sub(int v) { sum -= v; }
};
} // namespace

TEST(TargetActionTest, ComparesByTargetAndMethod)
{
    Receiver r1, r2;
    // c differs from a in method alone and d in target alone, so equality needs both to match. The
    // calls give 5 - 2 = 3 on r1.
    TargetAction<void(int)> a(&r1, &Receiver::add), b(&r1, &Receiver::add), c(&r1, &Receiver::sub),
        d(&r2, &Receiver::add);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    a(5);
    c(2);
    EXPECT_EQ(r1.sum, 3);
}

struct NumericCase
{
    const char* text;
    int asInt;
    double asDouble;
    bool asBool;
    friend void PrintTo(const NumericCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class NumericTextTest : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(NumericTextTest, ReadsAsThePlatformDoes)
{
    const NumericCase& c = GetParam();
    EXPECT_EQ(intValue(c.text), c.asInt) << c.text;
    EXPECT_DOUBLE_EQ(doubleValue(c.text), c.asDouble) << c.text;
    EXPECT_EQ(boolValue(c.text), c.asBool) << c.text;
}

// Reading takes the leading number and drops the rest. In 1e3 the integer reading stops at the e
// and gives 1, while the double takes the exponent and gives 1000. 99999999999 is clamped to the
// largest 32-bit int, and .5 is false although its double is not zero.
INSTANTIATE_TEST_SUITE_P(Table, NumericTextTest,
                         ::testing::Values(NumericCase{"42", 42, 42, true},
                                           NumericCase{"  -7x", -7, -7, true},
                                           NumericCase{"+3.75", 3, 3.75, true}, NumericCase{"", 0, 0, false},
                                           NumericCase{"abc", 0, 0, false}, NumericCase{"YES", 0, 0, true},
                                           NumericCase{"true", 0, 0, true}, NumericCase{"no", 0, 0, false},
                                           NumericCase{"0", 0, 0, false}, NumericCase{"007", 7, 7, true},
                                           NumericCase{"1e3", 1, 1000, true},
                                           NumericCase{"0x10", 0, 0, false}, NumericCase{"inf", 0, 0, false},
                                           NumericCase{".5", 0, 0.5, false},
                                           NumericCase{"99999999999", 2147483647, 99999999999.0, true}));

TEST(ValueTest, DictionaryKeepsInsertionOrderAndReplacesInPlace)
{
    Dictionary d{{"b", 1}, {"a", 2}, {"c", 3}};
    d.set("a", 20);
    d.set("d", 4);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(d["a"].intValue(), 20);
    // Removing b shifts the entries behind it, so looking up c must still find 3 at its new place.
    EXPECT_TRUE(d.remove("b"));
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(d["c"].intValue(), 3);
    EXPECT_TRUE(d["missing"].isNull());
}

TEST(ValueTest, ReadingsWorkAcrossKinds)
{
    Value s("12.5"), i(7), r(2.5), b(true);
    EXPECT_EQ(s.intValue(), 12);
    EXPECT_FLOAT_EQ(s.floatValue(), 12.5f);
    EXPECT_EQ(i.stringValue(), "7");
    EXPECT_EQ(r.stringValue(), "2.5");
    EXPECT_EQ(r.intValue(), 2);
    EXPECT_TRUE(b.boolValue());
    EXPECT_EQ(Value().intValue(), 0);
}

TEST(ValueTest, CopiesAreDeep)
{
    Value v(Dictionary{{"list", Array{1, 2}}});
    Value copy = v;
    // Changing the copy must leave v with its two items; a shared dictionary would show 1 in both.
    copy.mutableDictionary().set("list", Array{3});
    EXPECT_EQ(v["list"].count(), 2u);
    EXPECT_EQ(copy["list"].count(), 1u);
    EXPECT_FALSE(v == copy);
    EXPECT_EQ(v, Value(Dictionary{{"list", Array{1, 2}}}));
}
