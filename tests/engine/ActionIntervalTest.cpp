// Interval actions: progress over fixed time steps, and the composites (sequence, spawn, repeat,
// delay, reverse time) with what they send their inner actions, frame by frame.

#include "ActionTestSupport.h"

#include <cstring>

using namespace actiontest;

namespace
{

// Adds nothing to ActionTest and gives the parameterised suite below a base to share. Tests hand
// the inherited events list to probes when they check the order of calls across actions, and
// nullptr when a probe's own counters and update values are enough.
class IntervalTest : public ActionTest
{
};

TEST_F(IntervalTest, ZeroDurationIsTheEpsilonAndTakesTwoFrames)
{
    auto p = Probe::make(0.f, "p", &events);
    const float d = p->duration();
    std::uint32_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // EXPECT_FLOAT_EQ accepts neighbouring floats, so the bits are compared as well. 0x34000000
    // has a zero mantissa and exponent 104 - 127 = -23, which is exactly 2^-23, the float epsilon.
    EXPECT_EQ(bits, 0x34000000u);
    EXPECT_FLOAT_EQ(d, 1.1920929e-07f);

    p->startWithTarget(node.get());
    // Five seconds is far beyond the duration, yet the first step still passes 0 and leaves the
    // action unfinished. Code that starts an action of zero length must therefore expect it to
    // live for two frames.
    p->step(5.f);
    EXPECT_EQ(p->updates, (std::vector<float>{0.f}));
    EXPECT_FALSE(p->isDone());
    p->step(1.f / 60);
    EXPECT_EQ(p->updates, (std::vector<float>{0.f, 1.f}));
    EXPECT_TRUE(p->isDone());
}

TEST_F(IntervalTest, PlainInitRefusesAndTheFactoryNeedsADuration)
{
    // A plain init has no duration to work with and reports failure, so an interval has to come
    // from a factory that supplies one.
    auto a = platform::make<GXActionInterval>();
    EXPECT_FALSE(a->init());
    auto b = GXActionInterval::actionWithDuration(2.f);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->duration(), 2.f);
    EXPECT_EQ(b->elapsed(), 0.f);
}

struct ProgressCase
{
    // The length of progress doubles as the expected frame count, so a case must list the closing
    // 1 as well as the leading 0.
    float duration;
    float dt;
    std::vector<float> progress; // what update() receives, frame by frame, until done
};

// Test names and failure reports show the case, not its bytes.
void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << "duration " << c.duration << ", step " << c.dt << ", progress";
    for (float p : c.progress)
        *os << ' ' << p;
}

class IntervalProgress : public IntervalTest, public ::testing::WithParamInterface<ProgressCase>
{
};

// The first step passes 0 whatever its time step; progress is clamped at 1; done right after 1.
TEST_P(IntervalProgress, FixedTimeSteps)
{
    const ProgressCase& c = GetParam();
    auto p = Probe::make(c.duration, "p", &events);
    // drive starts the action, steps it until it is done and then stops it, which is why one start
    // and one stop are expected further down.
    const int frames = drive(p.get(), node.get(), c.dt, 100);
    EXPECT_EQ(frames, static_cast<int>(c.progress.size()));
    // This must be an assertion that ends the test: the loop indexes both vectors by the expected
    // size and would read past the end of a shorter updates list.
    ASSERT_EQ(p->updates.size(), c.progress.size());
    for (std::size_t i = 0; i < c.progress.size(); ++i)
        EXPECT_NEAR(p->updates[i], c.progress[i], 1e-6) << "frame " << i + 1;
    EXPECT_EQ(p->starts, 1);
    EXPECT_EQ(p->stops, 1);
}

// In the second case the frames after the first reach 0.4, 0.8 and 1.2 seconds, and the last is
// clamped to 1. In the third, 10 / 2 = 5 is clamped at once. In the fourth, 0.125 / 0.5 gives
// quarters.
INSTANTIATE_TEST_SUITE_P(Steps, IntervalProgress,
                         ::testing::Values(ProgressCase{1.f, 0.25f, {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
                                           ProgressCase{1.f, 0.4f, {0.f, 0.4f, 0.8f, 1.f}},
                                           ProgressCase{2.f, 10.f, {0.f, 1.f}},
                                           ProgressCase{0.5f, 0.125f, {0.f, 0.25f, 0.5f, 0.75f, 1.f}}));

TEST_F(IntervalTest, RestartingResetsElapsedAndTheFirstTick)
{
    auto p = Probe::make(1.f, "p", &events);
    drive(p.get(), node.get(), 0.5f, 100);
    EXPECT_TRUE(p->isDone());
    // Drops the values of the first run, so the comparison at the end sees only what the restarted
    // action sends.
    p->updates.clear();
    p->startWithTarget(node.get());
    EXPECT_EQ(p->elapsed(), 0.f);
    EXPECT_FALSE(p->isDone());
    // Without a fresh first tick this step would pass 0.75. The time step of a first frame is
    // discarded on a restart just as on a first start.
    p->step(0.75f);
    EXPECT_EQ(p->updates, (std::vector<float>{0.f}));
}

// --- sequence ---------------------------------------------------------------------------------------

TEST_F(IntervalTest, SequenceSplitsAtTheFirstActionsShare)
{
    // The split is the first part's share of the whole, 1 / (1 + 3) = 0.25. Reaching it already
    // counts as the second part, whose own progress is (t - 0.25) / 0.75, so t 0.25 gives B 0 and
    // t 0.5 gives 0.333333.
    auto seq = GXSequence::actionOne(Probe::make(1.f, "A", &events), Probe::make(3.f, "B", &events));
    ASSERT_TRUE(seq);
    EXPECT_EQ(seq->duration(), 4.f);
    EXPECT_EQ(drive(seq.get(), node.get(), 1.f, 100), 5);
    EXPECT_EQ(seq->split(), 0.25f);
    // A is stopped twice: once when B takes over, and again because stopping the sequence stops
    // both parts. An action placed in a sequence must tolerate that second stop.
    EXPECT_EQ(events, (Events{"A start", "A update 0",                                // t 0
                              "A update 1", "A stop", "B start", "B update 0",        // t 0.25
                              "B update 0.333333", "B update 0.666667", "B update 1", // t 0.5 .. 1
                              "A stop", "B stop"}));
}

TEST_F(IntervalTest, SequenceEndingInAnInstantActionRunsItAtProgressOne)
{
    auto seq = GXSequence::actionOne(Probe::make(1.f, "A", &events), InstantProbe::make("I", &events));
    ASSERT_TRUE(seq);
    seq->startWithTarget(node.get());
    // The instant action adds no time, so the split is 1 / 1 and the whole range below 1 belongs
    // to A.
    EXPECT_EQ(seq->split(), 1.f);
    seq->step(0.5f);
    seq->step(0.5f);
    EXPECT_EQ(events, (Events{"A start", "A update 0", "A update 0.5"}));
    // One frame closes A and starts the instant action, whose start is where its effect happens.
    // No stop follows here because the test steps the sequence by hand and never stops it.
    seq->step(0.5f);
    EXPECT_EQ(events, (Events{"A start", "A update 0", "A update 0.5", "A update 1", "A stop", "I start"}));
    EXPECT_TRUE(seq->isDone());
}

TEST_F(IntervalTest, SequenceStartingWithAnInstantActionRunsItOnTheFirstFrame)
{
    auto seq = GXSequence::actionOne(InstantProbe::make("I", &events), Probe::make(1.f, "A", &events));
    seq->startWithTarget(node.get());
    // A split of 0 puts even the first frame in the second part. The instant action must still be
    // started and stopped on the way, or its effect would be lost.
    EXPECT_EQ(seq->split(), 0.f);
    seq->step(0.25f);
    EXPECT_EQ(events, (Events{"I start", "I stop", "A start", "A update 0"}));
}

TEST_F(IntervalTest, SequenceOfTwoInstantActionsTakesTheEpsilon)
{
    auto seq = GXSequence::actionOne(InstantProbe::make("I", &events), InstantProbe::make("J", &events));
    EXPECT_FLOAT_EQ(seq->duration(), 1.1920929e-07f);
    EXPECT_EQ(drive(seq.get(), node.get(), 1.f / 60, 100), 2);
    EXPECT_EQ(seq->split(), 0.f);
    EXPECT_EQ(events, (Events{"I start", "I stop", "J start", "I stop", "J stop"}));
}

TEST_F(IntervalTest, SequenceActionsFoldsFromTheLeft)
{
    auto a = Probe::make(1.f, "a", &events);
    auto b = Probe::make(2.f, "b", &events);
    auto c = Probe::make(3.f, "c", &events);

    // A single action comes back as itself, with no wrapper. An empty list, or one that begins
    // with nil, gives nil, so callers have to check the result.
    EXPECT_EQ(GXSequence::actions({a}), a);
    EXPECT_FALSE(GXSequence::actions({}));
    EXPECT_FALSE(GXSequence::actions({nullptr, a}));

    // The cast is needed because the fold may return a lone action of another type. Three actions
    // become ((a b) c), so c is the second part of the outer sequence and a is two levels down.
    auto folded = platform::ref_cast<GXSequence>(GXSequence::actions({a, b, c}));
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->duration(), 6.f);
    EXPECT_EQ(folded->actionAt(1), c.get());
    auto inner = dynamic_cast<GXSequence*>(folded->actionAt(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->actionAt(0), a.get());
    EXPECT_EQ(inner->actionAt(1), b.get());

    // The list ends at its first nil.
    auto upToNil = platform::ref_cast<GXSequence>(GXSequence::actions({a, b, nullptr, c}));
    ASSERT_TRUE(upToNil);
    // 1 + 2 seconds: c stands after the nil and is dropped without an error.
    EXPECT_EQ(upToNil->duration(), 3.f);
}

TEST_F(IntervalTest, SpawnActionsFoldsFromTheLeft)
{
    auto a = Probe::make(1.f, "a", nullptr);
    auto b = Probe::make(2.f, "b", nullptr);
    auto c = Probe::make(3.f, "c", nullptr);
    EXPECT_EQ(GXSpawn::actions({b}), b);
    EXPECT_FALSE(GXSpawn::actions({nullptr}));
    auto folded = platform::ref_cast<GXSpawn>(GXSpawn::actions({a, b, c}));
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->duration(), 3.f);
    // The longest action is stored as it is. The pair lasts 2 seconds against 3, so it is the pair
    // that gets wrapped in a sequence with a delay.
    EXPECT_EQ(folded->two(), c.get());
    // (a b) lasts 2 s and is padded to 3 s.
    auto padded = dynamic_cast<GXSequence*>(folded->one());
    ASSERT_TRUE(padded);
    auto inner = dynamic_cast<GXSpawn*>(padded->actionAt(0));
    ASSERT_TRUE(inner);
    // Inside the pair b is the longer one and stays bare, while a is the side that is padded.
    EXPECT_EQ(inner->two(), b.get());
}

TEST_F(IntervalTest, SequenceInsideARepeat)
{
    // A run lasts 1 second and each part takes half of it, so a step of 0.25 moves the current
    // part by 0.5.
    auto seq = GXSequence::actionOne(Probe::make(0.5f, "A", &events), Probe::make(0.5f, "B", &events));
    auto rep = GXRepeat::actionWithAction(seq, 2);
    EXPECT_EQ(rep->duration(), 2.f);
    EXPECT_EQ(drive(rep.get(), node.get(), 0.25f, 100), 9);
    // At T 1 the wrapped progress is 0, which sends the sequence back to A before the run has been
    // counted as complete. Finishing that run at T 1.25 therefore passes through A again: it is
    // set to 1 and stopped, then B is started and set to 1. Changing how the boundary is handled
    // changes this list.
    EXPECT_EQ(events,
              (Events{
                  "A start",      "A update 0",                            // t 0
                  "A update 0.5",                                          // T 0.25
                  "A update 1",   "A stop",     "B start", "B update 0",   // T 0.5
                  "B update 0.5",                                          // T 0.75
                  "B update 1",   "B stop",     "A start", "A update 0",   // T 1: on the boundary, 0
                  "A update 1",   "A stop",     "B start", "B update 1",   // T 1.25: the first run ends,
                  "A stop",       "B stop",     "A start", "A update 0.5", // the second starts
                  "A update 1",   "A stop",     "B start", "B update 0",   // T 1.5
                  "B update 0.5",                                          // T 1.75
                  "B update 1",                                            // T 2
                  "A stop",       "B stop",                                // the repeat's stop
              }));
    EXPECT_EQ(rep->total(), 2u);
}

// --- repeat -----------------------------------------------------------------------------------------

TEST_F(IntervalTest, RepeatCrossesOneBoundaryPerFrame)
{
    auto inner = Probe::make(1.f, "p", nullptr);
    auto rep = GXRepeat::actionWithAction(inner, 3);
    EXPECT_EQ(rep->duration(), 3.f);
    EXPECT_EQ(drive(rep.get(), node.get(), 0.25f, 100), 13);
    // Thirteen frames give fifteen updates. The frames at T 1.25 and T 2.25 each send two: a
    // closing 1 for the run just ended and 0.25 for the next one.
    const std::vector<float> expected{0.f, 0.25f, 0.5f, 0.75f, 0.f,  // T = 1.0 gives 0
                                      1.f, 0.25f, 0.5f, 0.75f, 0.f,  // 1, restart, 0.25
                                      1.f, 0.25f, 0.5f, 0.75f, 1.f}; // last frame: t = 1
    ASSERT_EQ(inner->updates.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(inner->updates[i], expected[i], 1e-5) << "update " << i;
    // One start at the repeat's start and one per boundary; one stop per boundary and the final one.
    EXPECT_EQ(inner->starts, 3);
    EXPECT_EQ(inner->stops, 3);
    // Two runs are counted at the boundaries and the third on the last frame, where progress
    // reaches 1.
    EXPECT_EQ(rep->total(), 3u);
}

TEST_F(IntervalTest, RepeatIsDoneOnlyWhenEveryRunCompleted)
{
    auto inner = Probe::make(1.f, "p", nullptr);
    auto rep = GXRepeat::actionWithAction(inner, 3);
    rep->startWithTarget(node.get());
    // The first step passes 0 whatever its length, so it is spent here and the long step below
    // counts in full.
    rep->step(0.f);
    // One long frame reaches progress 1 but crosses only one boundary.
    rep->step(10.f);
    // Being done depends on the number of completed runs, not on progress. With progress held at
    // 1, each further frame completes one more run: 1, 2, then 3.
    EXPECT_FALSE(rep->isDone());
    EXPECT_EQ(rep->total(), 1u);
    rep->step(1.f / 60);
    EXPECT_EQ(rep->total(), 2u);
    EXPECT_FALSE(rep->isDone());
    rep->step(1.f / 60);
    EXPECT_TRUE(rep->isDone());
}

TEST_F(IntervalTest, RepeatOfZeroRunsIsDoneAfterOneStep)
{
    auto inner = Probe::make(1.f, "p", nullptr);
    auto rep = GXRepeat::actionWithAction(inner, 0);
    // No run has to be completed, so a single frame is enough. That frame still reaches the inner
    // action with progress 0.
    EXPECT_EQ(drive(rep.get(), node.get(), 0.25f, 100), 1);
    EXPECT_EQ(inner->updates, (std::vector<float>{0.f}));
}

// An instant action inside a repeat takes effect once per run.
TEST_F(IntervalTest, RepeatOfAnInstantActionRunsItEveryTime)
{
    // The block captures this counter by reference, so it has to outlive the repeat.
    int calls = 0;
    auto rep = GXRepeat::actionWithAction(GXCallBlock::actionWithBlock([&] { ++calls; }), 3);
    EXPECT_FLOAT_EQ(rep->duration(), 1.1920929e-07f); // 3 × 0
    // The first frame is at progress 0. After it progress stays at 1 and a frame completes one
    // run, which makes 1 + 3 = 4 frames.
    EXPECT_EQ(drive(rep.get(), node.get(), 1.f / 60, 100), 4);
    EXPECT_EQ(calls, 3);
}

TEST_F(IntervalTest, RepeatActionPropertyCopies)
{
    auto rep = GXRepeat::actionWithAction(Probe::make(1.f, "p", nullptr), 2);
    auto other = Probe::make(2.f, "q", nullptr);
    rep->setAction(other.get());
    // Ends the test on null, since the lines below dereference the result. The static_cast there
    // relies on the copy having the same concrete type as the probe it was made from.
    ASSERT_TRUE(rep->action());
    EXPECT_NE(rep->action(), other.get());
    EXPECT_EQ(static_cast<Probe*>(rep->action())->name, "q");
}

// --- spawn, delay, reverse time -------------------------------------------------------------------

TEST_F(IntervalTest, SpawnPadsTheShorterActionWithADelay)
{
    auto a = Probe::make(1.f, "A", nullptr);
    auto b = Probe::make(3.f, "B", nullptr);
    auto spawn = GXSpawn::actionOne(a, b);
    EXPECT_EQ(spawn->duration(), 3.f);
    auto padded = dynamic_cast<GXSequence*>(spawn->one());
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->actionAt(0), a.get());
    auto delay = dynamic_cast<GXDelayTime*>(padded->actionAt(1));
    ASSERT_TRUE(delay);
    // The delay lasts the difference, 3 - 1 = 2 seconds, so both sides span the same time.
    EXPECT_EQ(delay->duration(), 2.f);
    EXPECT_EQ(spawn->two(), b.get());

    EXPECT_EQ(drive(spawn.get(), node.get(), 0.5f, 100), 7);
    // A reaches its end at a third of the spawn.
    EXPECT_EQ(a->updates, (std::vector<float>{0.f, 0.5f, 1.f}));
    EXPECT_EQ(a->stops, 2); // when the padding delay begins, and the spawn's stop
    ASSERT_EQ(b->updates.size(), 7u);
    EXPECT_NEAR(b->updates[1], 1.f / 6, 1e-6);
    EXPECT_EQ(b->updates.back(), 1.f);

    // Padding goes on the other side when the first is longer.
    auto longerFirst = GXSpawn::actionOne(Probe::make(2.f, "C", nullptr), Probe::make(0.5f, "D", nullptr));
    EXPECT_EQ(longerFirst->duration(), 2.f);
    EXPECT_TRUE(dynamic_cast<Probe*>(longerFirst->one()));
    EXPECT_TRUE(dynamic_cast<GXSequence*>(longerFirst->two()));
}

TEST_F(IntervalTest, DelayChangesNothing)
{
    node->setPosition(CGPointMake(3, 4));
    auto delay = GXDelayTime::actionWithDuration(1.f);
    EXPECT_EQ(drive(delay.get(), node.get(), 0.25f, 100), 5);
    EXPECT_EQ(node->position(), CGPointMake(3, 4));
}

TEST_F(IntervalTest, ReverseTimeRunsBackwards)
{
    // A moving probe sets x to 100 times its progress, so the node's position shows which end of
    // the action is in effect.
    auto move = Probe::make(1.f, "m", nullptr, /*moves=*/true);
    auto back = GXReverseTime::actionWithAction(move);
    EXPECT_EQ(back->duration(), 1.f);
    back->startWithTarget(node.get());
    // Reverse time passes 1 - t to the inner action. The first frame has t 0 whatever its step,
    // hence 1, and the four steps that follow give 0.75 down to 0.
    back->step(0.25f);
    EXPECT_EQ(node->position().x, 100.f); // the end state at its first frame
    for (int i = 0; i < 4; ++i)
        back->step(0.25f);
    EXPECT_TRUE(back->isDone());
    EXPECT_EQ(node->position().x, 0.f); // the start state at its last
    EXPECT_EQ(move->updates, (std::vector<float>{1.f, 0.75f, 0.5f, 0.25f, 0.f}));
    back->stop();
    EXPECT_EQ(move->stops, 1);
}

// A sequence run backwards goes from its second part to its first.
TEST_F(IntervalTest, ReverseTimeOfASequence)
{
    auto seq = GXSequence::actionOne(Probe::make(1.f, "A", &events), Probe::make(1.f, "B", &events));
    auto back = GXReverseTime::actionWithAction(seq);
    drive(back.get(), node.get(), 0.5f, 100);
    // Starting at 1 makes the sequence pass over A in full before it enters B. On the way back it
    // sends B a closing 1 before A takes over, so B shows its end state once more at t 0.25,
    // although it had just reached 0.
    EXPECT_EQ(events, (Events{"A start", "A update 1", "A stop", "B start", "B update 1", // t 1
                              "B update 0.5", "B update 0",                               // t 0.75, 0.5
                              "B update 1", "B stop", "A start", "A update 0.5",          // t 0.25
                              "A update 0",                                               // t 0
                              "A stop", "B stop"}));
}

// --- reverses and copies ----------------------------------------------------------------------------

std::string probeName(GXFiniteTimeAction* a)
{
    // Casting null gives null, so a missing action and one that is not a probe both yield "?" and
    // the comparison fails without a crash.
    auto* p = dynamic_cast<Probe*>(a);
    return p ? p->name : "?";
}

TEST_F(IntervalTest, ReverseOfEachComposite)
{
    auto a = Probe::make(1.f, "a", nullptr);
    auto b = Probe::make(2.f, "b", nullptr);

    // The parts swap places and each is reversed itself; a probe marks its reverse with an
    // apostrophe.
    auto seq = platform::ref_cast<GXSequence>(GXSequence::actionOne(a, b)->reverse());
    ASSERT_TRUE(seq);
    EXPECT_EQ(probeName(seq->actionAt(0)), "b'");
    EXPECT_EQ(probeName(seq->actionAt(1)), "a'");

    auto spawn = platform::ref_cast<GXSpawn>(GXSpawn::actionOne(a, b)->reverse());
    ASSERT_TRUE(spawn);
    EXPECT_EQ(spawn->duration(), 2.f);
    // The padding delay is reversed in place: (a, delay) becomes (delay, a').
    auto padded = dynamic_cast<GXSequence*>(spawn->one());
    ASSERT_TRUE(padded);
    EXPECT_TRUE(dynamic_cast<GXDelayTime*>(padded->actionAt(0)));
    EXPECT_EQ(probeName(padded->actionAt(1)), "a'");
    EXPECT_EQ(probeName(spawn->two()), "b'");

    auto rep = platform::ref_cast<GXRepeat>(GXRepeat::actionWithAction(a, 4)->reverse());
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->times(), 4u);
    EXPECT_EQ(probeName(rep->action()), "a'");

    auto delay = platform::ref_cast<GXDelayTime>(GXDelayTime::actionWithDuration(1.5f)->reverse());
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->duration(), 1.5f);

    auto rt = GXReverseTime::actionWithAction(a);
    // Undoing a reversal gives a copy of the wrapped action as it was, not a reversed one, which
    // is why the name has no apostrophe.
    auto undone = rt->reverse();
    EXPECT_EQ(probeName(undone.get()), "a");
    EXPECT_NE(undone.get(), a.get());

    // A kind without a reverse has none, and neither has a composite of it.
    auto plain = GXActionInterval::actionWithDuration(1.f);
    EXPECT_FALSE(plain->reverse());
    EXPECT_FALSE(GXSequence::actionOne(plain, a)->reverse());
}

TEST_F(IntervalTest, CopiesAreDeepAndUnstarted)
{
    auto a = Probe::make(1.f, "a", nullptr);
    auto b = Probe::make(2.f, "b", nullptr);
    auto seq = GXSequence::actionOne(a, b);
    seq->setTag(7);
    // Gives the source a target as well as a tag, so the checks below can tell that the copy takes
    // over neither.
    seq->startWithTarget(node.get());
    auto copy = gxCopyAction(seq.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), -1);
    EXPECT_EQ(copy->target(), nullptr);
    EXPECT_EQ(copy->duration(), 3.f);
    EXPECT_NE(copy->actionAt(0), a.get());
    EXPECT_EQ(probeName(copy->actionAt(0)), "a");
    EXPECT_EQ(probeName(copy->actionAt(1)), "b");

    // The temporary repeat lives until the end of this statement, so it is still there while the
    // copy is made. The same holds for the spawn and the reverse time below.
    auto rep = gxCopyAction(GXRepeat::actionWithAction(a, 3).get());
    EXPECT_EQ(rep->times(), 3u);
    EXPECT_NE(rep->action(), a.get());

    auto spawn = gxCopyAction(GXSpawn::actionOne(a, b).get());
    EXPECT_EQ(spawn->duration(), 2.f);
    EXPECT_NE(spawn->two(), b.get());

    auto rt = gxCopyAction(GXReverseTime::actionWithAction(a).get());
    EXPECT_NE(rt->action(), a.get());

    auto delay = GXDelayTime::actionWithDuration(0.5f)->copy();
    EXPECT_TRUE(dynamic_cast<GXDelayTime*>(delay.get()));
}

TEST_F(IntervalTest, CompositesOfNilAreNil)
{
    auto a = Probe::make(1.f, "a", nullptr);
    EXPECT_FALSE(GXSequence::actionOne(a, nullptr));
    EXPECT_FALSE(GXSpawn::actionOne(nullptr, a));
    EXPECT_FALSE(GXRepeat::actionWithAction(nullptr, 2));
    EXPECT_FALSE(GXReverseTime::actionWithAction(nullptr));
}

} // namespace
