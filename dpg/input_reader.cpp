/*
 * Buffers a platform file so that small reads need few system calls, while large ones bypass the
 * buffer. readLong is built on readByte and readByte on readBlock, which is where the buffer is
 * drained and refilled. Once ended or failed is set, the file is not read again: callers get what
 * is still buffered, then short counts.
 */
#include "dpg/input_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// Loops over short reads, so a pipe delivers as much as a file does.
std::size_t readFromFile(InputReader& input, unsigned char* buffer, std::size_t count) {
  std::size_t total = 0;
  while (total < count && !input.ended && !input.failed) {
    const std::int64_t got = platformRead(input.file, buffer + total, count - total);
    if (got < 0) {
      input.failed = true;
    } else if (got == 0) {
      input.ended = true;
    } else {
      total += static_cast<std::size_t>(got);
    }
  }
  return total;
}

std::size_t takeBuffered(InputReader& input, unsigned char* buffer, std::size_t count) {
  const std::size_t taken = std::min(count, input.end - input.start);
  std::memcpy(buffer, input.buffer + input.start, taken);
  input.start += taken;
  return taken;
}

void refill(InputReader& input) {
  input.start = 0;
  input.end = readFromFile(input, input.buffer, kReadBufferSize);
}

}  // namespace

InputReader makeInputReader(PlatformFile file) {
  InputReader input;
  input.file = file;
  input.start = 0;
  input.end = 0;
  input.ended = false;
  input.failed = false;
  return input;
}

std::uint8_t readByte(InputReader& input) {
  // Stays 0 when nothing is delivered, which is why readLong yields zero bytes past the end.
  std::uint8_t byte = 0;
  readBlock(input, &byte, 1);
  return byte;
}

std::int32_t readLong(InputReader& input) {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    value |= static_cast<std::uint32_t>(readByte(input)) << shift;
  }
  return static_cast<std::int32_t>(value);
}

std::size_t readBlock(InputReader& input, unsigned char* buffer, std::size_t count) {
  std::size_t delivered = takeBuffered(input, buffer, count);
  const std::size_t rest = count - delivered;
  if (rest == 0) return delivered;
  // Anything left to deliver means the buffer has been drained, so reading straight into the
  // destination cannot overtake buffered bytes.
  if (rest >= kReadBufferSize) return delivered + readFromFile(input, buffer + delivered, rest);
  refill(input);
  return delivered + takeBuffered(input, buffer + delivered, rest);
}
