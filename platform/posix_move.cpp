// The in-kernel move on Linux: splice from the input into a pipe and from
// the pipe into the output, with the output's room reserved first, so that
// the bytes never pass through this process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/platform.h"
#include "platform/posix_private.h"

namespace {

// The mover's pipe, as large as the system lets it grow.
constexpr int kPipeSize = 1 << 20;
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

void platformReserve(PlatformOutput& to, PlatformFile from, std::uint64_t count) {
  struct stat info;
  if (fstat(fdOf(from), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const off_t position = lseek(fdOf(from), 0, SEEK_CUR);
  if (position < 0 || position >= info.st_size) return;
  const auto left = static_cast<std::uint64_t>(info.st_size - position);
  const auto length = std::min(count, left);
  // KEEP_SIZE: a full disk then still leaves an exact prefix, never zeros.
  if (fallocate(fdOf(to.file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
    to.reserved = length;
  }
}

void releaseUnwritten(PlatformOutput& output) {
  struct stat info;
  if (output.reserved == 0 || fstat(fdOf(output.file), &info) != 0) return;
  // The reservation is capped by what the input held, so only an input that
  // ended short or shrank during the run leaves reserved room unwritten.
  if (static_cast<std::uint64_t>(info.st_size) < output.reserved) {
    static_cast<void>(ftruncate(fdOf(output.file), info.st_size));
  }
}
