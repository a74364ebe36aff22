/*
 * Loads a TGA file into a heap record: tgaLoad reads the header, checks type and size, decodes raw
 * or run-length pixels and reorders the rows if the header asks for it. Failures are reported in
 * the record's status, and null comes back only when the record itself cannot be allocated. The
 * caller passes the record to tgaDestroy in either case.
 */
#include "engine/base/TGAImage.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Bytes from the current position to the end of the file; -1 when that cannot be told.
long remainingBytes(std::FILE* file)
{
    // The file position is put back before returning. The -1 for an unknown length is below any
    // size a caller compares it with, so it counts as too short.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return end - here;
}

bool readBytes(std::FILE* file, void* into, std::size_t count)
{
    return std::fread(into, 1, count, file) == count;
}

std::size_t imageBytes(const sImageTGA* info)
{
    return static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height) *
           (info->pixelDepth / 8u);
}

// Turns the file's blue-green-red order into red-green-blue and leaves a fourth byte alone. Pixels
// need at least 3 bytes, which both callers check.
void swapRedBlue(unsigned char* pixels, std::size_t count, unsigned bytesPerPixel)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        unsigned char* p = pixels + i * bytesPerPixel;
        const unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

} // namespace

void tgaLoadHeader(std::FILE* file, sImageTGA* info)
{
    unsigned char header[18];
    if (!readBytes(file, header, sizeof header))
    {
        info->status = TGA_ERROR_READING_FILE;
        return;
    }
    const unsigned idLength = header[0];
    const unsigned colorMapType = header[1];
    info->type = header[2];
    // Two-byte fields store the low byte first: bytes 0x00, 0x02 give 512.
    const unsigned colorMapLength = header[5] | (unsigned{header[6]} << 8);
    const unsigned colorMapEntryBits = header[7];
    // Values above 32767 turn negative here, 40000 into -25536, and tgaLoad then rejects them as
    // bad dimensions.
    info->width = static_cast<std::int16_t>(header[12] | (header[13] << 8));
    info->height = static_cast<std::int16_t>(header[14] | (header[15] << 8));
    info->pixelDepth = header[16];
    // This bit marks rows stored from the top down; tgaLoad reverses those, so its result starts
    // with the bottom row.
    info->flipped = (header[17] & 0x20) ? 1 : 0;

    // The pixels follow the image ID field and the colour map, when the file has them.
    long skip = static_cast<long>(idLength);
    // Entry sizes round up to whole bytes: 256 entries of 15 bits take 512 bytes, which with an ID
    // of 10 makes 522 to skip.
    if (colorMapType != 0)
        skip += static_cast<long>(colorMapLength) * static_cast<long>((colorMapEntryBits + 7) / 8);
    // A seek past the end would succeed; the file must hold what is skipped.
    if (skip > 0 && (remainingBytes(file) < skip || std::fseek(file, skip, SEEK_CUR) != 0))
        info->status = TGA_ERROR_READING_FILE;
}

// Needs the header fields filled in and imageData pointing to at least imageBytes(info) bytes.
void tgaLoadImageData(std::FILE* file, sImageTGA* info)
{
    const std::size_t total = imageBytes(info);
    if (!readBytes(file, info->imageData, total))
    {
        info->status = TGA_ERROR_READING_FILE;
        return;
    }
    const unsigned bytesPerPixel = info->pixelDepth / 8u;
    if (bytesPerPixel >= 3)
        swapRedBlue(info->imageData, total / bytesPerPixel, bytesPerPixel);
}

void tgaLoadRLEImageData(std::FILE* file, sImageTGA* info)
{
    const unsigned bytesPerPixel = info->pixelDepth / 8u;
    if (bytesPerPixel == 0 || bytesPerPixel > 4)
    {
        info->status = TGA_ERROR_BAD_DIMENSIONS;
        return;
    }
    const std::size_t count = static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height);
    // Without a buffer from the caller, one is grown as the runs decode, so that a short file that
    // claims a large image costs only what it holds.
    const bool grow = info->imageData == nullptr;
    // A buffer from the caller must hold the whole image, as its capacity is taken to be the full
    // size and it is not grown.
    std::size_t capacity = grow ? 0 : count * bytesPerPixel;
    unsigned char pixel[4] = {};
    unsigned pending = 0;
    bool run = false;
    for (std::size_t i = 0; i < count; ++i)
    {
        if ((i + 1) * bytesPerPixel > capacity)
        {
            // Doubles from 65536 up to the exact image size: 256 x 256 pixels of 4 bytes take
            // steps of 65536, 131072 and 262144.
            const std::size_t want =
                std::min(count * bytesPerPixel, std::max<std::size_t>(capacity * 2, 65536));
            auto* bigger = static_cast<unsigned char*>(std::realloc(info->imageData, want));
            if (!bigger)
            {
                // A failed realloc leaves the old block valid and still in imageData, where
                // tgaDestroy frees it.
                info->status = TGA_ERROR_MEMORY;
                return;
            }
            info->imageData = bigger;
            capacity = want;
        }
        bool readPixel = true;
        if (pending > 0)
        {
            --pending;
            readPixel = !run;
        }
        else
        {
            unsigned char packet;
            if (!readBytes(file, &packet, 1))
            {
                info->status = TGA_ERROR_READING_FILE;
                return;
            }
            // The top bit selects a run, the low seven bits hold the pixel count less one. 0x83
            // reads one pixel and repeats it 3 times; 0x02 is followed by 3 separate pixels.
            // Packets may cross row ends, since the loop counts pixels of the whole image.
            run = (packet & 0x80) != 0;
            pending = packet & 0x7F;
        }
        if (readPixel)
        {
            if (!readBytes(file, pixel, bytesPerPixel))
            {
                info->status = TGA_ERROR_READING_FILE;
                return;
            }
            // Swapped once when read, so that the repeats of a run copy the finished pixel.
            if (bytesPerPixel >= 3)
                swapRedBlue(pixel, 1, bytesPerPixel);
        }
        std::memcpy(info->imageData + i * bytesPerPixel, pixel, bytesPerPixel);
    }
}

void tgaFlipImage(sImageTGA* info)
{
    const std::size_t rowSize = static_cast<std::size_t>(info->width) * (info->pixelDepth / 8u);
    // malloc(0) may return null, which would look like a failure, so at least 1 byte is requested.
    auto* row = static_cast<unsigned char*>(std::malloc(rowSize > 0 ? rowSize : 1));
    if (!row)
        return;
    // Swaps rows from the outside in; with an odd height the middle row stays where it is.
    for (int y = 0; y < info->height / 2; ++y)
    {
        unsigned char* top = info->imageData + static_cast<std::size_t>(y) * rowSize;
        unsigned char* bottom = info->imageData + static_cast<std::size_t>(info->height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    // Clearing the flag signals success: if the row buffer cannot be allocated it stays set, and
    // tgaLoad reports a memory error.
    info->flipped = 0;
}

sImageTGA* tgaLoad(const char* filename)
{
    // Zeroing matters: no function here stores TGA_OK, and the run-length decoder takes a null
    // imageData as the request to allocate.
    auto* info = static_cast<sImageTGA*>(std::calloc(1, sizeof(sImageTGA)));
    if (!info)
        return nullptr;

    std::FILE* file = filename ? std::fopen(filename, "rb") : nullptr;
    if (!file)
    {
        info->status = TGA_ERROR_FILE_OPEN;
        return info;
    }

    tgaLoadHeader(file, info);
    if (info->status != TGA_OK)
    {
        std::fclose(file);
        return info;
    }
    if (info->type == 1)
    {
        info->status = TGA_ERROR_INDEXED_COLOR;
        std::fclose(file);
        return info;
    }
    // Accepts raw true colour (2), raw greyscale (3) and run-length true colour (10).
    if (info->type != 2 && info->type != 3 && info->type != 10)
    {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        std::fclose(file);
        return info;
    }
    const unsigned depth = info->pixelDepth;
    const auto limits = platform::imageLimits();
    // The sign tests come first, because imageBytes would turn a negative side into a huge
    // unsigned number.
    if (info->width <= 0 || info->height <= 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32) ||
        static_cast<std::uint32_t>(info->width) > limits.maxWidth ||
        static_cast<std::uint32_t>(info->height) > limits.maxHeight ||
        imageBytes(info) > limits.maxDecodedBytes)
    {
        info->status = TGA_ERROR_BAD_DIMENSIONS;
        std::fclose(file);
        return info;
    }
    // Uncompressed pixels must all be in the file before their buffer is made.
    if (info->type != 10 && remainingBytes(file) < static_cast<long>(imageBytes(info)))
    {
        info->status = TGA_ERROR_READING_FILE;
        std::fclose(file);
        return info;
    }

    // Zeroed, so that no pixel is ever left uninitialised. Run-length data grows its own buffer.
    if (info->type != 10)
    {
        info->imageData = static_cast<unsigned char*>(std::calloc(imageBytes(info), 1));
        if (!info->imageData)
        {
            info->status = TGA_ERROR_MEMORY;
            std::fclose(file);
            return info;
        }
    }

    if (info->type == 10)
        tgaLoadRLEImageData(file, info);
    else
        tgaLoadImageData(file, info);
    if (std::ferror(file))
        info->status = TGA_ERROR_READING_FILE;
    std::fclose(file);
    if (info->status != TGA_OK)
        return info;

    if (info->flipped)
    {
        tgaFlipImage(info);
        if (info->flipped)
            info->status = TGA_ERROR_MEMORY;
    }
    return info;
}

void tgaDestroy(sImageTGA* info)
{
    if (!info)
        return;
    // A load that failed midway may have left a partial buffer here; free accepts null when there
    // is none.
    std::free(info->imageData);
    std::free(info);
}
