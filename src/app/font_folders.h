// Where Load Font first opens: the start folder when it holds a font, else
// the machine's fonts, so that a user who started elsewhere is not left in
// a folder with nothing to take.
#pragma once
#include <string>

#include "filesel/file_selector.h"

struct Folders;

// The ready fonts installed with the program, from the folder the program
// lies in (bin/ of an install), and the system's fonts, which lie in
// subfolders by kind (truetype/dejavu/...).
constexpr const char* READY_FONTS_FROM_PROGRAM = "../share/caption/fonts";
constexpr const char* SYSTEM_FONTS_FOLDER = "/usr/share/fonts";

struct MachineFontFolders {
    std::string ready;   // empty when the program's own place is unknown
    std::string system;
};
// The ready fonts' folder beside the running program, and the system's.
MachineFontFolders machine_font_folders();

// The folder Load Font opens in the first time: start when it holds a file
// of the lane's kinds, else the ready fonts' folder when it holds one, else
// the system's fonts' folder when it is there, else start.
std::string first_font_folder(const std::string& start, const SelectorLane& lane,
                              const MachineFontFolders& machine);
// Before the first Load Font (no font folder yet): the font folder set to
// first_font_folder from the start folder, when the start folder is known
// and the folder found is another and fits the buffer.
void find_first_font_folder(Folders& folders);
