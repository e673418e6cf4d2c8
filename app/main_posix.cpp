// The POSIX entry point: a command-line tool. The arguments after the
// program's own path are the parameters, but for --help and --version as the
// first argument, and -- before a path that could be taken for one. The exit
// status tells how the run went.
#include <cstdio>
#include <string>
#include <vector>

#include "app/run.h"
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
    "Exit status: 0 when every file was written, 1 after any error, 2 without INPUT.";

constexpr int kExitSucceeded = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Prints text on standard output; a failure to do so is the run's failure.
int printed(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? kExitSucceeded : kExitFailed;
}

int exitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kSucceeded:
      return kExitSucceeded;
    case RunOutcome::kShowedUsage:
      return kExitUsage;
    case RunOutcome::kFailed:
      break;
  }
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!arguments.empty() && arguments[0] == "--help")
    platformExit(printed(kUsageText + std::string("\n")));
  if (!arguments.empty() && arguments[0] == "--version") {
    platformExit(printed(std::string("brenix (Tevanox) ") + kVersion + "\n"));
  }
  if (!arguments.empty() && arguments[0] == "--") arguments.erase(arguments.begin());
  platformExit(exitStatus(runSplit(arguments, kUsageText)));
}
