// The Windows entry point: a GUI-subsystem program that never opens a window
// and splits its raw command line itself.
#include <windows.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::vector<std::string> parameters = splitCommandLine(GetCommandLineA());
  if (!parameters.empty()) parameters.erase(parameters.begin());  // the program's own path
  runSplit(parameters);
  platformExit(0);
}
