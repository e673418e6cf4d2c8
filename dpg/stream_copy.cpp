#include "dpg/stream_copy.h"

#include <algorithm>
#include <cstdlib>

unsigned char* allocateCopyBuffer() {
  return static_cast<unsigned char*>(std::calloc(kCopyChunkSize, 1));
}

void copyStream(InputReader& input, unsigned char* buffer, std::int32_t length, OutputFile* out) {
  // The position is 64-bit so that no length up to 2^31-1 can wrap it.
  constexpr std::int64_t kChunk = kCopyChunkSize;
  for (std::int64_t pos = 0; pos < length; pos += kChunk) {
    const auto wanted = static_cast<std::size_t>(std::min(kChunk, length - pos));
    const std::size_t got = readBlock(input, buffer, wanted);
    if (out != nullptr) writeBlock(*out, buffer, got);
    if (got < wanted) return;
  }
}
