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
  std::string outputDir;  // parameter 1, or the directory inputPath lies in
  std::string joiner;     // what goes between outputDir and an output's name
};

// Returns the paths derived from the input path and parameter 1.
OutputPaths deriveOutputPaths(const std::string& inputPath, const std::string& parameter1,
                              const PathRules& rules);

// Returns outputDir, joiner, baseName and extension, joined as they are.
std::string outputPath(const OutputPaths& paths, const std::string& extension);

// Returns the output's name inside outputDir: baseName and extension.
std::string outputName(const OutputPaths& paths, const std::string& extension);

// Returns the lengths of the names to create for outputDir's levels,
// shortest first: for each prefix that ends in a separator, that prefix cut
// to the platform's cutLength with its trailing separators (and whatever else the
// platform trims) removed; an empty name and a name equal to the one before
// are left out, and so is every name longer than the longest path the system
// takes. Linear in outputDir's length.
std::vector<std::size_t> directoryLevels(const std::string& outputDir, const PathRules& rules);

// Returns kProbeNothing when nothing is found (or path is empty),
// kProbeDirectory for a directory or present drive, otherwise the size of the
// file found.
std::int64_t probePath(const std::string& path, const PathRules& rules);

// Whether the output directory can take the outputs, and when not, why: the
// first level the system refused to create, otherwise what the probe found.
struct DirectoryCheck {
  bool valid;
  PlatformFailure failure;
};

// Creates the levels of outputDir that end in a separator and checks that
// outputDir then names a directory.
DirectoryCheck prepareOutputDirectory(const std::string& outputDir, const PathRules& rules);
