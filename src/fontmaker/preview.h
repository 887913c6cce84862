// Pictures of GEM fonts drawn by the program's own font list and text
// output on a memory screen, written as PNG files: one line of text in one
// font, or a gallery of fonts with their names.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The editor's font panel sample.
constexpr const char* PREVIEW_SAMPLE_TEXT = "Fernhollow Expeditions";
// The gallery's sample, in UTF-8: capitals, descenders, digits and accents.
constexpr const char* GALLERY_SAMPLE_TEXT = "Fjord Caf\u00e9, 1984 \u00c5ngstr\u00f6m, jays";
// Gallery names longer than this are cut, so the samples keep their room.
constexpr size_t GALLERY_LABEL_LENGTH = 24;

// Text given in UTF-8 as the font list draws it, one byte a character in
// Latin-1; an error for malformed UTF-8 or a character outside Latin-1.
struct Latin1Text {
    std::string text;
    std::string error;
    bool ok() const { return error.empty(); }
};
Latin1Text latin1_from_utf8(std::string_view utf8);

// A font file's bytes as the editor's Load Font makes them into a font
// image: the 88-byte header, or the 84-byte one whose missing field the
// editor fills in. Empty where the editor refuses the file, with the reason
// in `error`, worded to follow the file's name.
struct EditorImage {
    std::vector<uint8_t> image;
    std::string error;
};
// `file_size` is the file's whole length where only part was read.
EditorImage editor_font_image(std::span<const uint8_t> file, size_t file_size = 0);

// Both draw Latin-1 text and return an error message, empty on success.
std::string write_preview(const std::string& font_path, const std::string& png_path,
                          const std::string& text);
std::string write_gallery(const std::vector<std::string>& font_paths, const std::string& png_path,
                          const std::string& text);
