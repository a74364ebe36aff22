#pragma once
// Reads a PNG file with libpng's own reader, independent of the code under test. Header-only:
// a test program that includes it links libpng (PNG::PNG).

#include "platform/gl/Frame.h"

#include <png.h>

#include <string>

namespace bdtest
{

// The file's pixels as 8-bit RGBA, top row first; an empty frame when it cannot be read.
inline platform::RGBAFrame readPNG(const std::string& path)
{
    platform::RGBAFrame f;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return f;
    image.format = PNG_FORMAT_RGBA;
    f.width = int(image.width);
    f.height = int(image.height);
    f.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, f.pixels.data(), 0, nullptr))
        return {};
    return f;
}

} // namespace bdtest
