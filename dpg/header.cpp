#include "dpg/header.h"

namespace {

std::string readMagic(InputReader& input) {
  std::string magic;
  bool terminated = false;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(readByte(input));
    terminated = terminated || c == '\0';
    if (!terminated) magic.push_back(c);
  }
  return magic;
}

bool variantOf(const std::string& magic, DpgVariant& variant) {
  if (magic == "DPG0")
    variant = DpgVariant::kDpg0;
  else if (magic == "DPG1")
    variant = DpgVariant::kDpg1;
  else if (magic == "DPG2")
    variant = DpgVariant::kDpg2;
  else
    return false;
  return true;
}

}  // namespace

bool readDpgHeader(InputReader& input, DpgHeader& header) {
  header = DpgHeader{};
  header.magic = readMagic(input);
  if (!variantOf(header.magic, header.variant)) return false;
  header.frameCount = readLong(input);
  readByte(input);
  header.frameRate = readByte(input);
  readByte(input);
  readByte(input);
  header.sampleRate = readLong(input);
  readLong(input);
  readLong(input);
  header.audioSize = readLong(input);
  readLong(input);
  header.videoSize = readLong(input);
  switch (header.variant) {
    case DpgVariant::kDpg0:
      header.pixelFormat = kDpg0PixelFormat;
      break;
    case DpgVariant::kDpg1:
      header.pixelFormat = static_cast<std::uint32_t>(readLong(input));
      break;
    case DpgVariant::kDpg2:
      readLong(input);
      header.gopSize = readLong(input);
      header.pixelFormat = static_cast<std::uint32_t>(readLong(input));
      break;
  }
  return true;
}
