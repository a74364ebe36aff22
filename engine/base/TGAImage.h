#pragma once
// A reader of Truevision TGA files into memory: uncompressed true-colour (type 2) and grey
// (type 3) images and run-length true-colour images (type 10), 8, 16, 24 or 32 bits per pixel.
// Pixels come out in R, G, B (, A) order, rows bottom first. Makes no texture.

#include <cstdint>
#include <cstdio>

enum
{
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2, // a read error, or the data ends early
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5, // any other image type
    // A width or height not above 0, a size above platform::imageLimits() (sides or decoded
    // bytes), or a depth not 8, 16, 24 or 32.
    TGA_ERROR_BAD_DIMENSIONS = 6,
};

struct sImageTGA
{
    int status;
    unsigned char type;
    unsigned char pixelDepth;
    std::int16_t width;
    std::int16_t height;
    unsigned char* imageData; // width × height × pixelDepth / 8 bytes
    int flipped;              // 1 while the rows are still top first
};

// A new record (the caller releases it with tgaDestroy); null only when the record itself cannot
// be allocated. The outcome is in status.
sImageTGA* tgaLoad(const char* filename);
// Reads the 18-byte header, then skips the image ID field and any colour map.
void tgaLoadHeader(std::FILE* file, sImageTGA* info);
void tgaLoadImageData(std::FILE* file, sImageTGA* info);
// With imageData null, grows a buffer as the runs decode (imageData holds it, even on failure).
void tgaLoadRLEImageData(std::FILE* file, sImageTGA* info);
void tgaFlipImage(sImageTGA* info);
void tgaDestroy(sImageTGA* info);
