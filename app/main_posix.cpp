// The POSIX entry point: a command-line tool. It splits INPUT, or with
// --info or --check reports what each FILE holds; --help and --version as the
// first argument print on standard output, and -- ends the options. Messages
// are lines on standard error; the exit status tells how the run went.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/analysis_report.h"
#include "app/messages.h"
#include "app/run.h"
#include "app/terminal_text.h"
#include "app/version.h"
#include "dpg/analysis.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsageText =
    "Usage: brenix [--all-variants] [--] INPUT [OUTPUT_DIR]\n"
    "       brenix --info | --check [--json] [--] FILE...\n"
    "       brenix --help | --version\n"
    "\n"
    "Splits the DPG video file INPUT into its streams: BASE.mp2 (audio), BASE.m1v\n"
    "(video), BASE.gop (GOP table, DPG2 and later) and BASE.fps (stream info), where\n"
    "BASE is the input file name less its last four characters (movie.dpg gives\n"
    "movie). They go into OUTPUT_DIR, whose missing levels are created when it ends\n"
    "in /; without it, next to INPUT (into the current directory when INPUT has no /).\n"
    "DPG3 and DPG4 files are split only with --all-variants; a DPG4's thumbnail\n"
    "becomes BASE.bmp.\n"
    "\n"
    "--info describes each FILE: its header, its streams and every problem found.\n"
    "--check prints only the problems, on standard error. --json prints one JSON\n"
    "object a file on standard output instead.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 after any error, 2 without INPUT.\n";

constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The buffer an analysis reads through.
constexpr std::size_t kAnalysisBufferSize = std::size_t{256} * 1024;

// Writes text to standard error; a failure to do so loses it.
void writeStandardError(const std::string& text) {
  platformWrite(platformStandardError(), text.data(), text.size());
}

// "brenix: TEXT (PATH: REASON)", escaped so that it stays one line.
void showOnStandardError(const Message& message) {
  std::string line = "brenix: " + terminalText(message.text);
  if (!message.path.empty()) {
    line += " (" + terminalText(message.path) + ": " + message.reason + ")";
  }
  writeStandardError(line + "\n");
}

// Prints text on standard output; a failure to do so is the run's failure.
int printed(const std::string& text) {
  const bool written = platformWrite(platformStandardOutput(), text.data(), text.size());
  return written ? kExitSucceeded : kExitFailed;
}

int usage() {
  writeStandardError(kUsageText);
  return kExitUsage;
}

// Drops the first argument when it is option; returns whether it was.
bool takeOption(std::vector<std::string>& arguments, const char* option) {
  if (arguments.empty() || arguments[0] != option) return false;
  arguments.erase(arguments.begin());
  return true;
}

int split(const std::vector<std::string>& parameters, const SplitOptions& options) {
  switch (runSplit(parameters, options, showOnStandardError)) {
    case RunOutcome::kSucceeded:
      return kExitSucceeded;
    case RunOutcome::kNoInput:
      return usage();
    case RunOutcome::kFailed:
      break;
  }
  return kExitFailed;
}

// Reports one file; returns whether it passes (--info: it is a DPG; --check:
// a sound one).
bool analyzeOne(const std::string& path, bool check, bool json, unsigned char* buffer) {
  const PlatformFile file = platformOpenInput(path);
  if (file.handle == kNoFile) {
    showOnStandardError(Message{kCannotOpenInput, path, reasonText(platformFailure())});
    return false;
  }
  const DpgAnalysis analysis = analyzeDpg(file, buffer, kAnalysisBufferSize);
  platformClose(file);
  if (analysis.readFailed) {
    showOnStandardError(Message{kCannotReadInput, path, reasonText(analysis.failure)});
    return false;
  }
  bool shown = true;
  if (json) {
    shown = printed(jsonReport(path, analysis)) == kExitSucceeded;
  } else if (check) {
    writeStandardError(checkLines(path, analysis));
  } else {
    shown = printed(infoReport(path, analysis)) == kExitSucceeded;
  }
  return shown && (check ? analysis.findings.empty() : analysis.isDpg);
}

int analyze(std::vector<std::string> arguments) {
  const bool check = arguments[0] == "--check";  // otherwise --info
  arguments.erase(arguments.begin());
  const bool json = takeOption(arguments, "--json");
  takeOption(arguments, "--");
  if (arguments.empty()) return usage();
  auto* buffer = static_cast<unsigned char*>(std::malloc(kAnalysisBufferSize));
  if (buffer == nullptr) {
    showOnStandardError(Message{allocationMessage(kAnalysisBufferSize), {}, {}});
    return kExitFailed;
  }
  bool passed = true;
  for (const std::string& path : arguments)
    passed = analyzeOne(path, check, json, buffer) && passed;
  std::free(buffer);
  return passed ? kExitSucceeded : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string first = arguments.empty() ? std::string() : arguments[0];
  if (first == "--help") return printed(kUsageText);
  if (first == "--version") return printed(std::string("brenix (Tevanox) ") + kVersion + "\n");
  platformPrepareProcess();
  if (first == "--info" || first == "--check") return analyze(arguments);
  const SplitOptions options{true, takeOption(arguments, "--all-variants")};
  takeOption(arguments, "--");
  return split(arguments, options);
}
