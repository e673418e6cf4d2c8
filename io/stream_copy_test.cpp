/*
 * Checks that copyBytes takes exactly the requested run from the input, or what is left of it, and
 * leaves the reader on the byte after. The fixture owns one copier per test, and each result is
 * read back from a closed output file.
 */
#include "io/stream_copy.h"

#include <gtest/gtest.h>

#include "tests/input_fixture.h"
#include "tests/output_dir.h"

namespace {

class StreamCopyTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    copier_ = makeCopier();
    ASSERT_NE(copier_.buffer, nullptr);
  }
  void TearDown() override {
    releaseCopier(copier_);
    InputFixture::TearDown();
  }
  // Copies the next count bytes of input into the file out and returns them.
  std::string copyToFile(InputReader& input, std::uint64_t count) {
    const OutputDir outputs(dir_.path);
    std::optional<OutputFile> out = outputs.open("out");
    if (!out) return "<not created>";
    copyBytes(input, copier_, count, &*out);
    // The new content appears under the name only at the close, so reading it back has to wait
    // until here.
    closeOutputFile(*out);
    return readFile(dir_.path + "/out");
  }
  Copier copier_{};
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // 251 does not divide the buffer sizes, so data shifted by a whole buffer differs: offset 4096
  // holds 80, not 0.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

TEST_F(StreamCopyTest, CopiesExactlyTheLengthAndLeavesTheRest) {
  struct Case {
    std::uint64_t count;
    std::size_t inputSize;
    std::size_t copied;
  };
  const Case cases[] = {
      {0, 100, 0},        {4096, 9000, 4096},     {4097, 9000, 4097},
      {1, 1, 1},          {UINT32_MAX, 100, 100}, {INT32_MAX, 10000, 10000},
      {5000, 4999, 4999},
  };
  for (const Case& c : cases) {
    const std::string input = pattern(c.inputSize);
    InputReader reader = readerOver(input);
    EXPECT_EQ(copyToFile(reader, c.count), input.substr(0, c.copied)) << c.count;
    // The next stream begins on the first byte after this one.
    unsigned char next = 0;
    const std::size_t more = readBlock(reader, &next, 1);
    EXPECT_EQ(more, c.copied < c.inputSize ? 1u : 0u) << c.count;
    if (more == 1) {
      EXPECT_EQ(next, static_cast<unsigned char>(input[c.copied])) << c.count;
    }
  }
}

TEST_F(StreamCopyTest, AStreamWithoutAnOutputIsStillMovedPast) {
  const std::string input = pattern(10000);
  InputReader reader = readerOver(input);
  // With no output the 5000 bytes are read and dropped, so the next copy must begin at offset
  // 5000.
  copyBytes(reader, copier_, 5000, nullptr);
  EXPECT_EQ(copyToFile(reader, 3000), input.substr(5000, 3000));
}

}  // namespace
