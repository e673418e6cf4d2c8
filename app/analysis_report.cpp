/*
 * Turns one finished DpgAnalysis into words for a user or a script: a report of several lines, one
 * line a problem, or one JSON object. The three report builders only read the analysis and return
 * a string; opening the file and printing are the caller's work. They share problemId and
 * problemText for the findings, while fieldsGiven, audioGiven and videoGiven help decide which
 * values count as given: the text report leaves the others out, the JSON writes null. Paths go
 * through terminalText in the text forms and through jsonString in JSON.
 */
#include "app/analysis_report.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "app/messages.h"
#include "app/output_paths.h"
#include "app/terminal_text.h"

namespace {

// kFile leaves the switch for the last return, so a value outside the enumerators also reads as
// "the file" and the result is never null.
const char* partName(DpgPart part) {
  switch (part) {
    case DpgPart::kHeader:
      return kHeaderPart;
    case DpgPart::kThumbnail:
      return "the thumbnail";
    case DpgPart::kAudio:
      return kAudioPart;
    case DpgPart::kVideo:
      return kVideoPart;
    case DpgPart::kGopTable:
      return kGopPart;
    case DpgPart::kFile:
      break;
  }
  return "the file";
}

// Meant for stream parts alone: everything but the three named cases, kHeader and kFile included,
// comes out as "gop_table". The names are part of the JSON output, so changing one changes what
// its readers see.
const char* jsonStreamName(DpgPart part) {
  switch (part) {
    case DpgPart::kThumbnail:
      return "thumbnail";
    case DpgPart::kAudio:
      return "audio";
    case DpgPart::kVideo:
      return "video";
    default:
      break;
  }
  return "gop_table";
}

std::string number(std::int64_t value) { return std::to_string(value); }

// A rate or a duration: as many digits as it needs, never a form JSON lacks.
std::string decimal(double value) {
  // With ten significant digits the longest finite result has 17 characters, as in
  // -1.234567891e-300, so 32 bytes hold it with its terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Dividing as double keeps the fraction: 1500 gives "1.5", and 2000 gives "2" because %g drops
// trailing zeros.
std::string seconds(std::int64_t milliseconds) {
  return decimal(static_cast<double>(milliseconds) / 1000.0);
}

// Returns null for a format of 4 or more; the caller must test for that and print the bare number
// instead.
const char* pixelFormatName(std::uint32_t format) {
  const char* kNames[] = {"RGB15", "RGB18", "RGB21", "RGB24"};
  return format < 4 ? kNames[format] : nullptr;
}

// For this problem the finding's fields have a special use: found holds the kind of fault and
// expected the index of the faulty entry. A table size that is not whole concerns no single entry,
// so that text leaves the index out.
std::string gopFaultText(const DpgFinding& finding) {
  const std::string entry = "GOP table entry " + number(finding.expected);
  switch (finding.found) {
    case kGopSizeNotWhole:
      return "the GOP table's size is not a multiple of 8";
    case kGopOutOfOrder:
      return entry + " is out of order";
    case kGopPastVideo:
      return entry + " points at or past the end of the video stream";
    default:
      break;
  }
  return entry + " does not point at a sequence or GOP header";
}

// The fields the header gives: all of them once the file holds its fixed part.
bool fieldsGiven(const DpgAnalysis& analysis) {
  // isDpg has to be tested first, because the length compared below depends on the variant.
  if (!analysis.isDpg) return false;
  return analysis.size >= fieldsLength(analysis.header.variant);
}

bool audioGiven(const DpgAnalysis& analysis) {
  // Codec 0 is MP2, the one codec whose frames are checked; with another codec the audio details
  // are left out even when the header is whole.
  return analysis.headerWhole && analysis.header.audioCodec == 0 && analysis.audio.first;
}

bool videoGiven(const DpgAnalysis& analysis) {
  // One sequence header anywhere in the scan is enough here; beginsWithSequenceHeader is the
  // stricter test that the play line uses.
  return analysis.headerWhole && analysis.video.sequenceHeaders > 0;
}

// Text safe inside single quotes for a POSIX shell.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting opened again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command that muxes the split's streams into one MPEG file; a raw video
// stream has no timestamps until ffmpeg makes them.
std::string playCommand(const std::string& path) {
  // The empty second argument stands for no output directory, so the names are those of a split
  // next to the input: clips/movie.dpg gives clips/movie.m1v, clips/movie.mp2 and clips/movie.mpg.
  const OutputPaths paths = deriveOutputPaths(path, "", kPosixPathRules);
  return "ffmpeg -fflags +genpts -i " + shellQuoted(outputPath(paths, ".m1v")) + " -i " +
         shellQuoted(outputPath(paths, ".mp2")) + " -c copy -f mpeg " +
         shellQuoted(outputPath(paths, ".mpg"));
}

// JSON text: bytes that are not UTF-8 become U+FFFD, controls are escaped.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = utf8SequenceLength(text, at);
    // Length 0 marks a byte that starts no valid sequence. Only that one byte is replaced and
    // skipped, so decoding resumes at the next byte and the loop always advances.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    // Bytes of a longer UTF-8 sequence are 0x80 or above, so this test and the next one match
    // single-byte characters only.
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out + "\"";
}

// The caller builds value before given is tested, so the expression passed must be valid to
// evaluate even when the file does not give the field.
std::string jsonNull(bool given, const std::string& value) { return given ? value : "null"; }

}  // namespace

// These strings appear in both the --check lines and the JSON, so an existing one must not change.
// With no default label, a compiler that warns about unhandled enumerators points here when a
// problem is added.
const char* problemId(DpgProblem problem) {
  switch (problem) {
    case DpgProblem::kNotDpg:
      return "not-dpg";
    case DpgProblem::kHeaderCutShort:
      return "header-cut-short";
    case DpgProblem::kStreamCutShort:
      return "stream-cut-short";
    case DpgProblem::kNegativeSize:
      return "negative-size";
    case DpgProblem::kTrailingBytes:
      return "trailing-bytes";
    case DpgProblem::kStartMismatch:
      return "start-mismatch";
    case DpgProblem::kNoSequenceHeader:
      return "no-sequence-header";
    case DpgProblem::kNoAudioSync:
      return "no-audio-sync";
    case DpgProblem::kSampleRateMismatch:
      return "sample-rate-mismatch";
    case DpgProblem::kFrameCountMismatch:
      return "frame-count-mismatch";
    case DpgProblem::kGopTableInvalid:
      return "gop-table-invalid";
    case DpgProblem::kDurationMismatch:
      return "duration-mismatch";
    case DpgProblem::kAudioCodecUnknown:
      break;
  }
  return "audio-codec-unknown";
}

// What found and expected mean depends on the problem, so a new case must agree with the code that
// fills the finding. Mostly found is what the streams hold and expected what the header says, but
// for a start mismatch found is the header's value.
std::string problemText(const DpgFinding& finding) {
  const std::string part = partName(finding.part);
  switch (finding.problem) {
    case DpgProblem::kNotDpg:
      return "the file does not begin with DPG0 to DPG4";
    case DpgProblem::kHeaderCutShort:
    case DpgProblem::kStreamCutShort:
      // Here found is the count of bytes present and expected the count declared, giving for
      // instance "the video stream has 900 of 1000 bytes".
      return shortPartText(partName(finding.part), static_cast<std::uint64_t>(finding.found),
                           static_cast<std::uint64_t>(finding.expected));
    case DpgProblem::kNegativeSize:
      return part + " has a negative size (" + number(finding.found) + ")";
    case DpgProblem::kTrailingBytes:
      return number(finding.found) + " bytes follow the last stream";
    case DpgProblem::kStartMismatch:
      return "the header puts " + part + " at " + number(finding.found) +
             ", the split takes it at " + number(finding.expected);
    case DpgProblem::kNoSequenceHeader:
      return "the video stream does not begin with a sequence header";
    case DpgProblem::kNoAudioSync:
      return "the audio stream does not begin with an MP2 frame header";
    case DpgProblem::kSampleRateMismatch:
      return "the MP2 frames are at " + number(finding.found) + " Hz, the header says " +
             number(finding.expected) + " Hz";
    case DpgProblem::kFrameCountMismatch:
      return "the video stream holds " + number(finding.found) + " pictures, the header says " +
             number(finding.expected) + " frames";
    case DpgProblem::kGopTableInvalid:
      return gopFaultText(finding);
    case DpgProblem::kDurationMismatch:
      // Both values are milliseconds, with the video in found and the audio in expected.
      return "the video lasts " + seconds(finding.found) + " s, the audio " +
             seconds(finding.expected) + " s";
    case DpgProblem::kAudioCodecUnknown:
      break;
  }
  return "the audio codec is " + number(finding.found) + ", not 0 (MP2); the audio is not checked";
}

// Builds the report from top to bottom, adding a section only when its data is given, so a file
// that is no DPG still gets its size line and its problems.
std::string infoReport(const std::string& path, const DpgAnalysis& analysis) {
  const DpgHeader& header = analysis.header;
  std::string out = terminalText(path) + ": ";
  out += analysis.isDpg ? header.magic : "not a DPG file";
  out += ", " + number(static_cast<std::int64_t>(analysis.size)) + " bytes\n";
  if (fieldsGiven(analysis)) {
    // The cast to unsigned makes a count with all 32 bits set print as 4294967295, not -1. The raw
    // rate counts 1/256 frames a second, so 6144 prints as 24 fps.
    out += "  header: " + number(static_cast<std::uint32_t>(header.frameCount)) + " frames at " +
           decimal(header.frameRateRaw / 256.0) + " fps (raw " + number(header.frameRateRaw) +
           "), " + number(header.sampleRate) + " Hz audio, codec " + number(header.audioCodec) +
           (header.audioCodec == 0 ? " (MP2)" : "");
    // DPG0 has no pixel format field, so nothing is printed for it; an unknown format is shown as
    // its number.
    if (header.variant != DpgVariant::kDpg0) {
      const char* name = pixelFormatName(header.pixelFormat);
      out += ", pixel format " + (name != nullptr ? std::string(name) : number(header.pixelFormat));
    }
    out += "\n";
  }
  for (const StreamReport& stream : analysis.streams) {
    out += "  " + std::string(partName(stream.part)) + ": at " +
           number(static_cast<std::int64_t>(stream.start));
    if (stream.hasHeaderStart) out += " (header: " + number(stream.headerStart) + ")";
    out += ", " + number(stream.size) + " bytes declared, " +
           number(static_cast<std::int64_t>(stream.present)) + " present\n";
  }
  if (videoGiven(analysis)) {
    const Mpeg1Scan& video = analysis.video;
    out += "  video: " + number(video.width) + "x" + number(video.height) + ", " +
           decimal(mpeg1FrameRate(video.frameRateCode)) + " fps, " +
           number(static_cast<std::int64_t>(video.pictures)) + " pictures, " +
           number(static_cast<std::int64_t>(video.sequenceHeaders)) + " sequence headers\n";
  }
  if (audioGiven(analysis)) {
    const Mp2Frame& frame = analysis.audio.firstFrame;
    out += "  audio: MPEG-" + std::string(frame.mpeg1 ? "1" : "2") + " layer II, " +
           number(frame.bitRate / 1000) + " kbit/s, " + number(frame.sampleRate) + " Hz, " +
           (frame.channels == 1 ? "mono" : "stereo") + ", " +
           number(static_cast<std::int64_t>(analysis.audio.frames)) + " frames, " +
           decimal(analysis.audio.seconds) + " s\n";
  }
  // gopSound says something only when the whole header was read and the variant has a table;
  // otherwise the line is left out.
  if (analysis.headerWhole && hasGopTable(header.variant)) {
    out += "  GOP table: " + number(static_cast<std::int64_t>(analysis.gopEntries)) + " entries, " +
           (analysis.gopSound ? "sound" : "not sound") + "\n";
  }
  if (analysis.isDpg && isNewerVariant(header.variant)) {
    out += "  split: brenix --all-variants splits " + header.magic + " files\n";
  }
  out += analysis.findings.empty() ? "  problems: none\n" : "  problems:\n";
  for (const DpgFinding& finding : analysis.findings) {
    out += "    " + std::string(problemId(finding.problem)) + ": " + problemText(finding) + "\n";
  }
  // audioGiven already requires a whole header and MP2 audio; with a video stream that begins
  // properly, both inputs of the command can be expected to play.
  if (audioGiven(analysis) && analysis.video.beginsWithSequenceHeader) {
    out += "  play: " + terminalText(playCommand(path)) + "\n";
  }
  return out;
}

// Gives an empty string when there are no findings, so a file without problems prints nothing.
std::string checkLines(const std::string& path, const DpgAnalysis& analysis) {
  std::string out;
  for (const DpgFinding& finding : analysis.findings) {
    out += "brenix: " + terminalText(path) + ": " + problemId(finding.problem) + ": " +
           problemText(finding) + "\n";
  }
  return out;
}

// Writes the keys in a fixed order and never skips one; jsonNull fills in for a missing value, so
// readers can rely on the same shape for each file.
std::string jsonReport(const std::string& path, const DpgAnalysis& analysis) {
  const DpgHeader& header = analysis.header;
  const bool fields = fieldsGiven(analysis);
  std::string out = "{\"file\": " + jsonString(path);
  out += ", \"size\": " + number(static_cast<std::int64_t>(analysis.size));
  // The magic is quoted without jsonString, which relies on a recognised magic holding nothing
  // that needs escaping.
  out += ", \"variant\": " + jsonNull(analysis.isDpg, "\"" + header.magic + "\"");
  out += ", \"frames\": " + jsonNull(fields, number(static_cast<std::uint32_t>(header.frameCount)));
  out += ", \"frame_rate\": " + jsonNull(fields, decimal(header.frameRateRaw / 256.0));
  out += ", \"frame_rate_raw\": " + jsonNull(fields, number(header.frameRateRaw));
  out += ", \"sample_rate\": " + jsonNull(fields, number(header.sampleRate));
  out += ", \"audio_codec\": " + jsonNull(fields, number(header.audioCodec));
  out += ", \"pixel_format\": " +
         jsonNull(fields && header.variant != DpgVariant::kDpg0, number(header.pixelFormat));
  out += ", \"streams\": [";
  for (std::size_t i = 0; i < analysis.streams.size(); ++i) {
    const StreamReport& stream = analysis.streams[i];
    out += std::string(i == 0 ? "" : ", ") + "{\"name\": \"" + jsonStreamName(stream.part) +
           "\", \"start\": " + number(static_cast<std::int64_t>(stream.start)) +
           ", \"header_start\": " + jsonNull(stream.hasHeaderStart, number(stream.headerStart)) +
           ", \"size\": " + number(stream.size) +
           ", \"present\": " + number(static_cast<std::int64_t>(stream.present)) + "}";
  }
  out += "]";
  const Mpeg1Scan& video = analysis.video;
  // The picture count needs only a whole header, unlike width and height: a video without a
  // sequence header has a null size but still a count.
  const bool pictures = analysis.headerWhole;
  // A rate that is not positive becomes null below, even when the picture size is known.
  const double rate = mpeg1FrameRate(video.frameRateCode);
  out +=
      ", \"video\": {\"width\": " + jsonNull(videoGiven(analysis), number(video.width)) +
      ", \"height\": " + jsonNull(videoGiven(analysis), number(video.height)) +
      ", \"frame_rate\": " + jsonNull(videoGiven(analysis) && rate > 0, decimal(rate)) +
      ", \"pictures\": " + jsonNull(pictures, number(static_cast<std::int64_t>(video.pictures))) +
      "}";
  const bool audio = audioGiven(analysis);
  const Mp2Frame& frame = analysis.audio.firstFrame;
  // The layer is a constant because audioGiven lets only MP2, which is layer II, through.
  out += ", \"audio\": {\"layer\": " + jsonNull(audio, "2") +
         ", \"bit_rate\": " + jsonNull(audio, number(frame.bitRate)) +
         ", \"sample_rate\": " + jsonNull(audio, number(frame.sampleRate)) +
         ", \"channels\": " + jsonNull(audio, number(frame.channels)) + ", \"frames\": " +
         jsonNull(audio, number(static_cast<std::int64_t>(analysis.audio.frames))) +
         ", \"duration\": " + jsonNull(audio, decimal(analysis.audio.seconds)) + "}";
  const bool gop = analysis.headerWhole && hasGopTable(header.variant);
  out += ", \"gop_table\": {\"entries\": " +
         jsonNull(gop, number(static_cast<std::int64_t>(analysis.gopEntries))) +
         ", \"sound\": " + jsonNull(gop, analysis.gopSound ? "true" : "false") + "}";
  out += ", \"problems\": [";
  for (std::size_t i = 0; i < analysis.findings.size(); ++i) {
    const DpgFinding& finding = analysis.findings[i];
    // The identifier is fixed plain text and goes in as it is; the wording is passed through
    // jsonString.
    out += std::string(i == 0 ? "" : ", ") + "{\"id\": \"" + problemId(finding.problem) +
           "\", \"text\": " + jsonString(problemText(finding)) + "}";
  }
  return out + "]}\n";
}
