// The POSIX entry point: a command-line tool. The arguments after the
// program's own path are the parameters, but for --help and --version as the
// first argument, and -- before a path that could be taken for one. Messages
// are lines on standard error; the exit status tells how the run went.
#include <cstdio>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/run.h"
#include "app/terminal_text.h"
#include "app/version.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsageText =
    "Usage: brenix [--] INPUT [OUTPUT_DIR]\n"
    "       brenix --help | --version\n"
    "\n"
    "Splits the DPG video file INPUT into its streams: BASE.mp2 (audio), BASE.m1v\n"
    "(video), BASE.gop (GOP table, DPG2 only) and BASE.fps (stream info), where BASE\n"
    "is the input file name less its last four characters (movie.dpg gives movie).\n"
    "They go into OUTPUT_DIR, whose missing levels are created when it ends in /;\n"
    "without it, next to INPUT (into the current directory when INPUT has no /).\n"
    "\n"
    "Exit status: 0 when every file was written, 1 after any error, 2 without INPUT.\n";

constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Writes text to standard error; a failure to do so loses it.
void writeStandardError(const std::string& text) {
  platformWrite(platformStandardError(), text.data(), text.size());
}

// "brenix: TEXT (PATH: REASON)", escaped so that it stays one line.
void showOnStandardError(const Message& message) {
  std::string line = "brenix: " + terminalText(message.text);
  if (!message.path.empty())
    line += " (" + terminalText(message.path) + ": " + message.reason + ")";
  writeStandardError(line + "\n");
}

// Prints text on standard output; a failure to do so is the run's failure.
int printed(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? kExitSucceeded : kExitFailed;
}

int split(const std::vector<std::string>& parameters) {
  switch (runSplit(parameters, showOnStandardError)) {
    case RunOutcome::kSucceeded:
      return kExitSucceeded;
    case RunOutcome::kNoInput:
      writeStandardError(kUsageText);
      return kExitUsage;
    case RunOutcome::kFailed:
      break;
  }
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string first = arguments.empty() ? std::string() : arguments[0];
  if (first == "--help") return printed(kUsageText);
  if (first == "--version") return printed(std::string("brenix (Tevanox) ") + kVersion + "\n");
  if (first == "--") arguments.erase(arguments.begin());
  platformPrepareProcess();
  return split(arguments);
}
