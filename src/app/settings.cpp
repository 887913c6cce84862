#include "app/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "device/bounded_work.h"
#include "device/file_io.h"
#include "fontmaker/font_sizes.h"

namespace {

constexpr std::string_view FONT_KEY = "font=";
constexpr const char* FILE_HEADER =
    "# caption settings: the fonts added with Load Font, oldest first";
constexpr const char* LOCK_SUFFIX = ".lock";

// A settings file larger than this is not ours: it is not read, and so not
// written over either.
constexpr size_t LARGEST_FILE = 64 * 1024;
// How long an add waits for other programs' adds to finish: one takes
// milliseconds (two fsyncs), and a waiter may lose the race for the lock a few
// times on a busy machine (half a second seen with two programs adding in a
// loop beside a build); a stuck program holds up Load Font no longer than this.
constexpr std::chrono::milliseconds LOCK_WAIT{5000};

constexpr char SIZE_SEPARATOR = '\t';

// The font a line names: "font=PATH" or "font=PATH<tab>SIZE", PATH absolute
// and SIZE a size the font maker makes.
std::optional<RememberedFont> font_of(std::string_view line) {
    if (!line.starts_with(FONT_KEY)) return std::nullopt;
    line.remove_prefix(FONT_KEY.size());
    RememberedFont font;
    const size_t tab = line.find(SIZE_SEPARATOR);
    if (tab != std::string_view::npos) {
        const std::string_view digits = line.substr(tab + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), font.size);
        if (error != std::errc{} || end != digits.data() + digits.size() || font.size < 1 ||
            font.size > LARGEST_SIZE)
            return std::nullopt;
        line = line.substr(0, tab);
    }
    if (!line.starts_with('/')) return std::nullopt;
    font.path = line;
    return font;
}

bool is_font_line(std::string_view line) { return font_of(line).has_value(); }

std::string line_of(const RememberedFont& font) {
    std::string line = std::string(FONT_KEY) + font.path;
    if (font.size > 0) line += SIZE_SEPARATOR + std::to_string(font.size);
    return line;
}

// The lines the program understands: comments, blank lines and font lines.
bool is_understood(std::string_view line) {
    return line.empty() || line.starts_with('#') || is_font_line(line);
}

// The file's understood lines, none when there is no file yet; a Problem
// when something is there that cannot be read whole.
Result<std::vector<std::string>> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    Result<std::vector<uint8_t>> bytes = read_file(path, LARGEST_FILE);
    if (!bytes) {
        if (bytes.problem().code == std::errc::no_such_file_or_directory) return lines;
        return std::move(bytes).problem();
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (is_understood(line)) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

Result<void> write_lines(const std::string& path, const std::vector<std::string>& lines) {
    return write_file(path, [&](std::FILE* file) {
        for (const std::string& line : lines) {
            std::fputs(line.c_str(), file);
            std::fputc('\n', file);
        }
        return Result<void>{};
    });
}

}   // namespace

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

std::vector<RememberedFont> read_remembered_fonts(const std::string& path) {
    std::vector<RememberedFont> fonts;
    Result<std::vector<std::string>> lines = read_lines(path);
    if (!lines) return fonts;
    for (const std::string& line : *lines)
        if (std::optional<RememberedFont> font = font_of(line)) fonts.push_back(std::move(*font));
    return fonts;
}

Result<void> add_remembered_font(const std::string& path, const RememberedFont& font) {
    // A name with a line break or a tab in it could not be read back.
    if (font.path.find('\n') != std::string::npos)
        return Problem{"cannot remember", font.path, "its name holds a line break"};
    if (font.path.find(SIZE_SEPARATOR) != std::string::npos)
        return Problem{"cannot remember", font.path, "its name holds a tab"};
    if (!font.path.starts_with('/'))
        return Problem{"cannot remember", font.path, "not an absolute path"};
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code not_made;
    std::filesystem::create_directories(folder, not_made);
    if (not_made) return Problem{"cannot make", folder.string(), not_made.message(), not_made};
    // Held from the read to the rename, so that no other program's add is lost.
    Result<FileLock> lock = lock_file(path + LOCK_SUFFIX, LOCK_WAIT);
    if (!lock) return std::move(lock).problem();
    Result<std::vector<std::string>> read = read_lines(path);
    if (!read) return std::move(read).problem();
    std::vector<std::string>& lines = *read;
    // Lines are compared as the fonts they name: "016" is size 16.
    size_t listed = 0;
    for (const std::string& line : lines) {
        const std::optional<RememberedFont> listed_font = font_of(line);
        if (listed_font == font) return {};
        if (listed_font) ++listed;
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
    lines.push_back(line_of(font));
    return write_lines(path, lines);
}

Result<void> remember_font(const char* name, int size) {
    const std::string path = settings_path();
    if (path.empty())
        return Problem{"cannot remember", name, "neither XDG_CONFIG_HOME nor HOME is set"};
    char full[PATH_MAX];
    if (!realpath(name, full)) return system_problem("cannot remember", name, errno);
    return add_remembered_font(path, RememberedFont{full, size});
}

Result<void> forget_remembered_font(const std::string& path, const RememberedFont& font) {
    Result<FileLock> lock = lock_file(path + LOCK_SUFFIX, LOCK_WAIT);
    if (!lock) return std::move(lock).problem();
    Result<std::vector<std::string>> read = read_lines(path);
    if (!read) return std::move(read).problem();
    std::vector<std::string>& lines = *read;
    const auto named = [&font](const std::string& line) { return font_of(line) == font; };
    if (std::none_of(lines.begin(), lines.end(), named)) return {};
    std::erase_if(lines, named);
    return write_lines(path, lines);
}

RestoredFonts restore_remembered_fonts(const FontAdder& add) {
    RestoredFonts restored;
    const std::string path = settings_path();
    if (path.empty()) return restored;
    for (const RememberedFont& font : read_remembered_fonts(path)) {
        Result<void> added = add(font);
        if (added) {
            ++restored.added;
            continue;
        }
        // The user's Escape says nothing against the font.
        if (added.problem().why == WORK_CANCELLED) continue;
        // Not forgetting it would only make it fail again at the next start.
        [[maybe_unused]] const Result<void> forgotten = forget_remembered_font(path, font);
        if (!restored.forgotten)
            restored.forgotten = Problem{"", font.path, added.problem().why, added.problem().code};
    }
    return restored;
}
