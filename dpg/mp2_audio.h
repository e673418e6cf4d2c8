// Scanning an MPEG audio layer II stream as it passes, bytes only: frame
// after frame, from the stream's first byte until a header fails to parse.
// Memory stays the same whatever the stream's length.
#pragma once

#include <cstddef>
#include <cstdint>

// One frame header's fields.
struct Mp2Frame {
  bool mpeg1;                // MPEG-1; otherwise MPEG-2's lower sample rates
  std::uint32_t bitRate;     // bits a second
  std::uint32_t sampleRate;  // Hz
  std::uint32_t channels;    // 1 or 2
  std::uint32_t length;      // bytes, the header included
};

constexpr std::uint32_t kMp2SamplesPerFrame = 1152;

struct Mp2Scan {
  std::uint64_t skip;         // bytes of the current frame still to pass
  unsigned char header[4];    // the next frame's header, as far as it has come
  std::uint32_t headerBytes;  // how much of it
  bool lost;                  // a header failed to parse; nothing more is counted
  bool first;                 // the stream opened with a frame header
  Mp2Frame firstFrame;        // that frame's fields
  std::uint64_t frames;       // frames whose header parsed
  std::uint64_t otherRates;   // of them, frames at another rate than the first's
  std::uint64_t samples;      // samples of all those frames
  double seconds;             // their duration, each at its own rate
};

// Returns a scan before the stream's first byte.
Mp2Scan makeMp2Scan();

// Returns whether the four bytes are a layer II frame header (11 sync bits,
// MPEG-1 or MPEG-2, bit-rate index 1 to 14, sample-rate index 0 to 2), and
// its fields in frame.
bool parseMp2Header(const unsigned char* bytes, Mp2Frame& frame);

// Scans the next count bytes of the stream.
void scanMp2(Mp2Scan& scan, const unsigned char* bytes, std::size_t count);
