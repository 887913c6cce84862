// Pictures of GEM fonts drawn by the program's own font list and text
// output on a memory screen, written as PNG files: one line of text in one
// font, or a gallery of fonts with their names.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The editor's font panel sample.
constexpr const char* PREVIEW_SAMPLE_TEXT = "Fernhollow Expeditions";

// A font file's bytes as the editor's Load Font makes them into a font
// image: the 88-byte header, or the 84-byte one whose missing field the
// editor fills in. Empty where the editor refuses the file, with the reason
// in `error`, worded to follow the file's name.
struct EditorImage {
    std::vector<uint8_t> image;
    std::string error;
};
EditorImage editor_font_image(std::span<const uint8_t> file);

// Both return an error message, empty on success.
std::string write_preview(const std::string& font_path, const std::string& png_path,
                          const std::string& text);
std::string write_gallery(const std::vector<std::string>& font_paths, const std::string& png_path);
