/*
 * Lists a header's streams by their declared sizes alone; the start offsets play no part.
 */
#include "dpg/stream_layout.h"

namespace {

StreamSpan spanOf(DpgStream stream, std::int32_t size) {
  // Without the clamp, -1 would become a length of 4294967295.
  return StreamSpan{stream, size < 0 ? 0 : static_cast<std::uint32_t>(size)};
}

}  // namespace

std::vector<StreamSpan> streamLayout(const DpgHeader& header) {
  std::vector<StreamSpan> spans{spanOf(DpgStream::kAudio, header.audioSize),
                                spanOf(DpgStream::kVideo, header.videoSize)};
  if (hasGopTable(header.variant)) spans.push_back(spanOf(DpgStream::kGopTable, header.gopSize));
  return spans;
}
