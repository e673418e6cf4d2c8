// The services on POSIX systems. Arguments arrive already split, messages go
// to standard error, and the open input is guarded against the program's own
// output opening the way Windows share modes guard it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace {

// POSIX has no share modes, so the inputs this process holds open are kept
// here, by device and inode, and the output opening refuses any name that
// leads to one of them. The run is single-threaded, so a plain list will do.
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

int fdOf(PlatformFile file) { return static_cast<int>(file.handle); }

}  // namespace

const PathRules& platformPathRules() { return kPosixPathRules; }

void platformShowMessage(const std::string& title, const std::string& text) {
  const std::string line = title + ": " + text + "\n";
  platformWrite(PlatformFile{STDERR_FILENO}, line.data(), line.size());
}

void platformExit(int code) { std::exit(code); }

PlatformFile platformOpenInput(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PlatformFile{kNoFile};
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return PlatformFile{kNoFile};
  }
  gOpenInputs.push_back(OpenInput{fd, info.st_dev, info.st_ino});
  return PlatformFile{fd};
}

bool platformDeleteFile(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  // A symbolic link is removed itself, never what it points to.
  if (!S_ISLNK(info.st_mode)) {
    if (isOpenInput(info)) return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  }
  return unlink(path.c_str()) == 0;
}

PlatformFile platformCreateOutput(const std::string& path) {
  // Exclusive create: whatever is still at path after the delete (the open
  // input, a read-only file, a link that could not go) stays untouched.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return PlatformFile{fd < 0 ? kNoFile : fd};
}

std::int64_t platformRead(PlatformFile file, void* buffer, std::size_t count) {
  while (true) {
    const ssize_t got = read(fdOf(file), buffer, count);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool platformWrite(PlatformFile file, const void* data, std::size_t count) {
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = write(fdOf(file), bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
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
  return close(fdOf(file)) == 0;
}

bool platformMakeDirectory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

std::int64_t platformProbe(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return kProbeNothing;
  if (S_ISDIR(info.st_mode)) return kProbeDirectory;
  return info.st_size;
}
