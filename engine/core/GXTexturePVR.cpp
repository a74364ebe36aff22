/*
 * Loads a PVR file into a heap buffer, inflating it first when the suffix calls for that, and
 * turns it into a GL texture in two steps. The unpacking step checks the header and records each
 * mipmap level as a pointer into the buffer; the upload step hands those levels to GL. The steps
 * share the level list, the size and the index of the matched format row, so unpacking has to come
 * first and the buffer has to outlive the upload. The upload needs a current GL context on the
 * calling thread.
 */
#include "engine/core/GXTexturePVR.h"

#include "engine/base/GXConfiguration.h"
#include "engine/base/GXPointExtension.h"
#include "engine/base/ZipUtils.h"
#include "engine/core/GXTexture2D.h"
#include "platform/foundation/Text.h"

#include "engine/base/GXFileUtils.h"
#include "engine/base/gxMacros.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

enum : std::uint32_t
{
    kPVRTextureFlagTypePVRTC_2 = 0x18,
    kPVRTextureFlagTypePVRTC_4 = 0x19,
    kPVRTextureFlagTypeBGRA_8888 = 0x1A,
};

// Doubles as "no row matched yet" and "no format or type"; as an index it lies beyond the table,
// so createGLTexture refuses an object that has not been unpacked.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kHeaderLength = 52;
// Sides above this are refused before any size arithmetic (no GL takes them anyway).
constexpr std::uint32_t kMaxSide = 1u << 16;

// Links a file's format code to its GL upload arguments. Compressed rows carry kNone because the
// compressed upload takes no pixel format or type.
struct FormatRow
{
    std::uint32_t pvrCode;
    std::uint32_t internalFormat;
    std::uint32_t format;
    std::uint32_t type;
    std::uint32_t bpp;
    bool compressed;
};

// Searched in this order.
constexpr FormatRow tableFormats[] = {
    {0x10, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false},
    {0x11, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false},
    {0x12, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false},
    {0x13, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false},
    {0x16, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false},
    {0x17, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false},
    {kPVRTextureFlagTypePVRTC_2, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true},
    {kPVRTextureFlagTypePVRTC_4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true},
    {kPVRTextureFlagTypeBGRA_8888, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 32, false},
    {0x1B, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false},
};
constexpr std::uint32_t kTableCount = sizeof tableFormats / sizeof tableFormats[0];

// Assembling the value byte by byte makes it independent of the host's byte order and of p's
// alignment: 00 01 00 00 gives 256.
std::uint32_t readLE32(const unsigned char* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

} // namespace

GXTexturePVR::~GXTexturePVR()
{
    // With retainName_ set, the name belongs to whoever took it, and that owner must delete it.
    if (name_ && !retainName_)
        glDeleteTextures(1, &name_);
}

platform::Ref<GXTexturePVR> GXTexturePVR::pvrTextureWithContentsOfFile(const std::string& path)
{
    auto pvr = platform::make<GXTexturePVR>();
    if (!pvr->initWithContentsOfFile(path))
        return nullptr;
    return pvr;
}

platform::Ref<GXTexturePVR> GXTexturePVR::pvrTextureWithContentsOfURL(const std::string& url)
{
    auto pvr = platform::make<GXTexturePVR>();
    if (!pvr->initWithContentsOfURL(url))
        return nullptr;
    return pvr;
}

bool GXTexturePVR::initWithContentsOfURL(const std::string& url)
{
    static constexpr const char* kScheme = "file://";
    if (url.rfind(kScheme, 0) != 0)
        return false;
    return initWithContentsOfFile(url.substr(std::strlen(kScheme)));
}

bool GXTexturePVR::initWithContentsOfFile(const std::string& path)
{
    unsigned char* data = nullptr;
    int length;
    // Lowercased only for the suffix tests; the file is opened under the path as given.
    const std::string lowerPath = platform::asciiLowercase(path);
    if (platform::hasSuffix(lowerPath, ".gxz"))
        length = gxInflateGXZFile(path.c_str(), &data);
    else if (platform::hasSuffix(lowerPath, ".gz"))
        length = gxInflateGZipFile(path.c_str(), &data);
    else
        length = gxLoadFileIntoMemory(path.c_str(), &data);
    if (length < 0)
        return false;

    numberOfMipmaps_ = 0;
    name_ = 0;
    width_ = height_ = 0;
    tableFormatIndex_ = kNone;
    hasAlpha_ = false;
    retainName_ = false;

    // A failed upload can leave name_ set; the destructor then deletes it.
    const bool ok = unpackPVRData(data, static_cast<std::size_t>(length)) && createGLTexture();
    std::free(data);
    // The addresses pointed into the buffer just freed; count and lengths stay readable.
    for (auto& level : mipmaps_)
        level.address = nullptr;
    return ok;
}

// A refused header leaves the fields untouched, but a failure inside the level loop leaves them
// partly filled.
bool GXTexturePVR::unpackPVRData(const unsigned char* data, std::size_t length)
{
    if (!data || length < kHeaderLength)
        return false;
    if (std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;
    const std::uint32_t height = readLE32(data + 4);
    const std::uint32_t width = readLE32(data + 8);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (width != gxNextPOT(width) || height != gxNextPOT(height))
        return false;

    // Only the low byte selects the format: 0x8019 becomes 0x19, which is row 7.
    const std::uint32_t formatFlags = readLE32(data + 16) & 0xFF;
    std::uint32_t row = 0;
    while (row < kTableCount && tableFormats[row].pvrCode != formatFlags)
        ++row;
    if (row == kTableCount)
        return false;

    const std::uint32_t dataLength = readLE32(data + 20);
    // The subtraction cannot wrap because length is at least 52 here. Bytes after the declared
    // data are ignored.
    if (dataLength > length - kHeaderLength)
        return false;

    tableFormatIndex_ = row;
    width_ = width;
    height_ = height;
    hasAlpha_ = readLE32(data + 40) != 0;
    numberOfMipmaps_ = 0;

    const unsigned char* bytes = data + kHeaderLength;
    const std::uint32_t bpp = tableFormats[row].bpp;
    std::uint64_t offset = 0;
    std::uint32_t w = width, h = height;
    // The level count follows from the data length alone. An 8 × 8 image at 32 bpp with 340 bytes
    // gives levels of 256, 64, 16 and 4 bytes. With no data the loop is skipped, and
    // createGLTexture refuses the empty list.
    while (offset < dataLength)
    {
        std::uint64_t blockSize, widthBlocks, heightBlocks;
        switch (formatFlags)
        {
        case kPVRTextureFlagTypePVRTC_4:
            // Pixels per block; either PVRTC format comes to 8 bytes a block (16 × 4 / 8 or 32 × 2
            // / 8).
            blockSize = 4 * 4;
            widthBlocks = w / 4;
            heightBlocks = h / 4;
            break;
        case kPVRTextureFlagTypePVRTC_2:
            blockSize = 8 * 4;
            widthBlocks = w / 8;
            heightBlocks = h / 4;
            break;
        case kPVRTextureFlagTypeBGRA_8888:
            if (!GXConfiguration::sharedConfiguration()->supportsBGRA8888())
                return false;
            [[fallthrough]];
        default:
            blockSize = 1;
            widthBlocks = w;
            heightBlocks = h;
            break;
        }
        // PVRTC stores at least 2 × 2 blocks, so its smallest level takes 32 bytes. The minimum
        // also applies to uncompressed rows.
        widthBlocks = std::max<std::uint64_t>(widthBlocks, 2);
        heightBlocks = std::max<std::uint64_t>(heightBlocks, 2);

        if (numberOfMipmaps_ >= GX_PVR_MAX_MIPMAPS)
            return false;
        // Needs 64 bits: 65536 × 65536 pixels of 4 bytes are 2^34 bytes.
        const std::uint64_t dataSize = widthBlocks * heightBlocks * ((blockSize * bpp) / 8);
        // Capping at the remaining bytes keeps offset from passing dataLength. In the 340-byte
        // example the 1 × 1 level computes as 16 bytes but gets the last 4.
        const std::uint64_t packetLength = std::min<std::uint64_t>(dataSize, dataLength - offset);
        mipmaps_[numberOfMipmaps_].address = bytes + offset;
        mipmaps_[numberOfMipmaps_].len = static_cast<unsigned int>(packetLength);
        ++numberOfMipmaps_;
        offset += packetLength;
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }
    return true;
}

bool GXTexturePVR::createGLTexture()
{
    if (numberOfMipmaps_ <= 0 || tableFormatIndex_ >= kTableCount)
        return false;
    const FormatRow& row = tableFormats[tableFormatIndex_];
    if (row.compressed && !GXConfiguration::sharedConfiguration()->supportsPVRTC())
        return false;

    // Deletes the texture of an earlier call before its name is overwritten.
    if (name_)
        glDeleteTextures(1, &name_);
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);

    // Level rows are tightly packed.
    GLint alignment = 4;
    // Unpack alignment is context-wide state, so the old value is saved here and put back at the
    // end. With 4, GL would skip padding after a 2-byte row.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Clears older errors so that the check after each upload reports that upload alone.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    bool ok = true;
    std::uint32_t w = width_, h = height_;
    for (int i = 0; i < numberOfMipmaps_ && ok; ++i)
    {
        const GXPVRMipmap& level = mipmaps_[i];
        if (row.compressed)
        {
            // GL checks the length itself; a wrong one raises an error that is caught below.
            gx::compressedTexImage2D(i, row.internalFormat, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                                     static_cast<GLsizei>(level.len), level.address);
        }
        else
        {
            // GL reads w × h pixels: a level cut short by the end of the data is refused.
            const std::uint64_t needed = std::uint64_t{w} * h * row.bpp / 8;
            if (needed > level.len)
            {
                // Leaves only the loop, so the alignment is still restored.
                ok = false;
                break;
            }
            gx::texImage2D(i, row.internalFormat, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                           row.format, row.type, level.address);
        }
        if (glGetError() != GL_NO_ERROR)
            ok = false;
        w = std::max(w >> 1, 1u);
        h = std::max(h >> 1, 1u);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    CHECK_GL_ERROR_DEBUG();
    return ok;
}
