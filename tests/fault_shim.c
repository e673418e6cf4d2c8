/* Preloaded under brenix to make the system fail on cue:
 *   BRENIX_FAIL_READ_AFTER=N  reads deliver N bytes in all, then fail with EIO;
 *   BRENIX_FAIL_CALLOC=N      a zeroed allocation of exactly N bytes fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

static long long limitFrom(const char* name) {
  const char* value = getenv(name);
  return value ? atoll(value) : -1;
}

ssize_t read(int fd, void* buffer, size_t count) {
  static ssize_t (*realRead)(int, void*, size_t);
  static long long delivered;
  if (!realRead) realRead = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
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
