// SPDX-License-Identifier: MIT
/* A preload library that makes a folder's disk full, for whole runs of the
 * game: while the file CONTRAIL_FULL_DISK_FLAG exists, every write to a
 * regular file under the folder CONTRAIL_FULL_DISK_DIR fails with ENOSPC,
 * and the folder's file system reports no free room. Files elsewhere (the
 * trace) are written as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

static int Full(int fd) {
  const char* dir = getenv("CONTRAIL_FULL_DISK_DIR");
  const char* flag = getenv("CONTRAIL_FULL_DISK_FLAG");
  if (!dir || !*dir || !flag || access(flag, F_OK) != 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const size_t len = strlen(dir);
  return strncmp(path, dir, len) == 0 && (path[len] == '/' || path[len] == '\0');
}

typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);
typedef ssize_t (*Pwrite64Fn)(int, const void*, size_t, off64_t);
typedef ssize_t (*WritevFn)(int, const struct iovec*, int);
typedef int (*FstatvfsFn)(int, struct statvfs*);

#define REAL(name, type) \
  static type real; \
  if (!real) real = (type)dlsym(RTLD_NEXT, name)

ssize_t write(int fd, const void* data, size_t size) {
  REAL("write", WriteFn);
  if (size > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  REAL("pwrite", PwriteFn);
  if (size > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  REAL("pwrite64", Pwrite64Fn);
  if (size > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, size, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  REAL("writev", WritevFn);
  if (count > 0 && Full(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, parts, count);
}

int fstatvfs(int fd, struct statvfs* out) {
  REAL("fstatvfs", FstatvfsFn);
  const int rc = real(fd, out);
  if (rc == 0 && Full(fd)) out->f_bavail = out->f_bfree = 0;
  return rc;
}
