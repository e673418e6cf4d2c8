// Plain files and directories on POSIX systems: the input, reads and writes,
// the directory levels, the probe, and the record of why a call failed. The
// open input is guarded against the program's own outputs the way Windows
// share modes guard it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_private.h"

namespace {

// Why the last failed call failed, as platformFailure returns it.
PlatformFailure gFailure;

// POSIX has no share modes, so the inputs this process holds open are kept
// here, by device and inode, and the output opening refuses any name that
// leads to one of them. Each is removed again when it is closed.
struct OpenInput {
  int fd;
  dev_t device;
  ino_t inode;
};
std::vector<OpenInput> gOpenInputs;

}  // namespace

int fdOf(PlatformFile file) { return static_cast<int>(file.handle); }

bool failWith(int error) {
  gFailure = PlatformFailure{false, false, std::strerror(error)};
  return false;
}

bool failAsTheInput() {
  gFailure = PlatformFailure{true, false, {}};
  return false;
}

bool failAtDirectory(int error) {
  gFailure = PlatformFailure{false, true, std::strerror(error)};
  return false;
}

bool isOpenInput(const struct stat& info) {
  for (const OpenInput& input : gOpenInputs) {
    if (input.device == info.st_dev && input.inode == info.st_ino) return true;
  }
  return false;
}

const PathRules& platformPathRules() { return kPosixPathRules; }

PlatformFile platformStandardOutput() { return PlatformFile{STDOUT_FILENO}; }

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

bool platformOpenDirectory(const std::string& path, PlatformDirectory& directory) {
  // O_PATH: the directory is only named through, never read, so a directory
  // this user may write but not list serves as well.
  const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  directory = PlatformDirectory{fd < 0 ? kNoFile : fd};
  return fd >= 0 || failWith(errno);
}

void platformCloseDirectory(PlatformDirectory directory) {
  if (directory.handle != kNoFile) close(static_cast<int>(directory.handle));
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

std::int64_t platformReadAt(PlatformFile file, std::uint64_t offset, void* buffer,
                            std::size_t count) {
  while (true) {
    const ssize_t got = pread(fdOf(file), buffer, count, static_cast<off_t>(offset));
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

MadeDirectory platformMakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return MadeDirectory::kMade;
  if (errno == EEXIST) return MadeDirectory::kExists;
  failWith(errno);
  return MadeDirectory::kRefused;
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
