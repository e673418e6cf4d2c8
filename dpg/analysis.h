// What a DPG file holds and whether it is sound: every header field, where
// each stream lies and what it says, and every problem found. Each stream is
// read where the split takes it, once, in file order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dpg/header.h"
#include "dpg/mp2_audio.h"
#include "dpg/mpeg1_video.h"
#include "platform/platform.h"

enum class DpgProblem {
  kNotDpg,              // a magic other than DPG0 to DPG4, or fewer than 4 bytes
  kHeaderCutShort,      // the file ends inside the header (or the DPG4 thumbnail)
  kStreamCutShort,      // the file ends before a stream's declared end
  kNegativeSize,        // a stream's size is negative
  kTrailingBytes,       // bytes follow the last stream
  kStartMismatch,       // a start field differs from where the split takes the stream
  kNoSequenceHeader,    // the video does not begin with a sequence header
  kNoAudioSync,         // MP2 audio that does not begin with a frame header
  kSampleRateMismatch,  // MP2 frames at another rate than the header's
  kFrameCountMismatch,  // pictures other than the header's frame count
  kGopTableInvalid,     // a GOP table size or entry that cannot be right
  kDurationMismatch,    // video and audio more than a second apart
  kAudioCodecUnknown,   // a codec other than MP2; the audio is not checked
};

enum class DpgPart { kFile, kHeader, kThumbnail, kAudio, kVideo, kGopTable };

// Why a GOP table is not sound: a gop-table-invalid finding's `found`, its
// `expected` then the index of the first entry at fault.
constexpr std::int64_t kGopSizeNotWhole = 0;
constexpr std::int64_t kGopOutOfOrder = 1;
constexpr std::int64_t kGopPastVideo = 2;
constexpr std::int64_t kGopNotAtHeader = 3;

// One problem, with what the file holds against what the header says: bytes,
// pictures, Hz, milliseconds (duration), a codec or a GOP table fault,
// whichever the problem is about.
struct DpgFinding {
  DpgProblem problem;
  DpgPart part;
  std::int64_t found;
  std::int64_t expected;
};

struct StreamReport {
  DpgPart part;
  std::uint64_t start;       // where the split takes it
  bool hasHeaderStart;       // the header has a start field for it
  std::int64_t headerStart;  // that field
  std::int64_t size;         // the declared size
  std::uint64_t present;     // the bytes there
};

struct DpgAnalysis {
  std::uint64_t size;  // the file's bytes
  bool isDpg;          // the magic is DPG0 to DPG4
  bool headerWhole;    // the file holds the whole header
  DpgHeader header;
  std::vector<StreamReport> streams;  // in file order
  Mpeg1Scan video;
  Mp2Scan audio;             // scanned only for codec 0
  std::uint64_t gopEntries;  // whole entries present
  bool gopSound;
  std::vector<DpgFinding> findings;  // in the order of the problem list
  bool readFailed;                   // reading failed; the rest is what came before
  PlatformFailure failure;
};

// Returns what the file (open for reading, at its start) holds, reading it
// to its end through buffer (bufferSize bytes, at least 4096), with a second
// look at the GOP table where the file has positions.
DpgAnalysis analyzeDpg(PlatformFile file, unsigned char* buffer, std::size_t bufferSize);
