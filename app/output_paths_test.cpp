#include "app/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

const PathRules kWindowsRules{'\\', 260, " \\/"};
const PathRules kPosixRules{'/', 0, "/"};

struct DeriveCase {
  const PathRules* rules;
  const char* inputPath;
  const char* parameter1;
  const char* fileName;
  const char* baseName;
  const char* outputDir;
  const char* audioPath;
};

TEST(DeriveOutputPaths, CutsAtTheSeparatorAndDropsFourCharacters) {
  const DeriveCase cases[] = {
      {&kWindowsRules, "C:\\clips\\movie.dpg", "", "movie.dpg", "movie", "C:\\clips\\",
       "C:\\clips\\\\movie.mp2"},
      {&kWindowsRules, "C:\\clips\\movie.dpg", "D:\\out\\new", "movie.dpg", "movie", "D:\\out\\new",
       "D:\\out\\new\\movie.mp2"},
      {&kWindowsRules, "movie.dpg", "", "movie.dpg", "movie", "", "\\movie.mp2"},
      {&kWindowsRules, "C:/clips/movie.dpg", "", "C:/clips/movie.dpg", "C:/clips/movie", "",
       "\\C:/clips/movie.mp2"},
      {&kWindowsRules, "C:\\clips\\movie", "", "movie", "m", "C:\\clips\\", "C:\\clips\\\\m.mp2"},
      {&kWindowsRules, "C:\\clips\\.dpg", "", ".dpg", "", "C:\\clips\\", "C:\\clips\\\\.mp2"},
      {&kWindowsRules, "C:\\clips\\", "", "", "", "C:\\clips\\", "C:\\clips\\\\.mp2"},
      {&kPosixRules, "/clips/movie.dpg", "", "movie.dpg", "movie", "/clips/", "/clips//movie.mp2"},
      {&kPosixRules, "clips\\movie.dpg", "", "clips\\movie.dpg", "clips\\movie", "",
       "/clips\\movie.mp2"},
      {&kPosixRules, "a.b.c.dpg", "out", "a.b.c.dpg", "a.b.c", "out", "out/a.b.c.mp2"},
  };
  for (const DeriveCase& c : cases) {
    const OutputPaths paths = deriveOutputPaths(c.inputPath, c.parameter1, *c.rules);
    EXPECT_EQ(paths.inputPath, c.inputPath);
    EXPECT_EQ(paths.fileName, c.fileName) << c.inputPath;
    EXPECT_EQ(paths.baseName, c.baseName) << c.inputPath;
    EXPECT_EQ(paths.outputDir, c.outputDir) << c.inputPath;
    EXPECT_EQ(outputPath(paths, ".mp2"), c.audioPath) << c.inputPath;
  }
}

struct LevelsCase {
  const PathRules* rules;
  const char* outputDir;
  std::vector<std::string> directories;  // what the platform is asked to create
};

std::vector<std::string> requestedDirectories(const std::string& outputDir,
                                              const PathRules& rules) {
  std::vector<std::string> names;
  for (const std::string& level : directoryLevels(outputDir, rules.separator)) {
    names.push_back(directoryName(level, rules));
  }
  return names;
}

TEST(DirectoryLevels, OnlyLevelsFollowedByASeparatorAreCreated) {
  const LevelsCase cases[] = {
      {&kWindowsRules, "C:\\clips\\", {"C:", "C:\\clips"}},
      {&kWindowsRules, "D:\\out\\new", {"D:", "D:\\out"}},
      {&kWindowsRules, "D:\\out\\new\\\\", {"D:", "D:\\out", "D:\\out\\new", "D:\\out\\new"}},
      {&kWindowsRules, "D:\\my dir \\x/\\", {"D:", "D:\\my dir", "D:\\my dir \\x"}},
      {&kWindowsRules, "", {}},
      {&kPosixRules, "/tmp/a b /c/", {"", "/tmp", "/tmp/a b ", "/tmp/a b /c"}},
      {&kPosixRules, "out\\x/", {"out\\x"}},
  };
  for (const LevelsCase& c : cases) {
    EXPECT_EQ(requestedDirectories(c.outputDir, *c.rules), c.directories) << c.outputDir;
  }
}

TEST(DirectoryName, CutsWindowsNamesAt260Characters) {
  const std::string longName = "C:\\" + std::string(256, 'a') + "\\bbbb";
  EXPECT_EQ(directoryName(longName, kWindowsRules), longName.substr(0, 259));
  EXPECT_EQ(directoryName(longName, kPosixRules), longName);
}

class OnDisk : public testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override { removeTempDir(dir_); }
  TempDir dir_;
};

TEST_F(OnDisk, ProbeTellsDirectoriesFromFilesAndMissingNames) {
  writeFile(dir_.path + "/seven", "1234567");
  ASSERT_EQ(symlink(dir_.path.c_str(), (dir_.path + "/link").c_str()), 0);
  EXPECT_EQ(probePath("", kPosixRules), -1);
  EXPECT_EQ(probePath(dir_.path, kPosixRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/", kPosixRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/link", kPosixRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/seven", kPosixRules), 7);
  EXPECT_EQ(probePath(dir_.path + "/missing", kPosixRules), -1);
}

TEST_F(OnDisk, PrepareCreatesMissingLevelsAndChecksTheLast) {
  EXPECT_TRUE(prepareOutputDirectory(dir_.path + "/a/b/", kPosixRules));
  EXPECT_EQ(probePath(dir_.path + "/a/b", kPosixRules), -2);

  // Without a trailing separator the last level is checked, never created.
  EXPECT_FALSE(prepareOutputDirectory(dir_.path + "/c/d", kPosixRules));
  EXPECT_EQ(probePath(dir_.path + "/c", kPosixRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/c/d", kPosixRules), -1);
  EXPECT_TRUE(prepareOutputDirectory(dir_.path + "/c", kPosixRules));

  writeFile(dir_.path + "/file", "x");
  EXPECT_FALSE(prepareOutputDirectory(dir_.path + "/file", kPosixRules));
  EXPECT_FALSE(prepareOutputDirectory("", kPosixRules));
}

}  // namespace
