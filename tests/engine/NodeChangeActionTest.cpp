// Interval actions that change one property of a node: rotation, moves, jumps, Bezier curves,
// scale, blinking, opacity, colour and the displayed frame.

#include "ActionTestSupport.h"

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXActionNodeChange.h"
#include "engine/core/GXDirector.h"
#include "engine/core/GXScene.h"
#include "engine/core/GXSprite.h"
#include "engine/core/GXSpriteFrame.h"
#include "engine/nodes/GXLayer.h"

#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using actiontest::ActionTest;
using actiontest::drive;
using platform::Ref;
using platform::ref_cast;

namespace
{

// The target's state after every step of a run with a fixed time step, the first step included.
template <class Read> auto stepsOf(GXAction* action, GXNode* target, float dt, Read read)
{
    // The element type is whatever read returns, so one helper serves rotations and positions
    // alike.
    std::vector<decltype(read())> seen;
    action->startWithTarget(target);
    // The cap of 100 steps keeps an action that never finishes from hanging the test. Such a run
    // leaves the loop without stop(), and the callers' size checks then fail.
    for (int frame = 0; frame < 100; ++frame)
    {
        action->step(dt);
        // The reading comes before the isDone() check, so the finishing step is recorded too. A 1
        // s action at 0.25 s gives five readings, at 0, 0.25, 0.5, 0.75 and 1, because the first
        // step lands at time zero.
        seen.push_back(read());
        if (action->isDone())
        {
            action->stop();
            break;
        }
    }
    return seen;
}

// A node that shows a colour, without needing a texture.
class ColourNode : public GXNode, public GXRGBAProtocol
{
public:
    static Ref<ColourNode> make()
    {
        auto n = platform::make<ColourNode>();
        n->init();
        return n;
    }
    gxColor3B color() const override { return color_; }
    void setColor(gxColor3B c) override { color_ = c; }
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte o) override { opacity_ = o; }
    // Stored exactly as written, with no clamping or scaling, so a reading is the very value the
    // action computed.
    gxColor3B color_{255, 255, 255};
    GLubyte opacity_ = 255;
};

// A start and a target rotation with the expected course between them. The turn and the finish are
// listed separately because the start may be reduced before the turn is chosen.
struct RotateCase
{
    float from, to;
    float turn;   // the signed turn taken
    float finish; // the rotation at the end
};

// GoogleTest finds this overload through the argument's type and uses it in failure messages,
// where it would otherwise dump the struct's bytes.
void PrintTo(const RotateCase& c, std::ostream* os)
{
    *os << "from " << c.from << " to " << c.to;
}

class RotateToTest : public ActionTest, public testing::WithParamInterface<RotateCase>
{
};

TEST_P(RotateToTest, TakesTheShortWayFromTheReducedStart)
{
    const RotateCase& c = GetParam();
    node->setRotation(c.from);
    auto rotate = GXRotateTo::actionWithDuration(1, c.to);
    const std::vector<float> seen = stepsOf(rotate.get(), node.get(), 0.5f, [&] { return node->rotation(); });
    // Steps of 0.5 over 1 s read the start, the middle and the end. The assertion stops the test
    // before a shorter vector is indexed.
    ASSERT_EQ(seen.size(), 3u);
    // The turn is measured from the first reading, not from c.from: a start of 730 is already 10
    // by then, and the turn of -10 ends at 0.
    EXPECT_FLOAT_EQ(seen[2] - seen[0], c.turn);
    EXPECT_FLOAT_EQ(seen[1], seen[0] + c.turn / 2);
    EXPECT_FLOAT_EQ(seen[2], c.finish);
}

// The start is reduced by whole turns but keeps its sign, so -350 stays -350. Its distance to 10
// is 360, which one adjustment makes 0, hence no turn. From 190 to 0 the distance -190 becomes
// 170, which ends at 360 rather than 0. A distance of exactly 180, as from -10 to 170, is left as
// it is.
INSTANTIATE_TEST_SUITE_P(Cases, RotateToTest,
                         testing::Values(RotateCase{350, 10, 20, 370}, RotateCase{10, 350, -20, -10},
                                         // One adjustment of 360 only: 720 - 0 becomes a turn of 360.
                                         RotateCase{0, 720, 360, 360}, RotateCase{730, 0, -10, 0},
                                         RotateCase{-350, 10, 0, -350}, RotateCase{-10, 170, 180, 170},
                                         RotateCase{190, 0, 170, 360}));

TEST_F(ActionTest, RotateByMoveByAndScaleByAreRelativeAndReverse)
{
    node->setRotation(30);
    drive(GXRotateBy::actionWithDuration(1, 90).get(), node.get(), 0.5f, 10);
    EXPECT_FLOAT_EQ(node->rotation(), 120);
    // The reverse is a new action that turns by -90 from wherever the node stands now, so 120 goes
    // back to 30.
    drive(ref_cast<GXActionInterval>(GXRotateBy::actionWithDuration(1, 90)->reverse()).get(), node.get(),
          0.5f, 10);
    EXPECT_FLOAT_EQ(node->rotation(), 30);

    node->setPosition(CGPointMake(5, 5));
    auto move = GXMoveBy::actionWithDuration(1, CGPointMake(100, 0));
    // The sequence needs a second action object for its second half, hence the copy. That copy
    // starts where the first move ended: 5 + 100 + 100 = 205.
    auto twice = GXSequence::actionOne(move, gxCopyAction(move.get()));
    drive(twice.get(), node.get(), 0.25f, 20);
    EXPECT_EQ(node->position(), CGPointMake(205, 5));
    // Undoes a single move, not the whole sequence: 205 - 100 = 105.
    drive(ref_cast<GXActionInterval>(move->reverse()).get(), node.get(), 0.25f, 20);
    EXPECT_EQ(node->position(), CGPointMake(105, 5));

    node->setScale(1.5f);
    // The factor multiplies the scale found at the start: 1.5 x 2 = 3. Its reverse multiplies by
    // 1/2 and gives 1.5 again.
    auto scale = GXScaleBy::actionWithDuration(1, 2);
    drive(scale.get(), node.get(), 0.5f, 10);
    EXPECT_FLOAT_EQ(node->scaleX(), 3);
    EXPECT_FLOAT_EQ(node->scaleY(), 3);
    drive(ref_cast<GXActionInterval>(scale->reverse()).get(), node.get(), 0.5f, 10);
    EXPECT_FLOAT_EQ(node->scale(), 1.5f);

    node->setPosition(CGPointMake(0, 0));
    drive(GXMoveTo::actionWithDuration(1, CGPointMake(-40, 60)).get(), node.get(), 0.5f, 10);
    EXPECT_EQ(node->position(), CGPointMake(-40, 60));
    // The two axes take separate targets, which is why they are read through scaleX() and scaleY()
    // and not through scale().
    drive(GXScaleTo::actionWithDuration(1, 0.5f, 4).get(), node.get(), 0.5f, 10);
    EXPECT_FLOAT_EQ(node->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->scaleY(), 4);
    // A move to an absolute point has no reverse, and the empty reference says so. Callers have to
    // test the result before they use it.
    EXPECT_FALSE(GXMoveTo::actionWithDuration(1, CGPointMake(1, 1))->reverse());
}

TEST_F(ActionTest, JumpPositionsAtQuarterSteps)
{
    node->setPosition(CGPointMake(10, 20));
    // Two hops in one second take half a second each, so quarter steps fall alternately on a peak
    // and on the ground. At 0.25 the node is at x = 10 + 25 = 35 and y = 20 + 50 = 70.
    auto jump = GXJumpBy::actionWithDuration(1, CGPointMake(100, 0), 50, 2);
    const std::vector<CGPoint> seen =
        stepsOf(jump.get(), node.get(), 0.25f, [&] { return node->position(); });
    const std::vector<CGPoint> want{{10, 20}, {35, 70}, {60, 20}, {85, 70}, {110, 20}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_FLOAT_EQ(seen[i].x, want[i].x) << "step " << i;
        EXPECT_FLOAT_EQ(seen[i].y, want[i].y) << "step " << i;
    }

    // No hops: a straight line. JumpTo measures to an absolute point.
    node->setPosition(CGPointMake(0, 0));
    drive(GXJumpBy::actionWithDuration(1, CGPointMake(0, 40), 50, 0).get(), node.get(), 0.5f, 10);
    EXPECT_EQ(node->position(), CGPointMake(0, 40));
    // The node stands at (0, 40) here, so the action has to work out an offset of (7, -31) itself
    // to land on (7, 9).
    auto to = GXJumpTo::actionWithDuration(1, CGPointMake(7, 9), 30, 3);
    drive(to.get(), node.get(), 0.25f, 10);
    EXPECT_EQ(node->position(), CGPointMake(7, 9));
    // The reverse moves by (-4, -5) from the point just reached: (7, 9) becomes (3, 4).
    auto back =
        ref_cast<GXActionInterval>(GXJumpBy::actionWithDuration(1, CGPointMake(4, 5), 10, 1)->reverse());
    drive(back.get(), node.get(), 0.25f, 10);
    EXPECT_EQ(node->position(), CGPointMake(3, 4));
}

TEST_F(ActionTest, BezierPositionsAtQuarterStepsAndItsReverseWalksBack)
{
    node->setPosition(CGPointMake(10, 10));
    gxBezierConfig config{};
    // For the relative curve the control points and the end are offsets from the start position,
    // so the node ends at (10, 10) + (100, 0).
    config.controlPoint_1 = CGPointMake(0, 100);
    config.controlPoint_2 = CGPointMake(100, 100);
    config.endPosition = CGPointMake(100, 0);
    auto curve = GXBezierBy::actionWithDuration(1, config);
    const std::vector<CGPoint> seen =
        stepsOf(curve.get(), node.get(), 0.25f, [&] { return node->position(); });
    // x: 300 t^2 (1 - t) + 100 t^3; y: 300 t (1 - t)^2 + 300 t^2 (1 - t); from (10, 10).
    const std::vector<CGPoint> want{{10, 10}, {25.625f, 66.25f}, {60, 85}, {94.375f, 66.25f}, {110, 10}};
    ASSERT_EQ(seen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        // A small tolerance allows for the rounding of the cubic terms, which may differ from the
        // exact decimals listed.
        EXPECT_NEAR(seen[i].x, want[i].x, 1e-4) << "step " << i;
        EXPECT_NEAR(seen[i].y, want[i].y, 1e-4) << "step " << i;
    }
    // This run starts from (110, 10), where the forward run left the node, so nothing may move the
    // node between the two.
    auto back = ref_cast<GXActionInterval>(curve->reverse());
    const std::vector<CGPoint> backSeen =
        stepsOf(back.get(), node.get(), 0.25f, [&] { return node->position(); });
    ASSERT_EQ(backSeen.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        // The expected points are read from the back: backward step 1 must match forward step 3,
        // (94.375, 66.25).
        EXPECT_NEAR(backSeen[i].x, want[want.size() - 1 - i].x, 1e-4) << "step " << i;
        EXPECT_NEAR(backSeen[i].y, want[want.size() - 1 - i].y, 1e-4) << "step " << i;
    }

    // BezierTo: the same curve given in absolute points from (10, 10).
    node->setPosition(CGPointMake(10, 10));
    // Each point is the relative one plus the start (10, 10); for instance (0, 100) becomes (10,
    // 110).
    gxBezierConfig absolute{};
    absolute.controlPoint_1 = CGPointMake(10, 110);
    absolute.controlPoint_2 = CGPointMake(110, 110);
    absolute.endPosition = CGPointMake(110, 10);
    const std::vector<CGPoint> toSeen = stepsOf(GXBezierTo::actionWithDuration(1, absolute).get(), node.get(),
                                                0.25f, [&] { return node->position(); });
    ASSERT_EQ(toSeen.size(), want.size());
    // The middle point is the telling one: both control points weigh in there, so a failure to
    // convert them to offsets would shift it.
    EXPECT_NEAR(toSeen[2].x, 60, 1e-4);
    EXPECT_NEAR(toSeen[2].y, 85, 1e-4);
}

// Blink, fade and tint through the director's frames, a quarter of a second each on the virtual
// clock.
class DirectorFramesTest : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        scene = GXScene::node();
        target = ColourNode::make();
        scene->addChild(target.get());
    }
    void TearDown() override
    {
        // The director ends first, while the fixture still holds the scene and the target. The
        // base class tears down last, after both are released.
        GXDirector::sharedDirector()->end();
        target.reset();
        scene.reset();
        ActionTest::TearDown();
    }
    // Runs the action and answers read() after each frame, until the action is gone.
    template <class Read> auto framesOf(const Ref<GXAction>& action, Read read)
    {
        std::vector<decltype(read())> seen;
        // The target is not on stage yet, so the action waits until the scene enters.
        target->runAction(action);
        GXDirector* director = GXDirector::sharedDirector();
        director->runWithScene(scene.get());
        // Gives the entering frame a time step of zero, so no time spent before it counts towards
        // the action.
        director->setNextDeltaTimeZero(true);
        director->drawScene(); // the scene enters; its actions take their first step next frame
        // The loop ends once the target has no running action, and the frame that finished the
        // action is still read. The cap of 50 frames bounds an action that never ends.
        for (int frame = 0; frame < 50 && target->numberOfRunningActions() > 0; ++frame)
        {
            clock->advance(0.25);
            director->drawScene();
            seen.push_back(read());
        }
        return seen;
    }

    // Replaces real time for the whole test: a frame's time step is just what advance() added,
    // which makes the readings exact.
    platform::ScopedVirtualClock clock;
    Ref<GXScene> scene;
    Ref<ColourNode> target;
};

TEST_F(DirectorFramesTest, BlinkHidesTheFirstHalfOfEachSliceAndKeepsTheLastStepsVisibility)
{
    const auto seen = framesOf(GXBlink::actionWithDuration(2, 2), [&] { return target->visible(); });
    // Progress 0, 1/8, ... 1: slices of 1/2, hidden while within the first quarter of each.
    const std::vector<bool> want{false, false, false, true, false, false, false, true, true};
    EXPECT_EQ(seen, want);
}

// One fade with its start opacity and the readings it must give.
struct FadeCase
{
    // Also becomes the suffix of the test name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    // A function rather than a finished action: each test builds its own after SetUp, not while
    // the parameters are being registered.
    Ref<GXAction> (*make)();
    // The 9 given to FadeIn and FadeOut shows that these two ignore the current opacity: their
    // first readings are 0 and 255. FadeTo does start from it.
    GLubyte start;
    std::vector<int> want; // opacity after each frame of a 1 s action at 0.25 s per frame
};

void PrintTo(const FadeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FadeTest : public DirectorFramesTest, public testing::WithParamInterface<FadeCase>
{
};

TEST_P(FadeTest, OpacityAtEachFrame)
{
    const FadeCase& c = GetParam();
    target->setOpacity(c.start);
    // Read as int so that a failure prints numbers instead of characters.
    const auto seen = framesOf(c.make(), [&] { return int(target->opacity()); });
    EXPECT_EQ(seen, c.want);
}

// Fractions are cut off, not rounded: 255 x 0.25 = 63.75 gives 63, and 255 x 0.5 = 127.5 gives
// 127. FadeTo from 200 to 100 loses 25 per frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, FadeTest,
    testing::Values(FadeCase{"FadeIn",
                             [] { return Ref<GXAction>(GXFadeIn::actionWithDuration(1)); },
                             9,
                             {0, 63, 127, 191, 255}},
                    FadeCase{"FadeOut",
                             [] { return Ref<GXAction>(GXFadeOut::actionWithDuration(1)); },
                             9,
                             {255, 191, 127, 63, 0}},
                    FadeCase{"FadeTo",
                             [] { return Ref<GXAction>(GXFadeTo::actionWithDuration(1, 100)); },
                             200,
                             {200, 175, 150, 125, 100}},
                    FadeCase{"FadeToUp",
                             [] { return Ref<GXAction>(GXFadeTo::actionWithDuration(1, 255)); },
                             0,
                             {0, 63, 127, 191, 255}}),
    [](const testing::TestParamInfo<FadeCase>& i) { return std::string(i.param.name); });

TEST_F(DirectorFramesTest, TintToAndTintByAtEachFrame)
{
    target->setColor({255, 0, 100});
    // Each component runs on its own from its start to its target: red loses 200 x 0.25 = 50 per
    // frame, green gains 50, and blue stays at 100 because start and target agree.
    auto tintTo = GXTintTo::actionWithDuration(1, 55, 200, 100);
    const auto seen = framesOf(tintTo, [&] { return target->color(); });
    const std::vector<gxColor3B> want{
        {255, 0, 100}, {205, 50, 100}, {155, 100, 100}, {105, 150, 100}, {55, 200, 100}};
    EXPECT_EQ(seen, want);
}

TEST_F(ActionTest, TintByEndsAtTheSumAndCutsOvershootsToAByte)
{
    auto target = ColourNode::make();
    target->setColor({255, 0, 10});
    // The amounts are signed offsets, not colours: 255 - 255 = 0 for red and 10 + 20 = 30 for
    // blue. The reverse negates them and restores the start colour.
    auto tint = GXTintBy::actionWithDuration(1, -255, 0, 20);
    drive(tint.get(), target.get(), 0.25f, 10);
    EXPECT_EQ(target->color(), (gxColor3B{0, 0, 30}));
    drive(ref_cast<GXActionInterval>(tint->reverse()).get(), target.get(), 0.25f, 10);
    EXPECT_EQ(target->color(), (gxColor3B{255, 0, 10}));

    // An overshooting curve takes the red component below 0: it is set to 0, not wrapped.
    target->setColor({255, 0, 0});
    auto under = GXTintBy::actionWithDuration(1, -255, 0, 0);
    // The start colour is taken here, so this has to come before the direct call to update().
    under->startWithTarget(target.get());
    // Progress 1.05 stands for an ease that overshoots: 255 - 255 x 1.05 = -12.75.
    under->update(1.05f);
    EXPECT_EQ(target->color().r, 0);
    EXPECT_EQ(gxActionByte(-3.f), 0);
    // The fraction is dropped first, so 255.99 still fits a byte. Only the lower end is cut: 256.5
    // becomes 256, whose low 8 bits are 0. NaN needs its own answer because C++ does not define
    // its conversion to an integer.
    EXPECT_EQ(gxActionByte(255.99f), 255);
    EXPECT_EQ(gxActionByte(256.5f), 0) << "the low 8 bits of the truncated value";
    EXPECT_EQ(gxActionByte(std::nanf("")), 0);
}

TEST_F(ActionTest, ColourKindsLeaveANodeWithoutColourAlone)
{
    // The node here has no colour interface. The actions must still run their full course, with
    // steps at 0, 0.5 and 1, which are the 3 expected from drive.
    for (const Ref<GXActionInterval>& a : {Ref<GXActionInterval>(GXFadeIn::actionWithDuration(1)),
                                           Ref<GXActionInterval>(GXFadeTo::actionWithDuration(1, 3)),
                                           Ref<GXActionInterval>(GXTintTo::actionWithDuration(1, 1, 2, 3)),
                                           Ref<GXActionInterval>(GXTintBy::actionWithDuration(1, 1, 2, 3))})
        EXPECT_EQ(drive(a.get(), node.get(), 0.5f, 10), 3);
}

// Frames of a 2 x 2 texture, told apart by their rectangles.
class AnimateTest : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // Without GL the members stay empty. TearDown copes with that, since resetting an empty
        // reference does nothing.
        if (!bdtest::requireGL())
            return;
        // Attached before the texture is made, because uploading pixels needs a GL context.
        view = enginetest::attachHeadlessView();
        ASSERT_TRUE(view);
        // Sixteen pixels fill the 4 x 4 texture. They are all white, as no test looks at the image
        // itself.
        std::vector<gxColor4B> pixels(16, gxColor4B{255, 255, 255, 255});
        texture = platform::make<GXTexture2D>();
        ASSERT_TRUE(
            texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 4, 4, CGSizeMake(4, 4)));
        for (int i = 0; i < 4; ++i)
            frames.push_back(GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(float(i), 0, 1, 1)));
        // Lies in another row than the four frames, so it can't be mistaken for one of them.
        original = GXSpriteFrame::frameWithTexture(texture.get(), CGRectMake(0, 3, 1, 1));
        sprite = platform::make<GXSprite>();
        ASSERT_TRUE(sprite->initWithSpriteFrame(original.get()));
    }
    // Answers the index of the displayed frame, -1 for the sprite's original frame and -2 for
    // anything else, so a wrong frame is told apart from a restored one.
    int shownFrame() const
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (sprite->isFrameDisplayed(frames[i].get()))
                return int(i);
        return sprite->isFrameDisplayed(original.get()) ? -1 : -2;
    }

    void TearDown() override
    {
        // Everything that depends on the texture goes before the view, so that GL objects are
        // released while their context exists.
        sprite.reset();
        original.reset();
        frames.clear();
        texture.reset();
        ActionTest::TearDown();
        view.reset();
    }

    Ref<EAGLView> view;
    Ref<GXTexture2D> texture;
    GXAnimation::Frames frames;
    Ref<GXSpriteFrame> original;
    Ref<GXSprite> sprite;
};

TEST_F(AnimateTest, ShowsFrameIForItsQuarterAndTheLastAtTheEnd)
{
    // The duration follows from the animation: 4 frames x 0.25 s = 1 s. The false turns off
    // restoring the original frame.
    auto animate =
        GXAnimate::actionWithAnimation(GXAnimation::animationWithFrames(frames, 0.25f).get(), false);
    EXPECT_FLOAT_EQ(animate->duration(), 1);
    animate->startWithTarget(sprite.get());
    // A boundary belongs to the frame that begins there: 0.24 x 4 = 0.96 gives index 0, while 0.25
    // x 4 = 1 gives index 1. Progress 1 would give index 4, past the end, so the last frame, 3, is
    // expected.
    const std::vector<std::pair<float, int>> table{{0, 0},     {0.24f, 0}, {0.25f, 1}, {0.5f, 2},
                                                   {0.74f, 2}, {0.75f, 3}, {0.99f, 3}, {1, 3}};
    for (const auto& [t, frame] : table)
    {
        animate->update(t);
        EXPECT_EQ(shownFrame(), frame) << "t " << t;
    }
    animate->stop();
    EXPECT_EQ(shownFrame(), 3) << "without restoring, the last frame stays";
}

TEST_F(AnimateTest, RestoresTheOriginalFrameOnlyWhenAsked)
{
    auto animation = GXAnimation::animationWithFrames(frames, 0.1f);
    // Restoring is the default when the second argument is left out.
    drive(GXAnimate::actionWithAnimation(animation.get()).get(), sprite.get(), 0.1f, 20);
    EXPECT_EQ(shownFrame(), -1);
    drive(GXAnimate::actionWithAnimation(animation.get(), false).get(), sprite.get(), 0.1f, 20);
    EXPECT_EQ(shownFrame(), 3);

    // The reverse plays copies of the frames from the last.
    auto reverse = ref_cast<GXAnimate>(GXAnimate::actionWithAnimation(animation.get(), false)->reverse());
    // Both assertions guard the lines below, which dereference the reverse and index its frames.
    ASSERT_TRUE(reverse);
    ASSERT_EQ(reverse->animation()->frames().size(), 4u);
    EXPECT_NE(reverse->animation()->frames()[0], frames[3]) << "copies";
    EXPECT_EQ(reverse->animation()->frames()[0]->rect(), frames[3]->rect());
    // Without an animation no action is made, and the caller gets an empty reference.
    EXPECT_FALSE(GXAnimate::actionWithAnimation(nullptr));
}

TEST_F(AnimateTest, AnEmptyAnimationShowsNothingAndFinishes)
{
    auto animate = GXAnimate::actionWithAnimation(GXAnimation::animationWithFrames({}, 0.25f).get());
    ASSERT_TRUE(animate);
    // No frames means 0 s, yet the run takes two steps: the first only starts the clock and the
    // second finishes. The sprite keeps its original frame.
    EXPECT_EQ(drive(animate.get(), sprite.get(), 0.25f, 10), 2);
    EXPECT_EQ(shownFrame(), -1);
    // The same under an ease wrapper, and on a target that is not a sprite.
    auto eased = GXEaseIn::actionWithAction(
        GXAnimate::actionWithDuration(1, GXAnimation::animation().get(), false), 2);
    EXPECT_EQ(drive(eased.get(), node.get(), 0.5f, 10), 3);
}

} // namespace
