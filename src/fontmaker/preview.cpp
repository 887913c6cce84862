// Font pictures drawn as the editor draws its font panel: the font list
// prepares the image, draw_text puts the line on the 640x480 display (a
// memory screen here, see headless_device.cpp), and the drawn rows are
// copied out through the palette into a PNG file.
#include "fontmaker/preview.h"

#include <allegro.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "device/utf8.h"
#include "fontmaker/output.h"
#include "fontmaker/gem_font.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "gfx/workstation.h"
#include "gfx/text.h"

namespace {

constexpr int EDITOR_DISPLAY_MODE = 1;            // 640 x 480
constexpr int PAPER_COLOUR = 0, INK_COLOUR = 1;   // the font panel's white and black
constexpr int MARGIN = 4;
constexpr int ROW_GAP = 6;        // between the gallery's lines
constexpr int LABEL_FONT = 1;     // the built-in 8x16 font names the fonts
constexpr int SIX_BIT_MAX = 63;   // the palette's largest component

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Why a picture could not be drawn, where no file is at fault.
Problem cannot_draw(std::string why) { return Problem{"cannot draw", "", std::move(why)}; }

Result<void> start_display() {
    // Allegro stays installed from the first picture to the end of the run.
    if (system_driver == nullptr) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            return cannot_draw("Allegro could not start");
        set_color_depth(8);
    }
    open_display(-1, EDITOR_DISPLAY_MODE);
    if (!display_is_open()) return cannot_draw("no memory for the drawing screen");
    clear_font_list();
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n));
    return {};
}

// A palette entry as the screen shows it: the palette's 6-bit components
// spread over 0 to 255, so the paper is pure white.
void screen_colour(int index, uint8_t* out) {
    get_colour(index, out);
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>((out[i] >> 2) * 255 / SIX_BIT_MAX);
}

struct Line {
    int font = 0;
    int x = 0;
    std::string text;
};

// Draws the lines on one shared baseline and appends the band they cover
// to the picture.
void draw_band(const std::vector<Line>& lines, Picture& picture) {
    int above = 0, below = 0;
    for (const Line& line : lines) {
        const Font& font = listed_font(static_cast<int16_t>(line.font));
        above = std::max(above, static_cast<int>(font.top_distance()));
        below = std::max(below, font.strike_rows() - font.top_distance());
    }
    const int band = std::min(above + below, static_cast<int>(gfx->screen_height));
    set_fill_colour(gfx->current_handle, PAPER_COLOUR);
    fill_rect(gfx->current_handle, Corners{0, 0, static_cast<int16_t>(gfx->screen_width - 1),
                                           static_cast<int16_t>(gfx->screen_height - 1)});
    set_text_colour(gfx->current_handle, INK_COLOUR);
    for (const Line& line : lines) {
        select_font(gfx->current_handle, static_cast<int16_t>(line.font));
        draw_text(gfx->current_handle, line.x, above, line.text.c_str());
    }
    BITMAP* target = target_bitmap(gfx->current_handle);
    picture.rgb.resize(static_cast<size_t>(picture.width) *
                       static_cast<size_t>(picture.height + band) * 3);
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* out = &picture.rgb[(static_cast<size_t>(picture.height + y) *
                                             static_cast<size_t>(picture.width) +
                                         static_cast<size_t>(x)) *
                                        3];
            const int colour = x < target->w ? target->line[y][x] : PAPER_COLOUR;
            screen_colour(colour, out);
        }
    picture.height += band;
}

void add_margin_rows(Picture& picture, int rows) {
    uint8_t paper[3];
    screen_colour(PAPER_COLOUR, paper);
    for (int i = 0; i < rows * picture.width; ++i)
        picture.rgb.insert(picture.rgb.end(), paper, paper + 3);
    picture.height += rows;
}

Result<void> write_png(const Picture& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return write_operand(path, [&](std::FILE* file) -> Result<void> {
        if (png_image_write_to_stdio(&image, file, 0, picture.rgb.data(), 0, nullptr)) return {};
        return Problem{"", "", image.message};
    });
}

// A font file listed as the editor's Load Font lists it.
struct Listed {
    int index = -1;
    std::vector<uint8_t> image;   // the font list reads it while listed
};

Result<Listed> list_font_file(const std::string& path) {
    Result<std::vector<uint8_t>> image = read_font_image(path);
    if (!image) return std::move(image).problem();
    Listed listed;
    listed.image = std::move(image).value();
    listed.index = add_font(gfx->current_handle, listed.image.data(), listed.image.size());
    if (listed.index < 0) return Problem{CANNOT_LOAD_FONT_FILE, path, "the font list refuses it"};
    return listed;
}

// A font's name in the gallery: its file name in Latin-1 (a character
// outside it as '?'), cut to GALLERY_LABEL_LENGTH with "..." at the end.
std::string gallery_label(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem();
    Result<std::string> latin1 = latin1_from_utf8(stem);
    std::string label;
    if (latin1)
        label = std::move(latin1).value();
    else
        for (char c : stem) label += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    if (label.size() > GALLERY_LABEL_LENGTH)
        label = label.substr(0, GALLERY_LABEL_LENGTH - 3) + "...";
    return label;
}

int listed_width(int index, const std::string& text) {
    return text_line_width(listed_font(static_cast<int16_t>(index)), text.c_str());
}

}   // namespace

Result<std::string> latin1_from_utf8(std::string_view utf8) {
    std::string text;
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        const std::optional<char32_t> character = next_utf8(utf8, at);
        if (!character) return Problem{CANNOT_DRAW_TEXT, "", "it is not UTF-8"};
        if (*character > GEM_HIGHEST_CODE) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
            return Problem{CANNOT_DRAW_TEXT, "",
                           "it holds " + std::string(code) + " (" +
                               std::string(utf8.substr(start, at - start)) +
                               "), which is not in Latin-1"};
        }
        text += static_cast<char>(*character);
    }
    return text;
}

Result<void> write_preview(const std::string& font_path, const std::string& png_path,
                           const std::string& text) {
    // The pictures are drawn on a workstation of the preview's own.
    const Workstation workstation;
    if (Result<void> started = start_display(); !started) return started;
    Result<Listed> listed = list_font_file(font_path);
    if (!listed) return std::move(listed).problem();
    const int width = listed_width(listed->index, text);
    if (width == 0)
        return Problem{CANNOT_DRAW_TEXT, font_path, "the font has none of its characters"};
    Picture picture;
    picture.width = std::min(width + 2 * MARGIN, static_cast<int>(gfx->screen_width));
    add_margin_rows(picture, MARGIN);
    draw_band({{listed->index, MARGIN, text}}, picture);
    add_margin_rows(picture, MARGIN);
    return write_png(picture, png_path);
}

Result<void> write_gallery(const std::vector<std::string>& font_paths, const std::string& png_path,
                           const std::string& text) {
    // The pictures are drawn on a workstation of the preview's own.
    const Workstation workstation;
    if (Result<void> started = start_display(); !started) return started;
    size_t longest_label = 0;
    for (const std::string& path : font_paths)
        longest_label = std::max(longest_label, gallery_label(path).size());
    const Font& label_font = listed_font(LABEL_FONT);
    const int sample_x = MARGIN + static_cast<int>(longest_label + 2) * label_font.widest_cell();

    // One font at a time: the list holds only a few beside the built-in ones.
    int widest = 0;
    for (const std::string& path : font_paths) {
        Result<Listed> listed = list_font_file(path);
        if (!listed) return std::move(listed).problem();
        widest = std::max(widest, listed_width(listed->index, text));
        remove_font(gfx->current_handle, static_cast<int16_t>(listed->index));
    }
    Picture picture;
    picture.width = std::min(sample_x + widest + MARGIN, static_cast<int>(gfx->screen_width));
    add_margin_rows(picture, MARGIN);
    for (const std::string& path : font_paths) {
        Result<Listed> listed = list_font_file(path);
        if (!listed) return std::move(listed).problem();
        draw_band({{LABEL_FONT, MARGIN, gallery_label(path)}, {listed->index, sample_x, text}},
                  picture);
        add_margin_rows(picture, ROW_GAP);
        remove_font(gfx->current_handle, static_cast<int16_t>(listed->index));
    }
    return write_png(picture, png_path);
}
