// Settings kept between runs, in a small text file: the fonts added with
// Load Font, which come back at the next start. The file is
// $XDG_CONFIG_HOME/caption/settings (~/.config/caption/settings when the
// variable is unset), one "font=PATH" line a font; other lines are kept.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/font.h"

// The most fonts the file lists: as many as the font list has room for
// beside the built-in ones. A new font beyond them pushes out the oldest.
constexpr size_t REMEMBERED_FONTS = FONT_LIST_SIZE - BUILTIN_FONT_COUNT;

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// The font paths the file lists, oldest first; none when it cannot be read.
std::vector<std::string> read_remembered_fonts(const std::string& path);
// Adds font (an absolute path) to the file's list unless it is there,
// making the folder if need be. False when the file cannot be written, or
// when something is there that cannot be read whole (it is left as it is).
bool add_remembered_font(const std::string& path, const std::string& font);

// Remembers the font file name (in the working directory) in the settings
// file. A file that cannot be written is left without a word: the font is
// loaded all the same.
void remember_font(const char* name);

// Adds every font the settings file lists through add (which draws each
// font's sample and says whether the font was added); one that has gone or
// no longer loads is skipped without a word. Returns how many were added.
using FontAdder = std::function<bool(const char* name)>;
int restore_remembered_fonts(const FontAdder& add);
