#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "app/user_files.h"

namespace {

constexpr std::string_view FONT_KEY = "font=";
constexpr const char* FILE_HEADER = "# caption settings: the fonts added with Load Font, oldest first";

// A settings file larger than this is not ours: it is not read, and so not
// written over either.
constexpr off_t LARGEST_FILE = 64 * 1024;

// The file's lines, none when there is no file yet; no list at all when
// something is there that cannot be read whole. Only a regular file is read,
// so that nothing at the path can make the program wait.
std::optional<std::vector<std::string>> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return lines;
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    bool whole = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= LARGEST_FILE;
    if (whole) {
        text.resize(static_cast<size_t>(info.st_size));
        whole = read(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    close(fd);
    if (!whole) return std::nullopt;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool is_font_line(const std::string& line) { return line.starts_with(FONT_KEY); }

// Written beside the file and renamed over it, so that a failed write
// leaves the old file whole. A link at the path stays a link.
bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    const std::string target = file_to_replace(path.c_str());
    const std::string temporary = target + ".new";
    std::ofstream out(temporary, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    out.close();
    if (!out || std::rename(temporary.c_str(), target.c_str()) != 0) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

std::string settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // XDG base directories ignore a relative value.
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) return {};
        folder = std::string(home) + "/.config";
    }
    return folder + "/caption/settings";
}

std::vector<std::string> read_remembered_fonts(const std::string& path) {
    std::vector<std::string> fonts;
    for (const std::string& line : read_lines(path).value_or(std::vector<std::string>{}))
        if (is_font_line(line) && line.size() > FONT_KEY.size())
            fonts.push_back(line.substr(FONT_KEY.size()));
    return fonts;
}

bool add_remembered_font(const std::string& path, const std::string& font) {
    // A name with a line break in it could not be read back.
    if (font.find('\n') != std::string::npos) return false;
    std::optional<std::vector<std::string>> read = read_lines(path);
    if (!read) return false;
    std::vector<std::string>& lines = *read;
    const std::string entry = std::string(FONT_KEY) + font;
    size_t listed = 0;
    for (const std::string& line : lines) {
        if (line == entry) return true;
        if (is_font_line(line)) ++listed;
    }
    if (lines.empty()) lines.push_back(FILE_HEADER);
    for (auto it = lines.begin(); listed >= REMEMBERED_FONTS && it != lines.end();) {
        if (is_font_line(*it)) {
            it = lines.erase(it);
            --listed;
        } else {
            ++it;
        }
    }
    lines.push_back(entry);
    return write_lines(path, lines);
}

void remember_font(const char* name) {
    const std::string path = settings_path();
    char full[PATH_MAX];
    if (path.empty() || !realpath(name, full)) return;
    [[maybe_unused]] const bool written = add_remembered_font(path, full);
}

int restore_remembered_fonts(const FontAdder& add) {
    const std::string path = settings_path();
    if (path.empty()) return 0;
    int added = 0;
    for (const std::string& font : read_remembered_fonts(path))
        if (add(font.c_str())) ++added;
    return added;
}
