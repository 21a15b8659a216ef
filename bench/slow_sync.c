/* A preload library that makes every sync 50 ms slower, as a slow card or
 * disk would: LD_PRELOAD=libcontrail_slow_sync.so contrail ...
 * CONTRAIL_SLOW_SYNC_MS sets another delay. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void Delay(void) {
  const char* ms = getenv("CONTRAIL_SLOW_SYNC_MS");
  long delay = ms && *ms ? atol(ms) : 50;
  struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  Delay();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  Delay();
  return real(fd);
}
