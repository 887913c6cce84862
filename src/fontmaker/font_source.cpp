// Font files opened for the font maker: gzip'd or plain bytes, handed to the
// PSF reader when they carry its magic number and to FreeType otherwise.
#include "fontmaker/font_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "fontmaker/files.h"

struct FreeTypeHandles {
    std::vector<uint8_t> bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    FreeTypeHandles() = default;
    FreeTypeHandles(const FreeTypeHandles&) = delete;
    FreeTypeHandles& operator=(const FreeTypeHandles&) = delete;
    ~FreeTypeHandles() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

constexpr size_t READ_CHUNK = 1u << 16;
// Letters whose feet stand on the baseline, to find a console font's baseline.
constexpr const char* BASELINE_LETTERS = "HXE0";
// Symbol fonts put their characters at U+F000 + code.
constexpr FT_ULong SYMBOL_AREA = 0xF000;
// Grey levels from this one up count as ink when a face gives grey pixels.
constexpr int GREY_INK = 128;

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file's bytes, unpacked when gzip'd (zlib reads plain files as they are).
std::string read_input(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string opened;
    const int fd = open_input(path, opened);
    if (fd < 0) return opened;
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
        close(fd);
        return "cannot open " + path + ": " + std::strerror(ENOMEM);
    }
    std::vector<uint8_t> chunk(READ_CHUNK);
    std::string error;
    for (;;) {
        const int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (got < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            error = code == Z_ERRNO ? "cannot read " + path + ": " + std::strerror(errno)
                                    : path + " is damaged: " + message;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > LARGEST_INPUT) {
            error = path + " is larger than " + std::to_string(LARGEST_INPUT >> 20) +
                    " MiB unpacked: not a font";
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
    // A gzip stream cut short reads as far as it goes, then flags the end.
    if (error.empty()) {
        int status = Z_OK;
        gzerror(file, &status);
        if (status == Z_BUF_ERROR) error = path + " is damaged: its gzip data ends early";
    }
    gzclose(file);
    return error;
}

bool row_inked(const Glyph& glyph, int row) {
    for (int c = 0; c < glyph.width; ++c)
        if (glyph.ink[static_cast<size_t>(row * glyph.width + c)]) return true;
    return false;
}

// Rows of ink: the first and one past the last, or {0, 0} for none.
std::pair<int, int> ink_rows(const Glyph& glyph) {
    int first = 0, end = 0;
    for (int r = 0; r < glyph.height; ++r)
        if (row_inked(glyph, r)) {
            if (end == 0) first = r;
            end = r + 1;
        }
    return {first, end};
}

// A console font does not say where its baseline is: it lies under the feet
// of the first of BASELINE_LETTERS the font draws, else a quarter up.
int console_ascent(const PsfFont& font) {
    for (const char* p = BASELINE_LETTERS; *p; ++p) {
        const int g = font.glyph_of_code[static_cast<size_t>(*p)];
        if (g < 0 || g >= font.glyph_count) continue;
        for (int r = font.height - 1; r >= 0; --r)
            for (int c = 0; c < font.width; ++c)
                if (font.ink(g, c, r)) return r + 1;
    }
    return font.height - font.height / 4;
}

Glyph console_glyph(const FontSource& source, int g) {
    const PsfFont& font = source.psf;
    Glyph glyph;
    glyph.advance = glyph.width = font.width;
    glyph.height = font.height;
    glyph.top = source.psf_ascent;
    glyph.ink.resize(static_cast<size_t>(font.width * font.height));
    for (int r = 0; r < font.height; ++r)
        for (int c = 0; c < font.width; ++c)
            glyph.ink[static_cast<size_t>(r * font.width + c)] = font.ink(g, c, r) ? 1 : 0;
    return glyph;
}

std::string copy_bitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height), 0);
    const size_t stride = static_cast<size_t>(std::abs(bitmap.pitch));
    for (int r = 0; r < glyph.height; ++r) {
        // A negative pitch stores the rows bottom first.
        const size_t line = static_cast<size_t>(bitmap.pitch >= 0 ? r : glyph.height - 1 - r);
        const uint8_t* row = bitmap.buffer + line * stride;
        for (int c = 0; c < glyph.width; ++c) {
            bool ink = false;
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_MONO: ink = row[c >> 3] & (0x80 >> (c & 7)); break;
                case FT_PIXEL_MODE_GRAY: ink = row[c] >= GREY_INK; break;
                case FT_PIXEL_MODE_BGRA: ink = row[4 * c + 3] >= GREY_INK; break;
                default: return "its glyphs come in a pixel format the font maker does not read";
            }
            glyph.ink[static_cast<size_t>(r * glyph.width + c)] = ink ? 1 : 0;
        }
    }
    return {};
}

FT_UInt glyph_index(FT_Face face, int code) {
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, SYMBOL_AREA + static_cast<FT_ULong>(code));
    return index;
}

std::string open_with_freetype(FontSource& source, std::vector<uint8_t> bytes) {
    auto handles = std::make_shared<FreeTypeHandles>();
    handles->bytes = std::move(bytes);
    if (FT_Init_FreeType(&handles->library) != 0) return "FreeType could not start";
    if (FT_New_Memory_Face(handles->library, handles->bytes.data(),
                           static_cast<FT_Long>(handles->bytes.size()), 0, &handles->face) != 0)
        return source.file_name + " is not a font (neither FreeType nor the PSF reader knows it)";
    FT_Face face = handles->face;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes <= 0)
        return source.file_name + " is not a font: it has neither outlines nor bitmaps";
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    source.kind = FT_IS_SCALABLE(face) ? SourceKind::outline : SourceKind::bitmap;
    source.family = face->family_name ? face->family_name : source.file_name;
    if (face->style_name) source.family += std::string(" ") + face->style_name;
    source.freetype = std::move(handles);
    return {};
}

}  // namespace

SourceResult open_font_source(const std::string& path) {
    SourceResult result;
    FontSource& source = result.source;
    source.file_name = base_name(path);
    std::vector<uint8_t> bytes;
    result.error = read_input(path, bytes);
    if (!result.error.empty()) return result;
    if (is_psf(bytes)) {
        PsfResult psf = read_psf(bytes);
        if (!psf.ok()) {
            result.error = source.file_name + " is a damaged PSF font: " + psf.error;
            return result;
        }
        source.kind = SourceKind::console;
        source.psf = std::move(psf.font);
        source.psf_ascent = console_ascent(source.psf);
        source.family = source.file_name.substr(0, source.file_name.find('.'));
        return result;
    }
    result.error = open_with_freetype(source, std::move(bytes));
    return result;
}

std::vector<int> source_strikes(const FontSource& source) {
    std::vector<int> sizes;
    if (source.kind == SourceKind::console) sizes.push_back(source.psf.height);
    if (source.kind == SourceKind::bitmap) {
        FT_Face face = source.freetype->face;
        for (int i = 0; i < face->num_fixed_sizes; ++i) sizes.push_back(face->available_sizes[i].height);
    }
    return sizes;
}

std::string set_source_size(FontSource& source, int pixels, bool asked) {
    if (pixels < SMALLEST_SIZE || pixels > LARGEST_SIZE)
        return "no such size: --size " + std::to_string(pixels) + " (sizes run from " +
               std::to_string(SMALLEST_SIZE) + " to " + std::to_string(LARGEST_SIZE) + " pixels)";
    if (source.kind == SourceKind::outline) {
        if (FT_Set_Pixel_Sizes(source.freetype->face, 0, static_cast<FT_UInt>(pixels)) != 0)
            return "no such size: " + source.file_name + " cannot be drawn at " +
                   std::to_string(pixels) + " pixels";
        source.pixels = pixels;
        source.cell_ascent = source.cell_descent = 0;
        return {};
    }

    // A strike is as near as the nearer of its height and its pixels per em.
    const std::vector<int> heights = source_strikes(source);
    auto distance = [&](size_t i) {
        int d = std::abs(heights[i] - pixels);
        if (source.kind == SourceKind::bitmap) {
            const FT_Bitmap_Size& size = source.freetype->face->available_sizes[i];
            d = std::min(d, std::abs(static_cast<int>((size.y_ppem + 32) >> 6) - pixels));
        }
        return d;
    };
    size_t best = 0;
    for (size_t i = 1; i < heights.size(); ++i)
        if (distance(i) < distance(best)) best = i;
    if (asked && distance(best) > STRIKE_TOLERANCE) {
        std::string list;
        for (int h : heights) list += (list.empty() ? "" : ", ") + std::to_string(h);
        return "no such size: " + source.file_name + " has no glyphs near " +
               std::to_string(pixels) + " pixels (its sizes: " + list + ")";
    }
    source.pixels = heights[best];
    if (source.kind == SourceKind::console) {
        source.cell_ascent = source.psf_ascent;
        source.cell_descent = source.psf.height - source.psf_ascent;
        return {};
    }
    FT_Face face = source.freetype->face;
    if (FT_Select_Size(face, static_cast<FT_Int>(best)) != 0)
        return "no such size: " + source.file_name + " cannot select its " +
               std::to_string(heights[best]) + "-pixel glyphs";
    // A bitmap face's line metrics are its designed cell, in whole pixels.
    source.cell_ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    source.cell_descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    return {};
}

GlyphResult render_glyph(FontSource& source, int code) {
    GlyphResult result;
    if (source.kind == SourceKind::console) {
        const int g = code >= 0 && code < PSF_CODE_COUNT ? source.psf.glyph_of_code[static_cast<size_t>(code)] : -1;
        if (g < 0 || g >= source.psf.glyph_count) return result;
        result.present = true;
        result.glyph = console_glyph(source, g);
        return result;
    }
    FT_Face face = source.freetype->face;
    const FT_UInt index = glyph_index(face, code);
    if (index == 0) return result;
    result.present = true;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        result.error = source.file_name + " cannot draw its glyph for code " + std::to_string(code);
        return result;
    }
    const FT_GlyphSlot slot = face->glyph;
    Glyph& glyph = result.glyph;
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const std::string error = copy_bitmap(slot->bitmap, glyph);
    if (!error.empty()) result.error = source.file_name + ": " + error;
    return result;
}

ReferenceHeights reference_heights(FontSource& source) {
    auto measure = [&](char letter, bool below) {
        const GlyphResult r = render_glyph(source, letter);
        if (!r.present || !r.error.empty() || !r.glyph.inked()) return 0;
        const auto [first, end] = ink_rows(r.glyph);
        if (end == 0) return 0;
        return below ? std::max(0, end - r.glyph.top) : r.glyph.top - first;
    };
    return {measure('H', false), measure('x', false), measure('p', true)};
}

int source_point_size(const FontSource& source) {
    if (source.kind == SourceKind::bitmap) {
        const FT_Size_Metrics& metrics = source.freetype->face->size->metrics;
        return metrics.y_ppem;
    }
    return source.pixels;
}
