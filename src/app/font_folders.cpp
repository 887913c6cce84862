/*
 * Finds the folder Load Font first opens. machine_font_folders places the ready fonts relative to
 * the running executable and names the system's fonts; first_font_folder tries start, then ready,
 * then system, in that order; find_first_font_folder stores the pick in Folders only while no font
 * folder is set yet.
 */
#include "app/font_folders.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/editor.h"

MachineFontFolders machine_font_folders() {
    std::error_code error;
    // /proc/self/exe is Linux's link to the running program; when it cannot be read, ready stays
    // empty and first_font_folder skips it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string ready;
    if (!error)
        ready = (program.parent_path() / READY_FONTS_FROM_PROGRAM).lexically_normal().string();
    return {ready, SYSTEM_FONTS_FOLDER};
}

std::string first_font_folder(const std::string& start, const SelectorLane& lane,
                              const MachineFontFolders& machine) {
    if (lane.finds_file_in(start)) return start;
    if (!machine.ready.empty() && lane.finds_file_in(machine.ready)) return machine.ready;
    std::error_code error;
    if (std::filesystem::is_directory(machine.system, error)) return machine.system;
    return start;
}

void find_first_font_folder(Folders& folders) {
    if (folders.font_dir[0] != '\0' || folders.start_dir[0] == '\0') return;
    const std::string found =
        first_font_folder(folders.start_dir, folders.font_lane, machine_font_folders());
    // The start folder is where the selector opens without a folder given.
    if (found != folders.start_dir && found.size() < sizeof folders.font_dir)
        std::memcpy(folders.font_dir, found.c_str(), found.size() + 1);
}
