/*
 * Runs stream copies over small files in a temporary directory and checks both the bytes written
 * and where the reader is left. The fixture owns the copy buffer, one open input and the
 * directory, and gives them up in TearDown. Each case makes its own reader, which rewrites the
 * same input file.
 */
#include "dpg/stream_copy.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cstdlib>

#include "tests/temp_dir.h"

namespace {

class StreamCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    paths_ = deriveOutputPaths(dir_.path + "/clip.dpg", "", kPosixPathRules);
    buffer_ = allocateCopyBuffer();
  }
  void TearDown() override {
    std::free(buffer_);
    // A test that makes no reader has no file to close.
    if (file_.handle != kNoFile) platformClose(file_);
    removeTempDir(dir_);
  }
  // Closes the reader made before, so a table of cases can make one each.
  InputReader readerOver(const std::string& bytes) {
    if (file_.handle != kNoFile) platformClose(file_);
    writeFile(paths_.inputPath, bytes);
    file_ = platformOpenInput(paths_.inputPath);
    return makeInputReader(file_);
  }
  std::string audio() const { return readFile(outputPath(paths_, ".mp2")); }
  TempDir dir_;
  OutputPaths paths_;
  unsigned char* buffer_ = nullptr;
  PlatformFile file_{kNoFile};
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // A period of 251 is no power of two, so data displaced by a whole block shows: offset 4096
  // holds 80, not 0.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

TEST_F(StreamCopyTest, TheBufferStartsZeroed) {
  ASSERT_NE(buffer_, nullptr);
  for (std::size_t i = 0; i < kCopyChunkSize; ++i) ASSERT_EQ(buffer_[i], 0) << i;
}

TEST_F(StreamCopyTest, CopiesExactlyTheLengthAndLeavesTheRest) {
  struct Case {
    std::int32_t length;
    std::size_t inputSize;
    std::size_t copied;
  };
  // copied is the smaller of length and inputSize, or 0 for a negative length; 5000 over 4999
  // bytes stops at the end of the input.
  const Case cases[] = {
      {0, 100, 0},  {4096, 9000, 4096},  {4097, 9000, 4097},        {1, 1, 1},
      {-1, 100, 0}, {INT32_MIN, 100, 0}, {INT32_MAX, 10000, 10000}, {5000, 4999, 4999},
  };
  for (const Case& c : cases) {
    const std::string input = pattern(c.inputSize);
    InputReader reader = readerOver(input);
    copyStream(reader, buffer_, paths_, kAudioOutput, c.length);
    EXPECT_EQ(audio(), input.substr(0, c.copied)) << c.length;
    // The next stream begins on the first byte after this one.
    unsigned char next = 0;
    const std::size_t more = readBlock(reader, &next, 1);
    // Where copied equals inputSize nothing is left, so the extra read must deliver 0 bytes.
    EXPECT_EQ(more, c.copied < c.inputSize ? 1u : 0u) << c.length;
    if (more == 1) {
      EXPECT_EQ(next, static_cast<unsigned char>(input[c.copied])) << c.length;
    }
  }
}

TEST_F(StreamCopyTest, AStreamWhoseFileCannotBeCreatedIsStillSkipped) {
  // A directory under the audio file's name keeps a file from being created there.
  ASSERT_EQ(mkdir(outputPath(paths_, ".mp2").c_str(), 0777), 0);
  const std::string input = pattern(10000);
  InputReader reader = readerOver(input);
  copyStream(reader, buffer_, paths_, kAudioOutput, 5000);
  copyStream(reader, buffer_, paths_, kVideoOutput, 3000);
  // The expected video starts at byte 5000, so it matches only if the audio's bytes were still
  // taken from the input.
  EXPECT_EQ(readFile(outputPath(paths_, ".m1v")), input.substr(5000, 3000));
}

}  // namespace
