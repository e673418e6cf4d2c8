// Path derivation, output paths and the directory walk over arbitrary
// strings, with the Windows and the POSIX rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/output_paths.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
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
  if (parameter1.empty()) {
    require(paths.outputDir + paths.fileName == inputPath);
  } else {
    require(paths.outputDir == parameter1);
  }
  for (const char* extension : {".fps", ".mp2", ".m1v", ".gop"}) {
    const std::string path = outputPath(paths, extension);
    require(startsWith(path, paths.outputDir + rules.separator));
    require(path.size() == paths.outputDir.size() + 1 + paths.baseName.size() + 4);
  }
  std::size_t previous = 0;
  for (const std::string& level : directoryLevels(paths.outputDir, rules.separator)) {
    require(startsWith(paths.outputDir, level) && level.back() == rules.separator);
    require(level.size() > previous);
    previous = level.size();
    const std::string name = directoryName(level, rules);
    require(startsWith(level, name));
    require(rules.maxPathLength == 0 || name.size() <= rules.maxPathLength);
    require(name.empty() ||
            std::string_view(rules.trailingTrim).find(name.back()) == std::string_view::npos);
  }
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
