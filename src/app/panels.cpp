#include "app/panels.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/caption_line.h"
#include "app/layout.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/user_files.h"
#include "dialog/alert.h"
#include "filesel/file_selector.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"

namespace {

// The built-in fonts' sample baselines, the rest of the list empty.
std::array<int16_t, FONT_LIST_SIZE> builtin_samples() {
    std::array<int16_t, FONT_LIST_SIZE> y{};
    std::copy(BUILTIN_SAMPLE_BASELINES.begin(), BUILTIN_SAMPLE_BASELINES.end(), y.begin());
    return y;
}

}  // namespace

int16_t font_count = BUILTIN_FONT_COUNT;
std::array<int16_t, FONT_LIST_SIZE> sample_y = builtin_samples();
std::array<uint8_t*, FONT_LIST_SIZE - BUILTIN_FONT_COUNT> loaded_fonts{};
int16_t current_font = 0;
int16_t first_colour = FIRST_PICTURE_COLOUR, last_colour = FIRST_PICTURE_COLOUR;
PathBuffer font_dir;
PathBuffer font_name;

namespace {

constexpr const char* FONT_LABEL = "Selected Font";

struct Image {
    uint8_t* bytes = nullptr;
    size_t size = 0;   // bytes that hold data from the file, header included
    const char* refused = nullptr;   // why there are no bytes
};

// Reads a font file into a newly allocated image; null bytes and the reason
// when the file cannot be read, is too large or too short for a header.
Image read_font_file(const char* name) {
    Image refused;
    File file = open_user_file(name, &refused.refused);
    if (!file) return refused;
    // One byte more than the largest font file tells a larger one.
    std::vector<uint8_t> bytes(LARGEST_FONT_FILE + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    if (std::ferror(file.get())) return {nullptr, 0, std::strerror(errno)};
    if (bytes.size() > LARGEST_FONT_FILE) return {nullptr, 0, FONT_TOO_LARGE};
    const std::vector<uint8_t> image = font_image_from_file(bytes);
    if (image.empty()) return {nullptr, 0, NOT_A_FONT};
    auto* block = static_cast<uint8_t*>(std::malloc(image.size()));
    if (!block) return {nullptr, 0, std::strerror(ENOMEM)};
    std::memcpy(block, image.data(), image.size());
    return {block, image.size(), nullptr};
}

void draw_marker(int16_t colour, const char* mark) {
    draw_text(current_handle, (colour % swatch::columns) * swatch::width + swatch::mark_dx,
              swatch::top + (colour / swatch::columns) * swatch::height + swatch::mark_baseline, mark);
}

}  // namespace

void load_font() {
    if (font_count >= FONT_LIST_SIZE) {
        show_alert(1, FONT_LIST_FULL_ALERT);
        return;
    }
    // Should the directory be gone, the selector starts from the current one.
    [[maybe_unused]] int moved = chdir(font_dir[0] ? font_dir : start_dir);
    std::strcpy(font_name, "*.fnt");
    int16_t ok = 0;
    select_file(font_dir, font_name, &ok, "Pick a font");
    if (!ok) return;
    const char* reason = nullptr;
    if (chdir(font_dir) != 0)
        reason = std::strerror(errno);
    else if (add_font_file(font_name, &reason) >= 0) {
        remember_font(font_name);
        return;
    }
    report_file_problem("Can't load font!", font_name, reason);
}

int16_t add_font_file(const char* name, const char** reason) {
    const char* ignored = nullptr;
    const char*& why = reason ? *reason : ignored;
    if (font_count >= FONT_LIST_SIZE) {
        why = "the font list is full";
        return -1;
    }
    Image image = read_font_file(name);
    if (!image.bytes) {
        why = image.refused;
        return -1;
    }
    // The font list refuses a malformed image and leaves everything as it was.
    int16_t n = add_font(current_handle, image.bytes, image.size);
    if (n < 0) {
        std::free(image.bytes);
        why = NOT_A_FONT;
        return -1;
    }
    // A sample whose baseline falls below the panel could not be picked.
    const int baseline = sample_y[font_count - 1] + listed_font(n).strike_rows();
    if (baseline > FONT_PANEL_ZONE.y2) {
        remove_font(current_handle, n);
        std::free(image.bytes);
        why = FONT_TOO_TALL;
        return -1;
    }
    // n equals font_count: the editor's list and the font list grow together.
    loaded_fonts[font_count - BUILTIN_FONT_COUNT] = image.bytes;
    sample_y[font_count] = static_cast<int16_t>(baseline);
    ++font_count;

    select_font(current_handle, n);
    set_cursor(CURSOR_HIDE);
    set_text_colour(current_handle, 1);
    draw_text(current_handle, SAMPLE_X, sample_y[n], SAMPLE_TEXT);
    set_text_colour(current_handle, first_colour);
    set_cursor(CURSOR_SHOW);
    return n;
}

int16_t text_width(const char* text) {
    if (current_font >= font_list_count()) return 0;
    const Font& font = listed_font(current_font);
    const int first = font.first_char(), last = font.last_char();
    int width = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Characters the font lacks (codes 128 and up among them, as signed
        // bytes) are left out of the drawing and count for nothing.
        const int c = static_cast<signed char>(*p);
        if (c < first || c > last) continue;
        width += font.offset(c - first + 1) - font.offset(c - first);
    }
    // A font's glyphs may be wider in all than a 16-bit width holds.
    return static_cast<int16_t>(std::min(width, int{INT16_MAX}));
}

void choose_font(int16_t n) {
    caption_box.x1 = caption[0] ? 0 : LABEL_X;
    caption_box.x2 = static_cast<int16_t>(LABEL_X - 1 + text_width(FONT_LABEL));
    fill_rect(current_handle, caption_box);

    current_font = n;
    select_font(current_handle, n);
    const Font& font = listed_font(current_font_index);
    caption_height = font.strike_rows();
    caption_box.y1 = static_cast<int16_t>(CAPTION_BASELINE - font.top_distance());
    caption_box.y2 = static_cast<int16_t>(caption_box.y1 + caption_height - 1);

    set_text_colour(current_handle, first_colour);
    if (caption[0]) {
        caption_width = text_width(caption);
        draw_caption();
    } else {
        draw_font_label();
    }
}

void draw_font_label() {
    draw_text(current_handle, LABEL_X, CAPTION_BASELINE, FONT_LABEL);
}

int16_t font_at(int16_t y) {
    int16_t i = font_count;
    while (i > 0 && y <= sample_y[i - 1]) --i;
    return i;
}

void draw_swatch(int16_t colour) {
    Corners box;
    box.x1 = static_cast<int16_t>((colour % swatch::columns) * swatch::width);
    box.y1 = static_cast<int16_t>(swatch::top + (colour / swatch::columns) * swatch::height);
    box.x2 = static_cast<int16_t>(box.x1 + swatch::width - 1);
    box.y2 = static_cast<int16_t>(box.y1 + swatch::height - 1);
    set_fill_colour(current_handle, colour);
    fill_rect(current_handle, box);
    set_fill_colour(current_handle, 0);
}

void pick_colour(int16_t colour, bool left) {
    select_font(current_handle, SMALL_FONT);
    set_text_colour(current_handle, 255);
    set_cursor(CURSOR_HIDE);
    if (left && colour != first_colour) {
        draw_swatch(first_colour);
        if (last_colour == first_colour) {
            last_colour = colour;
        } else if (colour > last_colour) {
            draw_swatch(last_colour);
            last_colour = colour;
        }
        set_text_colour(current_handle, 1);
        draw_marker(colour, "B");
        first_colour = colour;
    } else if (!left && colour != last_colour) {
        if (last_colour != first_colour) draw_swatch(last_colour);
        last_colour = colour > first_colour ? colour : first_colour;
        // An "E" below the run is drawn in colour 255, the "B" staying put.
        if (colour > first_colour) set_text_colour(current_handle, 1);
        draw_marker(colour, "E");
    }

    select_font(current_handle, current_font);
    set_text_colour(current_handle, first_colour);
    if (caption[0])
        draw_caption();
    else
        draw_font_label();
    set_cursor(CURSOR_SHOW);
}

void reset_panels() {
    font_count = BUILTIN_FONT_COUNT;
    sample_y = builtin_samples();
    for (uint8_t*& image : loaded_fonts) {
        std::free(image);
        image = nullptr;
    }
    current_font = 0;
    first_colour = last_colour = FIRST_PICTURE_COLOUR;
    font_dir[0] = '\0';
    font_name[0] = '\0';
}
