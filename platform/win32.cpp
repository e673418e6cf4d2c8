// The services on 32-bit Windows, through the ANSI Win32 calls.
#include <windows.h>

#include "platform/message_box.h"
#include "platform/platform.h"

namespace {

HANDLE handleOf(PlatformFile file) { return reinterpret_cast<HANDLE>(file.handle); }

PlatformFile fileOf(HANDLE handle) {
  return PlatformFile{handle == INVALID_HANDLE_VALUE ? kNoFile
                                                     : reinterpret_cast<std::intptr_t>(handle)};
}

// A box is owned by the foreground window only when that window is ours.
HWND messageOwner() {
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground != nullptr) GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

bool isDriveDesignation(const std::string& path) {
  return (path.size() == 2 || path.size() == 3) && path[1] == ':';
}

}  // namespace

const PathRules& platformPathRules() { return kWindowsPathRules; }

// Nothing in the process needs setting up: a full disk or a closed pipe
// already fails the call that meets it.
void platformPrepareProcess() {}

PlatformFile platformStandardOutput() { return fileOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

PlatformFile platformStandardError() { return fileOf(GetStdHandle(STD_ERROR_HANDLE)); }

// The boxes show no reasons.
PlatformFailure platformFailure() { return PlatformFailure{}; }

void platformShowBox(const std::string& title, const std::string& text) {
  MessageBoxA(messageOwner(), text.c_str(), title.c_str(), MB_OK);
}

PlatformFile platformOpenInput(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return PlatformFile{kNoFile};
  // A device name (AUX, COM1, NUL, in any folder) opens the device, whose
  // first read may wait for ever: only a file or a pipe is an input.
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
    CloseHandle(file);
    return PlatformFile{kNoFile};
  }
  return fileOf(file);
}

// Outputs are made by path: the old file is deleted, then the new one created.
bool platformOpenDirectory(const std::string&, PlatformDirectory& directory) {
  directory = PlatformDirectory{kNoFile};
  return true;
}

void platformCloseDirectory(PlatformDirectory) {}

PlatformOutput platformCreateOutput(PlatformDirectory directory, const std::string& name,
                                    const std::string& path) {
  // The input's share mode keeps both the delete and the create off it; a
  // failed delete (nothing there, a read-only file) is for the create to meet.
  DeleteFileA(path.c_str());
  const PlatformFile file =
      fileOf(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return PlatformOutput{file, directory, name, path, {}, 0};
}

// What was written stays, complete or not.
bool platformFinishOutput(PlatformOutput& output, bool) {
  const bool closed = platformClose(output.file);
  output.file = PlatformFile{kNoFile};
  return closed;
}

// The copy goes through the caller's buffer, in large chunks.
Move platformMove(KernelMover& mover, PlatformFile, PlatformFile, std::uint64_t) {
  mover.refused = true;
  return Move{0, 0, MoveEnd::kStopped};
}

void platformCloseMover(KernelMover& mover) { mover = kNoMover; }

void platformReserve(PlatformOutput&, PlatformFile, std::uint64_t) {}

std::int64_t platformRead(PlatformFile file, void* buffer, std::size_t count) {
  DWORD got = 0;
  if (ReadFile(handleOf(file), buffer, static_cast<DWORD>(count), &got, nullptr)) return got;
  // A pipe whose writer has gone ends this way, not with a read of 0 bytes.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::int64_t platformReadAt(PlatformFile file, std::uint64_t offset, void* buffer,
                            std::size_t count) {
  // A read at an offset moves a synchronous handle's pointer; it is put back.
  LARGE_INTEGER here{}, there{};
  there.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handleOf(file), LARGE_INTEGER{}, &here, FILE_CURRENT) ||
      !SetFilePointerEx(handleOf(file), there, nullptr, FILE_BEGIN)) {
    return -1;
  }
  DWORD got = 0;
  const bool read = ReadFile(handleOf(file), buffer, static_cast<DWORD>(count), &got, nullptr);
  SetFilePointerEx(handleOf(file), here, nullptr, FILE_BEGIN);
  return read ? std::int64_t{got} : -1;
}

bool platformWrite(PlatformFile file, const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    DWORD written = 0;
    if (!WriteFile(handleOf(file), bytes, static_cast<DWORD>(count), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

bool platformClose(PlatformFile file) { return CloseHandle(handleOf(file)) != 0; }

MadeDirectory platformMakeDirectory(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr) != 0) return MadeDirectory::kMade;
  return GetLastError() == ERROR_ALREADY_EXISTS ? MadeDirectory::kExists : MadeDirectory::kRefused;
}

std::int64_t platformProbe(const std::string& path) {
  if (isDriveDesignation(path)) {
    const std::string root = path.size() == 2 ? path + "\\" : path;
    return GetDriveTypeA(root.c_str()) > 1 ? kProbeDirectory : kProbeNothing;
  }
  std::string name = path;
  if (!name.empty() && name.back() == '\\') name.pop_back();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return kProbeNothing;
  FindClose(search);
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kProbeDirectory;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                   found.nFileSizeLow);
}
