// The camera orbit and the property tween.

#include "ActionTestSupport.h"

#include "engine/actions/GXActionCamera.h"
#include "engine/actions/GXActionTween.h"
#include "engine/core/GXCamera.h"
#include "engine/nodes/GXLayer.h"

#include <gtest/gtest.h>

#include <cmath>

using actiontest::ActionTest;
using platform::Ref;
using platform::ref_cast;

namespace
{

TEST_F(ActionTest, OrbitMovesTheEyeOverTheXSideToBehindTheCentre)
{
    GXCamera* camera = node->camera();
    camera->setCenterX(10, 20, 0);
    camera->setEyeX(10, 20, GXCamera::getZEye());
    // After the duration come a start and a change for radius, zenith and azimuth, with angles in
    // degrees and the radius in multiples of r, the resting eye distance. Here the zenith runs
    // from 0 to 180: at t 0.5 it is 90, so x is 10 + r * sin 90 = 10 + r and z is r * cos 90 = 0.
    auto orbit = GXOrbitCamera::actionWithDuration(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node.get());
    const float r = GXCamera::getZEye();
    struct Row
    {
        float t, x, z;
    };
    for (const Row& row : {Row{0, 10, r}, Row{0.5f, 10 + r, 0}, Row{1, 10, -r}})
    {
        orbit->update(row.t);
        float x, y, z;
        camera->eyeX(&x, &y, &z);
        EXPECT_NEAR(x, row.x, 1e-6) << "t " << row.t;
        EXPECT_NEAR(y, 20, 1e-6) << "t " << row.t;
        EXPECT_NEAR(z, row.z, 1e-6) << "t " << row.t;
    }
    // The orbit moves the eye around the centre, so the centre must still be where the test put
    // it.
    float cx, cy, cz;
    camera->centerX(&cx, &cy, &cz);
    EXPECT_EQ(cx, 10);
    EXPECT_EQ(cy, 20);

    // A radius that grows, and the azimuth turning in the x-y plane.
    auto wide = GXOrbitCamera::actionWithDuration(1, 1, 1, 90, 0, 0, 90);
    // The radius ends at 1 + 1 = 2 times r. A zenith of 90 keeps the eye in the x-y plane, and the
    // azimuth's turn to 90 puts the whole radius on y.
    wide->startWithTarget(node.get());
    wide->update(1);
    float x, y, z;
    camera->eyeX(&x, &y, &z);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 20 + 2 * r, 1e-5);
}

TEST_F(ActionTest, SphericalCoordinatesOfACameraAtRestAndTheReverse)
{
    auto orbit = GXOrbitCamera::actionWithDuration(1, 1, 0, 0, 90, 0, 0);
    orbit->startWithTarget(node.get());
    float radius, zenith, azimuth;
    // The distance is reported relative to getZEye(): the resting eye is exactly that far from the
    // centre, so the radius reads 1.
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1);
    EXPECT_FLOAT_EQ(zenith, 0);
    EXPECT_FLOAT_EQ(azimuth, 0);

    // With y at 0 a sine cannot tell left from right, as sin 0 and sin pi are equal. The sign of x
    // decides, which gives pi here.
    node->camera()->setEyeX(-1, 0, 0);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_NEAR(azimuth, 3.1415927f, 1e-6) << "x < 0 measures from the other side";

    auto reverse = ref_cast<GXReverseTime>(orbit->reverse());
    ASSERT_TRUE(reverse);
    EXPECT_EQ(reverse->action(), orbit.get()) << "the same object, played backwards";
    EXPECT_TRUE(ref_cast<GXOrbitCamera>(orbit->copy()));
}

TEST_F(ActionTest, TweenSetsTheNamedPropertyFromItsEndBackwards)
{
    // The value is counted back from the end: at t 0.25 it is 100 - 100 * (1 - 0.25) = 25, and at
    // t 1 nothing is subtracted, so the end value is hit exactly.
    auto tween = GXActionTween::actionWithDuration(1, "scale", 0, 100);
    ASSERT_TRUE(tween);
    tween->startWithTarget(node.get());
    struct Row
    {
        float t, want;
    };
    for (const Row& row : {Row{0, 0}, Row{0.25f, 25}, Row{1, 100}})
    {
        tween->update(row.t);
        EXPECT_FLOAT_EQ(node->scaleX(), row.want);
        EXPECT_FLOAT_EQ(node->scaleY(), row.want);
    }
    // Reversing keeps the key and swaps the two end values.
    auto back = ref_cast<GXActionTween>(tween->reverse());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key(), "scale");
    EXPECT_EQ(back->from(), 100);
    EXPECT_EQ(back->to(), 0);

    // A copy carries its key and values, so it can be run.
    auto copy = ref_cast<GXActionTween>(tween->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->key(), "scale");
    actiontest::drive(copy.get(), node.get(), 0.5f, 10);
    EXPECT_FLOAT_EQ(node->scale(), 100);
}

TEST_F(ActionTest, TweenKeysComeFromTheRegistry)
{
    struct Row
    {
        const char* key;
        float (*read)(GXNode*);
    };
    // Lambdas without captures convert to plain function pointers, so a row can pair a key with
    // the getter that reads the property back.
    const Row rows[] = {
        {"rotation", [](GXNode* n) { return n->rotation(); }},
        {"scaleX", [](GXNode* n) { return n->scaleX(); }},
        {"scaleY", [](GXNode* n) { return n->scaleY(); }},
        {"vertexZ", [](GXNode* n) { return n->vertexZ(); }},
    };
    for (const Row& row : rows)
    {
        auto tween = GXActionTween::actionWithDuration(1, row.key, 10, 30);
        ASSERT_TRUE(tween) << row.key;
        tween->startWithTarget(node.get());
        tween->update(0.5f);
        // Halfway from 10 to 30 is 30 - 20 * 0.5 = 20.
        EXPECT_FLOAT_EQ(row.read(node.get()), 20) << row.key;
    }
    // The layer starts at opacity 4, so the 100 read below must have come from the tween.
    auto colour = GXLayerColor::layerWithColor({1, 2, 3, 4});
    auto fade = GXActionTween::actionWithDuration(1, "opacity", 0, 200);
    fade->startWithTarget(colour.get());
    fade->update(0.5f);
    EXPECT_EQ(colour->opacity(), 100);
    // A node without opacity is left alone.
    fade->startWithTarget(node.get());
    fade->update(1);

    // Unknown keys are refused when the action is made.
    for (const char* key : {"", "Scale", "position", "Percentage", "opacity "})
        EXPECT_FALSE(GXActionTween::actionWithDuration(1, key, 0, 1)) << '"' << key << '"';
    // The setter has to be registered before the action is made, because the key is checked at
    // that point. The comma operator runs setPosition and then returns true.
    GXActionTween::registerFloatProperty("testSkewX", [](GXNode* n, float v)
                                         { return n->setPosition(CGPointMake(v, 0)), true; });
    EXPECT_TRUE(GXActionTween::isRegisteredFloatProperty("testSkewX"));
    auto skew = GXActionTween::actionWithDuration(1, "testSkewX", 0, 8);
    ASSERT_TRUE(skew);
    skew->startWithTarget(node.get());
    skew->update(0.5f);
    // Halfway from 0 to 8 the setter receives 4, which it writes to x with y at 0.
    EXPECT_EQ(node->position(), CGPointMake(4, 0));
}

} // namespace
