/*
 * Reads a DPG file's fixed header and tells how long each variant's header is. The magic picks the
 * variant, and the variant decides which fields follow the eight that all five share. Fields are
 * taken in file order from a reader that only moves forward, so the reads cannot be reordered, and
 * fieldsLength has to agree with what readDpgHeader consumes.
 */
#include "dpg/header.h"

namespace {

std::string readMagic(InputReader& input) {
  std::string magic;
  bool terminated = false;
  for (int i = 0; i < 4; ++i) {
    // All four bytes are read even after a zero, so the input's position does not depend on them:
    // D, 0, G, 2 yields "D".
    const char c = static_cast<char>(readByte(input));
    terminated = terminated || c == '\0';
    if (!terminated) magic.push_back(c);
  }
  return magic;
}

bool variantOf(const std::string& magic, DpgVariant& variant) {
  const DpgVariant kVariants[] = {DpgVariant::kDpg0, DpgVariant::kDpg1, DpgVariant::kDpg2,
                                  DpgVariant::kDpg3, DpgVariant::kDpg4};
  // The size test comes first because magic[3] needs four characters; the digit range then keeps
  // the index below within 0 to 4.
  if (magic.size() != 4 || magic.compare(0, 3, "DPG") != 0 || magic[3] < '0' || magic[3] > '4') {
    return false;
  }
  variant = kVariants[magic[3] - '0'];
  return true;
}

}  // namespace

std::uint32_t fieldsLength(DpgVariant variant) {
  switch (variant) {
    case DpgVariant::kDpg0:
      return 36;
    case DpgVariant::kDpg1:
      return 40;
    default:
      break;
  }
  return 48;
}

std::uint32_t headerLength(DpgVariant variant) {
  const std::uint32_t thumbnail =
      variant == DpgVariant::kDpg4 ? kThumbnailMarkSize + kThumbnailSize : 0;
  return fieldsLength(variant) + thumbnail;
}

bool isNewerVariant(DpgVariant variant) {
  return variant == DpgVariant::kDpg3 || variant == DpgVariant::kDpg4;
}

bool hasGopTable(DpgVariant variant) {
  return variant != DpgVariant::kDpg0 && variant != DpgVariant::kDpg1;
}

bool readDpgHeader(InputReader& input, DpgHeader& header) {
  // Leaves gopStart and gopSize at 0 for DPG0 and DPG1, which never assign them.
  header = DpgHeader{};
  header.magic = readMagic(input);
  if (!variantOf(header.magic, header.variant)) return false;
  header.frameCount = readLong(input);
  header.frameRateRaw = static_cast<std::uint32_t>(readLong(input));
  // The cast keeps only the second byte: 0x55661877 gives 0x18.
  header.frameRate = static_cast<std::uint8_t>(header.frameRateRaw >> 8);
  header.sampleRate = readLong(input);
  header.audioCodec = readLong(input);
  header.audioStart = readLong(input);
  header.audioSize = readLong(input);
  header.videoStart = readLong(input);
  header.videoSize = readLong(input);
  if (header.variant == DpgVariant::kDpg0) {
    header.pixelFormat = kDpg0PixelFormat;
  } else if (header.variant == DpgVariant::kDpg1) {
    header.pixelFormat = static_cast<std::uint32_t>(readLong(input));
  } else {
    header.gopStart = readLong(input);
    header.gopSize = readLong(input);
    header.pixelFormat = static_cast<std::uint32_t>(readLong(input));
  }
  return true;
}
