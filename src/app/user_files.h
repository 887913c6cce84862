// The user's files: opening pictures and fonts for reading, which refuses
// anything but a regular file without ever blocking on it (a FIFO or a
// device), and the alerts that tell the user about a file, naming it and
// saying why.
#pragma once
#include <sys/stat.h>

#include <string>

#include "device/file_io.h"
#include "dialog/problem_alert.h"

// Opens name (in the working directory) for reading, of any size (the
// readers bound what they read themselves). Problems: open_for_reading's.
Result<File> open_user_file(const char* name);

// Whether the permission bits that apply to this user (as owner, group
// member or other) allow writing. The superuser's exemption is not taken:
// a file marked read-only is asked about whoever saves over it.
bool marked_writable(const struct stat& info);

// The headlines of the alerts about files.
constexpr const char* CANNOT_OPEN_PICTURE = "Can't open picture!";
constexpr const char* CANNOT_SAVE_PICTURE = "Can't save picture!";
constexpr const char* CANNOT_LOAD_FONT = "Can't load font!";

// The one alert that tells the user of a failure, from its Problem:
// show_problem's. A write refused for want of permission where the file's
// folder is what refuses it (the user can do nothing about the file itself)
// names the folder: "[1][<headline>|<file>|cannot write in|<folder>:|<why>][OK]".
void report_problem(const char* headline, const Problem& problem);
// "<name> is read-only. Replace it?" with Replace and Cancel, Cancel the
// default; true for Replace.
bool ask_about_read_only(const char* name);
