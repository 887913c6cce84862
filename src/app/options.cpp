/*
 * Reads the command line into an Options record and opens the picture it names. parse_options
 * walks the arguments once and returns early on help, on version, or through refused on the first
 * error. split_picture_path and open_named_picture turn a named path into the picture folder and
 * name, enter that folder, then hand over to load_picture.
 */
#include "app/options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/pcx.h"
#include "app/editor.h"
#include "app/user_files.h"
#include "gfx/display.h"

#ifndef CAPTION_VERSION
#error "the build gives CAPTION_VERSION, the project's version"
#endif

namespace {

constexpr const char* USAGE =
    "usage: caption [OPTION]... [PICTURE]\n"
    "Puts a line of text on a 320x200 256-colour PCX picture.\n"
    "\n"
    "  PICTURE        open this picture at once; its folder becomes the picture folder\n"
    "  --scale N      show every pixel as an NxN block (1 to 8); the default is the\n"
    "                 largest that fits the desktop\n"
    "  --fullscreen   take the whole screen instead of a window\n"
    "  --verbose      print the picture library's warnings on standard error\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n";

// The build's version literal is joined to the prefix at compile time.
constexpr const char* VERSION = "caption " CAPTION_VERSION;

Options refused(std::string error) {
    Options o;
    o.action = Action::usage_error;
    o.error = std::move(error);
    return o;
}

// A whole number from 1 to MAX_DISPLAY_SCALE, or 0.
int scale_from(const char* text) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // The whole text must be the number: "3x", "" and "0" all give 0, as does anything above
    // MAX_DISPLAY_SCALE.
    if (end == text || *end != '\0' || n < 1 || n > MAX_DISPLAY_SCALE) return 0;
    return static_cast<int>(n);
}

bool copy_fits(PathBuffer& out, const char* text, size_t length) {
    // A text exactly sizeof out long is refused, because its terminating '\0' would not fit.
    if (length >= sizeof out) return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

}   // namespace

Options parse_options(std::span<const char* const> args) {
    Options o;
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        // A lone "-" and an empty argument count as picture names, as does every argument after
        // "--".
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!o.picture.empty()) return refused("one picture at most: '" + arg + "'");
            o.picture = arg;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            o.action = Action::help;
            return o;
        } else if (arg == "--version") {
            o.action = Action::version;
            return o;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--scale" || arg.starts_with("--scale=")) {
            const bool joined = arg != "--scale";
            if (!joined && i + 1 == args.size()) return refused("--scale needs a number");
            // --scale=N takes the text after '=', while --scale N consumes the next argument so it
            // is not read again as a picture; "--scale=" with nothing after it gives 0 and is
            // refused.
            const char* value = joined ? args[i] + std::strlen("--scale=") : args[++i];
            o.scale = scale_from(value);
            if (o.scale == 0)
                return refused("--scale takes a whole number from 1 to " +
                               std::to_string(MAX_DISPLAY_SCALE) + ", not '" + value + "'");
        } else {
            return refused("unknown option '" + arg + "'");
        }
    }
    return o;
}

const char* usage_text() { return USAGE; }

const char* version_text() { return VERSION; }

bool split_picture_path(const char* path, PathBuffer& dir, PathBuffer& name) {
    const std::filesystem::path given(path);
    // Empty, or a folder's name ending in '/'.
    if (!given.has_filename()) return false;
    std::error_code error;
    // The folder from the root, ending in '/'.
    const std::string folder = std::filesystem::absolute(given, error).remove_filename();
    const std::string base = given.filename();
    // Both parts are built in locals first, so that any failure leaves dir and name unchanged.
    PathBuffer new_dir, new_name;
    // A folder or name the buffers cannot hold is refused, never cut.
    if (error || !copy_fits(new_dir, folder.c_str(), folder.size()) ||
        !copy_fits(new_name, base.c_str(), base.size()))
        return false;
    std::memcpy(dir, new_dir, sizeof dir);
    std::memcpy(name, new_name, sizeof name);
    return true;
}

bool open_named_picture(Editor& editor, const char* path) {
    Folders& folders = editor.folders;
    // chdir makes the picture folder the working directory, where picture_name alone names the
    // file.
    if (split_picture_path(path, folders.picture_dir, folders.picture_name) &&
        chdir(folders.picture_dir) == 0)
        return load_picture(editor);
    // The picture cannot be there (its folder cannot be entered, or the
    // names do not fit): loading it as given says why in the usual alert.
    folders.picture_dir[0] = '\0';
    // A path longer than the system takes is named, never cut to another file's.
    if (std::strlen(path) >= sizeof folders.picture_name) {
        report_problem(CANNOT_OPEN_PICTURE, system_problem("", path, ENAMETOOLONG));
        folders.picture_name[0] = '\0';
        return false;
    }
    // Otherwise the whole path goes into picture_name, so load_picture's alert names the file as
    // it was given, relative to the unchanged working directory.
    std::snprintf(folders.picture_name, sizeof folders.picture_name, "%s", path);
    return load_picture(editor);
}
