#include "io/stream_copy.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::size_t chunkOf(std::uint64_t count) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyChunkSize));
}

// Writes the bytes the reader already holds; returns how many.
std::uint64_t takeHeld(InputReader& input, OutputFile& out, std::uint64_t count) {
  const std::size_t held = chunkOf(std::min<std::uint64_t>(count, input.end - input.start));
  writeBlock(out, input.buffer + input.start, held);
  input.start += held;
  input.position += held;
  return held;
}

// Writes the bytes a move left waiting in the mover's pipe (dropped once out
// has failed), so that the pipe is empty for the next move.
void takeWaiting(Copier& copier, OutputFile& out, std::size_t waiting) {
  while (waiting > 0) {
    const std::int64_t got = platformRead(copier.mover.pipeRead, copier.buffer, chunkOf(waiting));
    if (got <= 0) {
      markOutputFailed(out);
      platformCloseMover(copier.mover);
      copier.mover.refused = true;
      return;
    }
    writeBlock(out, copier.buffer, static_cast<std::size_t>(got));
    waiting -= static_cast<std::size_t>(got);
  }
}

// Moves up to count bytes inside the system; returns how many it took.
std::uint64_t moveInKernel(InputReader& input, Copier& copier, std::uint64_t count,
                           OutputFile& out) {
  // What out holds must reach the file before the system writes after it.
  flushOutputFile(out);
  if (out.failed) return 0;
  const Move move = platformMove(copier.mover, input.file, out.output.file, count);
  if (move.end == MoveEnd::kReadFailed) {
    input.failed = true;
    input.failure = platformFailure();
  }
  if (move.end == MoveEnd::kWriteFailed) markOutputFailed(out);
  takeWaiting(copier, out, move.waiting);
  input.position += move.taken;
  return move.taken;
}

}  // namespace

Copier makeCopier() {
  // Zeroed, as the copy buffer has always started out.
  return Copier{static_cast<unsigned char*>(std::calloc(kCopyChunkSize, 1)), kNoMover};
}

void releaseCopier(Copier& copier) {
  std::free(copier.buffer);
  copier.buffer = nullptr;
  platformCloseMover(copier.mover);
}

std::uint64_t copyBytes(InputReader& input, Copier& copier, std::uint64_t count, OutputFile* out) {
  const std::uint64_t start = input.position;
  if (out != nullptr && count > 0 && !input.ended && !input.failed && !out->failed) {
    platformReserve(out->output, input.file, count);
    count -= takeHeld(input, *out, count);
    if (count > 0 && !copier.mover.refused) count -= moveInKernel(input, copier, count, *out);
  }
  // The rest: all of it without an in-kernel move, or past a failed write.
  while (count > 0 && !input.ended && !input.failed) {
    const std::size_t got = readBlock(input, copier.buffer, chunkOf(count));
    if (out != nullptr) writeBlock(*out, copier.buffer, got);
    count -= got;
  }
  return input.position - start;
}
