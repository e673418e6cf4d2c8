#include "app/output_paths.h"

#include <string_view>

namespace {

std::string cutToLimit(const std::string& path, const PathRules& rules) {
  if (rules.maxPathLength == 0 || path.size() <= rules.maxPathLength) return path;
  return path.substr(0, rules.maxPathLength);
}

}  // namespace

OutputPaths deriveOutputPaths(const std::string& inputPath, const std::string& parameter1,
                              const PathRules& rules) {
  OutputPaths paths;
  paths.inputPath = inputPath;
  paths.separator = rules.separator;
  const std::size_t lastSeparator = inputPath.rfind(rules.separator);
  paths.fileName =
      lastSeparator == std::string::npos ? inputPath : inputPath.substr(lastSeparator + 1);
  paths.outputDir = !parameter1.empty()
                        ? parameter1
                        : inputPath.substr(0, inputPath.size() - paths.fileName.size());
  const std::size_t baseLength = paths.fileName.size() > 4 ? paths.fileName.size() - 4 : 0;
  paths.baseName = paths.fileName.substr(0, baseLength);
  return paths;
}

std::string outputPath(const OutputPaths& paths, const std::string& extension) {
  return paths.outputDir + paths.separator + paths.baseName + extension;
}

std::vector<std::string> directoryLevels(const std::string& outputDir, char separator) {
  std::vector<std::string> levels;
  for (std::size_t i = 0; i < outputDir.size(); ++i) {
    if (outputDir[i] == separator) levels.push_back(outputDir.substr(0, i + 1));
  }
  return levels;
}

std::string directoryName(const std::string& path, const PathRules& rules) {
  std::string name = cutToLimit(path, rules);
  while (!name.empty() &&
         std::string_view(rules.trailingTrim).find(name.back()) != std::string_view::npos) {
    name.pop_back();
  }
  return name;
}

bool makeDirectory(const std::string& path, const PathRules& rules) {
  return platformMakeDirectory(directoryName(path, rules));
}

std::int64_t probePath(const std::string& path, const PathRules& rules) {
  if (path.empty()) return kProbeNothing;
  return platformProbe(cutToLimit(path, rules));
}

bool prepareOutputDirectory(const std::string& outputDir, const PathRules& rules) {
  for (const std::string& level : directoryLevels(outputDir, rules.separator)) {
    makeDirectory(level, rules);
  }
  return probePath(outputDir, rules) == kProbeDirectory;
}
