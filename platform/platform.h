// The operating-system services the splitter uses. Each platform has one
// implementation file, chosen by the build; nothing above this header knows
// which one it runs on. Nothing here speaks to the user: the words are the
// entry points'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// How the platform spells paths. The core cuts, joins and trims paths by
// these rules only.
struct PathRules {
  char separator;                // the one character that separates path levels
  std::size_t cutLength;         // every path is cut to this many characters; 0: no cut
  const char* trailingTrim;      // characters stripped from the end of a directory name
  std::size_t longestPath;       // longest whole path the system takes; 0: no bound
  const char* currentDirectory;  // what an input path without a separator lies in
};

// Windows: backslash, paths cut at 260 characters, trailing spaces and both
// slashes trimmed from directory names, a name without a backslash lies in no
// directory. POSIX: slash, no cut, only slashes trimmed, paths up to PATH_MAX,
// a bare name lies in the current directory. Both join a file name on with a
// separator unless the directory ends in one already.
// platformPathRules returns one of them.
extern const PathRules kWindowsPathRules;
extern const PathRules kPosixPathRules;

// An open file as the system knows it; kNoFile when there is none.
struct PlatformFile {
  std::intptr_t handle;
};
constexpr std::intptr_t kNoFile = -1;

// Why the last failed call of this interface failed.
struct PlatformFailure {
  bool isTheInput = false;   // it refused a name that leads to the open input
  bool atDirectory = false;  // the output directory refused it, not the file at the name
  std::string reason;        // the system's reason, in its words; empty where none is given
};

// The path rules of this platform.
const PathRules& platformPathRules();

// Sets the process up for runs, once, before the first (on POSIX: a closed
// pipe or a file-size limit fails the call that meets it instead of ending
// the process, and the ending signals remove the output being written).
void platformPrepareProcess();

// Returns standard output and standard error, for the words the entry point
// writes there.
PlatformFile platformStandardOutput();
PlatformFile platformStandardError();

// Returns why the last failed call of this interface failed.
PlatformFailure platformFailure();

// Opens an existing ordinary file (or a pipe) for reading only; handle kNoFile
// when it cannot (also for a directory or a device). While it is open, this program's own output
// opening cannot delete or replace it, under any name that leads to it. On
// Windows the share mode also keeps other processes from writing or deleting
// it; POSIX has no such lock, so there only this program is kept off it.
PlatformFile platformOpenInput(const std::string& path);

// The output directory, opened once it has been found valid. On POSIX every
// step on an output goes through it, so the outputs land in the directory
// that was checked wherever it is moved; Windows works by path and holds
// nothing (handle kNoFile).
struct PlatformDirectory {
  std::intptr_t handle;
};

// Opens the directory at path; false when it cannot (platformFailure says why).
bool platformOpenDirectory(const std::string& path, PlatformDirectory& directory);

// Closes what platformOpenDirectory opened.
void platformCloseDirectory(PlatformDirectory directory);

// An output being written, from platformCreateOutput to platformFinishOutput.
struct PlatformOutput {
  PlatformFile file;            // kNoFile when it could not be started
  PlatformDirectory directory;  // where it goes
  std::string name;             // the name it replaces, in directory
  std::string path;             // the same name as a path, as the user wrote it
  std::string temporaryName;    // POSIX: the name it is written under until finished
  std::uint64_t reserved;       // bytes of room reserved in file
};

// Starts the output that is to replace whatever is at name in directory
// (path on Windows), empty and open for writing; file kNoFile when it cannot
// (a directory or a file this user may not replace there, a name that leads
// to the open input, a system refusal). On Windows the old file is deleted
// first; on POSIX the output is written under a temporary name beside it and
// the old file stays until it is finished, and a new output that replaces an
// ordinary file takes its permission bits, owner and group (where the system
// allows) and extended attributes before its first byte. One output is
// started at a time.
PlatformOutput platformCreateOutput(PlatformDirectory directory, const std::string& name,
                                    const std::string& path);

// Closes output. When complete, puts it in place (on POSIX: renames it over
// its name); otherwise drops it (on POSIX: removes it, leaving the old file;
// Windows keeps what was written). Gives back reserved room that was not
// written. False when the close or the replacement failed.
bool platformFinishOutput(PlatformOutput& output, bool complete);

// What moves bytes from one file to another inside the system: on POSIX a
// pipe that both ends are spliced through, made at the first move. A run
// starts with kNoMover and closes it with platformCloseMover.
struct KernelMover {
  PlatformFile pipeRead;
  PlatformFile pipeWrite;
  std::size_t capacity;  // bytes the pipe holds
  bool refused;          // the system offers no such move; from now on the caller copies
};
constexpr KernelMover kNoMover{{kNoFile}, {kNoFile}, 0, false};

// How a platformMove ended: it moved what it could (all of count, up to the
// end of `from`, or until the system refused), or a read of `from` or a
// write to `to` failed (platformFailure says why).
enum class MoveEnd { kStopped, kReadFailed, kWriteFailed };
struct Move {
  std::uint64_t taken;  // bytes taken from `from`
  std::size_t waiting;  // of those, bytes `to` did not take: they wait in mover.pipeRead
  MoveEnd end;
};

// Moves up to count bytes from the position of `from` to that of `to` inside
// the system, without passing them through this process. The caller reads
// the waiting bytes off mover.pipeRead before the next move. Windows offers
// no such move.
Move platformMove(KernelMover& mover, PlatformFile from, PlatformFile to, std::uint64_t count);

// Closes what the mover holds.
void platformCloseMover(KernelMover& mover);

// Reserves room in the output `to` for count bytes, but for no more than
// `from` still holds past its position (nothing when that is not known, as
// for a pipe); a refusal is harmless. What is not written is given back when
// the output is finished.
void platformReserve(PlatformOutput& to, PlatformFile from, std::uint64_t count);

// Reads at most count bytes; returns how many arrived, 0 at the end of the
// file, -1 when the read failed.
std::int64_t platformRead(PlatformFile file, void* buffer, std::size_t count);

// Reads at most count bytes at offset, without moving the file's position;
// returns how many arrived, 0 past the end, -1 when the read failed (also
// for a file without positions, such as a pipe).
std::int64_t platformReadAt(PlatformFile file, std::uint64_t offset, void* buffer,
                            std::size_t count);

// Writes all count bytes; false when any of them could not be written.
bool platformWrite(PlatformFile file, const void* data, std::size_t count);

// Closes the file; false when the system reports that the close failed.
bool platformClose(PlatformFile file);

// How platformMakeDirectory ended: the directory was made, something is at
// the name already, or the system refused (platformFailure says why).
enum class MadeDirectory { kMade, kExists, kRefused };

// Asks the system to create one directory.
MadeDirectory platformMakeDirectory(const std::string& path);

// What platformProbe finds, besides the size of a file (0 or more).
constexpr std::int64_t kProbeNothing = -1;
constexpr std::int64_t kProbeDirectory = -2;

// Looks path up: kProbeNothing when nothing is found, kProbeDirectory for a
// directory (or a present drive), otherwise the size in bytes of the file.
// Whenever it finds no directory, platformFailure says why.
std::int64_t platformProbe(const std::string& path);
