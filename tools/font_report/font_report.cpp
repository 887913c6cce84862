// Figures behind the font maker's choices, printed as tables:
//
//   font_report hinting [FONT_DIR]   faults of each hinting at each size
//   font_report widths [FONT_DIR]    line widths against FreeType's advances,
//                                    and DejaVu Sans Mono's cells at 8-48 px
//   font_report cost FILE...         time and memory of converting each file
//                                    (at --size 255, codes 0-255), one process each
//
// FONT_DIR holds the DejaVu faces (default /usr/share/fonts/truetype/dejavu).
//
// Hinting faults are counted on the glyphs the font maker makes, against the
// same glyph drawn without hinting at eight times the size: a letter or
// digit is broken when its strokes differ (8-connected ink parts, enclosed
// holes, and its stems: the ink runs across the rows a third and two thirds
// up its x-height, or capital height); a letter pair of the
// pangram is uneven when the gap between the two inks is off by 1.5 pixels
// or more from the outline's gap; a glyph is blank when it has no pixel.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fontmaker/convert.h"

namespace {

constexpr const char* DEFAULT_DIR = "/usr/share/fonts/truetype/dejavu";
constexpr const char* PANGRAM = "Sphinx of black quartz, judge my vow";
constexpr int REFERENCE_SCALE = 8;
constexpr double UNEVEN_GAP = 1.5;
constexpr std::array<Hinting, 4> MODES = {Hinting::auto_hinter, Hinting::font, Hinting::light,
                                          Hinting::none};

struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<size_t>(y * width + x)];
    }
};

Bitmap bitmap_of(const Glyph& g) { return {g.width, g.height, g.ink}; }

// Connected regions of cells equal to `value`; for the background, regions
// touching the border (the outside) are not counted.
int regions(const Bitmap& b, bool value) {
    std::vector<uint8_t> seen(b.ink.size(), 0);
    int count = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            if (b.at(x, y) != value || seen[static_cast<size_t>(y * b.width + x)]) continue;
            bool outside = false;
            std::vector<std::pair<int, int>> stack{{x, y}};
            seen[static_cast<size_t>(y * b.width + x)] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Ink joins in 8 directions, background in 4.
                        if ((dx == 0 && dy == 0) || (!value && dx != 0 && dy != 0)) continue;
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) {
                            outside = true;
                            continue;
                        }
                        const size_t at = static_cast<size_t>(ny * b.width + nx);
                        if (b.at(nx, ny) != value || seen[at]) continue;
                        seen[at] = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            if (value || !outside) ++count;
        }
    return count;
}

int runs(const Bitmap& b, bool across_row, int line) {
    int count = 0;
    bool previous = false;
    const int length = across_row ? b.width : b.height;
    for (int i = 0; i < length; ++i) {
        const bool ink = across_row ? b.at(i, line) : b.at(line, i);
        if (ink && !previous) ++count;
        previous = ink;
    }
    return count;
}

// Ink runs across the row `height` rows above the baseline of a glyph whose
// top row is `top` rows above it.
int runs_at(const Bitmap& b, int top, int height) { return runs(b, true, top - 1 - height); }

// A glyph's strokes: 8-connected ink parts, enclosed holes, and its stems,
// the ink runs across the rows at a third and two thirds of `x_height`
// (the x-height for small letters, the capitals' height for the rest).
std::array<int, 4> strokes(const Glyph& g, int x_height) {
    const Bitmap b = bitmap_of(g);
    return {regions(b, true), regions(b, false), runs_at(b, g.top, x_height / 3),
            runs_at(b, g.top, 2 * x_height / 3)};
}

struct Faults {
    int broken = 0, uneven = 0, blank = 0;
    std::string which;   // the broken glyphs, with FONT_REPORT_SHOW set
    int total() const { return broken + uneven + blank; }
};

// Glyph of a code through the font maker at the size set; none where it
// cannot be drawn.
Glyph drawn(FontSource& source, int code) {
    const Result<SourceGlyph> glyph = render_glyph(source, code);
    return glyph ? glyph->glyph : Glyph{};
}

// Glyph of a code through the font maker at a size and hinting; none where
// the face has no such size.
Glyph made(FontSource& source, int size, Hinting hinting, int code) {
    if (!set_source_size(source, size, true, hinting)) return {};
    return drawn(source, code);
}

Faults hinting_faults(const std::string& path, int size, Hinting hinting) {
    Faults faults;
    Result<FontSource> opened = open_font_source(path);
    if (!opened) return faults;
    FontSource& source = *opened;
    std::vector<Glyph> small(256), large(256);
    std::string codes;
    for (int c = '0'; c <= '9'; ++c) codes += static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) codes += static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) codes += static_cast<char>(c);
    for (char ch : codes + PANGRAM + "xH") {
        const auto code = static_cast<unsigned char>(ch);
        small[code] = made(source, size, hinting, code);
        large[code] = made(source, size * REFERENCE_SCALE, Hinting::none, code);
    }
    auto height_for = [](const std::vector<Glyph>& glyphs, int code) {
        return glyphs[code >= 'a' && code <= 'z' ? 'x' : 'H'].top;
    };
    for (char ch : codes) {
        const auto code = static_cast<unsigned char>(ch);
        if (!small[code].inked()) {
            ++faults.blank;
            continue;
        }
        const auto a = strokes(small[code], height_for(small, code));
        const auto r = strokes(large[code], height_for(large, code));
        if (a == r) continue;
        ++faults.broken;
        if (std::getenv("FONT_REPORT_SHOW")) {
            faults.which += static_cast<char>(code);
            faults.which += "(";
            for (int v : a) faults.which += std::to_string(v);
            faults.which += ":";
            for (int v : r) faults.which += std::to_string(v);
            faults.which += ")";
        }
    }
    // Gaps between neighbouring letters, as the font maker's cells set them
    // and as the outlines do.
    const std::string text = PANGRAM;
    double pen = 0, reference_pen = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]),
                   b = static_cast<unsigned char>(text[i + 1]);
        const Slot slot = glyph_slot(small[a], 0);
        const double next_pen = pen + slot.width;
        const double reference_next =
            reference_pen + static_cast<double>(large[a].advance) / REFERENCE_SCALE;
        if (a != ' ' && b != ' ' && small[a].inked() && small[b].inked()) {
            const Slot next = glyph_slot(small[b], 0);
            const double gap = (next_pen + next.ink_x) - (pen + slot.ink_x + small[a].width);
            const double reference_gap =
                (reference_next + static_cast<double>(large[b].left) / REFERENCE_SCALE) -
                (reference_pen +
                 static_cast<double>(large[a].left + large[a].width) / REFERENCE_SCALE);
            if (std::fabs(gap - reference_gap) >= UNEVEN_GAP) ++faults.uneven;
        }
        pen = next_pen;
        reference_pen = reference_next;
    }
    return faults;
}

int report_hinting(const std::string& dir) {
    const char* faces[] = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"};
    std::printf(
        "Hinting faults, DejaVu Sans + Serif + Sans Mono: broken letters and digits / uneven\n"
        "pairs of \"%s\" / blank glyphs (the fewest in all wins; ties go to the face's own)\n\n",
        PANGRAM);
    std::printf("%5s", "size");
    for (Hinting mode : MODES) std::printf("  %-14s", hinting_name(mode));
    std::printf("  %-8s %s\n", "fewest", "default");
    for (int size : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 24}) {
        std::printf("%5d", size);
        Hinting best = Hinting::font;
        int best_total = 1 << 30;
        for (Hinting mode : MODES) {
            Faults sum;
            for (const char* face : faces) {
                const Faults f = hinting_faults(dir + "/" + face, size, mode);
                sum.broken += f.broken;
                sum.uneven += f.uneven;
                sum.blank += f.blank;
                if (!f.which.empty())
                    std::fprintf(stderr, "%d %s %s: %s\n", size, hinting_name(mode), face,
                                 f.which.c_str());
            }
            char cell[32];
            std::snprintf(cell, sizeof cell, "%d/%d/%d = %d", sum.broken, sum.uneven, sum.blank,
                          sum.total());
            std::printf("  %-14s", cell);
            if (sum.total() < best_total || (sum.total() == best_total && mode == Hinting::font)) {
                best_total = sum.total();
                best = mode;
            }
        }
        std::printf("  %-8s %s\n", hinting_name(best), hinting_name(hinting_for_size(size)));
    }
    return 0;
}

int report_widths(const std::string& dir) {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    struct Line {
        const char* text;
        std::vector<int> sizes;
    };
    const Line lines[] = {{"AVAVA VVV", {12}}, {PANGRAM, {8, 13, 20}}};
    const char* faces[] = {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf",
                           "DejaVuSans-Oblique.ttf", "DejaVuSerif-Italic.ttf"};
    std::printf(
        "Line widths: the font maker's cells against FreeType's advance sum at the same "
        "hinting\n\n");
    std::printf("%-24s %4s %-8s %8s %8s %7s  %s\n", "face", "size", "hinting", "cells", "FreeType",
                "off", "text");
    double worst = 0;
    for (const char* face_name : faces) {
        const std::string path = dir + "/" + face_name;
        Result<FontSource> opened = open_font_source(path);
        if (!opened) continue;
        FT_Face face = nullptr;
        FT_New_Face(library, path.c_str(), 0, &face);
        for (const Line& line : lines)
            for (int size : line.sizes) {
                if (!set_source_size(*opened, size, true)) continue;
                FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
                int cells = 0;
                long advances = 0;
                for (const char* p = line.text; *p; ++p) {
                    const auto code = static_cast<unsigned char>(*p);
                    cells += glyph_slot(drawn(*opened, code), 0).width;
                    FT_Load_Char(face, code, freetype_load_flags(opened->hinting));
                    advances += (face->glyph->advance.x + 32) >> 6;
                }
                const double off =
                    100.0 * static_cast<double>(cells - advances) / static_cast<double>(advances);
                worst = std::max(worst, std::fabs(off));
                std::printf("%-24s %4d %-8s %8d %8ld %+6.1f%%  %s\n", face_name, size,
                            hinting_name(opened->hinting), cells, advances, off, line.text);
            }
        FT_Done_Face(face);
    }
    std::printf("\nlargest difference: %.1f%%\n\n", worst);

    // Monospaced: every printable Latin-1 cell of DejaVu Sans Mono alike.
    const std::string mono = dir + "/DejaVuSansMono.ttf";
    Result<FontSource> opened = open_font_source(mono);
    if (opened) {
        std::printf("DejaVu Sans Mono, codes 32-126 and 160-255: cell widths at each size\n");
        int monospaced = 0, sizes = 0;
        for (int size = 8; size <= 48; ++size) {
            if (!set_source_size(*opened, size, true)) continue;
            int least = 1 << 20, most = 0;
            for (int code = 32; code < 256; ++code) {
                if (is_control_code(code)) continue;
                const int width = glyph_slot(drawn(*opened, code), 0).width;
                least = std::min(least, width);
                most = std::max(most, width);
            }
            ++sizes;
            if (least == most) ++monospaced;
            std::printf(
                "  %2d px (%s): %d%s\n", size, hinting_name(opened->hinting), least,
                least == most ? "" : (" to " + std::to_string(most) + ": NOT monospaced").c_str());
        }
        std::printf("monospaced at %d of %d sizes\n", monospaced, sizes);
    }
    FT_Done_FreeType(library);
    return 0;
}

// Converts each file in a child process at the largest size and range and
// reports the child's time and peak memory.
int report_cost(int count, char** files) {
    std::printf("%-48s %7s %7s %9s  %s\n", "file", "user s", "sys s", "peak KB", "result");
    double worst_time = 0;
    long worst_memory = 0;
    for (int i = 0; i < count; ++i) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_ends[0]);
            ConvertOptions options;
            options.input = files[i];
            options.size = LARGEST_SIZE;
            options.size_given = true;
            options.first = 0;
            options.last = 255;
            const Result<MadeFont> result = convert_font(options);
            const std::string line = result ? "made" : result.problem().message();
            if (write(pipe_ends[1], line.data(), std::min<size_t>(line.size(), 200)) < 0) _exit(1);
            _exit(0);
        }
        close(pipe_ends[1]);
        char message[201] = {};
        const ssize_t got = read(pipe_ends[0], message, 200);
        close(pipe_ends[0]);
        if (got < 0) message[0] = '\0';
        int status = 0;
        struct rusage usage {};
        wait4(child, &status, 0, &usage);
        const double user = static_cast<double>(usage.ru_utime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
        const double system = static_cast<double>(usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
        worst_time = std::max(worst_time, user + system);
        worst_memory = std::max(worst_memory, usage.ru_maxrss);
        std::string name = files[i];
        if (name.size() > 48) name = "..." + name.substr(name.size() - 45);
        std::printf("%-48s %7.3f %7.3f %9ld  %.60s\n", name.c_str(), user, system, usage.ru_maxrss,
                    message);
    }
    std::printf("\nslowest %.3f s of processor, largest peak %ld KB (%d files)\n", worst_time,
                worst_memory, count);
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "hinting") return report_hinting(argc > 2 ? argv[2] : DEFAULT_DIR);
    if (what == "widths") return report_widths(argc > 2 ? argv[2] : DEFAULT_DIR);
    if (what == "cost" && argc > 2) return report_cost(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: font_report hinting|widths [FONT_DIR] | cost FILE...\n");
    return 2;
}
