// The services on POSIX systems. The open input is guarded against the
// program's own outputs the way Windows share modes guard it, and each output
// is written under a temporary name and renamed into place once complete, so
// that a name always holds either its old content or the whole new one.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"

namespace {

// The run is single-threaded; this file's state is plain.

// Why the last failed call failed, as platformFailure returns it.
PlatformFailure gFailure;

bool failWith(int error) {
  gFailure = PlatformFailure{false, std::strerror(error)};
  return false;
}

bool failAsTheInput() {
  gFailure = PlatformFailure{true, {}};
  return false;
}

// POSIX has no share modes, so the inputs this process holds open are kept
// here, by device and inode, and the output opening refuses any name that
// leads to one of them.
struct OpenInput {
  int fd;
  dev_t device;
  ino_t inode;
};
std::vector<OpenInput> gOpenInputs;

bool isOpenInput(const struct stat& info) {
  for (const OpenInput& input : gOpenInputs) {
    if (input.device == info.st_dev && input.inode == info.st_ino) return true;
  }
  return false;
}

// The output being written (one at a time) under its temporary name. The
// signal handler reads gTemporaryName, so it is published and withdrawn only
// while those signals are blocked.
std::string gTemporaryPath;
const char* volatile gTemporaryName = nullptr;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the unfinished output, then ends the process as the signal would.
extern "C" void endOnSignal(int signal) {
  if (gTemporaryName != nullptr) unlink(gTemporaryName);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

sigset_t blockEndingSignals() {
  sigset_t block, previous;
  sigemptyset(&block);
  for (int signal : kEndingSignals) sigaddset(&block, signal);
  sigprocmask(SIG_BLOCK, &block, &previous);
  return previous;
}

void restoreSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

// Returns a suffix that makes a temporary name unique with high likelihood;
// the exclusive create decides.
std::string randomSuffix() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long calls = 0;
  ++calls;
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the system's randomness, each call of each process still differs.
    const auto seed = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(std::time(nullptr)) ^ calls * 0x9E3779B97F4A7C15UL;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
  }
  std::string suffix;
  for (unsigned char byte : bytes) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

// Returns the hidden temporary name beside path: "." and the output's name,
// cut so that the whole stays within NAME_MAX, "." and a random suffix.
std::string temporaryPathFor(const std::string& path) {
  constexpr std::size_t kNameMax = 255;
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string suffix = randomSuffix();
  const std::size_t room = kNameMax - 2 - suffix.size();
  return path.substr(0, nameStart) + "." + path.substr(nameStart, room) + "." + suffix;
}

// The checks before an output may replace what is at path; false, with the
// reason, when it must not.
bool mayReplace(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT || failWith(errno);
  struct stat target;
  if (stat(path.c_str(), &target) == 0 && isOpenInput(target)) return failAsTheInput();
  if (S_ISDIR(info.st_mode)) return failWith(EISDIR);
  // A link is replaced itself; only a file's own mode protects it.
  if (!S_ISLNK(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return failWith(EACCES);
  }
  return true;
}

int createTemporary(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryPathFor(path);
    const sigset_t previous = blockEndingSignals();
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (fd >= 0) {
      gTemporaryPath = temporary;
      gTemporaryName = gTemporaryPath.c_str();
    }
    restoreSignals(previous);
    if (fd >= 0 || error != EEXIST) {
      if (fd < 0) failWith(error);
      return fd;
    }
  }
  failWith(EEXIST);
  return -1;
}

int fdOf(PlatformFile file) { return static_cast<int>(file.handle); }

// The in-kernel move: splice from the input into the mover's pipe and from
// the pipe into the output.
constexpr int kPipeSize = 1 << 20;
// Whether the output being written has room reserved past what it holds.
bool gReserved = false;

// The errors by which splice says it cannot serve these two files, rather
// than that a read or write failed: EXDEV is among them because some kernels
// refuse a splice between files of different file systems with it.
bool isRefusal(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV;
}

bool openPipe(KernelMover& mover) {
  if (mover.pipeRead.handle != kNoFile) return true;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  mover.pipeRead = PlatformFile{ends[0]};
  mover.pipeWrite = PlatformFile{ends[1]};
  // A pipe that cannot grow still works, in smaller steps.
  const int capacity = fcntl(ends[1], F_SETPIPE_SZ, kPipeSize);
  const int fallback = fcntl(ends[1], F_GETPIPE_SZ);
  mover.capacity = static_cast<std::size_t>(capacity > 0   ? capacity
                                            : fallback > 0 ? fallback
                                                           : 4096);
  return true;
}

// Splices the count bytes in the pipe into `to`; returns how many of them
// are still waiting there, because `to` refused the move (mover.refused) or
// its write failed (move.end).
std::size_t emptyPipe(KernelMover& mover, int to, std::size_t count, Move& move) {
  while (count > 0) {
    const ssize_t moved = splice(fdOf(mover.pipeRead), nullptr, to, nullptr, count, SPLICE_F_MOVE);
    if (moved < 0 && errno == EINTR) continue;
    if (moved > 0) {
      count -= static_cast<std::size_t>(moved);
      continue;
    }
    const int error = moved == 0 ? ENOSPC : errno;
    if (isRefusal(error)) {
      mover.refused = true;
    } else {
      failWith(error);
      move.end = MoveEnd::kWriteFailed;
    }
    return count;
  }
  return 0;
}

}  // namespace

const PathRules& platformPathRules() { return kPosixPathRules; }

void platformPrepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : kEndingSignals) {
    struct sigaction action, previous;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = endOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN) sigaction(signal, &previous, nullptr);
  }
}

PlatformFile platformStandardError() { return PlatformFile{STDERR_FILENO}; }

PlatformFailure platformFailure() { return gFailure; }

PlatformFile platformOpenInput(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    failWith(errno);
    return PlatformFile{kNoFile};
  }
  struct stat info;
  const bool known = fstat(fd, &info) == 0 || failWith(errno);
  if (!known || S_ISDIR(info.st_mode)) {
    if (known) failWith(EISDIR);
    close(fd);
    return PlatformFile{kNoFile};
  }
  gOpenInputs.push_back(OpenInput{fd, info.st_dev, info.st_ino});
  return PlatformFile{fd};
}

PlatformFile platformCreateOutput(const std::string& path) {
  if (!mayReplace(path)) return PlatformFile{kNoFile};
  const int fd = createTemporary(path);
  return PlatformFile{fd < 0 ? kNoFile : fd};
}

bool platformFinishOutput(PlatformFile file, const std::string& path, bool complete) {
  struct stat info;
  // Truncating to its own size gives back the room reserved past it; should
  // that fail, the room stays taken, which costs space but not the output.
  const bool released =
      !gReserved || (fstat(fdOf(file), &info) == 0 && ftruncate(fdOf(file), info.st_size) == 0);
  static_cast<void>(released);
  gReserved = false;
  bool done = close(fdOf(file)) == 0 || failWith(errno);
  const sigset_t previous = blockEndingSignals();
  if (complete && done) done = rename(gTemporaryPath.c_str(), path.c_str()) == 0 || failWith(errno);
  if (!complete || !done) unlink(gTemporaryPath.c_str());
  gTemporaryName = nullptr;
  restoreSignals(previous);
  return done;
}

Move platformMove(KernelMover& mover, PlatformFile from, PlatformFile to, std::uint64_t count) {
  Move move{0, 0, MoveEnd::kStopped};
  if (mover.refused || !openPipe(mover)) {
    mover.refused = true;
    return move;
  }
  while (move.taken < count) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(count - move.taken, mover.capacity));
    const ssize_t taken =
        splice(fdOf(from), nullptr, fdOf(mover.pipeWrite), nullptr, want, SPLICE_F_MOVE);
    if (taken < 0 && errno == EINTR) continue;
    if (taken < 0 && isRefusal(errno)) mover.refused = true;
    if (taken < 0 && !mover.refused) {
      failWith(errno);
      move.end = MoveEnd::kReadFailed;
    }
    if (taken <= 0) return move;
    move.taken += static_cast<std::uint64_t>(taken);
    move.waiting = emptyPipe(mover, fdOf(to), static_cast<std::size_t>(taken), move);
    if (move.waiting > 0) return move;
  }
  return move;
}

void platformCloseMover(KernelMover& mover) {
  for (PlatformFile end : {mover.pipeRead, mover.pipeWrite}) {
    if (end.handle != kNoFile) close(fdOf(end));
  }
  mover = kNoMover;
}

void platformReserve(PlatformFile to, PlatformFile from, std::uint64_t count) {
  struct stat info;
  if (fstat(fdOf(from), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const off_t position = lseek(fdOf(from), 0, SEEK_CUR);
  if (position < 0 || position >= info.st_size) return;
  const auto left = static_cast<std::uint64_t>(info.st_size - position);
  const auto length = static_cast<off_t>(std::min(count, left));
  // KEEP_SIZE: a full disk then still leaves an exact prefix, never zeros.
  if (fallocate(fdOf(to), FALLOC_FL_KEEP_SIZE, 0, length) == 0) gReserved = true;
}

std::int64_t platformRead(PlatformFile file, void* buffer, std::size_t count) {
  while (true) {
    const ssize_t got = read(fdOf(file), buffer, count);
    if (got >= 0) return got;
    if (errno != EINTR) {
      failWith(errno);
      return -1;
    }
  }
}

bool platformWrite(PlatformFile file, const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write(fdOf(file), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failWith(errno);
    if (written == 0) return failWith(ENOSPC);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

bool platformClose(PlatformFile file) {
  for (auto it = gOpenInputs.begin(); it != gOpenInputs.end(); ++it) {
    if (it->fd == fdOf(file)) {
      gOpenInputs.erase(it);
      break;
    }
  }
  return close(fdOf(file)) == 0 || failWith(errno);
}

bool platformMakeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 || failWith(errno);
}

std::int64_t platformProbe(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    failWith(errno);
    return kProbeNothing;
  }
  if (S_ISDIR(info.st_mode)) return kProbeDirectory;
  failWith(ENOTDIR);
  return info.st_size;
}
