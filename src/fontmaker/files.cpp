/*
 * Inputs are opened and kept only when fstat shows a regular file. write_output builds a hidden
 * name such as "fonts/.a.fnt.XXXXXX" for target "fonts/a.fnt", lets mkstemp create it in the same
 * directory, runs the caller's writer, and renames it over the target; any failure unlinks the
 * temporary.
 */
#include "fontmaker/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "device/files.h"

int open_input(const std::string& path, std::string& error) {
    // O_NONBLOCK lets opening a FIFO return at once instead of waiting for a writer, so fstat can
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

std::string write_output(const std::string& path,
                         const std::function<std::string(std::FILE*)>& write) {
    const std::string target = file_to_replace(path.c_str());
    const size_t slash = target.find_last_of('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string temporary = target.substr(0, base) + "." + target.substr(base) + ".XXXXXX";
    auto failed = [&](const std::string& why) { return "cannot write " + path + ": " + why; };

    const int fd = mkstemp(temporary.data());
    if (fd < 0) return failed(std::strerror(errno));
    // mkstemp makes the file for its owner alone; a font is for everyone to read.
    const mode_t mask = umask(0);
    umask(mask);
    std::FILE* file = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        const std::string why = std::strerror(errno);
        close(fd);
        unlink(temporary.c_str());
        return failed(why);
    }
    std::string error = write(file);
    if (error.empty() && (std::fflush(file) != 0 || std::ferror(file))) error = std::strerror(errno);
    if (std::fclose(file) != 0 && error.empty()) error = std::strerror(errno);
    // Renaming only after write, flush and close all succeed means a failed write leaves the old
    // file.
    if (error.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = std::strerror(errno);
    if (error.empty()) return {};
    unlink(temporary.c_str());
    return failed(error);
}
