// SPDX-License-Identifier: MIT
/* A preload library that makes every sync 50 ms slower, as a slow card or
 * disk would: LD_PRELOAD=libcontrail_slow_sync.so contrail ...
 * CONTRAIL_SLOW_SYNC_MS sets another delay (0: none). With
 * CONTRAIL_SYNC_COUNT_FILE set, the number of syncs the process made is
 * written to that file as it exits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long syncs;

static void Delay(void) {
  __atomic_add_fetch(&syncs, 1, __ATOMIC_RELAXED);
  const char* ms = getenv("CONTRAIL_SLOW_SYNC_MS");
  long delay = ms && *ms ? atol(ms) : 50;
  struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
  while (delay > 0 && nanosleep(&t, &t) != 0) {
  }
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("CONTRAIL_SYNC_COUNT_FILE");
  if (!path || !*path) return;
  FILE* out = fopen(path, "w");
  if (!out) return;
  fprintf(out, "%ld\n", __atomic_load_n(&syncs, __ATOMIC_RELAXED));
  fclose(out);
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
