/*
 * Lays out nine fixed bytes, then the frame count's digits without a terminator.
 */
#include "dpg/stream_info.h"

std::string frameCountText(std::int32_t frameCount) {
  // The cast makes -1 print as 4294967295.
  return std::to_string(static_cast<std::uint32_t>(frameCount));
}

void writeStreamInfo(OutputFile& out, const DpgHeader& header) {
  writeByte(out, header.frameRate);
  writeLong(out, static_cast<std::uint32_t>(header.sampleRate));
  writeLong(out, header.pixelFormat);
  writeText(out, frameCountText(header.frameCount));
}
