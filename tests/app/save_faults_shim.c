// A file-system fault shim for the save tests, loaded into the game with LD_PRELOAD. It touches
// only files directly inside one folder and leaves every other call alone.
//
//   DRIFTWOOD_FAULT_DIR       the folder (absolute, as the game is given it)
//   DRIFTWOOD_FAULT_STEP      create   opening a new file for writing fails (EACCES)
//                             short    the first write takes half its bytes, the next fails (EIO)
//                             enospc   writes fail with a full disk (ENOSPC)
//                             fsync    syncing the file fails (EIO)
//                             rename   renaming a file into place fails (EIO)
//                             partial  every write takes at most half its bytes (no failure)
//                             killbackup  the game is killed (SIGKILL) right after a backup is
//                                      renamed into the folder's backups/, before the save
//   DRIFTWOOD_FAULT_ATTEMPTS  how many save attempts (openings of a new file for writing) the
//                             fault hits, from the first; unset: all of them
//   DRIFTWOOD_FAULT_LOG       a file that gets one line per injected fault
//
// Built without sanitizers: under a sanitizer build ASan's own interceptors sit behind it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kMaxFds = 4096 };

static int initialised;
static char faultDir[4096];
static size_t faultDirLen;
static char step[16];
static long attemptsToFault = -1;  // -1: every attempt
static long attempts;
static int renameFaulted;                 // the latest attempt is faulted (a rename belongs to it)
static unsigned char faultedFd[kMaxFds];  // 1: faulted, 2: faulted and a short write is done

static void init(void) {
    if (initialised) return;
    initialised = 1;
    const char* dir = getenv("DRIFTWOOD_FAULT_DIR");
    const char* s = getenv("DRIFTWOOD_FAULT_STEP");
    const char* n = getenv("DRIFTWOOD_FAULT_ATTEMPTS");
    if (dir && *dir && strlen(dir) + 2 < sizeof faultDir) {
        strcpy(faultDir, dir);
        faultDirLen = strlen(faultDir);
        while (faultDirLen > 1 && faultDir[faultDirLen - 1] == '/') faultDir[--faultDirLen] = 0;
    }
    if (s && strlen(s) < sizeof step) strcpy(step, s);
    if (n && *n) attemptsToFault = strtol(n, NULL, 10);
}

static int stepIs(const char* name) {
    return strcmp(step, name) == 0;
}

// A file directly inside the fault folder.
static int inFaultDir(const char* path) {
    init();
    if (!faultDirLen || !path || strncmp(path, faultDir, faultDirLen) != 0) return 0;
    if (path[faultDirLen] != '/') return 0;
    return strchr(path + faultDirLen + 1, '/') == NULL;
}

// The next definition of a function (libc's, or a sanitizer's in front of it). Copied byte for
// byte: ISO C has no cast from an object pointer to a function pointer.
static void lookup(void* slot, size_t size, const char* name) {
    void* sym = dlsym(RTLD_NEXT, name);
    memcpy(slot, &sym, size);
}

static ssize_t realWrite(int fd, const void* buf, size_t n) {
    static ssize_t (*next)(int, const void*, size_t);
    if (!next) lookup(&next, sizeof next, "write");
    return next(fd, buf, n);
}

static int (*nextOpenat(void))(int, const char*, int, ...) {
    static int (*next)(int, const char*, int, ...);
    if (!next) lookup(&next, sizeof next, "openat");
    return next;
}

static void note(const char* what, const char* path) {
    const char* logFile = getenv("DRIFTWOOD_FAULT_LOG");
    if (!logFile || !*logFile) return;
    int fd = nextOpenat()(AT_FDCWD, logFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[4400];
    int len = snprintf(line, sizeof line, "%s %s\n", what, path ? path : "-");
    if (len > 0) realWrite(fd, line, (size_t)len < sizeof line ? (size_t)len : sizeof line - 1);
    close(fd);
}

static int openCommon(int dirfd, const char* path, int flags, mode_t mode) {
    const int creating = (flags & O_CREAT) && (flags & (O_WRONLY | O_RDWR));
    const int absolute = path && path[0] == '/';
    if (creating && absolute && inFaultDir(path) && step[0]) {
        ++attempts;
        const int faulted = attemptsToFault < 0 || attempts <= attemptsToFault;
        renameFaulted = faulted && stepIs("rename");
        if (faulted && stepIs("create")) {
            note("create", path);
            errno = EACCES;
            return -1;
        }
        int fd = nextOpenat()(dirfd, path, flags, mode);
        if (fd >= 0 && fd < kMaxFds) faultedFd[fd] = faulted ? 1 : 0;
        return fd;
    }
    return nextOpenat()(dirfd, path, flags, mode);
}

static mode_t modeArg(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openCommon(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openCommon(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openCommon(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = modeArg(flags, ap);
    va_end(ap);
    return openCommon(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    return openCommon(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (fd < 0 || fd >= kMaxFds || !faultedFd[fd] || n == 0) return realWrite(fd, buf, n);
    if (stepIs("enospc")) {
        note("enospc", "-");
        errno = ENOSPC;
        return -1;
    }
    if (stepIs("short")) {
        if (faultedFd[fd] == 2) {
            note("short", "-");
            errno = EIO;
            return -1;
        }
        faultedFd[fd] = 2;
        return realWrite(fd, buf, n > 1 ? n / 2 : 1);
    }
    if (stepIs("partial")) {
        note("partial", "-");
        return realWrite(fd, buf, n > 1 ? n / 2 : 1);
    }
    return realWrite(fd, buf, n);
}

static int syncCommon(int fd, const char* name) {
    if (fd >= 0 && fd < kMaxFds && faultedFd[fd] && stepIs("fsync")) {
        note("fsync", "-");
        errno = EIO;
        return -1;
    }
    int (*next)(int) = NULL;
    lookup(&next, sizeof next, name);
    return next(fd);
}

int fsync(int fd) {
    return syncCommon(fd, "fsync");
}

int fdatasync(int fd) {
    return syncCommon(fd, "fdatasync");
}

int close(int fd) {
    static int (*next)(int);
    if (!next) lookup(&next, sizeof next, "close");
    if (fd >= 0 && fd < kMaxFds) faultedFd[fd] = 0;
    return next(fd);
}

// A file directly inside the fault folder's backups/.
static int inBackups(const char* path) {
    init();
    static const char kBackups[] = "/backups/";
    if (!faultDirLen || !path || strncmp(path, faultDir, faultDirLen) != 0) return 0;
    if (strncmp(path + faultDirLen, kBackups, sizeof kBackups - 1) != 0) return 0;
    return strchr(path + faultDirLen + sizeof kBackups - 1, '/') == NULL;
}

// After a backup went into place: the kill comes before the save is written.
static void killAfterBackup(const char* to, int renamed) {
    if (renamed != 0 || !stepIs("killbackup") || !inBackups(to)) return;
    note("killbackup", to);
    raise(SIGKILL);
}

static int renameFault(const char* to) {
    if (!renameFaulted || !inFaultDir(to)) return 0;
    renameFaulted = 0;  // one rename per attempt
    note("rename", to);
    errno = EIO;
    return 1;
}

int rename(const char* from, const char* to) {
    static int (*next)(const char*, const char*);
    if (!next) lookup(&next, sizeof next, "rename");
    if (renameFault(to)) return -1;
    const int renamed = next(from, to);
    killAfterBackup(to, renamed);
    return renamed;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static int (*next)(int, const char*, int, const char*);
    if (!next) lookup(&next, sizeof next, "renameat");
    if (renameFault(to)) return -1;
    const int renamed = next(fromDir, from, toDir, to);
    killAfterBackup(to, renamed);
    return renamed;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static int (*next)(int, const char*, int, const char*, unsigned);
    if (!next) lookup(&next, sizeof next, "renameat2");
    if (renameFault(to)) return -1;
    const int renamed = next(fromDir, from, toDir, to, flags);
    killAfterBackup(to, renamed);
    return renamed;
}
