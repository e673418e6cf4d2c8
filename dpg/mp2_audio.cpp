/*
 * Follows a layer II stream from header to header without decoding any sound. scanMp2 alternates
 * between collecting four header bytes and skipping the rest of that frame, and keeps both states
 * in the scan, so a header or frame may be split across calls at any byte. A header that does not
 * parse ends the scan for good; there is no search for a later one.
 */
#include "dpg/mp2_audio.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kMpeg1BitRates[15] = {0,   32,  48,  56,  64,  80,  96, 112,
                                              128, 160, 192, 224, 256, 320, 384};
constexpr std::uint32_t kMpeg2BitRates[15] = {0,  8,  16, 24,  32,  40,  48, 56,
                                              64, 80, 96, 112, 128, 144, 160};
constexpr std::uint32_t kMpeg1SampleRates[3] = {44100, 48000, 32000};
constexpr std::uint32_t kMpeg2SampleRates[3] = {22050, 24000, 16000};

void countFrame(Mp2Scan& scan, const Mp2Frame& frame) {
  // The first frame has to be stored before the comparison below, which measures each frame's rate
  // against it.
  if (scan.frames == 0) {
    scan.first = true;
    scan.firstFrame = frame;
  }
  ++scan.frames;
  if (frame.sampleRate != scan.firstFrame.sampleRate) ++scan.otherRates;
  scan.samples += kMp2SamplesPerFrame;
  scan.seconds += static_cast<double>(kMp2SamplesPerFrame) / frame.sampleRate;
}

}  // namespace

Mp2Scan makeMp2Scan() { return Mp2Scan{}; }

bool parseMp2Header(const unsigned char* bytes, Mp2Frame& frame) {
  if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  const unsigned version = (bytes[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2
  const unsigned layer = (bytes[1] >> 1) & 3;    // 2: layer II
  const unsigned bitRateIndex = bytes[2] >> 4;
  const unsigned sampleRateIndex = (bytes[2] >> 2) & 3;
  // Index 0 and index 15 give no bit rate to compute a length from, and sample-rate index 3 would
  // run past the three-entry tables.
  if ((version != 3 && version != 2) || layer != 2 || bitRateIndex == 0 || bitRateIndex == 15 ||
      sampleRateIndex == 3) {
    return false;
  }
  frame.mpeg1 = version == 3;
  frame.bitRate = (frame.mpeg1 ? kMpeg1BitRates : kMpeg2BitRates)[bitRateIndex] * 1000;
  frame.sampleRate = (frame.mpeg1 ? kMpeg1SampleRates : kMpeg2SampleRates)[sampleRateIndex];
  frame.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
  const std::uint32_t padding = (bytes[2] >> 1) & 1;
  // Integer division drops the fraction: 192000 bits a second at 32000 Hz give 144 * 192000 /
  // 32000 = 864 bytes.
  frame.length = 144 * frame.bitRate / frame.sampleRate + padding;
  return true;
}

void scanMp2(Mp2Scan& scan, const unsigned char* bytes, std::size_t count) {
  std::size_t at = 0;
  while (at < count && !scan.lost) {
    if (scan.skip > 0) {
      const std::size_t passed =
          static_cast<std::size_t>(std::min<std::uint64_t>(scan.skip, count - at));
      scan.skip -= passed;
      at += passed;
      continue;
    }
    scan.header[scan.headerBytes++] = bytes[at++];
    if (scan.headerBytes < 4) continue;
    scan.headerBytes = 0;
    Mp2Frame frame;
    if (!parseMp2Header(scan.header, frame)) {
      scan.lost = true;
      return;
    }
    countFrame(scan, frame);
    // The four header bytes have already passed. The shortest length the tables allow is 48 (8000
    // bits a second at 24000 Hz), so this cannot wrap.
    scan.skip = frame.length - 4;
  }
}
