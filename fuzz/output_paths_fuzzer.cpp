// Path derivation, output paths and the directory walk over arbitrary
// strings, with the Windows and the POSIX rules; the one-scan walk must agree
// with the plain reading of its rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/output_paths.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The levels as the slow, plain reading of the rule gives them: every
// prefix that ends in a separator, cut, trimmed, not empty, without repeats, and none
// past the longest path.
std::vector<std::size_t> levelsOneByOne(const std::string& outputDir, const PathRules& rules) {
  std::vector<std::size_t> lengths;
  for (std::size_t i = 0; i < outputDir.size(); ++i) {
    if (outputDir[i] != rules.separator) continue;
    std::string name = outputDir.substr(0, i + 1);
    if (rules.cutLength != 0 && name.size() > rules.cutLength) {
      name.resize(rules.cutLength);
    }
    while (!name.empty() &&
           std::string_view(rules.trailingTrim).find(name.back()) != std::string_view::npos) {
      name.pop_back();
    }
    if (rules.longestPath != 0 && name.size() > rules.longestPath) break;
    if (name.empty()) continue;
    if (lengths.empty() || lengths.back() != name.size()) lengths.push_back(name.size());
  }
  return lengths;
}

void check(const std::string& inputPath, const std::string& parameter1, const PathRules& rules) {
  const OutputPaths paths = deriveOutputPaths(inputPath, parameter1, rules);
  require(paths.inputPath == inputPath);
  require(paths.fileName.find(rules.separator) == std::string::npos);
  require(paths.fileName.size() <= inputPath.size());
  require(inputPath.compare(inputPath.size() - paths.fileName.size(), std::string::npos,
                            paths.fileName) == 0);
  require(startsWith(paths.fileName, paths.baseName));
  require(paths.baseName.size() == (paths.fileName.size() > 4 ? paths.fileName.size() - 4 : 0));
  if (!parameter1.empty()) {
    require(paths.outputDir == parameter1);
  } else if (paths.fileName.size() == inputPath.size()) {
    require(paths.outputDir == rules.currentDirectory);
  } else {
    require(paths.outputDir + paths.fileName == inputPath);
  }
  const bool endsInSeparator =
      !paths.outputDir.empty() && paths.outputDir.back() == rules.separator;
  const std::size_t joined = endsInSeparator ? 0 : 1;
  for (const char* extension : {".fps", ".mp2", ".m1v", ".gop"}) {
    const std::string path = outputPath(paths, extension);
    require(startsWith(path, paths.outputDir));
    require(path.size() == paths.outputDir.size() + joined + paths.baseName.size() + 4);
    require(joined == 0 || path[paths.outputDir.size()] == rules.separator);
  }
  require(directoryLevels(paths.outputDir, rules) == levelsOneByOne(paths.outputDir, rules));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first line is the input path, the rest parameter 1.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = text.find('\n');
  const std::string inputPath = text.substr(0, newline);
  const std::string parameter1 = newline == std::string::npos ? "" : text.substr(newline + 1);
  check(inputPath, parameter1, kWindowsPathRules);
  check(inputPath, parameter1, kPosixPathRules);
  return 0;
}
