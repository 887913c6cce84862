// The command line: caption [--scale N | --fullscreen] [--verbose] [PICTURE],
// with --help and --version, read into a record before anything is started; and
// the opening of the picture it names.
#pragma once
#include <span>
#include <string>

#include "filesel/file_selector.h"

struct Editor;

enum class Action {
    run,           // start the program
    help,          // print the usage on standard output, exit 0
    version,       // print the version on standard output, exit 0
    usage_error,   // print error and the usage on standard error, exit 2
};

struct Options {
    Action action = Action::run;
    int scale = 0;   // 0: the largest that fits the desktop
    bool fullscreen = false;
    bool verbose = false;   // the picture library's warnings on standard error
    std::string picture;    // empty: the selector asks for one
    std::string error;      // what was wrong, for Action::usage_error
};

// The exit status of a usage error.
constexpr int USAGE_ERROR_STATUS = 2;

// args: the arguments after the program's name. The first of --help and
// --version wins over everything after it; "--" ends the options.
Options parse_options(std::span<const char* const> args);
const char* usage_text();
const char* version_text();   // "caption VERSION"

// Splits path into an absolute folder ending in '/' (a relative path is
// taken from the working directory) and the file's name. False, leaving
// both alone, when the path ends in '/' or either part does not fit.
bool split_picture_path(const char* path, PathBuffer& dir, PathBuffer& name);

// Loads the picture named on the command line into the editor: its folder
// becomes the picture folder and the working directory. Returns false, after the alert
// that says why, when it cannot be opened; the picture folder is then its
// folder if that could be entered, else empty (the selector starts from the
// working directory).
bool open_named_picture(Editor& editor, const char* path);
