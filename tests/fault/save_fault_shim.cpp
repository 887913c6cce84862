// Preloaded into the write fault tests: fails one step of the file module's
// writer with a chosen error while CAPTION_SAVE_FAULT is set ("step:n:errno",
// n counting the step's calls from 1 since the process began or since the
// test last called caption_fault_reset). The steps, in the writer's order:
// folder (opening the target's folder), create (the temporary file), owner
// (fchown), mode (fchmod), write (the n-th write(2) stdio makes on the
// temporary file), flush (fflush), sync (fsync of the file), close (fclose),
// rename (renameat), foldersync (fsync of the folder); and acl, setting the
// access list on the temporary file (fsetxattr); and syncfs, syncing a
// whole file system, which ends a batch of writes. Every other call goes
// through untouched. The mode the temporary file was made with is kept for
// the test to ask. While CAPTION_FAULT_LOG names a file, every rename and
// syncfs is noted there, a line each, from every process the shim is in:
// the order in which a batch's files and their sync reached the disk.
//
// stdio writes through internal calls that a preload cannot replace, so the
// temporary file's stream is made with fopencookie over its descriptor: the
// shim's write function sees each of stdio's writes.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

struct Fault {
    std::string step;
    int nth = 0;
    int error = 0;
};

// The configured fault, or an empty step while none is.
Fault configured() {
    Fault f;
    const char* spec = getenv("CAPTION_SAVE_FAULT");
    if (!spec) return f;
    char step[16];
    if (sscanf(spec, "%15[a-z]:%d:%d", step, &f.nth, &f.error) == 3) f.step = step;
    return f;
}

bool armed() { return !configured().step.empty(); }

int temp_fd = -1;            // the writer's temporary file
FILE* temp_file = nullptr;   // its stream
int created_mode = -1;       // the temporary file's mode when it was made
int calls = 0;               // calls of the configured step since the last reset
int injected = 0;            // faults injected since the process began

// True when this call of `step` is the one to fail; errno is then set.
bool fails(const char* step) {
    const Fault f = configured();
    if (f.step != step) return false;
    if (++calls != f.nth) return false;
    ++injected;
    errno = f.error;
    return true;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A failed write returns the bytes written before it, 0 for none, with
// errno set, as glibc's own file write does: given -1, glibc's fwrite of a
// block larger than the buffer counts it as one byte more to write and
// reads past the caller's block.
ssize_t cookie_write(void* cookie, const char* buffer, size_t size) {
    if (fails("write")) return 0;
    const int fd = *static_cast<int*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, buffer + done, size - done);
        if (n < 0) return static_cast<ssize_t>(done);
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int cookie_close(void* cookie) {
    const int fd = *static_cast<int*>(cookie);
    delete static_cast<int*>(cookie);
    return close(fd);
}

void note(const char* step) {
    const char* log = getenv("CAPTION_FAULT_LOG");
    if (!log) return;
    const int fd = next<int (*)(const char*, int, ...)>("open")(
        log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = std::string(step) + "\n";
    // One short append: whole, whichever process writes it.
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
    close(fd);
}

mode_t mode_argument(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

int open_file(const char* name, const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) && armed() && fails("folder")) return -1;
    return next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

int open_at(const char* name, int dir, const char* path, int flags, mode_t mode) {
    const bool temporary = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && armed();
    if (temporary && fails("create")) return -1;
    const int fd = next<int (*)(int, const char*, int, ...)>(name)(dir, path, flags, mode);
    if (temporary) {
        temp_fd = fd;
        temp_file = nullptr;
        created_mode = static_cast<int>(mode);
    }
    return fd;
}

}   // namespace

extern "C" {

// Faults injected so far; the test looks it up to know the shim is loaded.
int caption_faults_injected() { return injected; }
// The mode the last temporary file was made with (-1 before one was).
int caption_fault_created_mode() { return created_mode; }
// Counts the configured step's calls from 1 again, for the next write.
void caption_fault_reset() {
    calls = 0;
    created_mode = -1;
    temp_fd = -1;
    temp_file = nullptr;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_file("open", path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_file("open64", path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_at("openat", dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_at("openat64", dir, path, flags, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
    if (fd == temp_fd && fails("owner")) return -1;
    return next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
    if (fd == temp_fd && fails("mode")) return -1;
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (fd == temp_fd && strcmp(name, "system.posix_acl_access") == 0 && fails("acl")) return -1;
    return next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value,
                                                                                  size, flags);
}

FILE* fdopen(int fd, const char* mode) {
    if (fd != temp_fd || !armed()) return next<FILE* (*)(int, const char*)>("fdopen")(fd, mode);
    cookie_io_functions_t io{};
    io.write = cookie_write;
    io.close = cookie_close;
    temp_file = fopencookie(new int(fd), mode, io);
    return temp_file;
}

int fflush(FILE* file) {
    if (file && file == temp_file && fails("flush")) return EOF;
    return next<int (*)(FILE*)>("fflush")(file);
}

int fsync(int fd) {
    if (armed() && fails(fd == temp_fd ? "sync" : "foldersync")) return -1;
    return next<int (*)(int)>("fsync")(fd);
}

int fclose(FILE* file) {
    if (!file || file != temp_file) return next<int (*)(FILE*)>("fclose")(file);
    temp_file = nullptr;
    temp_fd = -1;
    const int result = next<int (*)(FILE*)>("fclose")(file);
    if (fails("close")) return EOF;
    return result;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    if (armed() && fails("rename")) return -1;
    const int result =
        next<int (*)(int, const char*, int, const char*)>("renameat")(from_dir, from, to_dir, to);
    if (result == 0) note("rename");
    return result;
}

int syncfs(int fd) {
    note("syncfs");
    if (armed() && fails("syncfs")) return -1;
    return next<int (*)(int)>("syncfs")(fd);
}

}   // extern "C"
