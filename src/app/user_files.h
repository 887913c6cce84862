// The user's files: opening pictures and fonts for reading, which refuses
// anything but a regular file without ever blocking on it (a FIFO or a
// device), and the alerts that tell the user about a file, naming it and
// saying why.
#pragma once
#include "device/files.h"

constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

// Opens name (in the working directory) for reading. On failure returns null
// and points *reason at the system's reason ("Permission denied") or at
// NOT_A_REGULAR_FILE.
File open_user_file(const char* name, const char** reason);

// The name as one alert line: cut to the line's length with "..." at the
// end, and with the characters that end an alert part ('|', ']') shown as
// '?'. Returns out.
char* alert_line_for(const char* name, char* out, size_t size);

// "[1][<what>|<name>|<reason>][OK]".
void report_file_problem(const char* what, const char* name, const char* reason);
// "[2][<name>|<question>][<yes>|Cancel]" with Cancel the default; true for yes.
bool ask_about_file(const char* name, const char* question, const char* yes);
