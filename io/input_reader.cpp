#include "io/input_reader.h"

#include <algorithm>
#include <cstring>

namespace {

// One read from the file. The end of the file and a failure are kept in the
// reader, and readBlock asks for nothing after either.
std::size_t readOnce(InputReader& input, unsigned char* buffer, std::size_t count) {
  const std::int64_t got = platformRead(input.file, buffer, count);
  if (got < 0) {
    input.failed = true;
    input.failure = platformFailure();
  }
  if (got == 0) input.ended = true;
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

std::size_t takeBuffered(InputReader& input, unsigned char* buffer, std::size_t count) {
  const std::size_t taken = std::min(count, input.end - input.start);
  std::memcpy(buffer, input.buffer + input.start, taken);
  input.start += taken;
  return taken;
}

void refill(InputReader& input) {
  input.start = 0;
  input.end = readOnce(input, input.buffer, kReadBufferSize);
}

}  // namespace

InputReader makeInputReader(PlatformFile file) {
  InputReader input{};
  input.file = file;
  input.start = 0;
  input.end = 0;
  input.position = 0;
  input.ended = false;
  input.failed = false;
  return input;
}

std::uint8_t readByte(InputReader& input) {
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
  // Loops over short reads, so a pipe delivers as much as a file does.
  while (delivered < count && !input.ended && !input.failed) {
    const std::size_t rest = count - delivered;
    if (rest >= kReadBufferSize) {
      delivered += readOnce(input, buffer + delivered, rest);
    } else {
      refill(input);
      delivered += takeBuffered(input, buffer + delivered, rest);
    }
  }
  input.position += delivered;
  return delivered;
}
