/*
 * Checks the spans' number, order and lengths for a table of variants and sizes.
 */
#include "dpg/stream_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamLayout, FollowsTheVariantAndDeclaresNothingForANegativeSize) {
  struct Case {
    DpgVariant variant;
    std::int32_t audioSize, videoSize, gopSize;
    std::vector<std::uint32_t> lengths;  // audio, video, then the GOP table for DPG2
  };
  // The 9 given to DPG0 and DPG1 must not appear, since they have no GOP table. Negative sizes
  // keep their span, with a length of 0.
  const Case cases[] = {
      {DpgVariant::kDpg0, 5, 7, 9, {5, 7}},
      {DpgVariant::kDpg1, 0, INT32_MAX, 9, {0, INT32_MAX}},
      {DpgVariant::kDpg2, 5, 7, 9, {5, 7, 9}},
      {DpgVariant::kDpg2, -1, INT32_MIN, -5, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    DpgHeader header{};
    header.variant = c.variant;
    header.audioSize = c.audioSize;
    header.videoSize = c.videoSize;
    header.gopSize = c.gopSize;
    const std::vector<StreamSpan> spans = streamLayout(header);
    // Stops the test on a mismatch, because the loop below indexes c.lengths by span position.
    ASSERT_EQ(spans.size(), c.lengths.size());
    const DpgStream order[] = {DpgStream::kAudio, DpgStream::kVideo, DpgStream::kGopTable};
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(spans[i].stream, order[i]);
      EXPECT_EQ(spans[i].length, c.lengths[i]) << i;
    }
  }
}

}  // namespace
