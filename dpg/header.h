// The fixed header at the start of a DPG file, in its five variants.
#pragma once

#include <cstdint>
#include <string>

#include "io/input_reader.h"

enum class DpgVariant { kDpg0, kDpg1, kDpg2, kDpg3, kDpg4 };

// The pixel format a DPG0 file implies; its header has no field for it.
constexpr std::uint32_t kDpg0PixelFormat = 0x00030000;

// DPG4 follows its 48 bytes with "THM0" and a 256 x 192 thumbnail of 16-bit
// pixels; its streams start after that.
constexpr std::uint32_t kThumbnailWidth = 256;
constexpr std::uint32_t kThumbnailHeight = 192;
constexpr std::uint32_t kThumbnailMarkSize = 4;
constexpr std::uint32_t kThumbnailSize = kThumbnailWidth * kThumbnailHeight * 2;

struct DpgHeader {
  DpgVariant variant;
  std::string magic;  // the first four bytes, up to the first zero byte
  std::int32_t frameCount;
  std::uint32_t frameRateRaw;  // frames per second times 256
  std::uint8_t frameRate;      // byte 9: the whole frames per second below 256
  std::int32_t sampleRate;
  std::int32_t audioCodec;  // 0: MP2
  std::int32_t audioStart;
  std::int32_t audioSize;
  std::int32_t videoStart;
  std::int32_t videoSize;
  std::int32_t gopStart;  // DPG2 to DPG4, else 0
  std::int32_t gopSize;   // DPG2 to DPG4, else 0
  std::uint32_t pixelFormat;
};

// Returns the bytes the header's fields take: 36, 40 or 48.
std::uint32_t fieldsLength(DpgVariant variant);

// Returns the bytes before the first stream: the fields, and for DPG4 the
// mark and the thumbnail after them.
std::uint32_t headerLength(DpgVariant variant);

// Whether variant is one of the newer DPG3 and DPG4, which a split takes only
// when asked to take every variant.
bool isNewerVariant(DpgVariant variant);

// Whether variant's header has a GOP table (DPG2 to DPG4).
bool hasGopTable(DpgVariant variant);

// Reads the header's fields and leaves input on the first byte after them
// (for DPG4, on its thumbnail mark); false when the magic is none of DPG0 to
// DPG4 (header.magic still holds it and nothing past the magic has been
// read). Fields past the end of the file read as 0.
bool readDpgHeader(InputReader& input, DpgHeader& header);
