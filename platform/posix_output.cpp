// Outputs on POSIX systems: each is written under a hidden temporary name in
// the output directory and renamed over its name once complete, so that a
// name always holds either its old content or the whole new one; every step
// goes through the directory's descriptor. The signals that end the process
// from outside remove the temporary file first.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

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

// The checks before an output may replace what is at name; false, with the
// reason, when it must not.
bool mayReplace(int directory, const std::string& name) {
  struct stat info;
  if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT || failWith(errno);
  }
  struct stat target;
  if (fstatat(directory, name.c_str(), &target, 0) == 0 && isOpenInput(target)) {
    return failAsTheInput();
  }
  if (S_ISDIR(info.st_mode)) return failWith(EISDIR);
  // A link is replaced itself; only a file's own mode protects it.
  if (!S_ISLNK(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return failWith(EACCES);
  }
  return true;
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
      failWith(error);
      return;
    }
  }
  failWith(EEXIST);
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
  if (mayReplace(static_cast<int>(directory.handle), name)) createTemporary(output);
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
