/* wine_launcher.exe FILE: starts the command line held in FILE, byte for
 * byte, waits for it and exits with its exit code (200 and up: its own
 * failures). wine re-quotes the arguments it is given; this keeps the raw
 * command line exact. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  static char commandLine[65536];
  if (argc != 2) return 200;
  FILE* file = fopen(argv[1], "rb");
  if (!file) return 201;
  const size_t length = fread(commandLine, 1, sizeof commandLine - 1, file);
  fclose(file);
  commandLine[length] = '\0';
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    return 202;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 203;
  GetExitCodeProcess(process.hProcess, &code);
  return (int)code;
}
