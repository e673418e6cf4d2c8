/*
 * Runs the output writer against real files in a temporary directory. The tests open an output by
 * name, write through the buffer, close it, then read the file back and often list the directory
 * too. Together they check the bytes, that a name keeps its old content until a successful close,
 * and that refused or failed outputs leave nothing behind.
 */
#include "io/output_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <set>

#include "tests/output_dir.h"
#include "tests/temp_dir.h"

namespace {

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir();
    outputs_.emplace(dir_.path);
  }
  void TearDown() override {
    // Let go of the output directory before the directory itself is removed.
    outputs_.reset();
    removeTempDir(dir_);
  }
  std::optional<OutputFile> open(const char* name) const { return outputs_->open(name); }
  std::string at(const char* name) const { return dir_.path + "/" + name; }
  // Returns the names in the directory, temporary ones included.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path)) {
      found.insert(entry.path().filename().string());
    }
    return found;
  }
  TempDir dir_;
  std::optional<OutputDir> outputs_;
};

TEST_F(OutputFileTest, WritesLittleEndianValuesTextAndBlocks) {
  std::optional<OutputFile> out = open("out");
  ASSERT_TRUE(out);
  // Only the low byte, 0x34, may arrive.
  writeByte(*out, 0x1234);
  writeLong(*out, 0x04030201);
  writeText(*out, "");
  writeText(*out, "42");
  const unsigned char block[] = {0xFF, 0x00};
  writeBlock(*out, block, 2);
  writeBlock(*out, block, 0);
  EXPECT_TRUE(closeOutputFile(*out));
  // The literal is split after \x04 because the hex escape would otherwise swallow the digits 42.
  // The length is explicit because the last byte is a zero: 1 + 4 + 2 + 2 = 9.
  EXPECT_EQ(readFile(at("out")), std::string("\x34\x01\x02\x03\x04"
                                             "42\xFF\x00",
                                             9));
}

TEST_F(OutputFileTest, KeepsEveryByteAcrossBufferBoundaries) {
  std::string expected;
  std::optional<OutputFile> out = open("out");
  ASSERT_TRUE(out);
  // The first two sizes leave 4095 bytes waiting, so the third, a single byte, forces a flush. The
  // sizes from 4096 up go past the buffer, and the final 4095 just fit and wait for the close.
  for (std::size_t size : {1u, 4094u, 1u, 4096u, 4097u, 3u, 8191u, 0u, 4095u}) {
    std::string chunk(size, '\0');
    // Each byte depends on its offset in the whole file, so a lost or repeated piece shows up even
    // when the length is right.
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
    std::optional<OutputFile> out = open(name);
    ASSERT_TRUE(out) << name;
    writeText(*out, "new");
    // Until it is complete, the name keeps what it held.
    EXPECT_NE(readFile(at(name)), "new");
    EXPECT_TRUE(closeOutputFile(*out));
    EXPECT_EQ(readFile(at(name)), "new");
  }
  // The link itself was replaced by a file; what it pointed to is untouched.
  EXPECT_EQ(readFile(at("target")), "kept");
  EXPECT_EQ(names(), (std::set<std::string>{"link", "old", "target"}));
}

TEST_F(OutputFileTest, LeavesTheOpenInputReadOnlyFilesAndDirectoriesAlone) {
  writeFile(at("input"), "input bytes");
  // Two more names for the same file, so comparing paths alone would not recognise the input.
  ASSERT_EQ(link(at("input").c_str(), at("hardlink").c_str()), 0);
  ASSERT_EQ(symlink(at("input").c_str(), at("symlink").c_str()), 0);
  writeFile(at("readonly"), "locked");
  ASSERT_EQ(chmod(at("readonly").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(at("folder").c_str(), 0777), 0);
  // Stays open through all the cases, since the refusal concerns the input that is open at the
  // time.
  const PlatformFile input = platformOpenInput(at("input"));
  ASSERT_NE(input.handle, kNoFile);
  // "": refused as the input itself, whatever the system would say.
  const std::pair<const char*, const char*> cases[] = {
      {"input", ""},
      {".//./input", ""},
      {"hardlink", ""},
      {"symlink", ""},
      {"readonly", "Permission denied"},
      {"folder", "Is a directory"},
      {"none/x", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    EXPECT_FALSE(open(path)) << path;
    // Fetched right after the refused open, before another platform call can change it.
    const PlatformFailure failure = platformFailure();
    EXPECT_EQ(failure.isTheInput, *reason == '\0') << path;
    EXPECT_EQ(failure.reason, reason) << path;
  }
  EXPECT_TRUE(platformClose(input));
  EXPECT_EQ(readFile(at("input")), "input bytes");
  EXPECT_EQ(readFile(at("readonly")), "locked");
  EXPECT_EQ(names(), (std::set<std::string>{"folder", "hardlink", "input", "readonly", "symlink"}));
}

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  // A file-size limit makes writes fail as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The 10 bytes fit the buffer and meet the limit only when the close flushes them; 5000 exceed
  // the buffer, so writeBlock writes them at once.
  for (std::size_t size : {10u, 5000u}) {  // failing at the close, and midway
    writeFile(at("out"), "old");
    rlimit limit = saved;
    // Only the soft limit is lowered; the hard one stays, so the saved limit can be put back
    // without privileges.
    limit.rlim_cur = 5;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::optional<OutputFile> out = open("out");
    ASSERT_TRUE(out);
    const std::string bytes(size, 'x');
    writeBlock(*out, reinterpret_cast<const unsigned char*>(bytes.data()), size);
    EXPECT_FALSE(closeOutputFile(*out)) << size;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(out->failure.reason, "File too large") << size;
    EXPECT_EQ(readFile(at("out")), "old") << size;
    EXPECT_EQ(names(), std::set<std::string>{"out"}) << size;
  }
  signal(SIGXFSZ, SIG_DFL);
}

}  // namespace
