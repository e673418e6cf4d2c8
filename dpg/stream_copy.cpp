#include "dpg/stream_copy.h"

#include <algorithm>
#include <cstdlib>

#include "io/transfer.h"

unsigned char* allocateCopyBuffer() {
  return static_cast<unsigned char*>(std::calloc(kCopyChunkSize, 1));
}

void copyStream(InputReader& input, unsigned char* buffer, std::int32_t length, OutputFile* out) {
  if (length <= 0) return;
  // 64-bit, so that no length up to 2^31-1 can wrap.
  auto left = static_cast<std::uint64_t>(length);
  if (out != nullptr) left -= transferBytes(input, *out, left);
  // The rest: all of it without an in-kernel move, or past a failed write.
  while (left > 0 && !input.ended && !input.failed) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyChunkSize));
    const std::size_t got = readBlock(input, buffer, wanted);
    if (out != nullptr) writeBlock(*out, buffer, got);
    left -= got;
  }
}
