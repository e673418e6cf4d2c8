/*
 * Checks how an input path and an optional second parameter turn into output names, and which
 * directories are then asked for and created. The derivation and level tests take their rules from
 * each case, so Windows and POSIX paths are both checked in one run. The on-disk tests use the
 * POSIX rules alone, inside a temporary directory, and probe afterwards to see what a call really
 * left there.
 */
#include "app/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

struct DeriveCase {
  const PathRules* rules;
  const char* inputPath;
  // The output directory as the user gave it; when empty, the directory is cut from the input path
  // instead.
  const char* parameter1;
  const char* fileName;
  // The file name less its last four characters, whatever they are: "movie" leaves "m", and ".dpg"
  // leaves nothing.
  const char* baseName;
  // Without a separator in the input path and without a parameter, this is empty under the Windows
  // rules and "." under the POSIX ones.
  const char* outputDir;
  // A separator is put in only when the directory does not end in one: "out" gives
  // "out/a.b.c.mp2", "out//" stays as it is, and an empty directory gives "\movie.mp2".
  const char* audioPath;
};

TEST(DeriveOutputPaths, CutsAtTheSeparatorAndDropsFourCharacters) {
  // Each rule set cuts at its own separator only, so "C:/clips/movie.dpg" under the Windows rules
  // and "clips\movie.dpg" under the POSIX rules are file names as a whole.
  const DeriveCase cases[] = {
      {&kWindowsPathRules, "C:\\clips\\movie.dpg", "", "movie.dpg", "movie", "C:\\clips\\",
       "C:\\clips\\movie.mp2"},
      {&kWindowsPathRules, "\\\\?\\C:\\clips\\movie.dpg", "", "movie.dpg", "movie",
       "\\\\?\\C:\\clips\\", "\\\\?\\C:\\clips\\movie.mp2"},
      {&kWindowsPathRules, "movie.dpg", "\\\\?\\C:\\out\\new\\", "movie.dpg", "movie",
       "\\\\?\\C:\\out\\new\\", "\\\\?\\C:\\out\\new\\movie.mp2"},
      {&kWindowsPathRules, "C:\\clips\\movie.dpg", "D:\\out\\new", "movie.dpg", "movie",
       "D:\\out\\new", "D:\\out\\new\\movie.mp2"},
      {&kWindowsPathRules, "movie.dpg", "", "movie.dpg", "movie", "", "\\movie.mp2"},
      {&kWindowsPathRules, "C:/clips/movie.dpg", "", "C:/clips/movie.dpg", "C:/clips/movie", "",
       "\\C:/clips/movie.mp2"},
      {&kWindowsPathRules, "C:\\clips\\movie", "", "movie", "m", "C:\\clips\\", "C:\\clips\\m.mp2"},
      {&kWindowsPathRules, "C:\\clips\\.dpg", "", ".dpg", "", "C:\\clips\\", "C:\\clips\\.mp2"},
      {&kWindowsPathRules, "C:\\clips\\", "", "", "", "C:\\clips\\", "C:\\clips\\.mp2"},
      {&kPosixPathRules, "/clips/movie.dpg", "", "movie.dpg", "movie", "/clips/",
       "/clips/movie.mp2"},
      {&kPosixPathRules, "clips\\movie.dpg", "", "clips\\movie.dpg", "clips\\movie", ".",
       "./clips\\movie.mp2"},
      {&kPosixPathRules, "movie.dpg", "", "movie.dpg", "movie", ".", "./movie.mp2"},
      {&kPosixPathRules, "a.b.c.dpg", "out", "a.b.c.dpg", "a.b.c", "out", "out/a.b.c.mp2"},
      {&kPosixPathRules, "a.b.c.dpg", "out//", "a.b.c.dpg", "a.b.c", "out//", "out//a.b.c.mp2"},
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

// Turns the prefix lengths from directoryLevels back into names, so that a failing case prints
// directories rather than numbers.
std::vector<std::string> requestedDirectories(const std::string& outputDir,
                                              const PathRules& rules) {
  std::vector<std::string> names;
  for (std::size_t length : directoryLevels(outputDir, rules)) {
    names.push_back(outputDir.substr(0, length));
  }
  return names;
}

TEST(DirectoryLevels, OnlyLevelsFollowedByASeparatorAreCreated) {
  // "D:\out\new" stops at "D:\out" because nothing follows "new". Under the Windows rules a level
  // also loses the spaces and slashes at its end, while the POSIX case keeps the space of "a b ".
  const LevelsCase cases[] = {
      {&kWindowsPathRules, "C:\\clips\\", {"C:", "C:\\clips"}},
      {&kWindowsPathRules, "D:\\out\\new", {"D:", "D:\\out"}},
      // The two backslashes at the end give one name, asked for once.
      {&kWindowsPathRules, "D:\\out\\new\\\\", {"D:", "D:\\out", "D:\\out\\new"}},
      {&kWindowsPathRules, "D:\\my dir \\x/\\", {"D:", "D:\\my dir", "D:\\my dir \\x"}},
      {&kWindowsPathRules, "", {}},
      // The empty first level of an absolute path is not asked for.
      {&kPosixPathRules, "/tmp/a b /c/", {"/tmp", "/tmp/a b ", "/tmp/a b /c"}},
      {&kPosixPathRules, "out\\x/", {"out\\x"}},
      {&kPosixPathRules, "///a//", {"///a"}},
      {&kWindowsPathRules, "\\x\\", {"\\x"}},
  };
  for (const LevelsCase& c : cases) {
    EXPECT_EQ(requestedDirectories(c.outputDir, *c.rules), c.directories) << c.outputDir;
  }
}

TEST(DirectoryLevels, CutsWindowsNamesAt260CharactersAndAsksForEachCutOnce) {
  // Cut at 260, the third and fourth levels read the same.
  const std::string longName = "C:\\" + std::string(255, 'a') + "\\bbbb\\cc\\";
  // The second level is 3 + 255 = 258 characters and fits. The next two would be 263 and 266, so
  // both are cut to the same 260.
  EXPECT_EQ(requestedDirectories(longName, kWindowsPathRules),
            (std::vector<std::string>{"C:", longName.substr(0, 258), longName.substr(0, 260)}));
}

TEST(DirectoryLevels, LeavesOutNamesLongerThanPosixCanHold) {
  std::string dir;
  while (dir.size() < 5000) dir += "level/";
  const std::vector<std::size_t> lengths = directoryLevels(dir, kPosixPathRules);
  ASSERT_FALSE(lengths.empty());
  EXPECT_LE(lengths.back(), kPosixPathRules.longestPath);
  // Levels here end 6 characters apart, so one more would pass the limit: the list stops no
  // earlier than it has to.
  EXPECT_GT(lengths.back() + 6, kPosixPathRules.longestPath);
}

TEST(DirectoryLevels, TheLongestArgumentCostsOneScan) {
  // 131,071 bytes is the longest single argument Linux passes.
  constexpr std::size_t kLongest = 131071;
  for (const PathRules* rules : {&kPosixPathRules, &kWindowsPathRules}) {
    // A run of separators holds no level with a name, however long it is.
    EXPECT_EQ(directoryLevels(std::string(kLongest, rules->separator), *rules),
              std::vector<std::size_t>{});
    std::string levels;
    while (levels.size() + 2 <= kLongest) levels += std::string("b") + rules->separator;
    const std::vector<std::size_t> lengths = directoryLevels(levels, *rules);
    // Each level adds two characters, so the lengths are the odd numbers: 1 to 4095 makes 2048 of
    // them, 1 to 259 makes 130.
    EXPECT_EQ(lengths.size(), rules == &kPosixPathRules ? 2048u : 130u);
  }
}

// Gives each test a directory of its own, removed afterwards, so names created by one test cannot
// turn up in another.
class OnDisk : public testing::Test {
 protected:
  void SetUp() override { dir_ = makeTempDir(); }
  void TearDown() override { removeTempDir(dir_); }
  TempDir dir_;
};

TEST_F(OnDisk, ProbeTellsDirectoriesFromFilesAndMissingNames) {
  writeFile(dir_.path + "/seven", "1234567");
  // Asserted, not expected, because the probe of the link below means nothing if the link was not
  // made.
  ASSERT_EQ(symlink(dir_.path.c_str(), (dir_.path + "/link").c_str()), 0);
  // A probe gives the size for a file, -2 for a directory and -1 for a name that leads nowhere.
  // The link gives -2 because it is followed to its target.
  EXPECT_EQ(probePath("", kPosixPathRules), -1);
  EXPECT_EQ(probePath(dir_.path, kPosixPathRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/", kPosixPathRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/link", kPosixPathRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/seven", kPosixPathRules), 7);
  EXPECT_EQ(probePath(dir_.path + "/missing", kPosixPathRules), -1);
}

TEST_F(OnDisk, PrepareCreatesMissingLevelsAndChecksTheLast) {
  EXPECT_TRUE(prepareOutputDirectory(dir_.path + "/a/b/", kPosixPathRules).valid);
  EXPECT_EQ(probePath(dir_.path + "/a/b", kPosixPathRules), -2);

  // Without a trailing separator the last level is checked, never created.
  const DirectoryCheck missing = prepareOutputDirectory(dir_.path + "/c/d", kPosixPathRules);
  EXPECT_FALSE(missing.valid);
  EXPECT_EQ(missing.failure.reason, "No such file or directory");
  // The failed call still leaves "c" behind, since a separator follows it in the path.
  EXPECT_EQ(probePath(dir_.path + "/c", kPosixPathRules), -2);
  EXPECT_EQ(probePath(dir_.path + "/c/d", kPosixPathRules), -1);
  // Passes without a trailing separator only because the call above already created "c".
  EXPECT_TRUE(prepareOutputDirectory(dir_.path + "/c", kPosixPathRules).valid);

  writeFile(dir_.path + "/file", "x");
  EXPECT_FALSE(prepareOutputDirectory(dir_.path + "/file", kPosixPathRules).valid);
  EXPECT_FALSE(prepareOutputDirectory("", kPosixPathRules).valid);
}

}  // namespace
