/*
 * Writes the 256 x 192 thumbnail as an uncompressed 24-bit BMP: the headers first, then one
 * converted row at a time, from the last row to the first.
 */
#include "dpg/thumbnail.h"

#include <cstdint>

#include "dpg/header.h"

namespace {

// The 14-byte file header plus the info header, and so the offset of the first pixel row.
constexpr std::uint32_t kBmpHeaderSize = 54;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRowSize = kThumbnailWidth * 3;  // a multiple of 4: no padding

void writeShort(OutputFile& out, std::uint32_t value) {
  writeByte(out, value);
  writeByte(out, value >> 8);
}

// Repeats the top three bits at the bottom so the full range is reached: 31 becomes 255 and 16
// becomes 132.
unsigned char widened(std::uint32_t five) {
  return static_cast<unsigned char>((five << 3) | (five >> 2));
}

}  // namespace

void writeThumbnailBmp(OutputFile& out, const unsigned char* pixels) {
  writeText(out, "BM");
  writeLong(out, static_cast<std::uint32_t>(kThumbnailBmpSize));
  writeLong(out, 0);  // reserved
  writeLong(out, kBmpHeaderSize);
  writeLong(out, kInfoHeaderSize);
  writeLong(out, kThumbnailWidth);
  writeLong(out, kThumbnailHeight);  // positive: rows from the bottom
  writeShort(out, 1);                // planes
  writeShort(out, 24);               // bits a pixel
  writeLong(out, 0);                 // BI_RGB
  writeLong(out, kRowSize * kThumbnailHeight);
  writeLong(out, 0);  // no resolution
  writeLong(out, 0);
  writeLong(out, 0);  // no palette
  writeLong(out, 0);
  unsigned char row[kRowSize];
  // Testing before the decrement lets the unsigned y run from 191 down to 0 and stop.
  for (std::size_t y = kThumbnailHeight; y-- > 0;) {
    const unsigned char* source = pixels + y * kThumbnailWidth * 2;
    for (std::size_t x = 0; x < kThumbnailWidth; ++x) {
      // Low byte first, with red in the lowest five bits: 0x001F becomes 0, 0, 255 in the row. The
      // top bit is ignored.
      const std::uint32_t pixel = source[2 * x] | std::uint32_t{source[2 * x + 1]} << 8;
      row[3 * x] = widened((pixel >> 10) & 31);     // blue
      row[3 * x + 1] = widened((pixel >> 5) & 31);  // green
      row[3 * x + 2] = widened(pixel & 31);         // red
    }
    writeBlock(out, row, sizeof row);
  }
}
