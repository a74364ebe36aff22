#include "platform/gl/Frame.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform
{
namespace
{
struct PngWriter
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}
} // namespace

bool writePNG(const RGBAFrame& frame, const std::string& path, std::string* error)
{
    if (frame.empty() || frame.pixels.size() != std::size_t(frame.width) * frame.height * 4)
    {
        setError(error, "empty or malformed frame");
        return false;
    }
    // Written next to the target and renamed over it, so a failed write leaves nothing half-made.
    std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
    {
        setError(error, "cannot create " + temporary);
        return false;
    }
    volatile bool ok = false;
    {
        PngWriter w;
        w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (w.png)
            w.info = png_create_info_struct(w.png);
        if (w.png && w.info && setjmp(png_jmpbuf(w.png)) == 0)
        {
            png_init_io(w.png, file);
            png_set_IHDR(w.png, w.info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGBA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(w.png, w.info);
            for (int y = 0; y < frame.height; ++y)
                png_write_row(w.png, frame.pixels.data() + std::size_t(y) * frame.width * 4);
            png_write_end(w.png, nullptr);
            ok = true;
        }
    }
    if (std::fclose(file) != 0)
        ok = false;
    std::error_code ec;
    if (ok)
    {
        std::filesystem::rename(temporary, path, ec);
        if (ec)
        {
            ok = false;
            setError(error, "cannot write " + path + ": " + ec.message());
        }
    }
    else
        setError(error, "cannot write " + path);
    if (!ok)
        std::filesystem::remove(temporary, ec);
    return ok;
}

} // namespace platform
