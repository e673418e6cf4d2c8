/*
 * Gathers small writes in a buffer and passes large ones straight to the platform. The value and
 * text writers all go through writeBlock, which flushes what is waiting before newer bytes, so
 * order is kept. A failure stays in the OutputFile and stops later system writes, so callers may
 * check once, at the close.
 */
#include "io/output_file.h"

#include <cstring>
#include <utility>

namespace {

void writeThrough(OutputFile& out, const unsigned char* data, std::size_t count) {
  if (out.failed || count == 0) return;
  if (!platformWrite(out.output.file, data, count)) markOutputFailed(out);
}

bool finish(OutputFile& out, bool complete) {
  flushOutputFile(out);
  // Evaluated after the flush, so a failure in those last bytes also keeps the output from being
  // finished as complete.
  if (!platformFinishOutput(out.output, complete && !out.failed)) markOutputFailed(out);
  return !out.failed;
}

}  // namespace

void markOutputFailed(OutputFile& out) {
  // Keeps the first reason only. platformFailure must still describe the failed call, so mark the
  // output before making another platform call.
  if (!out.failed) out.failure = platformFailure();
  out.failed = true;
}

void flushOutputFile(OutputFile& out) {
  writeThrough(out, out.buffer, out.buffered);
  out.buffered = 0;
}

std::optional<OutputFile> openOutputFile(PlatformDirectory directory, const std::string& name,
                                         const std::string& path) {
  PlatformOutput output = platformCreateOutput(directory, name, path);
  if (output.file.handle == kNoFile) return std::nullopt;
  std::optional<OutputFile> out(std::in_place);
  out->output = std::move(output);
  out->buffered = 0;
  out->failed = false;
  return out;
}

void writeByte(OutputFile& out, std::uint32_t value) {
  const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
  writeBlock(out, &byte, 1);
}

void writeLong(OutputFile& out, std::uint32_t value) {
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
      static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  writeBlock(out, bytes, sizeof bytes);
}

void writeText(OutputFile& out, const std::string& text) {
  writeBlock(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

void writeBlock(OutputFile& out, const unsigned char* data, std::size_t count) {
  if (count == 0) return;
  // Only a write that leaves room in the buffer is kept back; anything that
  // would fill it goes out at once, so a full chunk is one system write.
  if (count < kWriteBufferSize - out.buffered) {
    // With 4090 bytes waiting, 5 more are kept but 6 cause a flush first, so buffered stays below
    // kWriteBufferSize.
    std::memcpy(out.buffer + out.buffered, data, count);
    out.buffered += count;
    return;
  }
  flushOutputFile(out);
  if (count >= kWriteBufferSize) {
    writeThrough(out, data, count);
  } else {
    std::memcpy(out.buffer, data, count);
    out.buffered = count;
  }
}

bool closeOutputFile(OutputFile& out) { return finish(out, true); }

void abandonOutputFile(OutputFile& out) { finish(out, false); }
