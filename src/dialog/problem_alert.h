// The alert that tells the user of a failure, made from its Problem: the
// one form every layer that talks to the user tells a failure in.
#pragma once
#include <cstddef>

#include "device/problem.h"

// The name (UTF-8) as one alert line: in the screen's Latin-1
// (latin1_for_screen), shortened by its characters to the line's length
// with "..." in the middle, and with the characters that end an alert part
// ('|', ']') shown as '?'. Returns out.
char* alert_line_for(const char* name, char* out, size_t size);

// "[1][<headline>|<file>|<why>][OK]" under the title "File problem", the
// file cut to a line (no line for a Problem without a file) and the reason
// given two where one is too short.
void show_problem(const char* headline, const Problem& problem);
