#include "io/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override { removeTempDir(dir_); }
  std::string at(const char* name) const { return dir_.path + "/" + name; }
  TempDir dir_;
};

TEST_F(OutputFileTest, WritesLittleEndianValuesTextAndBlocks) {
  std::optional<OutputFile> out = openOutputFile(at("out"));
  ASSERT_TRUE(out);
  writeByte(*out, 0x1234);
  writeLong(*out, 0x04030201);
  writeText(*out, "");
  writeText(*out, "42");
  const unsigned char block[] = {0xFF, 0x00};
  writeBlock(*out, block, 2);
  writeBlock(*out, block, 0);
  EXPECT_TRUE(closeOutputFile(*out));
  EXPECT_EQ(readFile(at("out")), std::string("\x34\x01\x02\x03\x04"
                                             "42\xFF\x00",
                                             9));
}

TEST_F(OutputFileTest, KeepsEveryByteAcrossBufferBoundaries) {
  std::string expected;
  std::optional<OutputFile> out = openOutputFile(at("out"));
  ASSERT_TRUE(out);
  for (std::size_t size : {1u, 4094u, 1u, 4096u, 4097u, 3u, 8191u, 0u, 4095u}) {
    std::string chunk(size, '\0');
    for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>(expected.size() + i);
    writeBlock(*out, reinterpret_cast<const unsigned char*>(chunk.data()), size);
    expected += chunk;
  }
  EXPECT_TRUE(closeOutputFile(*out));
  EXPECT_EQ(readFile(at("out")), expected);
}

TEST_F(OutputFileTest, ReplacesAnExistingFileAndALinkWithoutWritingThroughIt) {
  writeFile(at("old"), "a much longer earlier content");
  writeFile(at("target"), "kept");
  ASSERT_EQ(symlink(at("target").c_str(), at("link").c_str()), 0);
  for (const char* name : {"old", "link"}) {
    std::optional<OutputFile> out = openOutputFile(at(name));
    ASSERT_TRUE(out) << name;
    writeText(*out, "new");
    EXPECT_TRUE(closeOutputFile(*out));
    EXPECT_EQ(readFile(at(name)), "new");
  }
  EXPECT_EQ(readFile(at("target")), "kept");
}

TEST_F(OutputFileTest, LeavesTheOpenInputAndReadOnlyFilesAlone) {
  writeFile(at("input"), "input bytes");
  ASSERT_EQ(link(at("input").c_str(), at("hardlink").c_str()), 0);
  writeFile(at("readonly"), "locked");
  ASSERT_EQ(chmod(at("readonly").c_str(), 0444), 0);
  const PlatformFile input = platformOpenInput(at("input"));
  ASSERT_NE(input.handle, kNoFile);
  for (const std::string& path :
       {at("input"), dir_.path + "//./input", at("hardlink"), at("readonly")}) {
    EXPECT_FALSE(openOutputFile(path)) << path;
  }
  EXPECT_TRUE(platformClose(input));
  EXPECT_EQ(readFile(at("input")), "input bytes");
  EXPECT_EQ(readFile(at("readonly")), "locked");
}

TEST(OutputFileFailure, ReportsAWriteThatFailsAtCloseOrMidway) {
  signal(SIGPIPE, SIG_IGN);
  for (std::size_t size : {10u, 5000u}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    OutputFile out = makeOutputFile(PlatformFile{fds[1]});
    const std::string bytes(size, 'x');
    writeBlock(out, reinterpret_cast<const unsigned char*>(bytes.data()), size);
    EXPECT_FALSE(closeOutputFile(out)) << size;
  }
}

}  // namespace
