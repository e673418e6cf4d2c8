// Outputs on POSIX systems: each is written under a hidden temporary name in
// the output directory and renamed over its name once complete, so that a
// name always holds either its old content or the whole new one; every step
// goes through the directory's descriptor. The signals that end the process
// from outside remove the temporary file first.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_private.h"

namespace {

// Room for the longest temporary name a directory may allow.
constexpr std::size_t kNameStorage = 4096;
constexpr std::size_t kDefaultNameMax = 255;
constexpr int kCreateAttempts = 100;

// The signals that end the process and come from outside it. The program's
// own faults (SEGV, BUS, ILL, FPE, TRAP, SYS, ABRT) keep their default
// action, so that sanitizers and core files still see them. Sticky for the
// run: filled once, by platformPrepareProcess.
sigset_t gEndingSignals;

// The temporary file being written, for the handler to remove. Written only
// with the ending signals blocked; the directory is -1 when there is none.
volatile sig_atomic_t gUnfinishedDirectory = -1;
char gUnfinishedName[kNameStorage];

// Removes the unfinished output, then ends the process as the signal would.
extern "C" void endOnSignal(int signal) {
  if (gUnfinishedDirectory >= 0) unlinkat(gUnfinishedDirectory, gUnfinishedName, 0);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  // Blocked while this handler runs, the signal ends the process as it returns.
  raise(signal);
}

void fillEndingSignals() {
  sigemptyset(&gEndingSignals);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU,
                     SIGVTALRM, SIGPROF, SIGIO, SIGPWR}) {
    sigaddset(&gEndingSignals, signal);
  }
#ifdef SIGSTKFLT
  sigaddset(&gEndingSignals, SIGSTKFLT);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&gEndingSignals, signal);
}

sigset_t blockEndingSignals() {
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &gEndingSignals, &previous);
  return previous;
}

void restoreSignals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

void publishUnfinished(int directory, const std::string& name) {
  std::memcpy(gUnfinishedName, name.c_str(), name.size() + 1);
  gUnfinishedDirectory = directory;
}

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

std::size_t nameMaxOf(int directory) {
  const long nameMax = fpathconf(directory, _PC_NAME_MAX);
  if (nameMax <= 0) return kDefaultNameMax;
  return std::min(static_cast<std::size_t>(nameMax), kNameStorage - 1);
}

// Whether this process may override a sticky directory's protection.
bool hasCapFowner() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Whether a sticky directory keeps this user from replacing file: only the
// file's owner, the directory's owner or a holder of CAP_FOWNER may.
bool stickyKeeps(int directory, const struct stat& file) {
  struct stat info;
  if (fstat(directory, &info) != 0 || (info.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = geteuid();
  return user != file.st_uid && user != info.st_uid && !hasCapFowner();
}

bool isImmutableOrAppendOnly(int directory, const std::string& name) {
  struct statx info;
  if (statx(directory, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info) != 0) {
    return false;
  }
  return (info.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0;
}

// The checks before an output may replace what is at name, in the order a
// user would be told; false, with the reason, when it must not. old gets
// what is there (st_mode 0 when nothing is).
bool mayReplace(int directory, const std::string& name, struct stat& old) {
  old = {};
  if (fstatat(directory, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    old = {};
    return errno == ENOENT || failWith(errno);
  }
  struct stat target;
  if (fstatat(directory, name.c_str(), &target, 0) == 0 && isOpenInput(target)) {
    return failAsTheInput();
  }
  if (S_ISDIR(old.st_mode)) return failWith(EISDIR);
  // Only an ordinary file's own mode protects it; a link, a FIFO or a
  // device at the name is replaced whatever its mode.
  if (S_ISREG(old.st_mode)) {
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return failWith(EACCES);
    if (faccessat(directory, name.c_str(), W_OK, AT_EACCESS) != 0) return failWith(errno);
    if (isImmutableOrAppendOnly(directory, name)) return failWith(EPERM);
  }
  if (stickyKeeps(directory, old)) return failAtDirectory(EPERM);
  return true;
}

// Copies the extended attributes (POSIX ACLs among them) of name, read
// through a descriptor that neither follows a link nor needs to read the
// file, to the temporary file. One that cannot be copied is left out.
void inheritAttributes(int temporary, int directory, const std::string& name) {
  const int old = openat(directory, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (old < 0) return;
  const std::string path = "/proc/self/fd/" + std::to_string(old);
  const ssize_t size = listxattr(path.c_str(), nullptr, 0);
  std::vector<char> names(size > 0 ? static_cast<std::size_t>(size) : 0);
  const ssize_t listed = size > 0 ? listxattr(path.c_str(), names.data(), names.size()) : -1;
  for (ssize_t at = 0; at < listed;) {
    const char* attribute = names.data() + at;
    at += static_cast<ssize_t>(std::strlen(attribute)) + 1;
    const ssize_t length = getxattr(path.c_str(), attribute, nullptr, 0);
    if (length < 0) continue;
    std::vector<char> value(static_cast<std::size_t>(length));
    const ssize_t got = getxattr(path.c_str(), attribute, value.data(), value.size());
    if (got >= 0) fsetxattr(temporary, attribute, value.data(), static_cast<std::size_t>(got), 0);
  }
  close(old);
}

// Gives the new output what the user set on the ordinary file it replaces,
// before its first byte is written, so that it is never more readable than
// the old one was. What the system refuses is left as it is.
void inheritFrom(int temporary, int directory, const std::string& name, const struct stat& old) {
  // chown clears the set-id bits, so it goes first; they are kept only with
  // both the owner and the group.
  const bool both = fchown(temporary, old.st_uid, old.st_gid) == 0;
  if (!both) static_cast<void>(fchown(temporary, static_cast<uid_t>(-1), old.st_gid));
  mode_t mode = old.st_mode & 07777;
  if (!both) mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
  static_cast<void>(fchmod(temporary, mode));
  inheritAttributes(temporary, directory, name);
}

// Creates output's temporary file and publishes it for the handler.
void createTemporary(PlatformOutput& output) {
  const int directory = static_cast<int>(output.directory.handle);
  const std::size_t nameMax = nameMaxOf(directory);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string temporary = temporaryName(output.name, randomSuffix(), nameMax);
    const sigset_t previous = blockEndingSignals();
    const int fd =
        openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const int error = errno;
    if (fd >= 0) publishUnfinished(directory, temporary);
    restoreSignals(previous);
    if (fd >= 0) {
      output.file = PlatformFile{fd};
      output.temporaryName = temporary;
      return;
    }
    if (error != EEXIST) {
      failAtDirectory(error);
      return;
    }
  }
  failAtDirectory(EEXIST);
}

}  // namespace

std::string temporaryName(const std::string& name, const std::string& suffix, std::size_t nameMax) {
  const std::size_t fixed = suffix.size() + 2;
  std::size_t kept = std::min(name.size(), nameMax > fixed ? nameMax - fixed : 0);
  // A cut inside a character would leave a name that is not text.
  while (kept > 0 && kept < name.size() &&
         (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  return "." + name.substr(0, kept) + "." + suffix;
}

void platformPrepareProcess() {
  // A closed pipe or a file-size limit fails the call that meets it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  fillEndingSignals();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = endOnSignal;
  action.sa_mask = gEndingSignals;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&gEndingSignals, signal) != 1) continue;
    struct sigaction previous;
    if (sigaction(signal, nullptr, &previous) != 0) continue;
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

PlatformOutput platformCreateOutput(PlatformDirectory directory, const std::string& name,
                                    const std::string& path) {
  PlatformOutput output{{kNoFile}, directory, name, path, {}, 0};
  const int directoryFd = static_cast<int>(directory.handle);
  struct stat old;
  if (!mayReplace(directoryFd, name, old)) return output;
  createTemporary(output);
  if (output.file.handle != kNoFile && S_ISREG(old.st_mode)) {
    inheritFrom(fdOf(output.file), directoryFd, name, old);
  }
  return output;
}

bool platformFinishOutput(PlatformOutput& output, bool complete) {
  const int directory = static_cast<int>(output.directory.handle);
  const char* temporary = output.temporaryName.c_str();
  releaseUnwritten(output);
  bool done = close(fdOf(output.file)) == 0 || failWith(errno);
  output.file = PlatformFile{kNoFile};
  const sigset_t previous = blockEndingSignals();
  if (complete && done) {
    done = renameat(directory, temporary, directory, output.name.c_str()) == 0 || failWith(errno);
  }
  if (!complete || !done) unlinkat(directory, temporary, 0);
  gUnfinishedDirectory = -1;
  restoreSignals(previous);
  return done;
}
