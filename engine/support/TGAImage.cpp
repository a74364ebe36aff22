/*
 * Answers each load with a zeroed record whose status is TGA_ERROR_FILE_OPEN, or null when calloc
 * fails; tgaDestroy frees both pixels and record, and accepts null.
 */
#include "engine/support/TGAImage.h"

#include <cstdlib>

sImageTGA* tgaLoad(const char*)
{
    auto* info = static_cast<sImageTGA*>(std::calloc(1, sizeof(sImageTGA)));
    if (info)
        info->status = TGA_ERROR_FILE_OPEN;
    return info;
}
void tgaLoadHeader(std::FILE*, sImageTGA*) {}
void tgaLoadImageData(std::FILE*, sImageTGA*) {}
void tgaLoadRLEImageData(std::FILE*, sImageTGA*) {}
void tgaFlipImage(sImageTGA*) {}
void tgaDestroy(sImageTGA* info)
{
    if (!info)
        return;
    std::free(info->imageData);
    std::free(info);
}
