// The Windows entry point: a GUI-subsystem program that never opens a window,
// splits its raw command line itself, speaks through message boxes and
// always ends with exit code 0.
#include <windows.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/messages.h"
#include "app/run.h"
#include "app/version.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace {

constexpr const char* kErrorTitle = "Error";

constexpr const char* kUsageText =
    "Splits a DPG video file into its streams.\n"
    "\n"
    "Usage: brenix <input.dpg> [output directory]\n"
    "\n"
    "Writes base.mp2 (audio), base.m1v (video), base.gop (GOP table, DPG2 "
    "only) and base.fps (stream info), where base is the input file name "
    "less its last four characters (movie.dpg gives movie). Without an output "
    "directory the files go next to the input file. You can also drop a .dpg "
    "file onto brenix.exe.";

// The box shows the text alone, as it stands; Windows gives no reasons.
void showBox(const Message& message) { platformShowBox(kErrorTitle, message.text); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> parameters = splitCommandLine(GetCommandLineA());
  if (!parameters.empty()) parameters.erase(parameters.begin());  // the program's own path
  platformPrepareProcess();
  // The Windows program as it has always been: a file cut short is no error,
  // and DPG3 and DPG4 are unknown formats.
  const SplitOptions options{false, false};
  if (runSplit(parameters, options, showBox) == RunOutcome::kNoInput) {
    platformShowBox(kUsageTitle, kUsageText);
  }
  return 0;
}
