/*
 * Exercises a camera through its setters and getters, and through the model-view matrix that
 * locate() leaves in OpenGL. Setters mark the camera dirty, locate() changes the matrix just for a
 * dirty camera, and restore() puts it back to rest. The matrix tests need GL, so they return early
 * without it and hold a headless view while they read the matrix back.
 */
#include "EngineTestSupport.h"

#include "engine/core/GXCamera.h"
#include "engine/core/GXNode.h"
#include "tests/support/Require.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using platform::Ref;

namespace
{

class CameraTest : public enginetest::EngineTest
{
protected:
    // The model-view matrix after locate(), starting from identity.
    std::array<GLfloat, 16> matrixAfterLocate(GXCamera& camera)
    {
        // Identity is loaded first, or the result would include whatever an earlier call left on
        // the stack.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        camera.locate();
        std::array<GLfloat, 16> m{};
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
    static bool isIdentity(const std::array<GLfloat, 16>& m)
    {
        // The diagonal of a 4 by 4 matrix sits at indices 0, 5, 10 and 15, where i % 5 is 0.
        for (int i = 0; i < 16; ++i)
            if (std::fabs(m[i] - ((i % 5 == 0) ? 1.f : 0.f)) > 1e-6f)
                return false;
        return true;
    }
};

TEST_F(CameraTest, NewCameraIsAtRest)
{
    auto c = platform::make<GXCamera>();
    float x, y, z;
    c->eyeX(&x, &y, &z);
    EXPECT_EQ(x, 0.f);
    EXPECT_EQ(y, 0.f);
    EXPECT_EQ(z, 1.1920929e-07f);
    EXPECT_EQ(GXCamera::getZEye(), 1.1920929e-07f);
    c->centerX(&x, &y, &z);
    EXPECT_EQ(x + y + z, 0.f);
    c->upX(&x, &y, &z);
    EXPECT_EQ(y, 1.f);
    EXPECT_FALSE(c->dirty());
}

TEST_F(CameraTest, SettersStorePixelsAndGettersAnswerPoints)
{
    // At scale 2 the centre (4,5,6) is held as (8,10,12), which the description shows, while the
    // eye getter divides back to points.
    __gxContentScaleFactor = 2.f;
    auto c = platform::make<GXCamera>();
    c->setEyeX(1, 2, 3);
    float x, y, z;
    c->eyeX(&x, &y, &z);
    EXPECT_EQ(x, 1.f);
    EXPECT_EQ(y, 2.f);
    EXPECT_EQ(z, 3.f);
    c->setCenterX(4, 5, 6);
    EXPECT_NE(c->description().find("center = (8.00,10.00,12.00)>"), std::string::npos) << c->description();
    EXPECT_TRUE(c->dirty());
}

TEST_F(CameraTest, LocateAppliesOnlyAMovedCamera)
{
    if (!bdtest::requireGL())
        return;
    auto view = enginetest::attachHeadlessView();
    ASSERT_TRUE(view);
    auto c = platform::make<GXCamera>();
    EXPECT_TRUE(isIdentity(matrixAfterLocate(*c)));

    c->setUpX(0, 1, 0); // the rest value, but the camera counts as moved
    EXPECT_TRUE(c->dirty());
    const auto moved = matrixAfterLocate(*c);
    EXPECT_NEAR(moved[14], -1.1920929e-07f, 1e-9f) << "the look-at translates by the resting eye";

    // OpenGL stores matrices by column, so element 14 is the z translation: an eye at z 10 gives
    // -10.
    c->setEyeX(0, 0, 10);
    EXPECT_NEAR(matrixAfterLocate(*c)[14], -10.f, 1e-5f);
    EXPECT_TRUE(c->dirty()) << "locate does not clear the flag";

    c->restore();
    EXPECT_TRUE(isIdentity(matrixAfterLocate(*c)));
}

TEST_F(CameraTest, LookAtWithTheEyeOnTheCentreStaysFinite)
{
    if (!bdtest::requireGL())
        return;
    auto view = enginetest::attachHeadlessView();
    ASSERT_TRUE(view);
    auto c = platform::make<GXCamera>();
    // Eye and centre now coincide, so the view direction has length 0 and plain normalising would
    // divide by zero.
    c->setEyeX(0, 0, 0);
    const auto m = matrixAfterLocate(*c);
    for (GLfloat v : m)
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
