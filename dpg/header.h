// The fixed header at the start of a DPG file.
#pragma once

#include <cstdint>
#include <string>

#include "io/input_reader.h"

enum class DpgVariant { kDpg0, kDpg1, kDpg2 };

// The pixel format a DPG0 file implies; its header has no field for it.
constexpr std::uint32_t kDpg0PixelFormat = 0x00030000;

struct DpgHeader {
  DpgVariant variant;
  std::string magic;  // the first four bytes, up to the first zero byte
  std::int32_t frameCount;
  std::uint8_t frameRate;
  std::int32_t sampleRate;
  std::int32_t audioSize;
  std::int32_t videoSize;
  std::int32_t gopSize;  // DPG2 only, else 0
  std::uint32_t pixelFormat;
};

// Reads the header and leaves input on the first byte after it; false when
// the magic is none of DPG0, DPG1, DPG2 (header.magic still holds it and
// nothing past the magic has been read).
bool readDpgHeader(InputReader& input, DpgHeader& header);
