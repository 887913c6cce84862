// Pictures of GEM fonts drawn by the program's own font list and text
// output on a memory screen, written as PNG files: one line of text in one
// font, or a gallery of fonts with their names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/problem.h"

// The editor's font panel sample.
constexpr const char* PREVIEW_SAMPLE_TEXT = "Fernhollow Expeditions";
// The gallery's sample, in UTF-8: capitals, descenders, digits and accents.
constexpr const char* GALLERY_SAMPLE_TEXT = "Fjord Caf\u00e9, 1984 \u00c5ngstr\u00f6m, jays";
// Gallery names longer than this are cut, so the samples keep their room.
constexpr size_t GALLERY_LABEL_LENGTH = 24;

// The `what` of a text a picture cannot be drawn with.
constexpr const char* CANNOT_DRAW_TEXT = "cannot draw the text";

// Text given in UTF-8 as the font list draws it, one byte a character in
// Latin-1; a Problem (CANNOT_DRAW_TEXT) for malformed UTF-8 or a character
// outside Latin-1, which it names.
Result<std::string> latin1_from_utf8(std::string_view utf8);

// Both draw Latin-1 text in fonts read as the editor's Load Font reads them
// (read_font_image) into a PNG file written through write_operand. Problems:
// the font's, the output's, or CANNOT_DRAW_TEXT when the font has none of
// the text's characters.
Result<void> write_preview(const std::string& font_path, const std::string& png_path,
                           const std::string& text);
Result<void> write_gallery(const std::vector<std::string>& font_paths, const std::string& png_path,
                           const std::string& text);
