// Put before the C library (LD_PRELOAD) in a save's process, it stops the save at a fixed
// point, as the variables of its environment say:
//   SAVE_FAULT_FILE  the file watched (by device and inode, as the writes find it)
//   SAVE_FAULT_AT    how many bytes of writes to it go through whole (default 0)
//   SAVE_FAULT       "kill": the process is killed (SIGKILL) once that many bytes reached
//                    the file; "enospc": the write that crosses that point is cut there and
//                    the next one fails with ENOSPC, as on a full disk; writes after it go
//                    through again; "full": the same, but every write after it fails too,
//                    as on a disk that stays full (copies to the file from another included)
//   SAVE_FAULT_IN    "copy": the writes watched are those to an unfinished copy the save
//                    makes (a name holding ".velantoris-save."), not to SAVE_FAULT_FILE
//   SAVE_NO_KERNEL_COPY  set: the kernel's copy from file to file is refused (EXDEV), as
//                    between two file systems, so that a copy is written byte for byte
//   SAVE_FAULT_SWAP  a path: at the first open of SAVE_FAULT_FILE for writing, a symbolic
//                    link to it takes the file's place first, as another user racing the save
//                    would put it there
//   SAVE_FAULT_SWAP_HARD  set: a hard link to that path takes the place instead, another
//                    regular file
//   SAVE_FAULT_PLANT set: at the first rename to a whole copy's name (one holding
//                    ".velantoris-backup."), a file holding "planted" is put at that name
//                    first, as another save's copy that drew the same name would be there
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
long long written = 0;
bool failNext = false;
bool faulted = false;
bool swapped = false;

const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool staysFull()
{
    const char *fault = setting("SAVE_FAULT");
    return fault && std::strcmp(fault, "full") == 0;
}

// Whether fd is an unfinished copy of a save.
bool isUnfinishedCopy(int fd)
{
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return std::strstr(path, ".velantoris-save.") != nullptr;
}

bool isWatched(int fd)
{
    const char *in = setting("SAVE_FAULT_IN");
    if (in && std::strcmp(in, "copy") == 0)
        return setting("SAVE_FAULT") && !faulted && isUnfinishedCopy(fd);
    const char *file = setting("SAVE_FAULT_FILE");
    struct stat opened, named;
    return file && setting("SAVE_FAULT") && !faulted && ::fstat(fd, &opened) == 0 && ::stat(file, &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

template<typename Real>
Real real(const char *name)
{
    return reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
}

using PwriteFunction = ssize_t (*)(int, const void *, size_t, off_t);

// A write of size bytes to fd, through the C library's own function `write` (given the
// part to write), unless the fault falls in it.
template<typename Write>
ssize_t faultedWrite(int fd, size_t size, Write write)
{
    if (!isWatched(fd))
        return write(size);
    if (failNext) {
        failNext = false;
        faulted = !staysFull();
        errno = ENOSPC;
        return -1;
    }
    const long long at = setting("SAVE_FAULT_AT") ? std::atoll(setting("SAVE_FAULT_AT")) : 0;
    if (written + (long long)size <= at) {
        const ssize_t n = write(size);
        if (n > 0)
            written += n;
        return n;
    }
    const size_t part = size_t(at - written);
    ssize_t n = part > 0 ? write(part) : 0;
    if (n > 0)
        written += n;
    const char *fault = setting("SAVE_FAULT");
    if (fault && std::strcmp(fault, "kill") == 0)
        ::raise(SIGKILL);
    if (n > 0) {
        failNext = true;
        return n;
    }
    faulted = !staysFull();
    failNext = staysFull();
    errno = ENOSPC;
    return -1;
}

void swapBeforeOpen(const char *path, int flags)
{
    const char *file = setting("SAVE_FAULT_FILE");
    const char *target = setting("SAVE_FAULT_SWAP");
    if (swapped || !file || !target || (flags & O_ACCMODE) == O_RDONLY || std::strcmp(path, file) != 0)
        return;
    swapped = true;
    char link[4096];
    std::snprintf(link, sizeof link, "%s.swap", file);
    const int made = setting("SAVE_FAULT_SWAP_HARD") ? ::link(target, link) : ::symlink(target, link);
    if (made != 0 || ::rename(link, file) != 0)
        std::fprintf(stderr, "SaveFaultShim: could not put the link in place: %s\n", std::strerror(errno));
}

bool planted = false;

void plantBeforeRename(const char *to)
{
    if (planted || !setting("SAVE_FAULT_PLANT") || !std::strstr(to, ".velantoris-backup."))
        return;
    planted = true;
    static const auto openFile = real<int (*)(const char *, int, ...)>("open");
    static const auto writeFile = real<ssize_t (*)(int, const void *, size_t)>("write");
    const int fd = openFile(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || writeFile(fd, "planted", 7) != 7)
        std::fprintf(stderr, "SaveFaultShim: could not plant a copy: %s\n", std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
}

int modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, int) : 0;
}
} // namespace

extern "C" {

ssize_t pwrite(int fd, const void *p, size_t size, off_t offset)
{
    static const auto next = real<PwriteFunction>("pwrite");
    return faultedWrite(fd, size, [&](size_t n) { return next(fd, p, n, offset); });
}

ssize_t pwrite64(int fd, const void *p, size_t size, off_t offset)
{
    static const auto next = real<PwriteFunction>("pwrite64");
    return faultedWrite(fd, size, [&](size_t n) { return next(fd, p, n, offset); });
}

ssize_t write(int fd, const void *p, size_t size)
{
    static const auto next = real<ssize_t (*)(int, const void *, size_t)>("write");
    return faultedWrite(fd, size, [&](size_t n) { return next(fd, p, n); });
}

ssize_t copy_file_range(int in, loff_t *inOffset, int out, loff_t *outOffset, size_t size, unsigned flags)
{
    static const auto next = real<ssize_t (*)(int, loff_t *, int, loff_t *, size_t, unsigned)>("copy_file_range");
    if (setting("SAVE_NO_KERNEL_COPY")) {
        errno = EXDEV;
        return -1;
    }
    return faultedWrite(out, size, [&](size_t n) { return next(in, inOffset, out, outOffset, n, flags); });
}

int rename(const char *from, const char *to)
{
    static const auto next = real<int (*)(const char *, const char *)>("rename");
    plantBeforeRename(to);
    return next(from, to);
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
    plantBeforeRename(to);
    return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    static const auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    plantBeforeRename(to);
    return next(fromFolder, from, toFolder, to, flags);
}

int open(const char *path, int flags, ...)
{
    static const auto next = real<int (*)(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    swapBeforeOpen(path, flags);
    return next(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    static const auto next = real<int (*)(const char *, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const int mode = modeOf(flags, arguments);
    va_end(arguments);
    swapBeforeOpen(path, flags);
    return next(path, flags, mode);
}

} // extern "C"
