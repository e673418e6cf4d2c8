#include "dpg/stream_copy.h"

#include <algorithm>
#include <cstdlib>

#include "app/messages.h"
#include "app/output_file.h"

const StreamOutput kAudioOutput{".mp2", kCannotCreateAudio, kCannotWriteAudio};
const StreamOutput kVideoOutput{".m1v", kCannotCreateVideo, kCannotWriteVideo};
const StreamOutput kGopOutput{".gop", kCannotCreateGop, kCannotWriteGop};

namespace {

// Moves length bytes from input to out (or nowhere when out is null), one
// chunk at a time; stops early at the end of the input. The position is
// 64-bit so that no length up to 2^31-1 can wrap it.
void pumpStream(InputReader& input, unsigned char* buffer, std::int32_t length, OutputFile* out) {
  constexpr std::int64_t kChunk = kCopyChunkSize;
  for (std::int64_t pos = 0; pos < length; pos += kChunk) {
    const auto wanted = static_cast<std::size_t>(std::min(kChunk, length - pos));
    const std::size_t got = readBlock(input, buffer, wanted);
    if (out != nullptr) writeBlock(*out, buffer, got);
    if (got < wanted) return;
  }
}

}  // namespace

unsigned char* allocateCopyBuffer() {
  return static_cast<unsigned char*>(std::calloc(kCopyChunkSize, 1));
}

void copyStream(InputReader& input, unsigned char* buffer, const OutputPaths& paths,
                const StreamOutput& stream, std::int32_t length) {
  std::optional<OutputFile> out = openOutputFile(outputPath(paths, stream.extension));
  if (!out) {
    showMessage(kErrorTitle, stream.createFailureText);
    pumpStream(input, buffer, length, nullptr);
    return;
  }
  pumpStream(input, buffer, length, &*out);
  if (!closeOutputFile(*out)) showMessage(kErrorTitle, stream.writeFailureText);
}
