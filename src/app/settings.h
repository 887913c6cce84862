// Settings kept between runs, in a small text file: the fonts added with
// Load Font, which come back at the next start. The file is
// $XDG_CONFIG_HOME/caption/settings (~/.config/caption/settings when the
// variable is unset), one "font=PATH" line a font, PATH absolute, "#"
// comments and blank lines; any other line is dropped when the file is next
// written. Two programs adding fonts at once take turns: each reads, changes
// and writes the file holding a lock on "settings.lock" beside it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/problem.h"
#include "gfx/font.h"

// The most fonts the file lists: as many as the font list has room for
// beside the built-in ones. A new font beyond them pushes out the oldest.
constexpr size_t REMEMBERED_FONTS = FONT_LIST_SIZE - BUILTIN_FONT_COUNT;

// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// The font paths the file lists, oldest first; none when it cannot be read.
std::vector<std::string> read_remembered_fonts(const std::string& path);
// Adds font (an absolute path) to the file's list unless it is there,
// making the folder if need be. A Problem when the lock cannot be had, the
// file cannot be written, or something is there that cannot be read whole
// (it is left as it is).
Result<void> add_remembered_font(const std::string& path, const std::string& font);

// Remembers the font file name (in the working directory) in the settings
// file. The font is loaded all the same when this fails; Load Font tells
// the user the first time in a run (Editor::told_fonts_forgotten).
Result<void> remember_font(const char* name);

// Adds every font the settings file lists through add (which draws each
// font's sample and says whether the font was added); one that has gone or
// no longer loads is skipped without a word. Returns how many were added.
using FontAdder = std::function<bool(const char* name)>;
int restore_remembered_fonts(const FontAdder& add);
