// The operating-system services the splitter uses. Each platform has one
// implementation file, chosen by the build; nothing above this header knows
// which one it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How the platform spells paths. The core cuts, joins and trims paths by
// these rules only.
struct PathRules {
  char separator;             // the one character that separates path levels
  std::size_t maxPathLength;  // longest name passed to the system; 0: no cut
  const char* trailingTrim;   // characters stripped from the end of a directory name
};

// Windows: backslash, names cut at 260 characters, trailing spaces and both
// slashes trimmed from directory names. POSIX: slash, no cut, only slashes
// trimmed. platformPathRules returns one of them.
extern const PathRules kWindowsPathRules;
extern const PathRules kPosixPathRules;

// An open file as the system knows it; kNoFile when there is none.
struct PlatformFile {
  std::intptr_t handle;
};
constexpr std::intptr_t kNoFile = -1;

// The path rules of this platform.
const PathRules& platformPathRules();

// Shows title and text to the user and returns once they have been delivered.
void platformShowMessage(const std::string& title, const std::string& text);

// Ends the process with exit code `code`.
[[noreturn]] void platformExit(int code);

// Opens an existing ordinary file for reading only; handle kNoFile when it
// cannot (also for a directory). While it is open, this program's own output
// opening cannot delete or replace it, under any name that leads to it. On
// Windows the share mode also keeps other processes from writing or deleting
// it; POSIX has no such lock, so there only this program is kept off it.
PlatformFile platformOpenInput(const std::string& path);

// Deletes the file at path; false when there was none or it may not go
// (read-only, or the open input).
bool platformDeleteFile(const std::string& path);

// Creates a new, empty file at path for writing; handle kNoFile when it cannot,
// also when path names the open input.
PlatformFile platformCreateOutput(const std::string& path);

// Reads at most count bytes; returns how many arrived, 0 at the end of the
// file, -1 when the read failed.
std::int64_t platformRead(PlatformFile file, void* buffer, std::size_t count);

// Writes all count bytes; false when any of them could not be written.
bool platformWrite(PlatformFile file, const void* data, std::size_t count);

// Closes the file; false when the system reports that the close failed.
bool platformClose(PlatformFile file);

// Asks the system to create one directory; false when it did not.
bool platformMakeDirectory(const std::string& path);

// What platformProbe finds, besides the size of a file (0 or more).
constexpr std::int64_t kProbeNothing = -1;
constexpr std::int64_t kProbeDirectory = -2;

// Looks path up: kProbeNothing when nothing is found, kProbeDirectory for a
// directory (or a present drive), otherwise the size in bytes of the file.
std::int64_t platformProbe(const std::string& path);
