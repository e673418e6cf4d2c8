/* Preloaded under brenix to make the system fail on cue:
 *   BRENIX_FAIL_READ_AFTER=N  reads deliver N bytes in all, then fail with EIO;
 *   BRENIX_FAIL_CALLOC=N      a zeroed allocation of exactly N bytes fails;
 *   BRENIX_FAIL_CALL=KIND:K:ERRNO
 *                             the K-th call (from 1) of KIND fails with ERRNO
 *                             (a number), or with K+ every call from the K-th
 *                             on; several, separated by commas; KIND is open, openat, read,
 * write, close, renameat, unlinkat, fstatat, mkdir, splice, fallocate, fcntl, fchown, fchmod,
 * listxattr, getxattr or fsetxattr, and read, write and close count only files past standard
 * error. A splice into a pipe counts as a read for
 * BRENIX_FAIL_READ_AFTER, and a read of a pipe does not, since its bytes were counted as they
 * went in (the input itself is a file where a test sets it);
 *   BRENIX_SHRINK_AFTER_RESERVE=K:SIZE:PATH
 *                             right after the K-th fallocate, PATH is cut to SIZE bytes, as
 *                             another process might cut the input during a run;
 *   BRENIX_STATX_IMMUTABLE=NAME
 *                             statx reports the file called NAME as immutable, for a file
 *                             system that takes no chattr;
 *   BRENIX_COUNT_CALLS=PATH   at exit, PATH gets one line "KIND COUNT" for
 *                             each kind, so a test knows every K to try. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum Kind {
  kOpen,
  kOpenat,
  kRead,
  kWrite,
  kClose,
  kRenameat,
  kUnlinkat,
  kFstatat,
  kMkdir,
  kSplice,
  kFallocate,
  kFcntl,
  kFchown,
  kFchmod,
  kListxattr,
  kGetxattr,
  kFsetxattr,
  kKinds
};
static const char* const kKindNames[kKinds] = {
    "open",     "openat",  "read",      "write",    "close",     "renameat",
    "unlinkat", "fstatat", "mkdir",     "splice",   "fallocate", "fcntl",
    "fchown",   "fchmod",  "listxattr", "getxattr", "fsetxattr"};
static long long calls[kKinds];

static long long limitFrom(const char* name) {
  const char* value = getenv(name);
  return value ? atoll(value) : -1;
}

/* Whether one rule KIND:K[+]:ERRNO names this call; its errno, or 0. */
static int failureIn(const char* rule, size_t length, enum Kind kind, long long call) {
  const char* colon = memchr(rule, ':', length);
  if (!colon || (size_t)(colon - rule) != strlen(kKindNames[kind]) ||
      strncmp(rule, kKindNames[kind], (size_t)(colon - rule)) != 0) {
    return 0;
  }
  char* rest = NULL;
  const long long k = strtoll(colon + 1, &rest, 10);
  const int onward = rest && *rest == '+';
  if (onward) ++rest;
  const int hit = onward ? call >= k : call == k;
  return hit && rest && *rest == ':' ? atoi(rest + 1) : 0;
}

/* Counts a call of kind; returns the errno it is to fail with, or 0. Rules
 * are separated by commas. */
static int failure(enum Kind kind) {
  const long long call = ++calls[kind];
  const char* rule = getenv("BRENIX_FAIL_CALL");
  while (rule && *rule) {
    const char* comma = strchr(rule, ',');
    const size_t length = comma ? (size_t)(comma - rule) : strlen(rule);
    const int error = failureIn(rule, length, kind, call);
    if (error) return error;
    rule = comma ? comma + 1 : NULL;
  }
  return 0;
}

static void* real(const char* name) { return dlsym(RTLD_NEXT, name); }

__attribute__((destructor)) static void reportCounts(void) {
  const char* path = getenv("BRENIX_COUNT_CALLS");
  if (!path) return;
  long long counted[kKinds];
  memcpy(counted, calls, sizeof counted); /* before the report's own calls */
  FILE* out = fopen(path, "w");
  if (!out) return;
  for (int kind = 0; kind < kKinds; ++kind)
    fprintf(out, "%s %lld\n", kKindNames[kind], counted[kind]);
  fclose(out);
}

int open(const char* path, int flags, ...) {
  static int (*realOpen)(const char*, int, ...);
  if (!realOpen) realOpen = (int (*)(const char*, int, ...))real("open");
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(args, int) : 0;
  va_end(args);
  const int error = failure(kOpen);
  if (error) {
    errno = error;
    return -1;
  }
  return realOpen(path, flags, mode);
}

/* The bytes read so far under BRENIX_FAIL_READ_AFTER: -1 when the next
 * read is to fail, otherwise count cut to what may still be read. */
static long long delivered;

static long long allowedRead(size_t count) {
  const long long limit = limitFrom("BRENIX_FAIL_READ_AFTER");
  if (limit < 0) return (long long)count;
  if (delivered >= limit) return -1;
  return (long long)count > limit - delivered ? limit - delivered : (long long)count;
}

static int isPipe(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*realRead)(int, void*, size_t);
  if (!realRead) realRead = (ssize_t(*)(int, void*, size_t))real("read");
  if (fd <= 2) return realRead(fd, buffer, count);
  const int error = failure(kRead);
  const int counted = !isPipe(fd);
  const long long allowed = counted ? allowedRead(count) : (long long)count;
  if (error || allowed < 0) {
    errno = error ? error : EIO;
    return -1;
  }
  const ssize_t got = realRead(fd, buffer, (size_t)allowed);
  if (got > 0 && counted) delivered += got;
  return got;
}

ssize_t splice(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t count, unsigned flags) {
  static ssize_t (*realSplice)(int, loff_t*, int, loff_t*, size_t, unsigned);
  if (!realSplice)
    realSplice = (ssize_t(*)(int, loff_t*, int, loff_t*, size_t, unsigned))real("splice");
  const int error = failure(kSplice);
  const int reading = isPipe(out);
  const long long allowed = reading ? allowedRead(count) : (long long)count;
  if (error || allowed < 0) {
    errno = error ? error : EIO;
    return -1;
  }
  const ssize_t moved = realSplice(in, inOffset, out, outOffset, (size_t)allowed, flags);
  if (moved > 0 && reading) delivered += moved;
  return moved;
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
  static int (*realFallocate)(int, int, off_t, off_t);
  if (!realFallocate) realFallocate = (int (*)(int, int, off_t, off_t))real("fallocate");
  const int error = failure(kFallocate);
  if (error) {
    errno = error;
    return -1;
  }
  const int result = realFallocate(fd, mode, offset, length);
  const char* shrink = getenv("BRENIX_SHRINK_AFTER_RESERVE");
  char* rest = NULL;
  if (shrink && strtoll(shrink, &rest, 10) == calls[kFallocate] && *rest == ':') {
    const long long size = strtoll(rest + 1, &rest, 10);
    if (*rest == ':' && truncate(rest + 1, (off_t)size) != 0) perror("brenix fault shim: truncate");
  }
  return result;
}

int fcntl(int fd, int command, ...) {
  static int (*realFcntl)(int, int, ...);
  if (!realFcntl) realFcntl = (int (*)(int, int, ...))real("fcntl");
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  const int error = failure(kFcntl);
  if (error) {
    errno = error;
    return -1;
  }
  return realFcntl(fd, command, argument);
}

ssize_t write(int fd, const void* data, size_t count) {
  static ssize_t (*realWrite)(int, const void*, size_t);
  if (!realWrite) realWrite = (ssize_t(*)(int, const void*, size_t))real("write");
  if (fd > 2) {
    const int error = failure(kWrite);
    if (error) {
      errno = error;
      return -1;
    }
  }
  return realWrite(fd, data, count);
}

int close(int fd) {
  static int (*realClose)(int);
  if (!realClose) realClose = (int (*)(int))real("close");
  if (fd > 2) {
    const int error = failure(kClose);
    if (error) {
      /* As Linux does, the descriptor is gone even when close reports an error. */
      realClose(fd);
      errno = error;
      return -1;
    }
  }
  return realClose(fd);
}

int openat(int directory, const char* path, int flags, ...) {
  static int (*realOpenat)(int, const char*, int, ...);
  if (!realOpenat) realOpenat = (int (*)(int, const char*, int, ...))real("openat");
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & O_CREAT) ? (mode_t)va_arg(args, int) : 0;
  va_end(args);
  const int error = failure(kOpenat);
  if (error) {
    errno = error;
    return -1;
  }
  return realOpenat(directory, path, flags, mode);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  static int (*realRenameat)(int, const char*, int, const char*);
  if (!realRenameat) realRenameat = (int (*)(int, const char*, int, const char*))real("renameat");
  const int error = failure(kRenameat);
  if (error) {
    errno = error;
    return -1;
  }
  return realRenameat(fromDirectory, from, toDirectory, to);
}

int unlinkat(int directory, const char* path, int flags) {
  static int (*realUnlinkat)(int, const char*, int);
  if (!realUnlinkat) realUnlinkat = (int (*)(int, const char*, int))real("unlinkat");
  const int error = failure(kUnlinkat);
  if (error) {
    errno = error;
    return -1;
  }
  return realUnlinkat(directory, path, flags);
}

int fstatat(int directory, const char* path, struct stat* info, int flags) {
  static int (*realFstatat)(int, const char*, struct stat*, int);
  if (!realFstatat) realFstatat = (int (*)(int, const char*, struct stat*, int))real("fstatat");
  const int error = failure(kFstatat);
  if (error) {
    errno = error;
    return -1;
  }
  return realFstatat(directory, path, info, flags);
}

int fchown(int fd, uid_t owner, gid_t group) {
  static int (*realFchown)(int, uid_t, gid_t);
  if (!realFchown) realFchown = (int (*)(int, uid_t, gid_t))real("fchown");
  const int error = failure(kFchown);
  if (error) {
    errno = error;
    return -1;
  }
  return realFchown(fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
  static int (*realFchmod)(int, mode_t);
  if (!realFchmod) realFchmod = (int (*)(int, mode_t))real("fchmod");
  const int error = failure(kFchmod);
  if (error) {
    errno = error;
    return -1;
  }
  return realFchmod(fd, mode);
}

ssize_t listxattr(const char* path, char* list, size_t size) {
  static ssize_t (*realListxattr)(const char*, char*, size_t);
  if (!realListxattr) realListxattr = (ssize_t(*)(const char*, char*, size_t))real("listxattr");
  const int error = failure(kListxattr);
  if (error) {
    errno = error;
    return -1;
  }
  return realListxattr(path, list, size);
}

ssize_t getxattr(const char* path, const char* name, void* value, size_t size) {
  static ssize_t (*realGetxattr)(const char*, const char*, void*, size_t);
  if (!realGetxattr)
    realGetxattr = (ssize_t(*)(const char*, const char*, void*, size_t))real("getxattr");
  const int error = failure(kGetxattr);
  if (error) {
    errno = error;
    return -1;
  }
  return realGetxattr(path, name, value, size);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static int (*realFsetxattr)(int, const char*, const void*, size_t, int);
  if (!realFsetxattr)
    realFsetxattr = (int (*)(int, const char*, const void*, size_t, int))real("fsetxattr");
  const int error = failure(kFsetxattr);
  if (error) {
    errno = error;
    return -1;
  }
  return realFsetxattr(fd, name, value, size, flags);
}

int statx(int directory, const char* path, int flags, unsigned mask, struct statx* info) {
  static int (*realStatx)(int, const char*, int, unsigned, struct statx*);
  if (!realStatx)
    realStatx = (int (*)(int, const char*, int, unsigned, struct statx*))real("statx");
  const int result = realStatx(directory, path, flags, mask, info);
  const char* immutable = getenv("BRENIX_STATX_IMMUTABLE");
  if (result == 0 && immutable && strcmp(path, immutable) == 0) {
    info->stx_attributes |= STATX_ATTR_IMMUTABLE;
  }
  return result;
}

int mkdir(const char* path, mode_t mode) {
  static int (*realMkdir)(const char*, mode_t);
  if (!realMkdir) realMkdir = (int (*)(const char*, mode_t))real("mkdir");
  const int error = failure(kMkdir);
  if (error) {
    errno = error;
    return -1;
  }
  return realMkdir(path, mode);
}

/* dlsym may itself ask for zeroed memory before the real calloc is known;
 * those few requests come from a static pool that is never freed. */
static char bootstrapPool[4096];
static size_t bootstrapUsed;

void* calloc(size_t count, size_t size) {
  static void* (*realCalloc)(size_t, size_t);
  static int resolving;
  if ((long long)(count * size) == limitFrom("BRENIX_FAIL_CALLOC")) {
    errno = ENOMEM;
    return NULL;
  }
  if (!realCalloc) {
    if (resolving) {
      void* block = bootstrapPool + bootstrapUsed;
      bootstrapUsed += (count * size + 15) & ~(size_t)15;
      return bootstrapUsed <= sizeof bootstrapPool ? block : NULL;
    }
    resolving = 1;
    realCalloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    resolving = 0;
  }
  return realCalloc(count, size);
}
