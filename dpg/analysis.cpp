/*
 * Reads a DPG file once from start to end and gathers what its header and streams say, with a
 * finding for each disagreement. The header comes first, then each stream in layout order, its
 * bytes going through a shared buffer to the scanner for its kind. The GOP table is looked at
 * twice: ahead of time, to match its offsets with the video's start codes, and again as it passes
 * in sequence. The content checks need finished scans, so they run last, before the findings are
 * sorted.
 */
#include "dpg/analysis.h"

#include <algorithm>
#include <cstdlib>

#include "dpg/stream_layout.h"
#include "io/input_reader.h"

namespace {

constexpr std::size_t kGopEntrySize = 8;
constexpr std::size_t kLookaheadEntries = 512;

std::uint32_t le32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The first GOP table fault found, if any.
struct GopFault {
  bool found;
  std::int64_t why;
  std::uint64_t entry;
};

// Keeps the first fault and ignores later ones, so the order of the calls decides which one is
// reported.
void noteGopFault(GopFault& fault, std::int64_t why, std::uint64_t entry) {
  if (!fault.found) fault = GopFault{true, why, entry};
}

// The GOP table's offsets, read ahead of the video through positioned reads,
// so that each is met by the start code it points at as the video passes.
struct GopLookahead {
  PlatformFile file;
  std::uint64_t tableStart;
  std::uint64_t entries;  // declared
  std::uint64_t next;     // the index of the entry after the current one
  // Holds 512 entries of 8 bytes, 4096 bytes in all, so a table of any length is checked in fixed
  // memory.
  unsigned char chunk[kLookaheadEntries * kGopEntrySize];
  std::size_t chunkEntries;
  std::size_t chunkAt;
  bool pending;           // current is an entry the video has still to meet
  std::uint64_t current;  // its offset
  bool unseekable;        // the file has no positions: the offsets are not checked
  GopFault fault;
};

// Makes the next entry current, refilling the chunk when it is used up. Pending is cleared first
// and set only at the end, so each early return means that no entry is left to meet.
void advance(GopLookahead& ahead) {
  ahead.pending = false;
  if (ahead.chunkAt == ahead.chunkEntries) {
    if (ahead.next >= ahead.entries) return;
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(ahead.entries - ahead.next, kLookaheadEntries));
    const std::int64_t got =
        platformReadAt(ahead.file, ahead.tableStart + ahead.next * kGopEntrySize, ahead.chunk,
                       want * kGopEntrySize);
    if (got < 0) ahead.unseekable = true;
    // A result of 0 is the end of the file: a table cut short ends the lookahead here without a
    // fault.
    if (got <= 0) return;
    // Division drops an incomplete last entry: 20 bytes read give 2 entries.
    ahead.chunkEntries = static_cast<std::size_t>(got) / kGopEntrySize;
    ahead.chunkAt = 0;
    if (ahead.chunkEntries == 0) return;
  }
  ahead.current = le32(ahead.chunk + ahead.chunkAt * kGopEntrySize + 4);
  ++ahead.chunkAt;
  ++ahead.next;
  ahead.pending = true;
}

// Called for each start code as the video passes, and relies on their offsets rising. An entry
// below the code's offset was passed without a start code at its place: with codes at 0 and 100,
// an entry of 60 is found at fault when 100 arrives.
void meetStartCode(void* context, const StartCode& code) {
  GopLookahead& ahead = *static_cast<GopLookahead*>(context);
  while (ahead.pending && ahead.current < code.offset) {
    // Advancing has already moved next on, so the current entry's index is one less.
    noteGopFault(ahead.fault, kGopNotAtHeader, ahead.next - 1);
    advance(ahead);
  }
  if (ahead.pending && ahead.current == code.offset) {
    if (code.code != kSequenceHeaderCode && code.code != kGopHeaderCode) {
      noteGopFault(ahead.fault, kGopNotAtHeader, ahead.next - 1);
    }
    // One start code uses up one entry, so a second entry with the same offset falls behind and is
    // noted at the next code or after the last stream.
    advance(ahead);
  }
}

// The GOP table as it passes in sequence: whole entries, their order and bounds.
struct GopOrder {
  unsigned char entry[kGopEntrySize];
  std::size_t entryBytes;
  std::uint64_t entries;
  std::uint32_t lastFrame;
  std::uint32_t lastOffset;
  std::uint64_t videoSize;
  GopFault fault;
};

// Entries can straddle two buffers, so the bytes gathered so far stay in order between calls and
// an entry is judged only once its eighth byte is in.
void takeGopBytes(GopOrder& order, const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    order.entry[order.entryBytes++] = bytes[i];
    if (order.entryBytes < kGopEntrySize) continue;
    order.entryBytes = 0;
    const std::uint32_t frame = le32(order.entry);
    const std::uint32_t offset = le32(order.entry + 4);
    // The first entry must be for frame 0. After it, frame and offset must both grow, so (15,
    // 9000) followed by (15, 12000) is out of order.
    const bool rising =
        order.entries == 0 ? frame == 0 : frame > order.lastFrame && offset > order.lastOffset;
    if (!rising) noteGopFault(order.fault, kGopOutOfOrder, order.entries);
    if (offset >= order.videoSize) noteGopFault(order.fault, kGopPastVideo, order.entries);
    order.lastFrame = frame;
    order.lastOffset = offset;
    ++order.entries;
  }
}

// Reads up to length bytes of input through buffer, handing each piece to
// take; returns how many there were.
template <typename Take>
std::uint64_t readStream(InputReader& input, unsigned char* buffer, std::size_t bufferSize,
                         std::uint64_t length, Take take) {
  std::uint64_t read = 0;
  // A short or failed input ends the loop early, so callers learn of missing bytes by comparing
  // the result with the length they asked for.
  while (read < length && !input.ended && !input.failed) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length - read, bufferSize));
    const std::size_t got = readBlock(input, buffer, want);
    take(buffer, got);
    read += got;
  }
  return read;
}

void ignore(const unsigned char*, std::size_t) {}

void find(DpgAnalysis& analysis, DpgProblem problem, DpgPart part, std::int64_t found,
          std::int64_t expected) {
  analysis.findings.push_back(DpgFinding{problem, part, found, expected});
}

// What the header says of stream: its part, its start field and its size.
StreamReport headerReport(const DpgHeader& header, DpgStream stream, std::uint64_t start) {
  switch (stream) {
    case DpgStream::kAudio:
      return StreamReport{DpgPart::kAudio, start, true, header.audioStart, header.audioSize, 0};
    case DpgStream::kVideo:
      return StreamReport{DpgPart::kVideo, start, true, header.videoStart, header.videoSize, 0};
    case DpgStream::kGopTable:
      break;
  }
  return StreamReport{DpgPart::kGopTable, start, true, header.gopStart, header.gopSize, 0};
}

// The DPG4 thumbnail: after the fields and the mark.
void readThumbnail(DpgAnalysis& analysis, InputReader& input, unsigned char* buffer,
                   std::size_t bufferSize) {
  const std::uint64_t got =
      readStream(input, buffer, bufferSize, kThumbnailMarkSize + kThumbnailSize, ignore);
  const std::uint64_t start = fieldsLength(DpgVariant::kDpg4) + kThumbnailMarkSize;
  // The mark is read but not counted. The test keeps the unsigned subtraction from wrapping when
  // the file ends inside the mark.
  analysis.streams.push_back(StreamReport{DpgPart::kThumbnail, start, false, 0, kThumbnailSize,
                                          got > kThumbnailMarkSize ? got - kThumbnailMarkSize : 0});
}

// Reads the streams where the split takes them, scanning each.
void readStreams(DpgAnalysis& analysis, InputReader& input, PlatformFile file,
                 unsigned char* buffer, std::size_t bufferSize, GopFault& gopFault) {
  const DpgHeader& header = analysis.header;
  const std::vector<StreamSpan> spans = streamLayout(header);
  // The sum of the header and the other streams is the table's start only as long as the layout
  // puts the table last.
  std::uint64_t tableStart = headerLength(header.variant);
  for (const StreamSpan& span : spans) {
    if (span.stream != DpgStream::kGopTable) tableStart += span.length;
  }
  GopLookahead ahead{};
  ahead.file = file;
  ahead.tableStart = tableStart;
  ahead.entries =
      header.gopSize > 0 ? static_cast<std::uint64_t>(header.gopSize) / kGopEntrySize : 0;
  // The first entry must be loaded before any video is scanned, or the first start codes would
  // have nothing to meet.
  advance(ahead);
  GopOrder order{};
  order.videoSize = header.videoSize > 0 ? static_cast<std::uint64_t>(header.videoSize) : 0;
  analysis.video = makeMpeg1Scan();
  analysis.audio = makeMp2Scan();
  bool cut = false;
  for (const StreamSpan& span : spans) {
    StreamReport stream = headerReport(header, span.stream, input.position);
    if (stream.size < 0) find(analysis, DpgProblem::kNegativeSize, stream.part, stream.size, 0);
    // The field is compared as an unsigned 32-bit number, so a start of 2^31 or more that was read
    // as negative still matches.
    if (static_cast<std::uint32_t>(stream.headerStart) != stream.start) {
      find(analysis, DpgProblem::kStartMismatch, stream.part, stream.headerStart,
           static_cast<std::int64_t>(stream.start));
    }
    stream.present = readStream(input, buffer, bufferSize, span.length,
                                [&](const unsigned char* bytes, std::size_t count) {
                                  if (span.stream == DpgStream::kAudio && header.audioCodec == 0) {
                                    scanMp2(analysis.audio, bytes, count);
                                  } else if (span.stream == DpgStream::kVideo) {
                                    scanMpeg1(analysis.video, bytes, count, meetStartCode, &ahead);
                                  } else if (span.stream == DpgStream::kGopTable) {
                                    takeGopBytes(order, bytes, count);
                                  }
                                });
    // Only the first short stream is reported; once the file has ended, the streams after it are
    // short for the same reason.
    if (!cut && stream.present < span.length) {
      cut = true;
      find(analysis, DpgProblem::kStreamCutShort, stream.part,
           static_cast<std::int64_t>(stream.present), span.length);
    }
    analysis.streams.push_back(stream);
  }
  // An entry still pending after the last stream points beyond the last start code that was met.
  if (ahead.pending && !ahead.unseekable)
    noteGopFault(ahead.fault, kGopNotAtHeader, ahead.next - 1);
  // From here the order sets the priority: an offset without its header comes before order and
  // bounds, and those before a size that is not whole. Without positioned reads the offset result
  // is dropped altogether.
  if (!ahead.unseekable && ahead.fault.found) {
    noteGopFault(gopFault, ahead.fault.why, ahead.fault.entry);
  }
  if (order.fault.found) noteGopFault(gopFault, order.fault.why, order.fault.entry);
  if (header.gopSize > 0 && static_cast<std::size_t>(header.gopSize) % kGopEntrySize != 0) {
    noteGopFault(gopFault, kGopSizeNotWhole, 0);
  }
  analysis.gopEntries = order.entries;
}

// What the streams say against what the header says.
void checkContents(DpgAnalysis& analysis, const GopFault& gopFault) {
  const DpgHeader& header = analysis.header;
  const Mpeg1Scan& video = analysis.video;
  const Mp2Scan& audio = analysis.audio;
  if (!video.beginsWithSequenceHeader)
    find(analysis, DpgProblem::kNoSequenceHeader, DpgPart::kVideo, 0, 0);
  if (header.audioCodec != 0) {
    find(analysis, DpgProblem::kAudioCodecUnknown, DpgPart::kAudio, header.audioCodec, 0);
  } else if (!audio.first) {
    find(analysis, DpgProblem::kNoAudioSync, DpgPart::kAudio, 0, 0);
  } else if (audio.firstFrame.sampleRate != static_cast<std::uint32_t>(header.sampleRate) ||
             audio.otherRates > 0) {
    find(analysis, DpgProblem::kSampleRateMismatch, DpgPart::kAudio, audio.firstFrame.sampleRate,
         header.sampleRate);
  }
  if (video.pictures != static_cast<std::uint32_t>(header.frameCount)) {
    find(analysis, DpgProblem::kFrameCountMismatch, DpgPart::kVideo,
         static_cast<std::int64_t>(video.pictures), static_cast<std::uint32_t>(header.frameCount));
  }
  // A variant without a table is not sound here, yet gets no finding for it.
  analysis.gopSound = hasGopTable(header.variant) && !gopFault.found;
  if (hasGopTable(header.variant) && gopFault.found) {
    find(analysis, DpgProblem::kGopTableInvalid, DpgPart::kGopTable, gopFault.why,
         static_cast<std::int64_t>(gopFault.entry));
  }
  if (header.audioCodec == 0 && audio.first && header.frameRateRaw > 0) {
    // The raw rate counts 256ths of a picture a second: 240 pictures at 6144, which is 24 a
    // second, give 240 * 256000 / 6144 = 10000 ms. The rate is checked to be above 0 before the
    // division.
    const auto videoMs = static_cast<std::int64_t>(static_cast<double>(video.pictures) * 256000.0 /
                                                   header.frameRateRaw);
    const auto audioMs = static_cast<std::int64_t>(audio.seconds * 1000.0);
    if (std::llabs(videoMs - audioMs) > 1000) {
      find(analysis, DpgProblem::kDurationMismatch, DpgPart::kFile, videoMs, audioMs);
    }
  }
}

}  // namespace

DpgAnalysis analyzeDpg(PlatformFile file, unsigned char* buffer, std::size_t bufferSize) {
  DpgAnalysis analysis{};
  InputReader input = makeInputReader(file);
  analysis.isDpg = readDpgHeader(input, analysis.header);
  GopFault gopFault{};
  if (!analysis.isDpg) {
    find(analysis, DpgProblem::kNotDpg, DpgPart::kFile, 0, 0);
  } else {
    if (analysis.header.variant == DpgVariant::kDpg4) {
      readThumbnail(analysis, input, buffer, bufferSize);
    }
    // The thumbnail has to be read before this point, because the position reached is what tells
    // whether the header is whole.
    const std::uint32_t length = headerLength(analysis.header.variant);
    analysis.headerWhole = input.position >= length;
    if (!analysis.headerWhole) {
      // Drops the thumbnail's report, so a file cut inside its header lists no streams.
      analysis.streams.clear();
      find(analysis, DpgProblem::kHeaderCutShort, DpgPart::kHeader,
           static_cast<std::int64_t>(input.position), length);
    } else {
      readStreams(analysis, input, file, buffer, bufferSize, gopFault);
    }
  }
  // Runs even for a file that is not DPG, because reading to the end is what makes the position
  // the file's size below.
  const std::uint64_t trailing = readStream(input, buffer, bufferSize, UINT64_MAX, ignore);
  if (analysis.isDpg && analysis.headerWhole && trailing > 0) {
    find(analysis, DpgProblem::kTrailingBytes, DpgPart::kFile, static_cast<std::int64_t>(trailing),
         0);
  }
  if (analysis.isDpg && analysis.headerWhole) checkContents(analysis, gopFault);
  // Stability keeps findings of the same problem in the order they were made, so two start
  // mismatches stay in stream order.
  std::stable_sort(analysis.findings.begin(), analysis.findings.end(),
                   [](const DpgFinding& a, const DpgFinding& b) { return a.problem < b.problem; });
  analysis.size = input.position;
  // After a failed read, the size above covers only the bytes reached before it.
  analysis.readFailed = input.failed;
  analysis.failure = input.failure;
  return analysis;
}
