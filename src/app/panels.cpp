#include "app/panels.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/font_folders.h"
#include "app/layout.h"
#include "app/made_fonts.h"
#include "app/settings.h"
#include "app/user_files.h"
#include "dialog/alert.h"
#include "dialog/input_dialog.h"
#include "filesel/file_selector.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/raster.h"
#include "gfx/text.h"

namespace {

constexpr const char* FONT_LABEL = "Selected Font";

struct Image {
    std::unique_ptr<uint8_t, FreeMemory> bytes;
    size_t size = 0;   // bytes that hold data from the file, header included
};

// Why a font cannot be added to a full list; name is the file, if any.
Problem font_list_full(const char* name) {
    return Problem{"", name,
                   "the font list is full (" + std::to_string(FONT_LIST_SIZE) + " fonts)"};
}

// The image in a newly allocated block, as the panels keep it.
Result<Image> block_of(const std::vector<uint8_t>& image) {
    std::unique_ptr<uint8_t, FreeMemory> block(static_cast<uint8_t*>(std::malloc(image.size())));
    if (!block) return system_problem("", "", ENOMEM);
    std::memcpy(block.get(), image.data(), image.size());
    return Image{std::move(block), image.size()};
}

// The image of the GEM font file name, or of a font made from another kind
// of font file at size pixels.
Result<Image> font_file_image(const char* name, int size, const WorkBound& bound) {
    if (size == 0) {
        Result<std::vector<uint8_t>> read = read_font_image(name);
        if (!read) return std::move(read).problem();
        return block_of(*read);
    }
    const BusyPointer busy;
    Result<std::vector<uint8_t>> made = make_font(name, size, bound);
    if (!made) return std::move(made).problem();
    Result<std::vector<uint8_t>> image = font_image_of(*made, name);
    if (!image) return std::move(image).problem();
    return block_of(*image);
}

// The last screen row of a font's cells on the given baseline.
int cells_bottom(int baseline, const Font& font) {
    return baseline - font.top_distance() + font.strike_rows() - 1;
}

void draw_marker(int16_t colour, const char* mark) {
    draw_text(gfx->current_handle, (colour % swatch::columns) * swatch::width + swatch::mark_dx,
              swatch::top + (colour / swatch::columns) * swatch::height + swatch::mark_baseline,
              mark);
}

// The baseline of the sample of a font just listed, or why the font cannot
// stay: a font taller than the caption line, or a sample reaching below the
// panel, where it could not be picked whole.
Result<int> sample_baseline(const Panels& panels, const Font& font) {
    if (font.strike_rows() > CAPTION_LINE_ROWS) return Problem{"", "", FONT_TOO_TALL_FOR_CAPTION};
    // The sample's cells begin below the last row of the sample above, so
    // drawing it keeps that sample's descenders; baselines keep their order,
    // which font_at relies on.
    const int above = panels.sample_y[panels.font_count - 1];
    const int baseline =
        std::max(above + 1,
                 cells_bottom(above, listed_font(panels.font_count - 1)) + 1 + font.top_distance());
    if (cells_bottom(baseline, font) > FONT_PANEL_ZONE.y2) return Problem{"", "", FONT_TOO_TALL};
    return baseline;
}

// ": N pixels fits", naming the largest size below size at which the font
// made from name would find room, or "" when none would.
std::string fitting_size(const Panels& panels, const char* name, int size, const WorkBound& bound) {
    const BusyPointer busy;
    const int fitting = largest_size_that_fits(
        name, size,
        [&panels, name](const std::vector<uint8_t>& file) {
            Result<std::vector<uint8_t>> image = font_image_of(file, name);
            if (!image) return false;
            const int16_t n = add_font(gfx->current_handle, image->data(), image->size());
            if (n < 0) return false;
            const bool fits = sample_baseline(panels, listed_font(n)).ok();
            remove_font(gfx->current_handle, n);
            return fits;
        },
        bound);
    return fitting > 0 ? ": " + std::to_string(fitting) + " pixels fits" : "";
}

}   // namespace

Panels::~Panels() {
    for (int16_t n = static_cast<int16_t>(font_count - 1); n >= BUILTIN_FONT_COUNT; --n)
        remove_font(gfx->current_handle, n);
}

void load_font(Editor& editor) {
    if (editor.panels.font_count >= FONT_LIST_SIZE) {
        report_problem(CANNOT_LOAD_FONT, font_list_full(""));
        return;
    }
    Folders& folders = editor.folders;
    find_first_font_folder(folders);
    // Should the directory be gone, the selector starts from the current one.
    [[maybe_unused]] int moved = chdir(folders.font_dir[0] ? folders.font_dir : folders.start_dir);
    std::strcpy(folders.font_name, FONT_PATTERN);
    int16_t ok = 0;
    select_file(folders.font_dir, folders.font_name, &ok, "Pick a font", folders.font_lane);
    if (!ok) return;
    if (chdir(folders.font_dir) != 0) {
        report_problem(CANNOT_LOAD_FONT, system_problem("", folders.font_name, errno));
        return;
    }
    const std::optional<int> size = ask_font_size(editor.panels, folders.font_name);
    if (!size) return;
    const Result<int16_t> added = add_font_file(editor, folders.font_name, *size);
    // The user's Escape while the font was made needs no alert.
    if (!added && added.problem().why == WORK_CANCELLED) return;
    if (!added) {
        report_problem(CANNOT_LOAD_FONT, added.problem());
        return;
    }
    const Result<void> remembered = remember_font(folders.font_name, *size);
    if (!remembered && !editor.told_fonts_forgotten) {
        editor.told_fonts_forgotten = true;
        report_problem("Fonts will not be remembered:", remembered.problem());
    }
}

std::optional<int> ask_font_size(Panels& panels, const char* name) {
    const FontFileKind kind = [name] {
        const BusyPointer busy;
        return font_file_kind(name);
    }();
    if (!kind.made) return 0;
    const int offered = offered_font_size(kind, panels.last_made_size);
    if (kind.strikes.size() == 1) return offered;
    std::string prompt = "Size in pixels";
    if (!kind.outline) {
        std::string list;
        for (int strike : kind.strikes) list += (list.empty() ? "" : " ") + std::to_string(strike);
        prompt += " (" + list + ")";
    }
    char title[ALERT_LINE_LENGTH + 1];
    alert_line_for(name, title, sizeof title);
    const int size =
        input_number(FONT_SIZE_DIGITS + 1, prompt.c_str(), offered, title, Initial::offered);
    // An empty answer, or 0, takes the question back.
    if (size <= 0) return std::nullopt;
    return size;
}

Result<int16_t> add_font_file(Editor& editor, const char* name, int size,
                              std::chrono::milliseconds limit) {
    Panels& panels = editor.panels;
    const auto refused = [name](const std::string& why) { return Problem{"", name, why}; };
    if (panels.font_count >= FONT_LIST_SIZE) return font_list_full(name);
    const WorkBound bound = font_making_bound(limit);
    Result<Image> read = font_file_image(name, size, bound);
    // Told as the font's own problem: the file Load Font named, and why.
    if (!read) return Problem{"", name, read.problem().why, read.problem().code};
    Image image = std::move(read).value();
    // The font list refuses a malformed image and leaves everything as it was.
    int16_t n = add_font(gfx->current_handle, image.bytes.get(), image.size);
    if (n < 0) return font_list_full(name);
    const Result<int> baseline = sample_baseline(panels, listed_font(n));
    if (!baseline) {
        remove_font(gfx->current_handle, n);
        if (size == 0) return refused(baseline.problem().why);
        return refused(baseline.problem().why + fitting_size(panels, name, size, bound));
    }
    // n equals font_count: the editor's list and the font list grow together.
    panels.loaded_fonts[panels.font_count - BUILTIN_FONT_COUNT] = std::move(image.bytes);
    // Where it came from, for a recipe: the file whole, and the size it was made at.
    char* whole = realpath(name, nullptr);
    panels.font_files[panels.font_count] = {whole ? whole : name, size};
    std::free(whole);
    panels.sample_y[panels.font_count] = static_cast<int16_t>(*baseline);
    ++panels.font_count;
    if (size > 0) panels.last_made_size = size;

    select_font(gfx->current_handle, n);
    set_cursor(CURSOR_HIDE);
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    draw_text(gfx->current_handle, SAMPLE_X, panels.sample_y[n], SAMPLE_TEXT);
    set_text_colour(gfx->current_handle, panels.first_colour);
    set_cursor(CURSOR_SHOW);
    return n;
}

int16_t text_width(const Panels& panels, const char* text) {
    if (panels.current_font >= font_list_count()) return 0;
    // A font's glyphs may be wider in all than a 16-bit width holds.
    return static_cast<int16_t>(
        std::min(text_line_width(listed_font(panels.current_font), text), int{INT16_MAX}));
}

void choose_font(Editor& editor, int16_t n) {
    Panels& panels = editor.panels;
    CaptionLine& line = editor.caption;
    line.box.x1 = line.text[0] ? 0 : LABEL_X;
    line.box.x2 = static_cast<int16_t>(LABEL_X - 1 + text_width(panels, FONT_LABEL));
    fill_rect(gfx->current_handle, line.box);

    panels.current_font = n;
    select_font(gfx->current_handle, n);
    const Font& font = listed_font(gfx->current_font_index);
    line.height = font.strike_rows();
    // Fonts taller than the line are refused when loaded; the others are
    // moved up or down to keep every row of their cells.
    int baseline = CAPTION_BASELINE;
    baseline -= std::max(0, cells_bottom(baseline, font) - CAPTION_LINE_BOTTOM);
    baseline += std::max(0, CAPTION_LINE_TOP - (baseline - font.top_distance()));
    line.baseline = static_cast<int16_t>(baseline);
    line.box.y1 = static_cast<int16_t>(baseline - font.top_distance());
    line.box.y2 = static_cast<int16_t>(line.box.y1 + line.height - 1);

    set_text_colour(gfx->current_handle, panels.first_colour);
    if (line.text[0]) {
        line.width = text_width(panels, line.text);
        draw_caption(editor);
    } else {
        draw_font_label(line);
    }
}

void draw_font_label(const CaptionLine& line) {
    const int16_t caption_colour = gfx->text_colour;
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    draw_text(gfx->current_handle, LABEL_X, line.baseline, FONT_LABEL);
    set_text_colour(gfx->current_handle, caption_colour);
}

int16_t font_at(const Panels& panels, int16_t y) {
    int16_t i = panels.font_count;
    while (i > 0 && y <= panels.sample_y[i - 1]) --i;
    return i;
}

void draw_swatch(int16_t colour) {
    Corners box;
    box.x1 = static_cast<int16_t>((colour % swatch::columns) * swatch::width);
    box.y1 = static_cast<int16_t>(swatch::top + (colour / swatch::columns) * swatch::height);
    box.x2 = static_cast<int16_t>(box.x1 + swatch::width - 1);
    box.y2 = static_cast<int16_t>(box.y1 + swatch::height - 1);
    set_fill_colour(gfx->current_handle, colour);
    fill_rect(gfx->current_handle, box);
    set_fill_colour(gfx->current_handle, 0);
}

void pick_colour(Editor& editor, int16_t colour, bool left) {
    int16_t& first_colour = editor.panels.first_colour;
    int16_t& last_colour = editor.panels.last_colour;
    select_font(gfx->current_handle, SMALL_FONT);
    set_text_colour(gfx->current_handle, 255);
    set_cursor(CURSOR_HIDE);
    if (left && colour != first_colour) {
        draw_swatch(first_colour);
        if (last_colour == first_colour) {
            last_colour = colour;
        } else if (colour > last_colour) {
            draw_swatch(last_colour);
            last_colour = colour;
        }
        set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
        draw_marker(colour, "B");
        first_colour = colour;
    } else if (!left && colour != last_colour) {
        if (last_colour != first_colour) draw_swatch(last_colour);
        last_colour = colour > first_colour ? colour : first_colour;
        // An "E" below the run is drawn in colour 255, the "B" staying put.
        if (colour > first_colour) set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
        draw_marker(colour, "E");
    }

    // A swatch drawn again lost its "O".
    draw_edge_mark(editor);
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, first_colour);
    if (editor.caption.text[0]) draw_caption(editor);
    set_cursor(CURSOR_SHOW);
}

void draw_edge_mark(const Editor& editor) {
    const int16_t colour = editor.caption.edge_colour;
    select_font(gfx->current_handle, SMALL_FONT);
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    draw_text(
        gfx->current_handle, (colour % swatch::columns) * swatch::width + swatch::edge_mark_dx,
        swatch::top + (colour / swatch::columns) * swatch::height + swatch::mark_baseline, "O");
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
}

namespace {

void erase_edge_mark(const Editor& editor) {
    // Only the mark's half of the swatch: a "B" or "E" there stays.
    const int16_t colour = editor.caption.edge_colour;
    const auto x = static_cast<int16_t>((colour % swatch::columns) * swatch::width);
    const auto y = static_cast<int16_t>(swatch::top + (colour / swatch::columns) * swatch::height);
    set_fill_colour(gfx->current_handle, colour);
    fill_rect(gfx->current_handle, {static_cast<int16_t>(x + swatch::edge_mark_dx), y,
                                    static_cast<int16_t>(x + swatch::width - 1),
                                    static_cast<int16_t>(y + swatch::height - 1)});
    set_fill_colour(gfx->current_handle, 0);
}

}   // namespace

void pick_edge_colour(Editor& editor, int16_t colour) {
    CaptionLine& line = editor.caption;
    set_cursor(CURSOR_HIDE);
    erase_edge_mark(editor);
    line.edge_colour = colour;
    draw_edge_mark(editor);
    if (line.text[0]) draw_caption(editor);
    set_cursor(CURSOR_SHOW);
}
