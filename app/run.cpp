#include "app/run.h"

#include <cstdlib>

#include "app/messages.h"
#include "app/output_paths.h"
#include "dpg/header.h"
#include "dpg/input_reader.h"
#include "dpg/stream_copy.h"
#include "dpg/stream_info.h"
#include "platform/platform.h"

namespace {

// A failed read is reported once and ends the run; the end of the file is not
// a failure.
bool readFailed(const InputReader& input) {
  if (input.failed) showMessage(kErrorTitle, kCannotReadInput);
  return input.failed;
}

void copyStreams(InputReader& input, unsigned char* buffer, const DpgHeader& header,
                 const OutputPaths& paths) {
  copyStream(input, buffer, paths, kAudioOutput, header.audioSize);
  if (readFailed(input)) return;
  copyStream(input, buffer, paths, kVideoOutput, header.videoSize);
  if (readFailed(input)) return;
  if (header.variant != DpgVariant::kDpg2) return;
  copyStream(input, buffer, paths, kGopOutput, header.gopSize);
  readFailed(input);
}

void splitInput(PlatformFile file, const std::string& inputPath) {
  const PathRules& rules = platformPathRules();
  const OutputPaths paths = deriveOutputPaths(inputPath, programParameter(1), rules);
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
  writeStreamInfo(header, paths);
  copyStreams(input, buffer, header, paths);
  std::free(buffer);
}

}  // namespace

std::string programParameter(std::size_t index) {
  const std::vector<std::string> parameters = platformParameters();
  return index < parameters.size() ? parameters[index] : std::string();
}

void runSplit() {
  const std::string inputPath = programParameter(0);
  if (inputPath.empty()) {
    showMessage(kUsageTitle, kUsageText);
    return;
  }
  const PlatformFile file = platformOpenInput(inputPath);
  if (file.handle == kNoFile) {
    showMessage(kErrorTitle, kCannotOpenInput);
    return;
  }
  splitInput(file, inputPath);
  platformClose(file);
}
