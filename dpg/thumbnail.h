// The DPG4 thumbnail as a picture file: a 24-bit BMP.
#pragma once

#include <cstddef>

#include "io/output_file.h"

// The BMP's bytes: a 54-byte header, then 256 x 192 pixels of 3 bytes.
constexpr std::size_t kThumbnailBmpSize = 54 + 256 * 192 * 3;

// Writes the thumbnail's kThumbnailSize bytes (rows from the top, 16-bit
// little-endian pixels 1<<15 | b5<<10 | g5<<5 | r5) to out as a BMP:
// BITMAPINFOHEADER, BI_RGB, 24 bits, rows from the bottom, each 5-bit value
// v widened to (v << 3) | (v >> 2).
void writeThumbnailBmp(OutputFile& out, const unsigned char* pixels);
