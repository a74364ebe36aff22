// JPEG decoding and encoding over libjpeg-turbo. Its error exit longjmps back to the setjmp in the
// function that drives it; those functions hold only plain pointers and integers.

#include "platform/graphics/Image.h"
#include "platform/graphics/ResizeWithoutThrowing.h"

#include "platform/foundation/Log.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{

using graphics_detail::resizeWithoutThrowing;

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onErrorExit(j_common_ptr cinfo)
{
    auto err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void onOutputMessage(j_common_ptr) {}

// Warnings of damaged data fail the decode: the library would otherwise fill the rest of the image
// (grey or zeros, up to its declared size) and go on. A truncated file, a scan stopped at a marker,
// a bad entropy code, a lost restart marker or a progression that does not add up all fail. Other
// warnings (stray bytes between segments, odd but readable markers) are let through.
void onEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_EXTRANEOUS_DATA || code == JWRN_BOGUS_ICC)
        return;
    // The entropy-decoding warnings (which include the arithmetic-coding one only some builds
    // define) all read "Corrupt JPEG data: ...".
    const char* text =
        code >= 0 && code <= cinfo->err->last_jpeg_message ? cinfo->err->jpeg_message_table[code] : nullptr;
    const bool corrupt = text && std::strncmp(text, "Corrupt JPEG data", 17) == 0;
    if (corrupt || code == JWRN_JPEG_EOF || code == JWRN_BOGUS_PROGRESSION)
        cinfo->err->error_exit(cinfo);
}

void outOfMemory(j_decompress_ptr cinfo)
{
    auto err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "out of memory");
    std::longjmp(err->jump, 1);
}

struct Decoded
{
    std::uint32_t width = 0, height = 0;
    int components = 0; // 1 or 3 in the output
};

bool readJpeg(const std::uint8_t* bytes, std::size_t length, ErrorManager* err, Decoded* out,
              std::vector<std::uint8_t>* pixels, std::vector<std::uint8_t>* scratch)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onErrorExit;
    err->pub.output_message = onOutputMessage;
    err->pub.emit_message = onEmitMessage;
    if (setjmp(err->jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    auto limits = imageLimits();
    if (cinfo.image_width > limits.maxWidth || cinfo.image_height > limits.maxHeight)
    {
        std::snprintf(err->message, sizeof err->message, "image of %ux%u is larger than allowed",
                      cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk)
        cinfo.out_color_space = JCS_CMYK;
    else if (cinfo.num_components == 1)
        cinfo.out_color_space = JCS_GRAYSCALE;
    else
        cinfo.out_color_space = JCS_RGB;
    // The budget is checked before the library allocates its own buffers for the frame.
    jpeg_calc_output_dimensions(&cinfo);
    const int outComponents = cmyk ? 3 : cinfo.out_color_components;
    if (static_cast<std::uint64_t>(cinfo.output_width) * cinfo.output_height * outComponents >
        limits.maxDecodedBytes)
    {
        std::snprintf(err->message, sizeof err->message, "decoded image of %ux%u larger than allowed",
                      cinfo.output_width, cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    int inComps = cinfo.output_components;
    out->components = cmyk ? 3 : inComps;
    std::size_t outRow = static_cast<std::size_t>(out->width) * out->components;
    if (!resizeWithoutThrowing(scratch, static_cast<std::size_t>(out->width) * inComps))
        outOfMemory(&cinfo);
    // Adobe writes CMYK inverted; that is the common kind, so components are read as inverted.
    bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // Grown a row at a time, so that a file that ends early costs only what it holds.
        if (!resizeWithoutThrowing(pixels, outRow * (cinfo.output_scanline + 1)))
            outOfMemory(&cinfo);
        std::uint8_t* row = cmyk ? scratch->data() : pixels->data() + outRow * cinfo.output_scanline;
        JSAMPROW rows[1] = {row};
        JDIMENSION line = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk)
        {
            std::uint8_t* o = pixels->data() + outRow * line;
            for (std::uint32_t x = 0; x < out->width; ++x)
            {
                int c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
                if (!inverted)
                    c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                o[x * 3] = static_cast<std::uint8_t>(c * k / 255);
                o[x * 3 + 1] = static_cast<std::uint8_t>(m * k / 255);
                o[x * 3 + 2] = static_cast<std::uint8_t>(y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool writeJpeg(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, int components,
               int quality, ErrorManager* err, unsigned char** outBuffer, unsigned long* outSize)
{
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err->pub);
    err->pub.error_exit = onErrorExit;
    err->pub.output_message = onOutputMessage;
    if (setjmp(err->jump))
    {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, outBuffer, outSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW rows[1] = {const_cast<std::uint8_t*>(pixels + rowBytes * cinfo.next_scanline)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

Ref<Image> Image::decodeJPEG(const Data& data)
{
    ErrorManager err;
    err.message[0] = 0;
    Decoded d;
    std::vector<std::uint8_t> pixels, scratch;
    if (data.empty() || !readJpeg(data.bytes(), data.length(), &err, &d, &pixels, &scratch))
    {
        logf("Image: JPEG decoding failed: %s", err.message[0] ? err.message : "no data");
        return {};
    }
    auto space = d.components == 1 ? ColorSpace::deviceGray() : ColorSpace::deviceRGB();
    auto bpp = 8u * static_cast<std::uint32_t>(d.components);
    auto img = create(d.width, d.height, 8, bpp, d.width * bpp / 8, space,
                      static_cast<std::uint32_t>(ImageAlphaInfo::None), pixels.data(), pixels.size());
    if (!img)
        log("Image: JPEG decoding failed: unsupported image");
    return img;
}

std::optional<Data> Image::jpegRepresentation(float quality) const
{
    // Premultiplied components are the image composed over black; straight ones have their
    // alpha dropped.
    auto rgba = rgba8(isPremultiplied());
    const bool grey = m_colorSpace && m_colorSpace->model() == ColorSpace::Model::Monochrome;
    int comps = grey ? 1 : 3;
    std::size_t n = static_cast<std::size_t>(m_width) * m_height;
    std::vector<std::uint8_t> pixels(n * comps);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < comps; ++c)
            pixels[i * comps + c] = rgba[i * 4 + c];
    if (!(quality >= 0))
        quality = 0;
    int q = static_cast<int>(std::lround(std::min(quality, 1.0f) * 100.0f));
    q = std::clamp(q, 1, 100);
    ErrorManager err;
    err.message[0] = 0;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = writeJpeg(pixels.data(), m_width, m_height, comps, q, &err, &buffer, &size);
    std::optional<Data> out;
    if (ok && buffer)
        out = Data(buffer, size);
    else
        logf("Image: JPEG encoding failed: %s", err.message[0] ? err.message : "out of memory");
    std::free(buffer);
    return out;
}

} // namespace platform
