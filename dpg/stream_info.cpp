#include "dpg/stream_info.h"

#include "app/messages.h"
#include "app/output_file.h"

std::string frameCountText(std::int32_t frameCount) {
  return std::to_string(static_cast<std::uint32_t>(frameCount));
}

void writeStreamInfo(const DpgHeader& header, const OutputPaths& paths) {
  std::optional<OutputFile> out = openOutputFile(outputPath(paths, ".fps"));
  if (!out) {
    showMessage(kErrorTitle, kCannotCreateFps);
    return;
  }
  writeByte(*out, header.frameRate);
  writeLong(*out, static_cast<std::uint32_t>(header.sampleRate));
  writeLong(*out, header.pixelFormat);
  writeText(*out, frameCountText(header.frameCount));
  if (!closeOutputFile(*out)) showMessage(kErrorTitle, kCannotWriteFps);
}
