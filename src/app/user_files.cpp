#include "app/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "dialog/alert.h"

constexpr size_t ALERT_LINE = ALERT_LINE_LENGTH;

Result<File> open_user_file(const char* name) { return open_for_reading(name, ANY_SIZE); }

bool marked_writable(const struct stat& info) {
    if (geteuid() == info.st_uid) return info.st_mode & S_IWUSR;
    bool member = getegid() == info.st_gid;
    gid_t groups[NGROUPS_MAX];
    const int count = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < count && !member; ++i) member = groups[i] == info.st_gid;
    return info.st_mode & (member ? S_IWGRP : S_IWOTH);
}

namespace {

// The folder a save of name writes in (that of the file a link leads to),
// absolute where the working directory can be named.
std::string folder_of(const char* name) {
    const std::string folder = folder_written(name);
    if (folder[0] == '/') return folder;
    // Named from the working directory, as the user knows it.
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return folder;
    return folder == "." ? std::string(cwd) : std::string(cwd) + "/" + folder;
}

// Whether the user may not create files in folder, or it is marked so.
bool folder_refuses_writing(const std::string& folder) {
    struct stat info {};
    return access(folder.c_str(), W_OK) != 0 ||
           (stat(folder.c_str(), &info) == 0 && !marked_writable(info));
}

}   // namespace

namespace {

void report_folder_problem(const char* what, const char* name, const char* folder,
                           const char* reason) {
    char name_line[ALERT_LINE + 1], folder_line[ALERT_LINE + 1], reason_line[ALERT_LINE + 1];
    // The folder's line ends with its ':'.
    alert_line_for(folder, folder_line, sizeof folder_line - 1);
    const std::string spec = std::string("[1][") + what + "|" +
                             alert_line_for(name, name_line, sizeof name_line) +
                             "|cannot write in|" + folder_line + ":|" +
                             alert_line_for(reason, reason_line, sizeof reason_line) + "][OK]";
    show_alert(1, spec.c_str(), "Folder problem");
}

}   // namespace

void report_problem(const char* headline, const Problem& problem) {
    const std::error_code& error = problem.code;
    if (problem.what == CANNOT_WRITE &&
        (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system)) {
        const std::string folder = folder_of(problem.file.c_str());
        if (folder_refuses_writing(folder)) {
            report_folder_problem(headline, problem.file.c_str(), folder.c_str(),
                                  problem.why.c_str());
            return;
        }
    }
    show_problem(headline, problem);
}

bool ask_about_read_only(const char* name) {
    constexpr const char* READ_ONLY = " is read-only.";
    char name_line[ALERT_LINE + 1];
    alert_line_for(name, name_line, sizeof name_line);
    // "keep.pcx is read-only.|Replace it?", or the name on a line of its own.
    const bool one_line = std::strlen(name_line) + std::strlen(READ_ONLY) <= ALERT_LINE;
    const std::string spec =
        std::string("[2][") + name_line +
        (one_line ? " is read-only.|Replace it?" : "|is read-only. Replace it?") +
        "][Replace|Cancel]";
    return show_alert(2, spec.c_str(), "Read-only file") == 1;
}
