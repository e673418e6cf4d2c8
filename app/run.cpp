#include "app/run.h"

#include <cstring>
#include <optional>

#include "app/output_paths.h"
#include "dpg/header.h"
#include "dpg/stream_info.h"
#include "dpg/stream_layout.h"
#include "dpg/thumbnail.h"
#include "io/input_reader.h"
#include "io/output_file.h"
#include "io/stream_copy.h"
#include "platform/platform.h"

namespace {

// One output file and the texts shown when it fails.
struct OutputKind {
  const char* extension;
  const char* cannotCreate;
  const char* cannotWrite;
};

constexpr OutputKind kFpsOutput{".fps", kCannotCreateFps, kCannotWriteFps};
constexpr OutputKind kThumbnailOutput{".bmp", kCannotCreateThumbnail, kCannotWriteThumbnail};
constexpr OutputKind kAudioOutput{".mp2", kCannotCreateAudio, kCannotWriteAudio};
constexpr OutputKind kVideoOutput{".m1v", kCannotCreateVideo, kCannotWriteVideo};
constexpr OutputKind kGopOutput{".gop", kCannotCreateGop, kCannotWriteGop};

// One output file a stream, and what the stream is called when it ends early.
struct StreamOutput {
  const OutputKind& kind;
  const char* part;
};

StreamOutput outputOf(DpgStream stream) {
  switch (stream) {
    case DpgStream::kAudio:
      return StreamOutput{kAudioOutput, kAudioPart};
    case DpgStream::kVideo:
      return StreamOutput{kVideoOutput, kVideoPart};
    case DpgStream::kGopTable:
      break;
  }
  return StreamOutput{kGopOutput, kGopPart};
}

// What the driver keeps from the start of the split to its end, besides the
// input and the copier it hands the phases.
struct Run {
  ShowMessage show;
  SplitOptions options;
  OutputPaths paths;
  PlatformDirectory outputDir;  // open from the check of the directory to the end
  bool failed;
  std::string shortInput;  // where the input first ended early, in words; empty when it did not
};

// Notes the first part of the input that ended early.
void noteShort(Run& run, const char* part, std::uint64_t present, std::uint64_t declared) {
  if (run.shortInput.empty() && present < declared) {
    run.shortInput = shortPartText(part, present, declared);
  }
}

void fail(Run& run, const std::string& text, const std::string& path = {},
          const PlatformFailure& failure = {}) {
  run.failed = true;
  run.show(Message{text, path, path.empty() ? std::string() : reasonText(failure)});
}

// Opens one output, hands it to write (null when it cannot be created, so a
// stream is still moved past), closes it and shows what went wrong with it.
// write returns false when the output did not get all its bytes because the
// run must end; the output is then dropped.
template <typename Write>
void produceOutput(Run& run, const OutputKind& kind, Write write) {
  const std::string path = outputPath(run.paths, kind.extension);
  std::optional<OutputFile> out =
      openOutputFile(run.outputDir, outputName(run.paths, kind.extension), path);
  if (!out) {
    const PlatformFailure failure = platformFailure();
    fail(run, kind.cannotCreate, failure.atDirectory ? run.paths.outputDir : path, failure);
  }
  const bool complete = write(out ? &*out : nullptr);
  if (!out) return;
  if (!complete) {
    abandonOutputFile(*out);
  } else if (!closeOutputFile(*out)) {
    fail(run, kind.cannotWrite, path, out->failure);
  }
}

// A failed read is reported once and ends the run; the end of the file is not
// a failure.
bool readFailed(Run& run, const InputReader& input) {
  if (input.failed) fail(run, kCannotReadInput, run.paths.inputPath, input.failure);
  return input.failed;
}

static_assert(kCopyChunkSize >= kThumbnailMarkSize + kThumbnailSize,
              "the copy buffer holds the thumbnail");

// Reads the DPG4 thumbnail's mark and pixels into the copier's buffer, the
// pixels a short file lacks left black.
void readThumbnail(InputReader& input, Copier& copier) {
  std::memset(copier.buffer, 0, kThumbnailMarkSize + kThumbnailSize);
  readBlock(input, copier.buffer, kThumbnailMarkSize + kThumbnailSize);
}

void writeOutputs(Run& run, InputReader& input, Copier& copier, const DpgHeader& header) {
  produceOutput(run, kFpsOutput, [&](OutputFile* out) {
    if (out != nullptr) writeStreamInfo(*out, header);
    return true;
  });
  if (header.variant == DpgVariant::kDpg4) {
    produceOutput(run, kThumbnailOutput, [&](OutputFile* out) {
      if (out != nullptr) writeThumbnailBmp(*out, copier.buffer + kThumbnailMarkSize);
      return true;
    });
  }
  for (const StreamSpan& span : streamLayout(header)) {
    const StreamOutput output = outputOf(span.stream);
    produceOutput(run, output.kind, [&](OutputFile* out) {
      noteShort(run, output.part, copyBytes(input, copier, span.length, out), span.length);
      return !input.failed;
    });
    if (readFailed(run, input)) return;
  }
  if (run.options.reportShortInput && !run.shortInput.empty()) {
    fail(run, kInputEndsEarly, run.paths.inputPath, PlatformFailure{false, false, run.shortInput});
  }
}

bool splits(const SplitOptions& options, DpgVariant variant) {
  return options.allVariants || !isNewerVariant(variant);
}

// Readies the output directory and opens it; false, with the message shown,
// when it cannot take the outputs.
bool openOutputDirectory(Run& run) {
  const DirectoryCheck check = prepareOutputDirectory(run.paths.outputDir, platformPathRules());
  if (!check.valid) {
    fail(run, kInvalidOutputDir, run.paths.outputDir, check.failure);
    return false;
  }
  if (!platformOpenDirectory(run.paths.outputDir, run.outputDir)) {
    fail(run, kInvalidOutputDir, run.paths.outputDir, platformFailure());
    return false;
  }
  return true;
}

void splitInput(Run& run, PlatformFile file) {
  // The reader holds its own 4 KiB buffer; it lives only as long as the split.
  InputReader input = makeInputReader(file);
  DpgHeader header;
  const bool known = readDpgHeader(input, header) && splits(run.options, header.variant);
  if (readFailed(run, input)) return;
  if (!known) {
    fail(run, unknownFormatMessage(header.magic));
    return;
  }
  Copier copier = makeCopier();
  if (copier.buffer == nullptr) {
    fail(run, allocationMessage(kCopyChunkSize));
    return;
  }
  if (header.variant == DpgVariant::kDpg4) readThumbnail(input, copier);
  if (readFailed(run, input)) {
    releaseCopier(copier);
    return;
  }
  noteShort(run, kHeaderPart, input.position, headerLength(header.variant));
  writeOutputs(run, input, copier, header);
  releaseCopier(copier);
}

std::string programParameter(const std::vector<std::string>& parameters, std::size_t index) {
  return index < parameters.size() ? parameters[index] : std::string();
}

}  // namespace

RunOutcome runSplit(const std::vector<std::string>& parameters, const SplitOptions& options,
                    ShowMessage show) {
  const std::string inputPath = programParameter(parameters, 0);
  if (inputPath.empty()) return RunOutcome::kNoInput;
  Run run{show,
          options,
          deriveOutputPaths(inputPath, programParameter(parameters, 1), platformPathRules()),
          PlatformDirectory{kNoFile},
          false,
          {}};
  const PlatformFile file = platformOpenInput(inputPath);
  if (file.handle == kNoFile) {
    fail(run, kCannotOpenInput, inputPath, platformFailure());
    return RunOutcome::kFailed;
  }
  if (openOutputDirectory(run)) {
    splitInput(run, file);
    platformCloseDirectory(run.outputDir);
  }
  platformClose(file);
  return run.failed ? RunOutcome::kFailed : RunOutcome::kSucceeded;
}
