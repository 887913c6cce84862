// Font pictures drawn as the editor draws its font panel: the font list
// prepares the image, draw_text puts the line on the 640x480 display (a
// memory screen here, see headless_device.cpp), and the drawn rows are
// copied out through the palette into a PNG file.
#include "fontmaker/preview.h"

#include <allegro.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

std::string start_display() {
    // Allegro stays installed from the first picture to the end of the run.
    if (system_driver == nullptr) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return "Allegro could not start";
        set_color_depth(8);
    }
    open_display(-1, EDITOR_DISPLAY_MODE);
    if (!display_is_open()) return "no memory for the drawing screen";
    clear_font_list();
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n));
    return {};
}

// A font file's bytes, or its real size alone when that is more than the
// editor loads.
struct FontFile {
    std::vector<uint8_t> bytes;
    size_t size = 0;
    std::string error;
};

FontFile read_font_file(const std::string& path) {
    FontFile font;
    // Any size is opened, so that a file too large is told with its size.
    Result<File> opened = open_for_reading(path, ANY_SIZE);
    if (!opened) {
        font.error = opened.problem().message();
        return font;
    }
    std::FILE* file = opened->get();
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        font.error = "cannot read " + path + ": " + std::strerror(errno);
        return font;
    }
    font.size = static_cast<size_t>(info.st_size);
    if (font.size > LARGEST_FONT_FILE) return font;
    std::vector<uint8_t> chunk(4096);
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0 &&
           font.bytes.size() <= LARGEST_FONT_FILE)
        font.bytes.insert(font.bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    if (std::ferror(file) != 0) font.error = "cannot read " + path;
    font.size = std::max(font.size, font.bytes.size());
    return font;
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

std::string write_png(const Picture& picture, const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const Result<void> written = write_operand(path, [&](std::FILE* file) -> Result<void> {
        if (png_image_write_to_stdio(&image, file, 0, picture.rgb.data(), 0, nullptr)) return {};
        return Problem{"", "", image.message};
    });
    return written ? std::string{} : written.problem().message();
}

// Lists a font file as the editor's Load Font would; returns its index.
struct Listed {
    int index = -1;
    std::vector<uint8_t> image;   // the font list reads it while listed
    std::string error;
};

Listed list_font_file(const std::string& path) {
    Listed listed;
    const FontFile file = read_font_file(path);
    listed.error = file.error;
    if (!listed.error.empty()) return listed;
    EditorImage image = editor_font_image(file.bytes, file.size);
    if (!image.error.empty()) {
        listed.error = path + " " + image.error;
        return listed;
    }
    listed.image = std::move(image.image);
    listed.index = add_font(gfx->current_handle, listed.image.data(), listed.image.size());
    if (listed.index < 0)
        listed.error = path + " is not a GEM font: the editor's font list refuses it";
    return listed;
}

// A font's name in the gallery: its file name in Latin-1 (a character
// outside it as '?'), cut to GALLERY_LABEL_LENGTH with "..." at the end.
std::string gallery_label(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem();
    Latin1Text label = latin1_from_utf8(stem);
    if (!label.ok()) {
        label.text.clear();
        for (char c : stem) label.text += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    if (label.text.size() > GALLERY_LABEL_LENGTH)
        label.text = label.text.substr(0, GALLERY_LABEL_LENGTH - 3) + "...";
    return label.text;
}

int listed_width(int index, const std::string& text) {
    return text_line_width(listed_font(static_cast<int16_t>(index)), text.c_str());
}

}   // namespace

Latin1Text latin1_from_utf8(std::string_view utf8) {
    Latin1Text result;
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        const std::optional<char32_t> character = next_utf8(utf8, at);
        if (!character) {
            result.error = "the text is not UTF-8";
            return result;
        }
        if (*character > GEM_HIGHEST_CODE) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*character));
            result.error = "the text holds " + std::string(code) + " (" +
                           std::string(utf8.substr(start, at - start)) +
                           "), which is not in Latin-1";
            return result;
        }
        result.text += static_cast<char>(*character);
    }
    return result;
}

EditorImage editor_font_image(std::span<const uint8_t> file, size_t file_size) {
    EditorImage result;
    file_size = std::max(file_size, file.size());
    if (file_size > LARGEST_FONT_FILE) {
        result.error = "is " + std::to_string(file_size) + " bytes, more than the editor loads (" +
                       std::to_string(LARGEST_FONT_FILE) + ")";
        return result;
    }
    result.image = font_image_from_file(file);
    if (result.image.empty()) result.error = "is not a GEM font: it is too short for the header";
    return result;
}

std::string write_preview(const std::string& font_path, const std::string& png_path,
                          const std::string& text) {
    // The pictures are drawn on a workstation of the preview's own.
    const Workstation workstation;
    std::string error = start_display();
    if (!error.empty()) return error;
    Listed listed = list_font_file(font_path);
    if (!listed.error.empty()) return listed.error;
    const int width = listed_width(listed.index, text);
    if (width == 0) return "the font has none of the text's characters";
    Picture picture;
    picture.width = std::min(width + 2 * MARGIN, static_cast<int>(gfx->screen_width));
    add_margin_rows(picture, MARGIN);
    draw_band({{listed.index, MARGIN, text}}, picture);
    add_margin_rows(picture, MARGIN);
    return write_png(picture, png_path);
}

std::string write_gallery(const std::vector<std::string>& font_paths, const std::string& png_path,
                          const std::string& text) {
    // The pictures are drawn on a workstation of the preview's own.
    const Workstation workstation;
    std::string error = start_display();
    if (!error.empty()) return error;
    size_t longest_label = 0;
    for (const std::string& path : font_paths)
        longest_label = std::max(longest_label, gallery_label(path).size());
    const Font& label_font = listed_font(LABEL_FONT);
    const int sample_x = MARGIN + static_cast<int>(longest_label + 2) * label_font.widest_cell();

    // One font at a time: the list holds only a few beside the built-in ones.
    int widest = 0;
    for (const std::string& path : font_paths) {
        Listed listed = list_font_file(path);
        if (!listed.error.empty()) return listed.error;
        widest = std::max(widest, listed_width(listed.index, text));
        remove_font(gfx->current_handle, static_cast<int16_t>(listed.index));
    }
    Picture picture;
    picture.width = std::min(sample_x + widest + MARGIN, static_cast<int>(gfx->screen_width));
    add_margin_rows(picture, MARGIN);
    for (const std::string& path : font_paths) {
        Listed listed = list_font_file(path);
        if (!listed.error.empty()) return listed.error;
        draw_band({{LABEL_FONT, MARGIN, gallery_label(path)}, {listed.index, sample_x, text}},
                  picture);
        add_margin_rows(picture, ROW_GAP);
        remove_font(gfx->current_handle, static_cast<int16_t>(listed.index));
    }
    return write_png(picture, png_path);
}
