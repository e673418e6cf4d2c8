/* Preloaded under brenix to make the system fail on cue:
 *   BRENIX_FAIL_READ_AFTER=N  reads deliver N bytes in all, then fail with EIO;
 *   BRENIX_FAIL_CALLOC=N      a zeroed allocation of exactly N bytes fails;
 *   BRENIX_FAIL_CALL=KIND:K:ERRNO
 *                             the K-th call (from 1) of KIND fails with ERRNO
 *                             (a number); KIND is open, read, write, close,
 *                             rename or mkdir, and read, write and close count
 *                             only files past standard error;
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
#include <unistd.h>

enum Kind { kOpen, kRead, kWrite, kClose, kRename, kMkdir, kKinds };
static const char* const kKindNames[kKinds] = {"open", "read", "write", "close", "rename", "mkdir"};
static long long calls[kKinds];

static long long limitFrom(const char* name) {
  const char* value = getenv(name);
  return value ? atoll(value) : -1;
}

/* Counts a call of kind; returns the errno it is to fail with, or 0. */
static int failure(enum Kind kind) {
  const long long call = ++calls[kind];
  const char* spec = getenv("BRENIX_FAIL_CALL");
  if (!spec) return 0;
  const char* colon = strchr(spec, ':');
  if (!colon || (size_t)(colon - spec) != strlen(kKindNames[kind]) ||
      strncmp(spec, kKindNames[kind], (size_t)(colon - spec)) != 0) {
    return 0;
  }
  char* rest = NULL;
  const long long k = strtoll(colon + 1, &rest, 10);
  return k == call && rest && *rest == ':' ? atoi(rest + 1) : 0;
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

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*realRead)(int, void*, size_t);
  static long long delivered;
  if (!realRead) realRead = (ssize_t(*)(int, void*, size_t))real("read");
  if (fd > 2) {
    const int error = failure(kRead);
    if (error) {
      errno = error;
      return -1;
    }
  }
  const long long limit = limitFrom("BRENIX_FAIL_READ_AFTER");
  if (limit >= 0 && fd > 2) {
    if (delivered >= limit) {
      errno = EIO;
      return -1;
    }
    if ((long long)count > limit - delivered) count = (size_t)(limit - delivered);
  }
  const ssize_t got = realRead(fd, buffer, count);
  if (got > 0 && fd > 2) delivered += got;
  return got;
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

int rename(const char* from, const char* to) {
  static int (*realRename)(const char*, const char*);
  if (!realRename) realRename = (int (*)(const char*, const char*))real("rename");
  const int error = failure(kRename);
  if (error) {
    errno = error;
    return -1;
  }
  return realRename(from, to);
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
