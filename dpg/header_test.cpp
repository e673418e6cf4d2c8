/*
 * Feeds hand-built headers through the reader and compares the fields, the magic and the position
 * the input is left on. headerBytes builds the bytes for a variant with a different value in each
 * field, so two swapped reads show up as a mismatch. Other cases cut the input short, pin the
 * header lengths as plain numbers and offer magics that must be refused.
 */
#include "dpg/header.h"

#include <gtest/gtest.h>

#include "tests/input_fixture.h"

namespace {

// Narrowing to char keeps the low eight bits of each shift, so 1234 (0x4D2) becomes D2 04 00 00.
std::string le32(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

// A header with distinct values in every field.
std::string headerBytes(const std::string& magic) {
  std::string h = magic + le32(1234) + "\x77\x18\x66\x55" + le32(32000) + le32(7) + le32(0xBBBB) +
                  le32(100) + le32(0xCCCC) + le32(200);
  if (magic == "DPG1") h += le32(3);
  // Comparing as strings works because the magics used here differ only in their last digit; DPG2
  // to DPG4 all get the two GOP fields before the pixel format.
  if (magic >= "DPG2") h += le32(0xDDDD) + le32(300) + le32(4);
  return h;
}

using HeaderTest = InputFixture;

struct VariantCase {
  const char* magic;
  DpgVariant variant;
  std::int32_t gopSize;
  std::uint32_t pixelFormat;
};

TEST_F(HeaderTest, ReadsEachVariantAndStopsAfterItsHeader) {
  const VariantCase cases[] = {
      {"DPG0", DpgVariant::kDpg0, 0, kDpg0PixelFormat},
      {"DPG1", DpgVariant::kDpg1, 0, 3},
      {"DPG2", DpgVariant::kDpg2, 300, 4},
      {"DPG3", DpgVariant::kDpg3, 300, 4},
      {"DPG4", DpgVariant::kDpg4, 300, 4},
  };
  // The marker byte 09 is a literal of its own, since the "a" of "after" would otherwise be taken
  // into the hex escape.
  for (const VariantCase& c : cases) {
    // The DPG0 reader must not take the bytes at offset 36 for a pixel format.
    InputReader input = readerOver(headerBytes(c.magic) +
                                   "\x09"
                                   "after");
    DpgHeader header;
    ASSERT_TRUE(readDpgHeader(input, header)) << c.magic;
    EXPECT_EQ(header.variant, c.variant);
    EXPECT_EQ(header.magic, c.magic);
    EXPECT_EQ(header.frameCount, 1234);
    EXPECT_EQ(header.frameRate, 0x18);
    EXPECT_EQ(header.frameRateRaw, 0x55661877u);
    EXPECT_EQ(header.sampleRate, 32000);
    EXPECT_EQ(header.audioCodec, 7);
    EXPECT_EQ(header.audioStart, 0xBBBB);
    EXPECT_EQ(header.audioSize, 100);
    EXPECT_EQ(header.videoStart, 0xCCCC);
    EXPECT_EQ(header.videoSize, 200);
    EXPECT_EQ(header.gopStart, c.gopSize == 0 ? 0 : 0xDDDD);
    EXPECT_EQ(header.gopSize, c.gopSize);
    EXPECT_EQ(header.pixelFormat, c.pixelFormat);
    EXPECT_EQ(readByte(input), 0x09) << c.magic;
  }
}

TEST_F(HeaderTest, AHeaderCutShortReadsAsZeroes) {
  // Cut inside audioSize: its two present bytes stay in the low positions.
  InputReader input = readerOver(headerBytes("DPG2").substr(0, 26));
  DpgHeader header;
  ASSERT_TRUE(readDpgHeader(input, header));
  // The 26 bytes hold 64 00 of audioSize; the two missing bytes read as 0, which leaves 100.
  EXPECT_EQ(header.audioSize, 100);
  EXPECT_EQ(header.videoSize, 0);
  EXPECT_EQ(header.gopSize, 0);
  EXPECT_EQ(header.pixelFormat, 0u);
  // Reaching the end is recorded apart from a failed read, so a short file does not set failed.
  EXPECT_FALSE(input.failed);
}

TEST(HeaderLength, CountsTheDpg4Thumbnail) {
  EXPECT_EQ(headerLength(DpgVariant::kDpg0), 36u);
  EXPECT_EQ(headerLength(DpgVariant::kDpg1), 40u);
  EXPECT_EQ(headerLength(DpgVariant::kDpg2), 48u);
  EXPECT_EQ(headerLength(DpgVariant::kDpg3), 48u);
  // 48 bytes of fields, 4 of mark and 256 * 192 * 2 = 98304 of pixels.
  EXPECT_EQ(headerLength(DpgVariant::kDpg4), 98356u);
}

TEST_F(HeaderTest, RefusesOtherMagicsAndKeepsTheTextBeforeAZeroByte) {
  // '5' and '/' are the characters just outside '0' to '4', so both edges of the digit range are
  // tried. The strings built with a length contain zero bytes that would otherwise end them early.
  const std::pair<std::string, std::string> cases[] = {
      {"DPG5xxxx", "DPG5"},
      {"DPG/xxxx", "DPG/"},
      {"dpg0xxxx", "dpg0"},
      {"", ""},
      {"DP", "DP"},
      {std::string("D\0G2xxxx", 8), "D"},
      {std::string("\0PG0", 4), ""},
      {"\xC4PG0", "\xC4PG0"},
  };
  for (const auto& [bytes, magic] : cases) {
    InputReader input = readerOver(bytes);
    DpgHeader header;
    EXPECT_FALSE(readDpgHeader(input, header)) << magic;
    EXPECT_EQ(header.magic, magic);
  }
}

}  // namespace
