// A scratch directory for tests that touch real files, removed afterwards.
#pragma once

#include <string>

struct TempDir {
  std::string path;  // without a trailing slash
};

// Returns a new, empty directory under the system's temporary folder.
TempDir makeTempDir();

// Removes the directory and everything below it.
void removeTempDir(const TempDir& dir);

// Writes bytes to path, replacing what was there.
void writeFile(const std::string& path, const std::string& bytes);

// Returns the bytes of path, or "<missing>" when it cannot be read.
std::string readFile(const std::string& path);
