#include "app/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "dialog/alert.h"

constexpr size_t ALERT_LINE = ALERT_LINE_LENGTH;

File open_user_file(const char* name, const char** reason) {
    // Without O_NONBLOCK opening a FIFO waits for a writer, for good.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *reason = NOT_A_REGULAR_FILE;
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        *reason = std::strerror(errno);
        close(fd);
    }
    return File{file};
}

char* alert_line_for(const char* name, char* out, size_t size) {
    // Room for "..." at least.
    if (size < 4) {
        if (size > 0) out[0] = '\0';
        return out;
    }
    const size_t room = std::min(size - 1, ALERT_LINE);
    std::string line = name ? name : "";
    if (line.size() > room) line = line.substr(0, room - 3) + "...";
    for (char& c : line)
        if (c == '|' || c == ']' || c == '[') c = '?';
    std::memcpy(out, line.c_str(), line.size() + 1);
    return out;
}

void report_file_problem(const char* what, const char* name, const char* reason) {
    char name_line[ALERT_LINE + 1];
    std::string spec =
        std::string("[1][") + what + "|" + alert_line_for(name, name_line, sizeof name_line);
    // The reason takes two lines where one is too short, broken at a space.
    std::string rest = reason ? reason : "";
    for (int line = 0; line < 2 && !rest.empty(); ++line) {
        size_t cut = rest.size();
        if (line == 0 && cut > ALERT_LINE) {
            const size_t space = rest.rfind(' ', ALERT_LINE);
            cut = space == std::string::npos ? ALERT_LINE : space;
        }
        char text[ALERT_LINE + 1];
        spec += "|";
        spec += alert_line_for(rest.substr(0, cut).c_str(), text, sizeof text);
        rest.erase(0, std::min(rest.size(), cut + (cut < rest.size() && rest[cut] == ' ' ? 1 : 0)));
    }
    spec += "][OK]";
    show_alert(1, spec.c_str());
}

bool ask_about_file(const char* name, const char* question, const char* yes) {
    char name_line[ALERT_LINE + 1];
    const std::string spec = std::string("[2][") +
                             alert_line_for(name, name_line, sizeof name_line) + "|" + question +
                             "][" + yes + "|Cancel]";
    return show_alert(2, spec.c_str()) == 1;
}
