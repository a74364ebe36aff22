// PNG decoding and encoding over libpng. libpng reports errors by longjmp back to the setjmp in
// the function that called it; those functions hold only plain pointers and integers, so nothing
// that needs a destructor is jumped over. Buffers live in the callers' frames.

#include "platform/graphics/Image.h"
#include "platform/graphics/ResizeWithoutThrowing.h"

#include "platform/foundation/Log.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{

using graphics_detail::resizeWithoutThrowing;

// Read position in the encoded bytes, which stay owned by the caller. offset never passes length:
// it starts at 0 and readData advances it only after checking what is left, so length - offset
// cannot wrap.
struct ReadSource
{
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t offset;
};

// Lives in the caller's frame, so the message written by onError survives the longjmp and can
// still be logged. On decoding, readPng fills in the rest from libpng's transformed layout. On
// encoding, the caller sets width, height and bitDepth, and writePng takes the header from them.
struct Facts
{
    std::uint32_t width = 0, height = 0;
    int channels = 0; // after transforms
    int bitDepth = 0; // after transforms: 8 or 16
    int colourChannels = 0;
    bool alpha = false;
    char message[200] = {0};
};

// libpng does not expect its error handler to return, so this ends in a longjmp to the setjmp in
// readPng or writePng. The text is copied first, cut to 199 characters if longer.
void onError(png_structp png, png_const_charp msg)
{
    auto facts = static_cast<Facts*>(png_get_error_ptr(png));
    if (facts)
        std::snprintf(facts->message, sizeof facts->message, "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped, so they neither stop the work nor overwrite the message kept for a
// failure.
void onWarning(png_structp, png_const_charp) {}

// Every allocation libpng makes while reading goes through here: one larger than the decoded-bytes
// budget (at least 8 MiB) is refused (libpng then fails with "out of memory"), so that no chunk length a file
// claims is allocated beyond what the budget allows.
png_voidp boundedMalloc(png_structp png, png_alloc_size_t size)
{
    // The pointer is the one given to png_create_read_struct_2 and refers to a local of decodePNG,
    // which outlives the read struct. The limit applies to each allocation by itself, not to their
    // sum.
    const auto* budget = static_cast<const std::uint64_t*>(png_get_mem_ptr(png));
    if (budget && size > *budget)
        return nullptr;
    return std::malloc(size);
}

void boundedFree(png_structp, png_voidp p)
{
    std::free(p);
}

void readData(png_structp png, png_bytep out, png_size_t n)
{
    // Comparing n with the bytes left avoids computing offset + n, which could wrap. With length
    // 100 and offset 90, a request for 20 bytes exceeds the 10 left and fails before anything is
    // copied.
    auto src = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (n > src->length - src->offset)
        png_error(png, "truncated data");
    std::memcpy(out, src->bytes + src->offset, n);
    src->offset += n;
}

// Reads the whole file into the caller's buffers (handed in as plain pointers, see above).
bool readPng(ReadSource* src, Facts* facts, std::vector<std::uint8_t>* pixels, std::vector<png_bytep>* rows,
             const std::uint64_t* budget)
{
    // facts becomes the error pointer that onError fetches, and budget the memory pointer that
    // boundedMalloc fetches.
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, facts, onError, onWarning,
                                 const_cast<std::uint64_t*>(budget), boundedMalloc, boundedFree);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        // No setjmp is in place yet, so this path cleans up by hand.
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // A png_error in the calls below comes back here with a nonzero value. png and info are set
    // before this point and not changed until the final destroy, so they still hold valid values
    // for the cleanup.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    auto limits = imageLimits();
    // The limits have to be in place before png_read_info, which parses the header and checks the
    // dimensions against them.
    png_set_user_limits(png, limits.maxWidth, limits.maxHeight);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_set_read_fn(png, src, readData);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    // The requests from here to png_read_update_info bring the file's formats down to 8 or 16 bits
    // per component: palettes become RGB, small greys are widened, and a tRNS chunk becomes an
    // alpha channel.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth < 8)
        png_set_packing(png);
    png_set_interlace_handling(png);
    // Applies the requested transforms to info. The channel count, depth and row size read below
    // describe the output rows only because they are queried after this call.
    png_read_update_info(png, info);

    facts->width = width;
    facts->height = height;
    facts->channels = png_get_channels(png, info);
    facts->bitDepth = png_get_bit_depth(png, info);
    int outType = png_get_color_type(png, info);
    facts->alpha = (outType & PNG_COLOR_MASK_ALPHA) != 0;
    facts->colourChannels = (outType & PNG_COLOR_MASK_COLOR) ? 3 : 1;
    // The caller derives bits per pixel and the alpha flag from these values, so they must agree.
    // An RGB file with tRNS gives 3 colour channels plus alpha, which matches 4 channels.
    if ((facts->bitDepth != 8 && facts->bitDepth != 16) ||
        facts->channels != facts->colourChannels + (facts->alpha ? 1 : 0))
        png_error(png, "unsupported layout");

    // The size check multiplies in 64 bits so that the product does not wrap where size_t is
    // narrower. A 1000 x 500 image of 8-bit RGBA has rows of 4000 bytes and 2,000,000 bytes in
    // all.
    std::size_t rowBytes = png_get_rowbytes(png, info);
    // Checked before any frame is allocated: the interlaced branch needs the whole frame at once.
    if (static_cast<std::uint64_t>(rowBytes) * height > limits.maxDecodedBytes)
        png_error(png, "decoded image larger than allowed");
    if (interlace == PNG_INTERLACE_NONE)
    {
        // Row by row, so that a file that claims a large size but ends early costs only what
        // it holds.
        for (png_uint_32 y = 0; y < height; ++y)
        {
            // Growing the vector may move it, so the row address is taken from data() afresh after
            // each resize. With 4000-byte rows, row 2 grows the buffer to 12000 bytes and is
            // written at 8000.
            if (!resizeWithoutThrowing(pixels, rowBytes * (y + 1)))
                png_error(png, "out of memory");
            png_read_row(png, pixels->data() + rowBytes * y, nullptr);
        }
    }
    else
    {
        // Both vectors reach their final size before row addresses are taken, since a later resize
        // of pixels would leave them dangling. Interlaced passes return to the same rows, hence
        // the whole frame.
        if (!resizeWithoutThrowing(pixels, rowBytes * height) || !resizeWithoutThrowing(rows, height))
            png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < height; ++y)
            (*rows)[y] = pixels->data() + y * rowBytes;
        png_read_image(png, rows->data());
    }
    // Reads on to the end of the file's chunks. A file cut off after its last row still fails,
    // because readData raises the error and control returns to the setjmp.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct WriteSink
{
    std::vector<std::uint8_t>* out;
};

// Appends each piece libpng hands over. After a failed write the vector may hold a partial file,
// which pngRepresentation discards.
void writeData(png_structp png, png_bytep in, png_size_t n)
{
    auto sink = static_cast<WriteSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), in, in + n);
}

// The bytes are already in the vector, so there is nothing to flush. Passing a function keeps
// libpng from using its default, which treats the io pointer as a FILE.
void flushData(png_structp) {}

// rows must hold facts->height pointers, each to a full row laid out as colourType and
// facts->bitDepth say.
bool writePng(WriteSink* sink, Facts* facts, int colourType, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, facts, onError, onWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, writeData, flushData);
    png_set_IHDR(png, info, facts->width, facts->height, facts->bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

Ref<Image> Image::decodePNG(const Data& data)
{
    ReadSource src{data.bytes(), data.length(), 0};
    Facts facts;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    // libpng's own structures and row buffers stay allowed under a very small budget.
    const std::uint64_t budget =
        std::max<std::uint64_t>(imageLimits().maxDecodedBytes, std::uint64_t{8} << 20);
    if (!readPng(&src, &facts, &pixels, &rows, &budget))
    {
        // The message stays empty when a libpng struct could not be created without an error being
        // reported, hence the fallback text.
        logf("Image: PNG decoding failed: %s", facts.message[0] ? facts.message : "out of memory");
        return {};
    }
    auto space = facts.colourChannels == 3 ? ColorSpace::deviceRGB() : ColorSpace::deviceGray();
    std::uint32_t info =
        static_cast<std::uint32_t>(facts.alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None);
    // PNG stores 16-bit samples high byte first and readPng requests no swap, so the image is
    // labelled big-endian.
    if (facts.bitDepth == 16)
        info |= BitmapByteOrder16Big;
    auto bpc = static_cast<std::uint32_t>(facts.bitDepth);
    auto bpp = bpc * static_cast<std::uint32_t>(facts.channels);
    // The stride matches libpng's tightly packed rows: 100 pixels of 16-bit RGBA have 64 bits
    // each, so 100 * 64 / 8 = 800 bytes.
    auto img = create(facts.width, facts.height, bpc, bpp, facts.width * bpp / 8, space, info, pixels.data(),
                      pixels.size());
    if (!img)
        log("Image: PNG decoding failed: unsupported image");
    return img;
}

std::optional<Data> Image::pngRepresentation() const
{
    Facts facts;
    facts.width = m_width;
    facts.height = m_height;
    const bool grey = m_colorSpace && m_colorSpace->model() == ColorSpace::Model::Monochrome;
    // PNG alpha is not premultiplied, so premultiplied 16-bit images take the 8-bit path below, as
    // do those without a colour space.
    const bool straight16 = m_bpc == 16 && !isPremultiplied() && m_colorSpace;
    std::vector<std::uint8_t> pixels;
    int colourType = 0;
    std::size_t rowBytes = 0;
    if (straight16)
    {
        // 16-bit images are written as they are (big-endian components, as PNG stores them).
        facts.bitDepth = 16;
        colourType = grey ? (hasAlpha() ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                          : (hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        bool little = (m_bitmapInfo & BitmapByteOrderMask) == BitmapByteOrder16Little;
        // pixels is a separate copy, so the swap below leaves the image's own data alone. A
        // little-endian sample stored as 34 12 becomes 12 34.
        pixels = m_data.vector();
        if (little)
            for (std::size_t i = 0; i + 1 < pixels.size(); i += 2)
                std::swap(pixels[i], pixels[i + 1]);
        // Keeps the image's own stride, so padding at the end of a row is stepped over and not
        // written.
        rowBytes = m_bytesPerRow;
    }
    else
    {
        facts.bitDepth = 8;
        auto rgba = rgba8(false);
        bool alpha = hasAlpha();
        int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
        colourType = grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                          : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
        if (!m_colorSpace)
        {
            // Alpha-only images are written as grey + alpha (black with the alpha).
            channels = 2;
            colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        }
        // The 8-bit rows are packed without padding, so pixel i starts at i * channels in the
        // output and i * 4 in rgba.
        rowBytes = static_cast<std::size_t>(m_width) * channels;
        pixels.resize(rowBytes * m_height);
        std::size_t n = static_cast<std::size_t>(m_width) * m_height;
        for (std::size_t i = 0; i < n; ++i)
        {
            const std::uint8_t* p = &rgba[i * 4];
            std::uint8_t* o = &pixels[i * channels];
            if (channels == 1 || channels == 2)
            {
                // A grey image takes its value from the first of the four bytes.
                o[0] = p[0];
                if (channels == 2)
                    o[1] = p[3];
            }
            else
            {
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
                if (channels == 4)
                    o[3] = p[3];
            }
        }
    }
    // Built after pixels has its final size and contents, because these pointers refer into its
    // buffer.
    std::vector<png_bytep> rows(m_height);
    for (std::uint32_t y = 0; y < m_height; ++y)
        rows[y] = pixels.data() + y * rowBytes;
    std::vector<std::uint8_t> out;
    WriteSink sink{&out};
    if (!writePng(&sink, &facts, colourType, rows.data()))
    {
        logf("Image: PNG encoding failed: %s", facts.message[0] ? facts.message : "out of memory");
        return std::nullopt;
    }
    return Data(std::move(out));
}

} // namespace platform
