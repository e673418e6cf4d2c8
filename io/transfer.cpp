/*
 * Drains the reader's buffer into the output, then lets the system move the rest, recording its
 * outcome in input or out.
 */
#include "io/transfer.h"

#include <algorithm>

std::uint64_t transferBytes(InputReader& input, OutputFile& out, std::uint64_t count) {
  if (input.ended || input.failed || out.failed || count == 0) return 0;
  platformReserve(out.file, input.file, count);
  // With count 100 and 30 bytes buffered, held is 30, leaving 70 for the system.
  const auto held =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, input.end - input.start));
  writeBlock(out, input.buffer + input.start, held);
  input.start += held;
  if (held == count) return held;
  // What out holds must reach the file before the system writes after it.
  flushOutputFile(out);
  if (out.failed) return held;
  const Transfer moved = platformTransfer(input.file, out.file, count - held);
  switch (moved.end) {
    case TransferEnd::kEnded:
      input.ended = true;
      break;
    case TransferEnd::kReadFailed:
      input.failed = true;
      // Fetched at once, because the next failing call replaces the reason.
      input.failure = platformFailure();
      break;
    case TransferEnd::kWriteFailed:
      markOutputFailed(out);
      break;
    case TransferEnd::kDone:
    // A refusal sets no flag; the short count alone tells the caller.
    case TransferEnd::kRefused:
      break;
  }
  return held + moved.taken;
}
