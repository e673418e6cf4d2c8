/*
 * Gives tests real files: a uniquely named directory, whole-file binary writes and reads, and
 * recursive removal.
 */
#include "tests/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TempDir makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brenix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the created name; on failure the path
  // is empty.
  return TempDir{mkdtemp(pattern.data()) ? pattern : std::string()};
}

void removeTempDir(const TempDir& dir) {
  std::error_code ignored;
  // With the error_code overload, a failed removal does not throw.
  std::filesystem::remove_all(dir.path, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}
