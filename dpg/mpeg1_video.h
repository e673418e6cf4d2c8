// Scanning an MPEG-1 video stream as it passes, bytes only: its start codes,
// the first sequence header's picture size and rate, and its pictures.
// Memory stays the same whatever the stream's length.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint8_t kPictureStartCode = 0x00;
constexpr std::uint8_t kSequenceHeaderCode = 0xB3;
constexpr std::uint8_t kGopHeaderCode = 0xB8;

// A start code: 00 00 01 and its value, at offset from the stream's start.
struct StartCode {
  std::uint64_t offset;
  std::uint8_t code;
};

// Called for each start code, in order.
using StartCodeSink = void (*)(void* context, const StartCode& code);

struct Mpeg1Scan {
  std::uint64_t scanned;          // bytes seen so far
  unsigned char before[2];        // the two bytes before the next piece, older first
  bool codeNext;                  // 00 00 01 ended the last piece: its value comes next
  std::uint32_t fieldsWanted;     // bytes of the first sequence header's fields still to come
  std::uint32_t fields;           // those bytes so far, big-endian
  bool beginsWithSequenceHeader;  // the stream opens with 00 00 01 B3
  std::uint64_t sequenceHeaders;
  std::uint64_t pictures;
  std::uint32_t width;  // from the first sequence header; 0 without one
  std::uint32_t height;
  std::uint32_t frameRateCode;  // 1 to 8 in a well-formed header
};

// Returns a scan before the stream's first byte.
Mpeg1Scan makeMpeg1Scan();

// Scans the next count bytes of the stream, handing each start code to sink.
void scanMpeg1(Mpeg1Scan& scan, const unsigned char* bytes, std::size_t count, StartCodeSink sink,
               void* context);

// Returns the frames per second a frame-rate code stands for; 0 for none.
double mpeg1FrameRate(std::uint32_t frameRateCode);
