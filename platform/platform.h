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
  char separator;                // the one character that separates path levels
  std::size_t maxPathLength;     // longest name passed to the system; 0: no cut
  const char* trailingTrim;      // characters stripped from the end of a directory name
  std::size_t longestName;       // longest name the system can hold; 0: no bound
  const char* currentDirectory;  // what an input path without a separator lies in
  bool joinsTwice;               // a directory ending in a separator gets another one
};

// Windows: backslash, names cut at 260 characters, trailing spaces and both
// slashes trimmed from directory names, a name without a backslash lies in no
// directory, and a file name is joined on with a backslash always. POSIX:
// slash, no cut, only slashes trimmed, names up to PATH_MAX, a bare name lies
// in the current directory, and no slash is doubled in a join. platformPathRules
// returns one of them.
extern const PathRules kWindowsPathRules;
extern const PathRules kPosixPathRules;

// An open file as the system knows it; kNoFile when there is none.
struct PlatformFile {
  std::intptr_t handle;
};
constexpr std::intptr_t kNoFile = -1;

// What the user is told. A failure of the system on a path also carries the
// path and the system's reason, which a platform shows where it has room.
enum class MessageKind { kUsage, kError };
struct Message {
  MessageKind kind;
  std::string title;
  std::string text;
  std::string path;    // empty when no path is concerned
  std::string reason;  // why the system refused path, in words
};

// The path rules of this platform.
const PathRules& platformPathRules();

// Readies the process for a run (on POSIX: signal dispositions, so that a
// closed pipe or a file-size limit fails a call instead of ending the run).
void platformStartRun();

// Shows message to the user and returns once it has been delivered, or could
// not be: a message that cannot be delivered is lost, and the run goes on.
void platformShowMessage(const Message& message);

// Returns the reason the last failed call of this interface gave, in words;
// empty where the platform shows no reasons.
std::string platformFailure();

// Ends the process with exit code `code`.
[[noreturn]] void platformExit(int code);

// Opens an existing ordinary file for reading only; handle kNoFile when it
// cannot (also for a directory). While it is open, this program's own output
// opening cannot delete or replace it, under any name that leads to it. On
// Windows the share mode also keeps other processes from writing or deleting
// it; POSIX has no such lock, so there only this program is kept off it.
PlatformFile platformOpenInput(const std::string& path);

// Starts the output that is to replace whatever is at path, empty and open
// for writing; handle kNoFile when it cannot (a directory or a file without
// write permission at path, a name that leads to the open input, a system
// refusal). On Windows the old file is deleted first; on POSIX the output is
// written under a temporary name and the old file stays until it is finished.
// One output is started at a time.
PlatformFile platformCreateOutput(const std::string& path);

// Closes the output started for path. When complete, puts it in place (on
// POSIX: renames it over path); otherwise drops it (on POSIX: removes it,
// leaving the old file; Windows keeps what was written). False when the
// close or the replacement failed.
bool platformFinishOutput(PlatformFile file, const std::string& path, bool complete);

// How a platformTransfer ended: all count bytes moved, the end of `from`, the
// system offering no such move (from now on in this run), a failed read of
// `from` or a failed write to `to` (platformFailure says why).
enum class TransferEnd { kDone, kEnded, kRefused, kReadFailed, kWriteFailed };
struct Transfer {
  std::uint64_t taken;  // bytes taken from `from`
  TransferEnd end;
};

// Moves up to count bytes from the position of `from` to that of `to` inside
// the system, without passing them through this process. Bytes taken but
// not written (after a failed write) are dropped, so `from` is still exactly
// `taken` bytes on. Windows offers no such move.
Transfer platformTransfer(PlatformFile from, PlatformFile to, std::uint64_t count);

// Reserves room in the output `to` for count bytes, but for no more than
// `from` still holds past its position (nothing when that is not known, as
// for a pipe); a refusal is harmless. What is not written is given back when
// the output is finished.
void platformReserve(PlatformFile to, PlatformFile from, std::uint64_t count);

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
// Whenever it finds no directory, platformFailure says why.
std::int64_t platformProbe(const std::string& path);
