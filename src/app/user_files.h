// The user's files: opening pictures and fonts for reading, which refuses
// anything but a regular file without ever blocking on it (a FIFO or a
// device), and the alerts that tell the user about a file, naming it and
// saying why.
#pragma once
#include <sys/stat.h>

#include <string>

#include "device/file_io.h"

// Opens name (in the working directory) for reading, of any size (the
// readers bound what they read themselves). Problems: open_for_reading's.
Result<File> open_user_file(const char* name);

// Whether the permission bits that apply to this user (as owner, group
// member or other) allow writing. The superuser's exemption is not taken:
// a file marked read-only is asked about whoever saves over it.
bool marked_writable(const struct stat& info);
// The folder a save of name writes in (that of the file a link leads to),
// absolute where the working directory can be named.
std::string folder_of(const char* name);
// Whether the user may not create files in folder, or it is marked so.
bool folder_refuses_writing(const std::string& folder);

// The name as one alert line: shortened to the line's length with "..." in
// the middle, and with the characters that end an alert part ('|', ']')
// shown as '?'. Returns out.
char* alert_line_for(const char* name, char* out, size_t size);

// "[1][<what>|<name>|<reason>][OK]".
void report_file_problem(const char* what, const char* name, const char* reason);
// "[1][<what>|<name>|cannot write in|<folder>:|<reason>][OK]": a file that
// could be written but for its folder.
void report_folder_problem(const char* what, const char* name, const char* folder,
                           const char* reason);
// "[2][<name>|<question>][<yes>|Cancel]" with Cancel the default; true for yes.
bool ask_about_file(const char* name, const char* question, const char* yes);
// "<name> is read-only. Replace it?" with Replace and Cancel, Cancel the
// default; true for Replace.
bool ask_about_read_only(const char* name);
