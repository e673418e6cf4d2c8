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

// Opens one output, hands it to write (null when it cannot be created, so a
// stream is still moved past), closes it and shows what went wrong with it.
template <typename Write>
void produceOutput(const OutputPaths& paths, const OutputKind& kind, Write write) {
  std::optional<OutputFile> out = openOutputFile(outputPath(paths, kind.extension));
  if (!out) showMessage(kErrorTitle, kind.cannotCreate);
  write(out ? &*out : nullptr);
  if (out && !closeOutputFile(*out)) showMessage(kErrorTitle, kind.cannotWrite);
}

// A failed read is reported once and ends the run; the end of the file is not
// a failure.
bool readFailed(const InputReader& input) {
  if (input.failed) showMessage(kErrorTitle, kCannotReadInput);
  return input.failed;
}

// Copies one stream into its output; false when the run must end.
bool copyOutput(InputReader& input, unsigned char* buffer, const OutputPaths& paths,
                const OutputKind& kind, std::int32_t length) {
  produceOutput(paths, kind, [&](OutputFile* out) { copyStream(input, buffer, length, out); });
  return !readFailed(input);
}

void writeOutputs(InputReader& input, unsigned char* buffer, const DpgHeader& header,
                  const OutputPaths& paths) {
  produceOutput(paths, kFpsOutput, [&](OutputFile* out) {
    if (out != nullptr) writeStreamInfo(*out, header);
  });
  if (!copyOutput(input, buffer, paths, kAudioOutput, header.audioSize)) return;
  if (!copyOutput(input, buffer, paths, kVideoOutput, header.videoSize)) return;
  if (header.variant == DpgVariant::kDpg2) {
    copyOutput(input, buffer, paths, kGopOutput, header.gopSize);
  }
}

void splitInput(PlatformFile file, const OutputPaths& paths) {
  const PathRules& rules = platformPathRules();
  if (!prepareOutputDirectory(paths.outputDir, rules)) {
    showMessage(kErrorTitle, kInvalidOutputDir);
    return;
  }
  // The reader holds its own 4 KiB buffer; it lives only as long as the split.
  InputReader input = makeInputReader(file);
  DpgHeader header;
  const bool known = readDpgHeader(input, header);
  if (readFailed(input)) return;
  if (!known) {
    showMessage(kErrorTitle, unknownFormatMessage(header.magic));
    return;
  }
  unsigned char* buffer = allocateCopyBuffer();
  if (buffer == nullptr) {
    showMessage(kErrorTitle, allocationMessage(kCopyChunkSize));
    return;
  }
  writeOutputs(input, buffer, header, paths);
  std::free(buffer);
}

}  // namespace

std::string programParameter(const std::vector<std::string>& parameters, std::size_t index) {
  return index < parameters.size() ? parameters[index] : std::string();
}

void runSplit(const std::vector<std::string>& parameters) {
  const std::string inputPath = programParameter(parameters, 0);
  if (inputPath.empty()) {
    showMessage(kUsageTitle, kUsageText);
    return;
  }
  const PlatformFile file = platformOpenInput(inputPath);
  if (file.handle == kNoFile) {
    showMessage(kErrorTitle, kCannotOpenInput);
    return;
  }
  splitInput(file,
             deriveOutputPaths(inputPath, programParameter(parameters, 1), platformPathRules()));
  platformClose(file);
}
