// The emitter and its integration, the presets under seeded random numbers, and the two
// renderers drawing the same particles.

#include "ParticleTestSupport.h"

#include "engine/base/GXPointExtension.h"
#include "engine/particles/GXParticleExamples.h"
#include "engine/particles/GXParticleSystemPoint.h"
#include "engine/particles/GXParticleSystemQuad.h"

#include "platform/gl/Frame.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

using particletest::ParticleTest;
using platform::Ref;

// A gravity system with no variances: one particle every 0.1 s, living 1 s.
Ref<GXParticleSystemQuad> plainSystem(unsigned n = 10)
{
    auto p = platform::make<GXParticleSystemQuad>();
    if (!p->initWithTotalParticles(n))
        return nullptr;
    p->setDuration(kGXParticleDurationInfinity);
    p->setLife(1);
    p->setEmissionRate(10);
    p->setSpeed(100);
    p->setAngle(0);
    p->setStartSize(10);
    p->setEndSize(kGXParticleStartSizeEqualToEndSize);
    p->setStartColor({1, 1, 1, 1});
    p->setEndColor({0, 0, 0, 1});
    return p;
}

TEST_F(ParticleTest, EmissionDurationAndRetirement)
{
    auto p = plainSystem();
    ASSERT_TRUE(p);
    p->update(0.25f); // owes 0.25 s: two particles (the counter must exceed each 0.1)
    EXPECT_EQ(p->particleCount(), 2u);
    EXPECT_EQ(p->particleIdx(), 2u);
    const auto& first = p->particles()[0];
    EXPECT_FLOAT_EQ(first.A.dir.x, 100);
    EXPECT_FLOAT_EQ(first.pos.x, 25); // one step of 0.25 s at 100 points per second
    EXPECT_FLOAT_EQ(first.color.r, 0.75f);

    // Duration 0 stops after the first update; emission rate 0 emits nothing and does not age.
    auto once = plainSystem();
    once->setDuration(0);
    once->update(0.35f);
    EXPECT_FALSE(once->active());
    EXPECT_EQ(once->particleCount(), 3u);
    once->update(0.35f);
    EXPECT_EQ(once->particleCount(), 3u);

    auto idle = plainSystem();
    idle->setEmissionRate(0);
    idle->update(1);
    EXPECT_EQ(idle->particleCount(), 0u);
    EXPECT_EQ(idle->elapsed(), 0.f);

    // Dying particles are replaced by the last live one; reset retires all on the next update.
    p->update(0.8f); // the first has lived 1.05 s
    for (unsigned i = 0; i < p->particleCount(); ++i)
        EXPECT_GT(p->particles()[i].timeToLive, 0.f);
    p->resetSystem();
    p->setEmissionRate(0);
    p->update(0.01f);
    EXPECT_EQ(p->particleCount(), 0u);

    // Auto-remove takes the node from its parent when the last particle dies.
    auto parent = GXNode::node();
    auto gone = plainSystem();
    gone->setDuration(0.05f);
    gone->setAutoRemoveOnFinish(true);
    parent->addChild(gone.get());
    gone->update(0.15f);
    EXPECT_EQ(gone->particleCount(), 1u);
    gone->update(2);
    EXPECT_EQ(gone->parent(), nullptr);
}

// Lowering the number of particles changes only the number: the live particles above it run out
// their lives, none is added until the count is below the number again, and the array is never
// written past its end however often the number changes.
TEST_F(ParticleTest, LoweringTheNumberKeepsTheLiveParticles)
{
    auto p = plainSystem(10);
    ASSERT_TRUE(p);
    p->setLife(100);
    p->update(0.95f); // nine particles
    ASSERT_EQ(p->particleCount(), 9u);
    p->setTotalParticles(4);
    EXPECT_EQ(p->totalParticles(), 4u);
    EXPECT_EQ(p->particleCount(), 9u);
    EXPECT_TRUE(p->isFull());
    for (int i = 0; i < 20; ++i)
        p->update(0.5f);
    EXPECT_EQ(p->particleCount(), 9u) << "nothing is added above the number";
    p->setTotalParticles(50);
    EXPECT_EQ(p->totalParticles(), 10u) << "never above the capacity";
    p->update(0.25f);
    EXPECT_EQ(p->particleCount(), 10u);
    EXPECT_TRUE(p->isFull());
}

TEST_F(ParticleTest, PositionTypesAndNodeMoves)
{
    struct Case
    {
        int type;
        float expectedX; // drawing position after the node moved 50 points right
    };
    // free: stays where it was emitted in the world (drawn 50 left within the node);
    // relative: same, relative to the parent; grouped: moves with the node.
    const Case cases[] = {
        {kGXPositionTypeFree, -50}, {kGXPositionTypeRelative, -50}, {kGXPositionTypeGrouped, 0}};
    for (const auto& c : cases)
    {
        auto p = plainSystem();
        p->setSpeed(0);
        p->setPositionType(c.type);
        p->update(0.15f);
        ASSERT_EQ(p->particleCount(), 1u);
        p->setPosition(gxp(50, 0));
        p->update(0.01f);
        const auto& q = p->quads()[0];
        EXPECT_FLOAT_EQ((q.bl.vertices.x + q.br.vertices.x) / 2, c.expectedX) << c.type;
    }
}

TEST_F(ParticleTest, ColoursClampAndLifeZeroStaysFinite)
{
    const std::pair<float, int> bytes[] = {{-0.5f, 0}, {0, 0}, {0.5f, 127}, {1, 255}, {1.5f, 255}, {NAN, 0}};
    for (const auto& [component, byte] : bytes)
        EXPECT_EQ(gx::particleColorByte(component), byte) << component;

    auto p = plainSystem();
    p->setLife(0);
    p->setStartColor({2, 2, 2, 2}); // clamped at birth
    p->setEndSpin(90);
    ASSERT_TRUE(p->addParticle());
    const auto& q = p->particles()[0];
    EXPECT_EQ(q.color.r, 1.f);
    for (float v : {q.deltaColor.r, q.deltaColor.a, q.deltaSize, q.deltaRotation})
        EXPECT_EQ(v, 0.f);
    p->update(0.01f);
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleTest, QuadCornersAndIndices)
{
    auto p = plainSystem(2);
    p->setSpeed(0);
    p->setPositionType(kGXPositionTypeGrouped);
    p->update(0.15f);
    ASSERT_EQ(p->particleCount(), 1u);
    const auto& q = p->quads()[0];
    EXPECT_EQ(q.bl.vertices.x, -5.f);
    EXPECT_EQ(q.bl.vertices.y, -5.f);
    EXPECT_EQ(q.tr.vertices.x, 5.f);
    EXPECT_EQ(q.tr.vertices.y, 5.f);

    // Rotation 90 turns the quad a quarter turn clockwise: bottom-left goes to top-left.
    auto turned = plainSystem(2);
    turned->setSpeed(0);
    turned->setPositionType(kGXPositionTypeGrouped);
    turned->setStartSpin(90);
    turned->setEndSpin(90);
    turned->update(0.15f);
    ASSERT_EQ(turned->particleCount(), 1u);
    const auto& r = turned->quads()[0];
    EXPECT_NEAR(r.bl.vertices.x, -5, 1e-4);
    EXPECT_NEAR(r.bl.vertices.y, 5, 1e-4);
    EXPECT_NEAR(r.br.vertices.x, -5, 1e-4);
    EXPECT_NEAR(r.br.vertices.y, -5, 1e-4);

    const std::uint16_t expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(p->indices()[i], expected[i]);

    // The whole texture: 0 to 1, also at content scale 2; the same texture again recomputes.
    auto fire = GXTextureCache::sharedTextureCache()->addImage("fire.png");
    ASSERT_TRUE(fire);
    p->setTexture(fire.get(), CGRectMake(0, 0, 16, 16));
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.5f);
    __gxContentScaleFactor = 2;
    p->setTexture(fire.get());
    EXPECT_EQ(p->texture(), fire.get());
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, 1);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 1);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0);
}

using Factory = std::function<Ref<GXParticleSystemPoint>()>;
struct PresetCase
{
    const char* name;
    Factory make;
    unsigned count;
};

const std::vector<PresetCase>& presets()
{
    static const std::vector<PresetCase> list = {
        {"fire", [] { return Ref<GXParticleSystemPoint>(GXParticleFire::node()); }, 250},
        {"fireworks", [] { return Ref<GXParticleSystemPoint>(GXParticleFireworks::node()); }, 1500},
        {"sun", [] { return Ref<GXParticleSystemPoint>(GXParticleSun::node()); }, 350},
        {"galaxy", [] { return Ref<GXParticleSystemPoint>(GXParticleGalaxy::node()); }, 200},
        {"flower", [] { return Ref<GXParticleSystemPoint>(GXParticleFlower::node()); }, 250},
        {"meteor", [] { return Ref<GXParticleSystemPoint>(GXParticleMeteor::node()); }, 150},
        {"spiral", [] { return Ref<GXParticleSystemPoint>(GXParticleSpiral::node()); }, 500},
        {"explosion", [] { return Ref<GXParticleSystemPoint>(GXParticleExplosion::node()); }, 700},
        {"smoke", [] { return Ref<GXParticleSystemPoint>(GXParticleSmoke::node()); }, 200},
        {"snow", [] { return Ref<GXParticleSystemPoint>(GXParticleSnow::node()); }, 700},
        {"rain", [] { return Ref<GXParticleSystemPoint>(GXParticleRain::node()); }, 1000},
    };
    return list;
}

// Counts after each of 180 frames of 1/60 s, and the first particle's position at the end.
std::pair<std::vector<unsigned>, CGPoint> seededRun(const PresetCase& c, unsigned seed)
{
    ::srandom(seed);
    auto p = c.make();
    std::vector<unsigned> counts;
    if (!p)
        return {counts, CGPointZero};
    for (int frame = 0; frame < 180; ++frame)
    {
        p->update(1.f / 60);
        counts.push_back(p->particleCount());
    }
    return {counts, p->particleCount() ? p->particles()[0].pos : CGPointZero};
}

TEST_F(ParticleTest, PresetsRunSeededFramesDeterministically)
{
    for (const auto& c : presets())
    {
        SCOPED_TRACE(c.name);
        auto p = c.make();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->totalParticles(), c.count);
        ASSERT_TRUE(p->texture());
        const auto a = seededRun(c, 7);
        const auto b = seededRun(c, 7);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.second, b.second);
        const auto other = seededRun(c, 8);
        if (std::string(c.name) != "spiral") // the spiral has no variances of position
        {
            EXPECT_NE(a.second, other.second);
        }
        // Counts never pass the capacity, and every preset has particles after a second.
        for (unsigned n : a.first)
            EXPECT_LE(n, c.count);
        EXPECT_GT(a.first[59], 0u);
    }
}

TEST_F(ParticleTest, PresetParametersAndRates)
{
    auto fire = GXParticleFire::node();
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->position(), gxp(240, 60));
    EXPECT_TRUE(fire->blendAdditive());
    EXPECT_FLOAT_EQ(fire->emissionRate(), 250.f / 3);
    auto snow = GXParticleSnow::node();
    EXPECT_EQ(snow->position(), gxp(240, 330));
    EXPECT_EQ(snow->posVar(), gxp(240, 0));
    EXPECT_EQ(snow->emissionRate(), 10.f);

    // Another count keeps the parameters; the rate follows it except for snow and rain.
    auto small = platform::make<GXParticleFire>();
    ASSERT_TRUE(small->initWithTotalParticles(30));
    EXPECT_FLOAT_EQ(small->emissionRate(), 10.f);
    EXPECT_EQ(small->startSize(), 54.f);
    auto rain = platform::make<GXParticleRain>();
    ASSERT_TRUE(rain->initWithTotalParticles(5));
    EXPECT_EQ(rain->emissionRate(), 20.f);

    // The explosion fills its capacity within 0.1 s, stops, and its particles live on.
    ::srandom(1);
    auto boom = GXParticleExplosion::node();
    EXPECT_FLOAT_EQ(boom->emissionRate(), 7000.f);
    for (int i = 0; i < 12; ++i)
        boom->update(1.f / 100);
    EXPECT_FALSE(boom->active());
    const unsigned after = boom->particleCount();
    EXPECT_GT(after, 600u);
    boom->update(1.f / 100);
    EXPECT_EQ(boom->particleCount(), after);
}

// Both renderers draw the same seeded particles; the pictures are close (point sprites and quads
// rasterise their squares slightly differently at the edges).
TEST_F(ParticleTest, PointAndQuadDrawTheSameParticles)
{
    auto setup = [](GXParticleSystem* p)
    {
        p->setDuration(kGXParticleDurationInfinity);
        p->setLife(3);
        p->setLifeVar(0.5f);
        p->setEmissionRate(40);
        p->setSpeed(60);
        p->setSpeedVar(20);
        p->setAngle(90);
        p->setAngleVar(40);
        p->setStartSize(24);
        p->setEndSize(kGXParticleStartSizeEqualToEndSize);
        p->setStartColor({1, 0.6f, 0.2f, 1});
        p->setEndColor({1, 0.2f, 0.1f, 1});
        p->setPosition(gxp(240, 80));
        p->setTexture(GXTextureCache::sharedTextureCache()->addImage("fire.png").get());
    };
    auto frameOf = [&](Ref<GXParticleSystem> p)
    {
        setup(p.get());
        ::srandom(99);
        for (int i = 0; i < 60; ++i)
            p->update(1.f / 30);
        auto scene = GXScene::node();
        scene->addChild(p.get());
        GXDirector::sharedDirector()->pause();
        auto frame = enginetest::drawnFrame(view_.get(), scene.get());
        GXDirector::sharedDirector()->end();
        return std::make_pair(frame, p->particleCount());
    };
    auto point = platform::make<GXParticleSystemPoint>();
    ASSERT_TRUE(point->initWithTotalParticles(200));
    auto [pointFrame, pointCount] = frameOf(point);
    view_ = enginetest::attachHeadlessView(480, 320);
    ASSERT_TRUE(platform::GLContext::setCurrentContext(view_->context()));
    auto quad = platform::make<GXParticleSystemQuad>();
    ASSERT_TRUE(quad->initWithTotalParticles(200));
    auto [quadFrame, quadCount] = frameOf(quad);
    ASSERT_EQ(pointCount, quadCount);
    ASSERT_GT(pointCount, 50u);

    platform::writePNG(pointFrame, std::string(BD_BINARY_DIR) + "/particles-point.png");
    platform::writePNG(quadFrame, std::string(BD_BINARY_DIR) + "/particles-quad.png");
    ASSERT_EQ(pointFrame.width, quadFrame.width);
    long lit = 0, differing = 0;
    double diff = 0;
    for (int y = 0; y < pointFrame.height; ++y)
        for (int x = 0; x < pointFrame.width; ++x)
        {
            const auto a = enginetest::pixelAt(pointFrame, x, y);
            const auto b = enginetest::pixelAt(quadFrame, x, y);
            lit += a.r > 32;
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            diff += d;
            differing += d > 48;
        }
    EXPECT_GT(lit, 2000) << "particles are drawn";
    const double pixels = double(pointFrame.width) * pointFrame.height;
    EXPECT_LT(diff / pixels, 4.0);
    EXPECT_LT(double(differing) / double(lit), 0.1);
}

} // namespace
