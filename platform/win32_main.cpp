// The Windows entry point: a GUI-subsystem program that never opens a window.
#include <windows.h>

#include "app/run.h"
#include "platform/platform.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  runSplit();
  platformExit(0);
}
