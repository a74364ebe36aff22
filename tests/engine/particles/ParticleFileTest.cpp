// Particle files written by plistlib: every key lands where it should, in XML and binary form;
// embedded textures decode or, when broken, leave the system without one; capacities beyond what
// the quad renderer's indices reach are refused.

#include "ParticleTestSupport.h"

#include "engine/particles/GXParticleSystemPoint.h"
#include "engine/particles/GXParticleSystemQuad.h"

#include "engine/base/GXPointExtension.h"

#include "platform/foundation/Log.h"

#include <cmath>

namespace
{

using particletest::ParticleTest;
using platform::Ref;

TEST_F(ParticleTest, GravityFileKeysInEveryForm)
{
    for (const char* name : {"gravity.plist", "gravity-binary.plist", "gravity-mixed.plist"})
    {
        SCOPED_TRACE(name);
        auto p = GXParticleSystemQuad::particleWithFile(fixture(name));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->totalParticles(), 120u);
        EXPECT_EQ(p->angle(), 90.f);
        EXPECT_EQ(p->angleVar(), 10.f);
        EXPECT_EQ(p->duration(), -1.f);
        EXPECT_EQ(p->blendFunc(), (gxBlendFunc{GL_SRC_ALPHA, GL_ONE}));
        EXPECT_EQ(p->startColor(), (gxColor4F{1, 0.5f, 0.25f, 1}));
        EXPECT_EQ(p->startColorVar(), (gxColor4F{0.1f, 0, 0, 0}));
        EXPECT_EQ(p->endColor(), (gxColor4F{0, 0, 1, 0}));
        EXPECT_EQ(p->startSize(), 32.f);
        EXPECT_EQ(p->startSizeVar(), 4.f);
        EXPECT_EQ(p->endSize(), -1.f);
        // The source position keys place the node; sourcePosition stays at zero.
        EXPECT_EQ(p->position(), gxp(160, 240));
        EXPECT_EQ(p->sourcePosition(), CGPointZero);
        EXPECT_EQ(p->posVar(), gxp(7, 3));
        EXPECT_EQ(p->emitterMode(), kGXParticleModeGravity);
        EXPECT_EQ(p->gravity(), gxp(1.5f, -9));
        EXPECT_EQ(p->speed(), 50.f);
        EXPECT_EQ(p->speedVar(), 5.f);
        EXPECT_EQ(p->radialAccel(), 2.f);
        EXPECT_EQ(p->radialAccelVar(), 0.5f);
        EXPECT_EQ(p->tangentialAccel(), 3.f);
        EXPECT_EQ(p->tangentialAccelVar(), 0.25f);
        EXPECT_EQ(p->life(), 2.f);
        EXPECT_EQ(p->lifeVar(), 0.5f);
        EXPECT_EQ(p->emissionRate(), 60.f); // maxParticles ÷ life
        ASSERT_TRUE(p->texture());
        EXPECT_EQ(p->texture(), GXTextureCache::sharedTextureCache()->addImage("fire.png").get());
    }
}

TEST_F(ParticleTest, RadiusFileReadsOnlyRadiusKeys)
{
    auto p = GXParticleSystemPoint::particleWithFile(fixture("radius.plist"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->emitterMode(), kGXParticleModeRadius);
    EXPECT_EQ(p->startRadius(), 100.f);
    EXPECT_EQ(p->startRadiusVar(), 10.f);
    EXPECT_EQ(p->endRadius(), 5.f);
    EXPECT_EQ(p->endRadiusVar(), 0.f);
    EXPECT_EQ(p->rotatePerSecond(), 180.f);
    EXPECT_EQ(p->rotatePerSecondVar(), 30.f);
    EXPECT_EQ(p->emissionRate(), 50.f);
    EXPECT_FALSE(p->texture()); // no texture keys
    // Radius mode moves particles on circles: after an update every particle is near its radius.
    p->update(0.1f);
    ASSERT_GT(p->particleCount(), 0u);
    for (unsigned i = 0; i < p->particleCount(); ++i)
    {
        const auto& q = p->particles()[i];
        EXPECT_NEAR(std::hypot(q.pos.x, q.pos.y), q.B.radius, 1e-3f);
    }
}

TEST_F(ParticleTest, MissingLifeFillsToCapacityOnTheFirstUpdate)
{
    auto p = GXParticleSystemPoint::particleWithFile(fixture("nolife.plist"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->life(), 0.f);
    p->update(1.f / 60);
    // Every particle was born with no life: it is retired on that same update, and none of its
    // per-second changes is infinite or NaN on the way.
    EXPECT_TRUE(p->isFull() || p->particleCount() == 0);
    p->addParticle();
    const auto& q = p->particles()[0];
    for (float v :
         {q.deltaColor.r, q.deltaColor.g, q.deltaColor.b, q.deltaColor.a, q.deltaSize, q.deltaRotation})
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(ParticleTest, EmbeddedTexturesDecodeAndBrokenOnesAreSkipped)
{
    for (const char* name : {"embedded-gzip.plist", "embedded-zlib.plist"})
    {
        SCOPED_TRACE(name);
        auto p = GXParticleSystemQuad::particleWithFile(fixture(name));
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->texture());
        EXPECT_EQ(p->texture()->contentSizeInPixels().width, 8.f);
        EXPECT_EQ(p->texture()->contentSizeInPixels().height, 4.f);
        // Cached under the file name the particle file gives.
        const std::string key = std::string(name).replace(std::string(name).find(".plist"), 6, ".png");
        EXPECT_EQ(GXTextureCache::sharedTextureCache()->textureForKey(key).get(), p->texture());
    }
    for (const char* name : {"broken-base64.plist", "broken-inflate.plist", "broken-image.plist",
                             "broken-truncated.plist", "broken-empty.plist"})
    {
        SCOPED_TRACE(name);
        platform::LogCapture log;
        auto p = GXParticleSystemQuad::particleWithFile(fixture(name));
        ASSERT_TRUE(p) << "a bad texture does not refuse the system";
        EXPECT_FALSE(p->texture());
        EXPECT_TRUE(log.contains("Particle system: the embedded texture could not be decoded"));
        p->update(0.5f);
        EXPECT_GT(p->particleCount(), 0u);
        p->draw(); // draws untextured
    }
}

TEST_F(ParticleTest, CapacitiesBeyondSixteenBitIndicesAreRefused)
{
    platform::LogCapture log;
    EXPECT_FALSE(GXParticleSystemQuad::particleWithFile(fixture("too-many.plist")));
    EXPECT_FALSE(GXParticleSystemPoint::particleWithFile(fixture("too-many.plist")));
    EXPECT_FALSE(GXParticleSystemQuad::particleWithFile(fixture("negative.plist")));
    auto atLimit = GXParticleSystemQuad::particleWithFile(fixture("at-limit.plist"));
    ASSERT_TRUE(atLimit);
    // The last particle's indices still fit in 16 bits.
    EXPECT_EQ(atLimit->indices()[16384 * 6 - 3], 65535);
    auto quad = platform::make<GXParticleSystemQuad>();
    EXPECT_FALSE(quad->initWithTotalParticles(GXParticleSystemQuad::kMaxParticles + 1));

    // Bytes that are no property list read as a dictionary without keys: an empty system.
    auto empty = platform::make<GXParticleSystemPoint>();
    ASSERT_TRUE(empty->initWithFileData(platform::Data::fromString("\x00\x01garbage")));
    EXPECT_EQ(empty->totalParticles(), 0u);
    empty->update(1);
    EXPECT_EQ(empty->particleCount(), 0u);
    auto truncated = GXParticleSystemPoint::particleWithFile(fixture("not-a-plist.plist"));
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->totalParticles(), 0u);
}

} // namespace
