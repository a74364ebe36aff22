#pragma once
// The GL implementation's limits and extensions and the system version, read once on first use
// (which must happen while a GL context is current).

#include "platform/foundation/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

class GXConfiguration : public platform::Object
{
public:
    [[nodiscard]] static GXConfiguration* sharedConfiguration();

    GXConfiguration();

    [[nodiscard]] bool checkForGLExtension(std::string_view name) const;

    [[nodiscard]] int maxTextureSize() const { return maxTextureSize_; }
    [[nodiscard]] int maxModelviewStackDepth() const { return maxModelviewStackDepth_; }
    [[nodiscard]] bool supportsPVRTC() const { return supportsPVRTC_; }
    [[nodiscard]] bool supportsNPOT() const { return supportsNPOT_; }
    [[nodiscard]] bool supportsBGRA8888() const { return supportsBGRA8888_; }
    [[nodiscard]] bool supportsDiscardFramebuffer() const { return supportsDiscardFramebuffer_; }
    // The system version packed one byte per component: 4.2.1 is 0x04020100.
    [[nodiscard]] std::uint32_t OSVersion() const { return OSVersion_; }

    [[nodiscard]] static std::uint32_t packVersion(std::string_view version);

private:
    int maxTextureSize_ = 0;
    int maxModelviewStackDepth_ = 0;
    bool supportsPVRTC_ = false;
    bool supportsNPOT_ = false;
    bool supportsBGRA8888_ = false;
    bool supportsDiscardFramebuffer_ = false;
    std::uint32_t OSVersion_ = 0;
    int maxSamplesAllowed_ = 0;
};
