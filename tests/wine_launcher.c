/* wine_launcher.exe FILE: starts the command line held in FILE (UTF-8),
 * exactly, waits for it and exits with its exit code (200 and up: its own
 * failures). wine re-quotes the arguments it is given, and an ANSI start
 * would re-encode the line through the code page; the wide call passes every
 * character through unchanged. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  static char bytes[65536];
  static wchar_t commandLine[65536];
  if (argc != 2) return 200;
  FILE* file = fopen(argv[1], "rb");
  if (!file) return 201;
  const size_t length = fread(bytes, 1, sizeof bytes - 1, file);
  fclose(file);
  const int characters =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, (int)length, commandLine, 65535);
  if (length > 0 && characters == 0) return 204;
  commandLine[characters] = L'\0';
  STARTUPINFOW startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessW(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    return 202;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 203;
  GetExitCodeProcess(process.hProcess, &code);
  return (int)code;
}
