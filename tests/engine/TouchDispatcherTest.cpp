/*
 * Drives the shared touch dispatcher with hand-made touches and checks which delegates hear of
 * them, in what order and in which phase. Recording delegates append one string per message to a
 * log in the fixture, and the tests compare that log with the exact sequence expected, clearing it
 * between phases. The dispatcher is a singleton, so the fixture empties it around each test and
 * switches dispatching back on; otherwise registrations or the flag would leak into the next test.
 */
#include "EngineTestSupport.h"

#include "engine/touch/GXTouchDispatcher.h"

#include "platform/ui/Touch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Ref;
using platform::Touch;

namespace
{

// Implements both delegate protocols, so one object can be registered as targeted, as standard, or
// as both. The case of the logged verb tells the routes apart: "menu.began1" is a targeted message
// for one touch, "layer.Began2" a standard message for a set.
class Delegate : public platform::Object, public GXTargetedTouchDelegate, public GXStandardTouchDelegate
{
public:
    Delegate(std::string name, std::vector<std::string>* log, bool claims = true)
        : name(std::move(name)), log(log), claims(claims)
    {
    }

    // Logs before running the hook, so the entry stands even if the hook changes the
    // registrations. The answer is read after the hook and decides whether this delegate claims
    // the touch.
    bool gxTouchBegan(Touch* touch, platform::Event*) override
    {
        log->push_back(name + ".began" + id(touch));
        if (onBegan)
            onBegan();
        return claims;
    }
    void gxTouchMoved(Touch* touch, platform::Event*) override
    {
        log->push_back(name + ".moved" + id(touch));
    }
    void gxTouchEnded(Touch* touch, platform::Event*) override
    {
        log->push_back(name + ".ended" + id(touch));
    }
    void gxTouchCancelled(Touch* touch, platform::Event*) override
    {
        log->push_back(name + ".cancelled" + id(touch));
    }
    void gxTouchesBegan(const GXTouchSet& t, platform::Event*) override
    {
        log->push_back(name + ".Began" + ids(t));
    }
    void gxTouchesMoved(const GXTouchSet& t, platform::Event*) override
    {
        log->push_back(name + ".Moved" + ids(t));
    }
    void gxTouchesEnded(const GXTouchSet& t, platform::Event*) override
    {
        log->push_back(name + ".Ended" + ids(t));
    }
    void gxTouchesCancelled(const GXTouchSet& t, platform::Event*) override
    {
        log->push_back(name + ".Cancelled" + ids(t));
    }
    int targetedTouchSelectors() const override { return targetedBits; }
    int standardTouchSelectors() const override { return standardBits; }

    static std::string id(const Touch* t) { return std::to_string(t->finger()); }
    // Joins finger numbers without a separator, in the set's iteration order: fingers 1 and 2 give
    // "12". Keep fingers to one digit, or entries become ambiguous.
    static std::string ids(const GXTouchSet& set)
    {
        std::string s;
        for (const Touch* t : set)
            s += id(t);
        return s;
    }

    std::string name;
    // Not owned. It points at the fixture's log, which must outlive every registration of this
    // delegate.
    std::vector<std::string>* log;
    bool claims;
    int targetedBits = 15, standardBits = 15;
    // Optional hook for changing registrations from inside a running dispatch.
    std::function<void()> onBegan;
};

class TouchDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { dispatcher()->removeAllDelegates(); }
    void TearDown() override
    {
        dispatcher()->removeAllDelegates();
        dispatcher()->setDispatchEvents(true);
    }

    static GXTouchDispatcher* dispatcher() { return GXTouchDispatcher::sharedDispatcher(); }
    Ref<Delegate> delegate(const std::string& name, bool claims = true)
    {
        return platform::make<Delegate>(name, &log, claims);
    }
    Ref<Touch> touch(int finger)
    {
        return platform::make<Touch>(finger, nullptr, platform::Point{1, 2}, 0.0, 1u);
    }

    void began(const GXTouchSet& s) { dispatcher()->touchesBegan(s, event.get()); }
    void moved(const GXTouchSet& s) { dispatcher()->touchesMoved(s, event.get()); }
    void ended(const GXTouchSet& s) { dispatcher()->touchesEnded(s, event.get()); }

    std::vector<std::string> log;
    // Carries no touches of its own; the delegates here look only at the touches passed beside it.
    Ref<platform::Event> event = platform::make<platform::Event>(0.0, std::vector<Ref<Touch>>{});
};

TEST_F(TouchDispatcherTest, LowerPriorityIsAskedFirstAndASwallowedClaimStopsThere)
{
    auto menu = delegate("menu"), layer = delegate("layer");
    dispatcher()->addTargetedDelegate(layer.get(), 0, true);
    // Registered second but with the lower number, so the order in the log comes from priority and
    // not from insertion.
    dispatcher()->addTargetedDelegate(menu.get(), -128, true);
    auto t = touch(1);
    began({t.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began1"}));

    log.clear();
    // Changes only the answer to later touches. Touch 1 was claimed while this was true and stays
    // with the menu.
    menu->claims = false;
    auto u = touch(2);
    began({u.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began2", "layer.began2"}));

    log.clear();
    moved({t.get(), u.get()});
    ended({t.get(), u.get()});
    // Moved and ended follow the claim made at began: finger 1 goes to the menu alone, finger 2 to
    // the layer alone, although both arrive in one set.
    EXPECT_EQ(log, (std::vector<std::string>{"menu.moved1", "layer.moved2", "menu.ended1", "layer.ended2"}));
}

TEST_F(TouchDispatcherTest, AClaimWithoutSwallowingLetsTheTouchGoOn)
{
    auto first = delegate("first"), second = delegate("second"), standard = delegate("std");
    dispatcher()->addTargetedDelegate(first.get(), 1, false);
    dispatcher()->addTargetedDelegate(second.get(), 2, false);
    // Priority 0 is lower than 1 and 2, yet this delegate is served last: targeted delegates come
    // before standard ones whatever their priorities.
    dispatcher()->addStandardDelegate(standard.get(), 0);
    auto t = touch(1);
    began({t.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"first.began1", "second.began1", "std.Began1"}));
    log.clear();
    ended({t.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"first.ended1", "second.ended1", "std.Ended1"}));
}

TEST_F(TouchDispatcherTest, SwallowedTouchesAreWithheldFromStandardDelegatesInEveryPhase)
{
    auto menu = delegate("menu"), layer = delegate("layer");
    dispatcher()->addTargetedDelegate(menu.get(), -128, true);
    dispatcher()->addStandardDelegate(layer.get(), 0);
    auto a = touch(1), b = touch(2);

    menu->claims = true;
    // Finger 1 is claimed and swallowed, so the standard layer gets no began for it; finger 2 is
    // refused and passes through.
    began({a.get()});
    menu->claims = false;
    began({b.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"menu.began1", "menu.began2", "layer.Began2"}));

    log.clear();
    // A mixed set is split: the swallowed finger 1 is taken out and the layer receives a set
    // holding only finger 2.
    moved({a.get(), b.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"menu.moved1", "layer.Moved2"}));

    log.clear();
    moved({a.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"menu.moved1"})) << "everything swallowed: no standard message";
}

TEST_F(TouchDispatcherTest, AnEndedTouchIsNoLongerClaimed)
{
    auto d = delegate("d");
    dispatcher()->addTargetedDelegate(d.get(), 0, true);
    auto t = touch(1);
    began({t.get()});
    ended({t.get()});
    log.clear();
    // The claim was dropped at ended, so further phases of the same object find no targeted
    // delegate to go to.
    moved({t.get()});
    ended({t.get()});
    EXPECT_TRUE(log.empty()) << "the same touch object comes back unclaimed";
    // Must stop the test on failure, because the next lines index the first handler.
    ASSERT_EQ(dispatcher()->targetedHandlers().size(), 1u);
    EXPECT_TRUE(dispatcher()->targetedHandlers()[0]->claimedTouches().empty());

    // Claims the touch again to show that cancelling releases a claim just as ending does.
    began({t.get()});
    dispatcher()->touchesCancelled({t.get()}, event.get());
    EXPECT_TRUE(dispatcher()->targetedHandlers()[0]->claimedTouches().empty());
}

TEST_F(TouchDispatcherTest, ANewDelegateOfEqualPriorityIsServedFirst)
{
    auto old = delegate("old"), young = delegate("young");
    dispatcher()->addStandardDelegate(old.get(), 0);
    dispatcher()->addStandardDelegate(young.get(), 0);
    auto t = touch(1);
    began({t.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"young.Began1", "old.Began1"}));
}

TEST_F(TouchDispatcherTest, ChangesDuringADispatchWaitForItsEnd)
{
    auto leaver = delegate("leaver", false), next = delegate("next", false), newcomer = delegate("new");
    dispatcher()->addTargetedDelegate(leaver.get(), 0, true);
    dispatcher()->addTargetedDelegate(next.get(), 1, true);
    // Captures by reference, so the hook adds no retain to the leaver; a captured copy of the Ref
    // would upset the retain count checked below.
    leaver->onBegan = [&]
    {
        dispatcher()->removeDelegate(leaver.get());
        dispatcher()->addTargetedDelegate(newcomer.get(), -5, true);
    };
    auto a = touch(1), b = touch(2);
    // Two touches in one set: the hook fires on finger 1, and finger 2 then shows that the handler
    // list has not changed yet. It fires again on finger 2, so both changes are requested twice.
    began({a.get(), b.get()});
    EXPECT_EQ(log, (std::vector<std::string>{"leaver.began1", "next.began1", "leaver.began2", "next.began2"}))
        << "the leaver stays for the whole dispatch, the newcomer gets none of it";
    // The one remaining reference is the local Ref, which shows that the dispatcher has let go.
    EXPECT_EQ(leaver->retainCount(), 1) << "removed once the dispatch ended";
    log.clear();
    auto c = touch(3);
    began({c.get()});
    // The newcomer claims and swallows, so one entry is expected even if it was registered twice.
    EXPECT_EQ(log, (std::vector<std::string>{"new.began3"}));
}

TEST_F(TouchDispatcherTest, RemovingEverythingDuringADispatchWinsOverAdditions)
{
    auto d = delegate("d", false), added = delegate("added");
    dispatcher()->addTargetedDelegate(d.get(), 0, true);
    // The addition is requested first and the removal second, within one dispatch; afterwards
    // neither the old handler nor the pending one may remain.
    d->onBegan = [&]
    {
        dispatcher()->addStandardDelegate(added.get(), 0);
        dispatcher()->removeAllDelegates();
    };
    auto t = touch(1);
    began({t.get()});
    EXPECT_TRUE(dispatcher()->targetedHandlers().empty());
    EXPECT_TRUE(dispatcher()->standardHandlers().empty());
}

TEST_F(TouchDispatcherTest, RemoveDelegateTakesOneRegistrationOfEachKind)
{
    auto d = delegate("d");
    dispatcher()->addTargetedDelegate(d.get(), 0, false);
    dispatcher()->addTargetedDelegate(d.get(), 1, false);
    dispatcher()->addStandardDelegate(d.get(), 0);
    // Takes away the targeted registration at priority 0 and the standard one, leaving the
    // targeted one at priority 1.
    dispatcher()->removeDelegate(d.get());
    EXPECT_EQ(dispatcher()->targetedHandlers().size(), 1u);
    EXPECT_EQ(dispatcher()->targetedHandlers()[0]->priority(), 1);
    EXPECT_TRUE(dispatcher()->standardHandlers().empty());
    dispatcher()->removeDelegate(nullptr);
    // Null and a delegate that was never registered are both ignored. The temporary Ref lives
    // until the call returns, so the pointer is valid throughout.
    dispatcher()->removeDelegate(delegate("stranger").get());
    EXPECT_EQ(dispatcher()->targetedHandlers().size(), 1u);
}

TEST_F(TouchDispatcherTest, OnlyTheAnsweredPhasesAreSent)
{
    auto d = delegate("d"), s = delegate("s");
    d->targetedBits = kGXTouchEndedBit; // no moved message
    s->standardBits = kGXTouchMovedBit;
    dispatcher()->addTargetedDelegate(d.get(), 0, false);
    dispatcher()->addStandardDelegate(s.get(), 0);
    auto t = touch(1);
    began({t.get()});
    moved({t.get()});
    ended({t.get()});
    // A targeted began is sent even though the mask holds only the ended bit, since its answer
    // settles the claim. The standard delegate has no such exception and hears only moved.
    EXPECT_EQ(log, (std::vector<std::string>{"d.began1", "s.Moved1", "d.ended1"}));
}

TEST_F(TouchDispatcherTest, EventsAreDroppedWhileDispatchingIsOff)
{
    auto d = delegate("d");
    dispatcher()->addStandardDelegate(d.get(), 0);
    dispatcher()->setDispatchEvents(false);
    auto t = touch(1);
    began({t.get()});
    EXPECT_TRUE(log.empty());
    dispatcher()->setDispatchEvents(true);
    began({t.get()});
    // One entry, not two: the touch sent while dispatching was off is dropped, not queued for
    // later.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TouchDispatcherTest, ObjectsWithoutTheProtocolAreNotRegistered)
{
    // A bare object implements neither touch protocol, so both kinds of registration must refuse
    // it, as they do null.
    auto plain = platform::make<platform::Object>();
    dispatcher()->addStandardDelegate(plain.get(), 0);
    dispatcher()->addTargetedDelegate(plain.get(), 0, true);
    dispatcher()->addStandardDelegate(nullptr, 0);
    EXPECT_TRUE(dispatcher()->standardHandlers().empty());
    EXPECT_TRUE(dispatcher()->targetedHandlers().empty());
}

} // namespace
