/*
 * Derives the output names by plain string work, and creates and probes the output directory
 * through the platform layer. PathRules supplies the separator, the limits and the trimmed
 * characters, so no system's rules are fixed here. deriveOutputPaths comes first, and outputPath
 * and outputName join the parts it returns; prepareOutputDirectory creates the levels
 * directoryLevels lists, then probes the whole path.
 */
#include "app/output_paths.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

std::string cutToLimit(const std::string& path, const PathRules& rules) {
  // A cutLength of 0 means no limit.
  if (rules.cutLength == 0 || path.size() <= rules.cutLength) return path;
  return path.substr(0, rules.cutLength);
}

}  // namespace

OutputPaths deriveOutputPaths(const std::string& inputPath, const std::string& parameter1,
                              const PathRules& rules) {
  OutputPaths paths;
  paths.inputPath = inputPath;
  const std::size_t lastSeparator = inputPath.rfind(rules.separator);
  paths.fileName =
      lastSeparator == std::string::npos ? inputPath : inputPath.substr(lastSeparator + 1);
  // The directory taken from inputPath keeps its last separator, so clips/a.dpg gives clips/ and
  // an empty joiner.
  paths.outputDir = !parameter1.empty()                  ? parameter1
                    : lastSeparator == std::string::npos ? rules.currentDirectory
                                                         : inputPath.substr(0, lastSeparator + 1);
  const bool endsInSeparator =
      !paths.outputDir.empty() && paths.outputDir.back() == rules.separator;
  // Windows does not tidy a \\?\ path, so no separator is ever doubled.
  paths.joiner = endsInSeparator ? "" : std::string(1, rules.separator);
  // movie.dpg has 9 characters and keeps 5; a name of four or fewer gives an empty base, so its
  // outputs are called .mp2 and so on.
  const std::size_t baseLength = paths.fileName.size() > 4 ? paths.fileName.size() - 4 : 0;
  paths.baseName = paths.fileName.substr(0, baseLength);
  return paths;
}

std::string outputPath(const OutputPaths& paths, const std::string& extension) {
  return paths.outputDir + paths.joiner + outputName(paths, extension);
}

std::string outputName(const OutputPaths& paths, const std::string& extension) {
  return paths.baseName + extension;
}

std::vector<std::size_t> directoryLevels(const std::string& outputDir, const PathRules& rules) {
  const std::string_view trim(rules.trailingTrim);
  std::vector<std::size_t> lengths;
  // Each level's name is a prefix of the next one's, so one scan serves them
  // all: kept is the length of the longest prefix seen that ends in no
  // trimmed character, up to where the cut allows.
  std::size_t scanned = 0;
  std::size_t kept = 0;
  // With / as separator and trimmed character, out/a//b gives 3 and 5: the doubled slash adds no
  // new length, and b has no separator after it.
  for (std::size_t i = 0; i < outputDir.size(); ++i) {
    if (outputDir[i] != rules.separator) continue;
    const std::size_t cut = rules.cutLength == 0 ? i + 1 : std::min(i + 1, rules.cutLength);
    for (; scanned < cut; ++scanned) {
      if (trim.find(outputDir[scanned]) == std::string_view::npos) kept = scanned + 1;
    }
    if (rules.longestPath != 0 && kept > rules.longestPath) break;  // the rest are longer still
    if (kept != 0 && (lengths.empty() || lengths.back() != kept)) lengths.push_back(kept);
  }
  return lengths;
}

std::int64_t probePath(const std::string& path, const PathRules& rules) {
  if (path.empty()) return kProbeNothing;
  return platformProbe(cutToLimit(path, rules));
}

DirectoryCheck prepareOutputDirectory(const std::string& outputDir, const PathRules& rules) {
  std::optional<PlatformFailure> refused;
  for (const std::size_t length : directoryLevels(outputDir, rules)) {
    const MadeDirectory made = platformMakeDirectory(outputDir.substr(0, length));
    // The failure is read at once, before a later platform call can replace it, and only the first
    // is kept.
    if (made == MadeDirectory::kRefused && !refused) refused = platformFailure();
  }
  // The probe alone decides: a refused level does no harm if outputDir turns out to be a
  // directory.
  if (probePath(outputDir, rules) == kProbeDirectory) return DirectoryCheck{true, {}};
  return DirectoryCheck{false, refused ? *refused : platformFailure()};
}
