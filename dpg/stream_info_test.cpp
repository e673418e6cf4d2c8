/*
 * Checks the frame count's digits at both ends of the signed range, and the exact bytes of a
 * stream-info file written to a temporary directory and read back.
 */
#include "dpg/stream_info.h"

#include <gtest/gtest.h>

#include "tests/output_dir.h"
#include "tests/temp_dir.h"

namespace {

TEST(FrameCountText, IsUnsignedDecimalWithoutPadding) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {1234, "1234"},
      {INT32_MAX, "2147483647"},
      {-1, "4294967295"},
      {INT32_MIN, "2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(frameCountText(value), text) << value;
}

TEST(WriteStreamInfo, LaysOutRateSampleRatePixelFormatAndCount) {
  const TempDir dir = makeTempDir();
  const std::string path = dir.path + "/clip.fps";
  DpgHeader header{};
  header.variant = DpgVariant::kDpg0;
  header.frameRate = 0x18;
  header.sampleRate = 32000;
  header.pixelFormat = kDpg0PixelFormat;
  header.frameCount = 1234;
  const OutputDir outputs(dir.path);
  std::optional<OutputFile> out = outputs.open("clip.fps");
  ASSERT_TRUE(out);
  writeStreamInfo(*out, header);
  EXPECT_TRUE(closeOutputFile(*out));
  // 13 bytes: 1 of rate, 4 of sample rate (32000 is 0x7D00, low byte first), 4 of pixel format and
  // 4 digits. The digits are a separate literal so that the last hex escape does not absorb them.
  EXPECT_EQ(readFile(path), std::string("\x18\x00\x7D\x00\x00\x00\x00\x03\x00"
                                        "1234",
                                        13));
  removeTempDir(dir);
}

}  // namespace
