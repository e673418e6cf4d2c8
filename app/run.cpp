#include "app/run.h"

#include <cstdlib>
#include <optional>

#include "app/messages.h"
#include "app/output_paths.h"
#include "dpg/header.h"
#include "dpg/stream_copy.h"
#include "dpg/stream_info.h"
#include "io/input_reader.h"
#include "io/output_file.h"
#include "platform/platform.h"

namespace {

// One output file and the texts shown when it fails.
struct OutputKind {
  const char* extension;
  const char* cannotCreate;
  const char* cannotWrite;
};

constexpr OutputKind kFpsOutput{".fps", kCannotCreateFps, kCannotWriteFps};
constexpr OutputKind kAudioOutput{".mp2", kCannotCreateAudio, kCannotWriteAudio};
constexpr OutputKind kVideoOutput{".m1v", kCannotCreateVideo, kCannotWriteVideo};
constexpr OutputKind kGopOutput{".gop", kCannotCreateGop, kCannotWriteGop};

// What the driver keeps from the start of the split to its end, besides the
// input and the buffer it hands the phases.
struct Run {
  OutputPaths paths;
  bool failed;
};

void fail(Run& run, const std::string& text, const std::string& path = {},
          const std::string& reason = {}) {
  run.failed = true;
  showError(text, path, reason);
}

// Opens one output, hands it to write (null when it cannot be created, so a
// stream is still moved past), closes it and shows what went wrong with it.
// write returns false when the output did not get all its bytes because the
// run must end; the output is then dropped.
template <typename Write>
void produceOutput(Run& run, const OutputKind& kind, Write write) {
  const std::string path = outputPath(run.paths, kind.extension);
  std::optional<OutputFile> out = openOutputFile(path);
  if (!out) fail(run, kind.cannotCreate, path, platformFailure());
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

// Copies one stream into its output; false when the run must end.
bool copyOutput(Run& run, InputReader& input, unsigned char* buffer, const OutputKind& kind,
                std::int32_t length) {
  produceOutput(run, kind, [&](OutputFile* out) {
    copyStream(input, buffer, length, out);
    return !input.failed;
  });
  return !readFailed(run, input);
}

void writeOutputs(Run& run, InputReader& input, unsigned char* buffer, const DpgHeader& header) {
  produceOutput(run, kFpsOutput, [&](OutputFile* out) {
    if (out != nullptr) writeStreamInfo(*out, header);
    return true;
  });
  if (!copyOutput(run, input, buffer, kAudioOutput, header.audioSize)) return;
  if (!copyOutput(run, input, buffer, kVideoOutput, header.videoSize)) return;
  if (header.variant == DpgVariant::kDpg2) {
    copyOutput(run, input, buffer, kGopOutput, header.gopSize);
  }
}

void splitInput(Run& run, PlatformFile file) {
  if (!prepareOutputDirectory(run.paths.outputDir, platformPathRules())) {
    fail(run, kInvalidOutputDir, run.paths.outputDir, platformFailure());
    return;
  }
  // The reader holds its own 4 KiB buffer; it lives only as long as the split.
  InputReader input = makeInputReader(file);
  DpgHeader header;
  const bool known = readDpgHeader(input, header);
  if (readFailed(run, input)) return;
  if (!known) {
    fail(run, unknownFormatMessage(header.magic));
    return;
  }
  unsigned char* buffer = allocateCopyBuffer();
  if (buffer == nullptr) {
    fail(run, allocationMessage(kCopyChunkSize));
    return;
  }
  writeOutputs(run, input, buffer, header);
  std::free(buffer);
}

}  // namespace

std::string programParameter(const std::vector<std::string>& parameters, std::size_t index) {
  return index < parameters.size() ? parameters[index] : std::string();
}

RunOutcome runSplit(const std::vector<std::string>& parameters, const std::string& usageText) {
  platformStartRun();
  const std::string inputPath = programParameter(parameters, 0);
  if (inputPath.empty()) {
    showUsage(usageText);
    return RunOutcome::kShowedUsage;
  }
  const PlatformFile file = platformOpenInput(inputPath);
  if (file.handle == kNoFile) {
    showError(kCannotOpenInput, inputPath, platformFailure());
    return RunOutcome::kFailed;
  }
  Run run{deriveOutputPaths(inputPath, programParameter(parameters, 1), platformPathRules()),
          false};
  splitInput(run, file);
  platformClose(file);
  return run.failed ? RunOutcome::kFailed : RunOutcome::kSucceeded;
}
