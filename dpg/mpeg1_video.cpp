#include "dpg/mpeg1_video.h"

#include <cstring>

namespace {

// Width (12 bits), height (12 bits), pel ratio and frame-rate code (4
// bits each) follow a sequence header's start code.
constexpr std::uint32_t kSequenceFieldBytes = 4;

void takeField(Mpeg1Scan& scan, unsigned char byte) {
  scan.fields = (scan.fields << 8) | byte;
  if (--scan.fieldsWanted > 0) return;
  scan.width = scan.fields >> 20;
  scan.height = (scan.fields >> 8) & 0xFFF;
  scan.frameRateCode = scan.fields & 0xF;
}

// Notes the start code whose value is at bytes[at] (offset its 00 00 01's).
void noteCode(Mpeg1Scan& scan, std::uint64_t offset, unsigned char code, StartCodeSink sink,
              void* context) {
  if (code == kPictureStartCode) ++scan.pictures;
  if (code == kSequenceHeaderCode) {
    if (scan.sequenceHeaders == 0) scan.fieldsWanted = kSequenceFieldBytes;
    ++scan.sequenceHeaders;
    if (offset == 0) scan.beginsWithSequenceHeader = true;
  }
  sink(context, StartCode{offset, code});
}

}  // namespace

Mpeg1Scan makeMpeg1Scan() {
  Mpeg1Scan scan{};
  // Bytes that end no 00 00 01, for the stream's first piece.
  scan.before[0] = 0xFF;
  scan.before[1] = 0xFF;
  return scan;
}

void scanMpeg1(Mpeg1Scan& scan, const unsigned char* bytes, std::size_t count, StartCodeSink sink,
               void* context) {
  std::size_t at = 0;
  if (scan.codeNext && count > 0) {
    scan.codeNext = false;
    noteCode(scan, scan.scanned - 3, bytes[0], sink, context);
    at = 1;
  }
  const auto byteAt = [&](std::size_t i, std::size_t back) -> unsigned char {
    return i >= back ? bytes[i - back] : scan.before[2 - (back - i)];
  };
  while (at < count) {
    if (scan.fieldsWanted > 0) {
      takeField(scan, bytes[at++]);
      continue;
    }
    // A start code's 01: find the next one and look at the two bytes before it.
    const void* found = std::memchr(bytes + at, 1, count - at);
    if (found == nullptr) break;
    const auto one = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes);
    at = one + 1;
    if (byteAt(one, 1) != 0 || byteAt(one, 2) != 0 || scan.scanned + one < 2) continue;
    const std::uint64_t offset = scan.scanned + one - 2;
    if (at == count) {
      scan.codeNext = true;
      break;
    }
    noteCode(scan, offset, bytes[at++], sink, context);
  }
  if (count >= 2) {
    scan.before[0] = bytes[count - 2];
    scan.before[1] = bytes[count - 1];
  } else if (count == 1) {
    scan.before[0] = scan.before[1];
    scan.before[1] = bytes[0];
  }
  scan.scanned += count;
}

double mpeg1FrameRate(std::uint32_t frameRateCode) {
  const double kRates[] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
  return frameRateCode < sizeof kRates / sizeof kRates[0] ? kRates[frameRateCode] : 0;
}
