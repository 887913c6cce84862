// Preloaded into the save fault test: fails one step of a save with a chosen
// error while CAPTION_SAVE_FAULT is set ("step:n:errno", n counting the
// step's calls from 1 within one save). The steps: create (mkstemp), mode
// (fchmod), write (the n-th write(2) stdio makes on the temporary file),
// flush (fflush), sync (fsync), close (fclose), rename. Every other call goes
// through untouched.
//
// stdio writes through internal calls that a preload cannot replace, so the
// temporary file's stream is made with fopencookie over its descriptor: the
// shim's write function sees each of stdio's writes.
#include <dlfcn.h>
#include <errno.h>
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

int temp_fd = -1;          // the save's temporary file
FILE* temp_file = nullptr;  // its stream
int calls = 0;             // calls of the configured step in this save
int injected = 0;          // faults injected since the process began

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

ssize_t cookie_write(void* cookie, const char* buffer, size_t size) {
    if (fails("write")) return -1;
    const int fd = *static_cast<int*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, buffer + done, size - done);
        if (n < 0) return done ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int cookie_close(void* cookie) {
    const int fd = *static_cast<int*>(cookie);
    delete static_cast<int*>(cookie);
    return close(fd);
}

int make_temp(const char* name, char* templ) {
    if (configured().step.empty()) return next<int (*)(char*)>(name)(templ);
    calls = 0;
    temp_fd = -1;
    temp_file = nullptr;
    if (fails("create")) return -1;
    temp_fd = next<int (*)(char*)>(name)(templ);
    return temp_fd;
}

}  // namespace

extern "C" {

// Faults injected so far; the test looks it up to know the shim is loaded.
int caption_faults_injected() { return injected; }

int mkstemp(char* templ) { return make_temp("mkstemp", templ); }
int mkstemp64(char* templ) { return make_temp("mkstemp64", templ); }

int fchmod(int fd, mode_t mode) {
    if (fd == temp_fd && fails("mode")) return -1;
    return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

FILE* fdopen(int fd, const char* mode) {
    if (fd != temp_fd || configured().step.empty())
        return next<FILE* (*)(int, const char*)>("fdopen")(fd, mode);
    cookie_io_functions_t io{};
    io.write = cookie_write;
    io.close = cookie_close;
    temp_file = fopencookie(new int(fd), mode, io);
    return temp_file;
}

int fileno(FILE* file) {
    if (file && file == temp_file) return temp_fd;
    return next<int (*)(FILE*)>("fileno")(file);
}

int fflush(FILE* file) {
    if (file && file == temp_file && fails("flush")) return EOF;
    return next<int (*)(FILE*)>("fflush")(file);
}

int fsync(int fd) {
    if (fd == temp_fd && fails("sync")) return -1;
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

int rename(const char* from, const char* to) {
    if (!configured().step.empty() && fails("rename")) return -1;
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

}  // extern "C"
