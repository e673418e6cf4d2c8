// Where the outputs go and what they are called.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct OutputPaths {
  std::string inputPath;  // parameter 0, unchanged
  std::string fileName;   // inputPath after its last separator
  std::string baseName;   // fileName less its last four characters
  std::string outputDir;  // parameter 1, or the directory part of inputPath
  char separator;         // the separator these were cut at
};

// Returns the paths derived from the input path and parameter 1.
OutputPaths deriveOutputPaths(const std::string& inputPath, const std::string& parameter1,
                              const PathRules& rules);

// Returns outputDir, one separator, baseName and extension, joined as they are.
std::string outputPath(const OutputPaths& paths, const std::string& extension);

// Returns every prefix of outputDir that ends in a separator, shortest first.
std::vector<std::string> directoryLevels(const std::string& outputDir, char separator);

// Returns path cut to the platform's length limit, trailing separators (and
// whatever else the platform trims) removed.
std::string directoryName(const std::string& path, const PathRules& rules);

// Asks the platform to create the directory path names; false when it did not.
bool makeDirectory(const std::string& path, const PathRules& rules);

// Returns kProbeNothing when nothing is found (or path is empty),
// kProbeDirectory for a directory or present drive, otherwise the size of the
// file found.
std::int64_t probePath(const std::string& path, const PathRules& rules);

// Creates the levels of outputDir that end in a separator; returns whether
// outputDir then names a directory.
bool prepareOutputDirectory(const std::string& outputDir, const PathRules& rules);
