// Sequential, buffered reads from the open input. Past the end of the file
// bytes read as 0 and blocks deliver only what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

constexpr std::size_t kReadBufferSize = 4096;

struct InputReader {
  PlatformFile file;
  unsigned char buffer[kReadBufferSize];
  std::size_t start;        // next unread byte in buffer
  std::size_t end;          // one past the last valid byte in buffer
  std::uint64_t position;   // bytes taken from the file so far
  bool ended;               // the file has no more bytes
  bool failed;              // a read failed; nothing more is read
  PlatformFailure failure;  // why a read failed
};

// Returns a reader positioned at the current position of file.
InputReader makeInputReader(PlatformFile file);

// Returns the next byte, or 0 past the end.
std::uint8_t readByte(InputReader& input);

// Returns the next four bytes as a signed little-endian value; bytes past the
// end count as 0.
std::int32_t readLong(InputReader& input);

// Copies up to count bytes into buffer; returns how many it delivered, fewer
// than count only at the end of the file or after a failed read.
std::size_t readBlock(InputReader& input, unsigned char* buffer, std::size_t count);
