// Font files opened for the font maker: gzip'd or plain bytes, handed to the
// PSF reader when they carry its magic number and to FreeType otherwise.
// Every glyph's box is looked at before it is rendered, so a face whose
// glyphs are far larger than any font the editor holds costs no time.
#include "fontmaker/font_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_WINFONTS_H
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <span>
#include <utility>

#include "device/file_io.h"

struct FreeTypeHandles {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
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
// A console font without a Unicode table agrees with ASCII below this code
// and says nothing about the rest.
constexpr int ASCII_END = 128;
constexpr int NO_BREAK_SPACE = 160, SOFT_HYPHEN = 173;
// FreeType's coordinates are 26.6 fixed point: a pixel is 64 units, and
// `>> 6` takes the whole pixels, `+ 32` first rounds.
constexpr int SUBPIXELS = 64;
// The rendered box may reach a pixel past the outline's on each side (the
// renderer's drop-out control).
constexpr int RENDER_MARGIN = 1;

// Below this size the face's own hinting loses stems and evens out gaps
// badly in one bit per pixel, and the auto-hinter reads best (font_report
// hinting); from it up the face's own hinting is as good or better.
constexpr int AUTO_HINTER_BELOW = 10;

// gzip data starts with these two bytes; anything else is taken as it is.
constexpr std::array<uint8_t, 2> GZIP_MAGIC{0x1F, 0x8B};
// zlib's window bits for gzip data alone (no zlib or raw deflate streams).
constexpr int GZIP_WINDOW_BITS = 16 + MAX_WBITS;

bool is_gzip(std::span<const uint8_t> bytes) {
    return bytes.size() >= GZIP_MAGIC.size() && bytes[0] == GZIP_MAGIC[0] &&
           bytes[1] == GZIP_MAGIC[1];
}

// A font file's Problem of the font maker's own: the file named as given.
Problem cannot_open(const std::string& path, std::string why) {
    return Problem{CANNOT_OPEN_FONT, path, std::move(why)};
}

// gzip data unpacked, member after member as gzip itself reads them (bytes
// after the last member are left alone), up to `limit` bytes.
Result<std::vector<uint8_t>> gunzip(const std::string& path, std::span<const uint8_t> packed,
                                    size_t limit) {
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW_BITS) != Z_OK)
        return system_problem(CANNOT_OPEN_FONT, path, ENOMEM);
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> chunk(READ_CHUNK);
    size_t at = 0;
    std::string damaged;
    for (;;) {
        const size_t left = packed.size() - at;
        stream.next_in = const_cast<Bytef*>(packed.data() + at);
        stream.avail_in = static_cast<uInt>(std::min<size_t>(left, UINT32_MAX));
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        at += left - stream.avail_in;
        const size_t got = chunk.size() - stream.avail_out;
        if (bytes.size() + got > limit) {
            damaged = "not a font: its gzip data unpacks to more than " + std::to_string(limit) +
                      " bytes";
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
        if (status == Z_STREAM_END) {
            if (!is_gzip(packed.subspan(at))) break;
            inflateReset(&stream);
            continue;
        }
        if (status == Z_OK) continue;
        // Z_BUF_ERROR: no progress could be made, all the input taken.
        damaged = status == Z_BUF_ERROR ? "its gzip data ends early"
                                        : std::string("its gzip data is damaged: ") +
                                              (stream.msg ? stream.msg : "unreadable");
        break;
    }
    inflateEnd(&stream);
    if (!damaged.empty()) return cannot_open(path, damaged);
    return bytes;
}

// The file's bytes, unpacked when gzip'd.
Result<std::vector<uint8_t>> read_input(const std::string& path) {
    // Packed, an input larger than what it may unpack to is no font either.
    Result<std::vector<uint8_t>> bytes = read_file(path, LARGEST_INPUT);
    if (!bytes || !is_gzip(*bytes)) return bytes;
    const size_t limit = std::min(
        LARGEST_INPUT, std::max(GZIP_ALWAYS_UNPACKED, bytes->size() * GZIP_MOST_EXPANSION));
    return gunzip(path, *bytes, limit);
}

// ---- Glyph bitmaps ----

// The glyph cut down to the box of its set pixels; no ink, no box.
Glyph trimmed(Glyph glyph) {
    int left = glyph.width, right = -1, top = glyph.height, bottom = -1;
    for (int r = 0; r < glyph.height; ++r)
        for (int c = 0; c < glyph.width; ++c)
            if (glyph.ink[static_cast<size_t>(r * glyph.width + c)]) {
                left = std::min(left, c);
                right = std::max(right, c);
                top = std::min(top, r);
                bottom = std::max(bottom, r);
            }
    Glyph out;
    out.advance = glyph.advance;
    if (right < 0) return out;
    out.left = glyph.left + left;
    out.top = glyph.top - top;
    out.width = right - left + 1;
    out.height = bottom - top + 1;
    out.ink.resize(static_cast<size_t>(out.width * out.height));
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.ink[static_cast<size_t>(r * out.width + c)] =
                glyph.ink[static_cast<size_t>((r + top) * glyph.width + c + left)];
    return out;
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
    return trimmed(std::move(glyph));
}

// Copies a rendered glyph's pixels; the reason where its bitmap cannot be read.
std::optional<std::string> copy_bitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height), 0);
    if (glyph.ink.empty()) return std::nullopt;
    size_t row_bytes = 0;   // what one row of the glyph takes
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO: row_bytes = (bitmap.width + 7) / 8; break;
    case FT_PIXEL_MODE_GRAY: row_bytes = bitmap.width; break;
    case FT_PIXEL_MODE_BGRA: row_bytes = 4 * static_cast<size_t>(bitmap.width); break;
    default: return "its glyphs come in a pixel format the font maker does not read";
    }
    const size_t stride = static_cast<size_t>(std::abs(bitmap.pitch));
    // A damaged strike can leave a glyph with a size but no rows, or rows
    // shorter than its width.
    if (!bitmap.buffer || stride < row_bytes) return "a glyph's bitmap is damaged";
    for (int r = 0; r < glyph.height; ++r) {
        // A negative pitch stores the rows bottom first.
        const size_t line = static_cast<size_t>(bitmap.pitch >= 0 ? r : glyph.height - 1 - r);
        const uint8_t* row = bitmap.buffer + line * stride;
        for (int c = 0; c < glyph.width; ++c) {
            bool ink = false;
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO: ink = row[c >> 3] & (0x80 >> (c & 7)); break;
            case FT_PIXEL_MODE_GRAY: ink = row[c] >= GREY_INK; break;
            default: ink = row[4 * c + 3] >= GREY_INK; break;   // BGRA
            }
            glyph.ink[static_cast<size_t>(r * glyph.width + c)] = ink ? 1 : 0;
        }
    }
    return std::nullopt;
}

// ---- Characters ----

// The iconv name of a single-byte character set an X11 font names by its
// registry and encoding, or "" when there is none the font maker can trust.
std::string x11_charset(std::string registry, const std::string& encoding) {
    std::transform(registry.begin(), registry.end(), registry.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string upper_encoding = encoding;
    std::transform(upper_encoding.begin(), upper_encoding.end(), upper_encoding.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (registry == "ISO8859") return "ISO-8859-" + upper_encoding;
    if (registry == "KOI8") return "KOI8-" + upper_encoding;
    if (registry == "MICROSOFT" || registry == "IBM") return upper_encoding;   // CP1251, CP437
    // Latin-1 meets only JIS X 0201's Roman half (with the yen sign at 0x5C).
    if (registry == "JISX0201.1976") return "JIS_C6220-1969-RO";
    if (registry == "PARATYPE") return upper_encoding;   // PT154
    if (registry == "ISO646.1991") return "ASCII";
    if (registry == "TIS620") return "TIS-620";
    if (registry == "VISCII1.1") return "VISCII";
    return {};
}

// The iconv name of a Windows bitmap font's character set; "" when it is
// none of the single-byte code pages.
std::string windows_charset(int charset) {
    // clang-format off
    static constexpr std::pair<int, const char*> CODE_PAGES[] = {
        {FT_WinFNT_ID_CP1252, "CP1252"}, {FT_WinFNT_ID_MAC, "MACINTOSH"},
        {FT_WinFNT_ID_CP1253, "CP1253"}, {FT_WinFNT_ID_CP1254, "CP1254"},
        {FT_WinFNT_ID_CP1258, "CP1258"}, {FT_WinFNT_ID_CP1255, "CP1255"},
        {FT_WinFNT_ID_CP1256, "CP1256"}, {FT_WinFNT_ID_CP1257, "CP1257"},
        {FT_WinFNT_ID_CP1251, "CP1251"}, {FT_WinFNT_ID_CP874, "CP874"},
        {FT_WinFNT_ID_CP1250, "CP1250"}, {FT_WinFNT_ID_OEM, "CP437"},
    };
    // clang-format on
    for (const auto& [id, name] : CODE_PAGES)
        if (id == charset) return name;
    return {};
}

// Fills the face's code of every Latin-1 character through iconv from
// Latin-1 to `charset`; false when iconv does not know the set. The code is
// the character's bytes in that set, first byte highest.
bool map_through(const std::string& charset, FontSource& source) {
    iconv_t convert = iconv_open(charset.c_str(), "ISO-8859-1");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    for (int code = 0; code < LATIN1_CODES; ++code) {
        char in = static_cast<char>(code);
        std::array<char, 8> out{};
        char* in_at = &in;
        char* out_at = out.data();
        size_t in_left = 1, out_left = out.size();
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        uint32_t mapped = NO_CHARACTER;
        if (iconv(convert, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1)) {
            const size_t length = out.size() - out_left;
            if (length >= 1 && length <= 3) {
                mapped = 0;
                for (size_t i = 0; i < length; ++i)
                    mapped = mapped << 8 | static_cast<uint8_t>(out[i]);
            }
        }
        source.char_codes[static_cast<size_t>(code)] = mapped;
    }
    iconv_close(convert);
    source.encoding = charset;
    return true;
}

void map_identity(FontSource& source, const std::string& encoding) {
    for (int code = 0; code < LATIN1_CODES; ++code)
        source.char_codes[static_cast<size_t>(code)] = static_cast<uint32_t>(code);
    source.encoding = encoding;
}

// Chooses the face's character map and fills the codes of the Latin-1
// characters in it: Unicode where the face has it (Latin-1 is Unicode's
// first 256), else the face's own encoding where FreeType tells which it is.
void map_characters(FT_Face face, FontSource& source) {
    source.char_codes.fill(NO_CHARACTER);
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return map_identity(source, "Unicode");
    if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) return map_identity(source, "symbol");

    std::string charset, named;
    const char* encoding = nullptr;
    const char* registry = nullptr;
    FT_WinFNT_HeaderRec header{};
    const std::string format = FT_Get_Font_Format(face);
    if (format == "BDF" || format == "PCF") {
        if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry && encoding) {
            named = std::string(registry) + "-" + encoding;
            charset = x11_charset(registry, encoding);
        }
    } else if (FT_Get_WinFNT_Header(face, &header) == 0) {
        if (header.charset == FT_WinFNT_ID_SYMBOL) return map_identity(source, "symbol");
        named = "the Windows character set " + std::to_string(header.charset);
        charset = windows_charset(header.charset);
    } else {
        // clang-format off
        static constexpr std::pair<FT_Encoding, const char*> CMAPS[] = {
            {FT_ENCODING_APPLE_ROMAN, "MACINTOSH"}, {FT_ENCODING_SJIS, "SHIFT_JIS"},
            {FT_ENCODING_PRC, "GB2312"}, {FT_ENCODING_BIG5, "BIG5"},
            {FT_ENCODING_WANSUNG, "EUC-KR"}, {FT_ENCODING_JOHAB, "JOHAB"},
            {FT_ENCODING_ADOBE_LATIN_1, "ISO-8859-1"},
        };
        // clang-format on
        for (const auto& [cmap, name] : CMAPS)
            if (FT_Select_Charmap(face, cmap) == 0) {
                charset = name;
                break;
            }
        named = "the encoding of its character map";
    }
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (!charset.empty() && map_through(charset, source)) {
        if (!named.empty() && format != "Windows FNT") source.encoding = named;
        return;
    }
    source.encoding = named.empty() ? "no encoding" : named;
    source.unmapped = named.empty() ? "its characters are in no encoding it names"
                                    : "its characters are in " + named +
                                          ", which the font maker cannot map to Latin-1";
}

void map_console(FontSource& source) {
    const PsfFont& font = source.psf;
    for (int code = 0; code < LATIN1_CODES; ++code) {
        const int g = font.glyph_of_code[static_cast<size_t>(code)];
        const bool known = font.unicode_table || code < ASCII_END;
        source.char_codes[static_cast<size_t>(code)] =
            known && g >= 0 && g < font.glyph_count ? static_cast<uint32_t>(g) : NO_CHARACTER;
    }
    source.encoding = font.unicode_table ? "Unicode table" : "no Unicode table";
    if (!font.unicode_table)
        source.map_note =
            "without a Unicode table a console font's glyphs past 127 are no known characters";
}

FT_UInt freetype_index(const FontSource& source, int code) {
    const uint32_t character = source.char_codes[static_cast<size_t>(code)];
    if (character == NO_CHARACTER) return 0;
    FT_Face face = source.freetype->face;
    FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
        index = FT_Get_Char_Index(face, SYMBOL_AREA + character);
    return index;
}

bool has_character(const FontSource& source, int code) {
    if (code < 0 || code >= LATIN1_CODES) return false;
    if (source.kind == SourceKind::console)
        return source.char_codes[static_cast<size_t>(code)] != NO_CHARACTER;
    return freetype_index(source, code) != 0;
}

// The code drawn for a Latin-1 code: itself, or for a missing no-break space
// and soft hyphen the space and hyphen they show as.
int drawn_code(const FontSource& source, int code) {
    if (code == NO_BREAK_SPACE && !has_character(source, code)) return ' ';
    if (code == SOFT_HYPHEN && !has_character(source, code)) return '-';
    return code;
}

// ---- Opening ----

// Why a face past the file's faces is refused, naming those it has.
std::string no_such_face(const FontSource& source) {
    const std::string count = std::to_string(source.face_count);
    return "no such face: it has " + count +
           (source.face_count == 1
                ? " face (--face 0)"
                : " faces (--face 0 to " + std::to_string(source.face_count - 1) + ")");
}

// A face_count of 0 is found out first; another face of a file opened
// before keeps the count it had.
Result<void> open_with_freetype(FontSource& source, int face_index) {
    const auto refused = [&source](std::string why) {
        return cannot_open(source.file_name, std::move(why));
    };
    auto handles = std::make_shared<FreeTypeHandles>();
    handles->bytes = source.bytes;
    if (FT_Init_FreeType(&handles->library) != 0) return refused("FreeType could not start");
    const auto data = static_cast<FT_Long>(handles->bytes->size());
    if (source.face_count == 0) {
        FT_Face probe = nullptr;
        if (FT_New_Memory_Face(handles->library, handles->bytes->data(), data, -1, &probe) != 0)
            return refused("not a font (neither FreeType nor the PSF reader knows it)");
        source.face_count = static_cast<int>(std::max<FT_Long>(probe->num_faces, 1));
        FT_Done_Face(probe);
    }
    if (face_index < 0 || face_index >= source.face_count) return refused(no_such_face(source));
    if (FT_New_Memory_Face(handles->library, handles->bytes->data(), data, face_index,
                           &handles->face) != 0)
        return refused("damaged: FreeType cannot open its face " + std::to_string(face_index));
    FT_Face face = handles->face;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes <= 0)
        return refused("not a font: it has neither outlines nor bitmaps");
    source.face_index = face_index;
    source.kind = FT_IS_SCALABLE(face) ? SourceKind::outline : SourceKind::bitmap;
    source.family = face->family_name ? face->family_name : source.file_name;
    if (face->style_name) source.family += std::string(" ") + face->style_name;
    source.freetype = std::move(handles);
    map_characters(face, source);
    return {};
}

Result<FontSource> open_bytes(FontSource source, int face_index) {
    const std::vector<uint8_t>& bytes = *source.bytes;
    if (!is_psf(bytes)) {
        Result<void> opened = open_with_freetype(source, face_index);
        if (!opened) return std::move(opened).problem();
        return source;
    }
    source.face_count = 1;
    if (face_index != 0) return cannot_open(source.file_name, no_such_face(source));
    Result<PsfFont> psf = read_psf(bytes);
    if (!psf) return cannot_open(source.file_name, "a damaged PSF font: " + psf.problem().why);
    source.kind = SourceKind::console;
    source.psf = std::move(psf).value();
    source.psf_ascent = console_ascent(source.psf);
    source.family = source.file_name.substr(0, source.file_name.find('.'));
    map_console(source);
    return source;
}

// ---- Rendering ----

// The box an outline renders to, from its control box: a bound, not the ink.
Glyph outline_box(const FT_Outline& outline) {
    FT_BBox box{};
    FT_Outline_Get_CBox(&outline, &box);
    auto floor = [](FT_Pos p) { return static_cast<int64_t>(p) >> 6; };
    auto ceil = [](FT_Pos p) { return (static_cast<int64_t>(p) + SUBPIXELS - 1) >> 6; };
    const int64_t left = floor(box.xMin) - RENDER_MARGIN, right = ceil(box.xMax) + RENDER_MARGIN;
    const int64_t bottom = floor(box.yMin) - RENDER_MARGIN, top = ceil(box.yMax) + RENDER_MARGIN;
    // Far enough out to be refused, near enough that sums stay in range.
    auto narrow = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, -INT32_MAX / 4, INT32_MAX / 4));
    };
    Glyph glyph;
    glyph.left = narrow(left);
    glyph.top = narrow(top);
    glyph.width = narrow(right - left);
    glyph.height = narrow(top - bottom);
    return glyph;
}

Result<SourceGlyph> render_freetype(FontSource& source, int code) {
    SourceGlyph result;
    FT_Face face = source.freetype->face;
    const FT_UInt index = freetype_index(source, code);
    if (index == 0) return result;
    result.present = true;
    const auto failed = [&](std::string why) {
        return Problem{CANNOT_MAKE_FONT, source.file_name, std::move(why)};
    };
    const std::string cannot_draw = "it cannot draw its glyph for code " + std::to_string(code);
    const FT_Int32 flags = freetype_load_flags(source.hinting);
    if (FT_Load_Glyph(face, index, flags | FT_LOAD_BITMAP_METRICS_ONLY) != 0)
        return failed(cannot_draw);
    FT_GlyphSlot slot = face->glyph;
    // The box first: a glyph too large for any font is neither rendered nor copied.
    Glyph box;
    bool designed_ink = false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        box = outline_box(slot->outline);
        designed_ink = slot->outline.n_contours > 0 && box.width > 2 * RENDER_MARGIN &&
                       box.height > 2 * RENDER_MARGIN;
    } else if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        box.left = slot->bitmap_left;
        box.top = slot->bitmap_top;
        box.width = static_cast<int>(std::min<unsigned>(slot->bitmap.width, INT32_MAX / 4));
        box.height = static_cast<int>(std::min<unsigned>(slot->bitmap.rows, INT32_MAX / 4));
    } else {
        return failed(cannot_draw);
    }
    box.advance = static_cast<int>(
        std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, -GEM_WIDEST_STRIKE, GEM_WIDEST_STRIKE + 1));
    box.ink.clear();
    if (!glyph_may_fit(box, 0)) {
        result.too_large = true;
        result.glyph = box;
        result.glyph.width = result.glyph.height = 0;
        return result;
    }
    if (slot->format == FT_GLYPH_FORMAT_BITMAP) {
        if (FT_Load_Glyph(face, index, flags) != 0) return failed(cannot_draw);
    } else if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
        return failed(cannot_draw);
    }
    Glyph glyph;
    glyph.advance = box.advance;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (std::optional<std::string> unreadable = copy_bitmap(slot->bitmap, glyph))
        return failed(std::move(*unreadable));
    result.glyph = trimmed(std::move(glyph));
    result.blank = designed_ink && !result.glyph.inked();
    return result;
}

}   // namespace

int32_t freetype_load_flags(Hinting hinting) {
    switch (hinting) {
    case Hinting::auto_hinter:
        return FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO;
    case Hinting::light: return FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
    case Hinting::none: return FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
    case Hinting::by_size:
    case Hinting::font: break;
    }
    return FT_LOAD_TARGET_MONO;
}

Hinting hinting_for_size(int pixels, bool fixed_width) {
    // The auto-hinter widens a few glyphs past a fixed pitch (DejaVu Sans
    // Mono's copyright sign at 9 pixels); its light mode keeps every advance.
    if (pixels < AUTO_HINTER_BELOW) return fixed_width ? Hinting::light : Hinting::auto_hinter;
    return Hinting::font;
}

const char* hinting_name(Hinting hinting) {
    switch (hinting) {
    case Hinting::auto_hinter: return "auto";
    case Hinting::light: return "light";
    case Hinting::none: return "none";
    case Hinting::by_size:
    case Hinting::font: break;
    }
    return "font";
}

bool parse_hinting(const std::string& word, Hinting& hinting) {
    for (Hinting h : {Hinting::auto_hinter, Hinting::font, Hinting::light, Hinting::none})
        if (word == hinting_name(h)) {
            hinting = h;
            return true;
        }
    return false;
}

Result<FontSource> open_font_source(const std::string& path, int face_index) {
    Result<std::vector<uint8_t>> bytes = read_input(path);
    if (!bytes) return std::move(bytes).problem();
    FontSource source;
    source.face_count = 0;
    source.file_name = std::filesystem::path(path).filename();
    source.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes).value());
    return open_bytes(std::move(source), face_index);
}

Result<FontSource> open_other_face(const FontSource& source, int face_index) {
    FontSource other;
    other.file_name = source.file_name;
    other.bytes = source.bytes;
    other.face_count = source.face_count;
    return open_bytes(std::move(other), face_index);
}

std::vector<int> source_strikes(const FontSource& source) {
    std::vector<int> sizes;
    if (source.kind == SourceKind::console) sizes.push_back(source.psf.height);
    if (source.kind == SourceKind::bitmap) {
        FT_Face face = source.freetype->face;
        // Some files list a strike's height as 0: its pixels per em name it then.
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const FT_Bitmap_Size& size = face->available_sizes[i];
            sizes.push_back(size.height > 0 ? size.height
                                            : static_cast<int>((size.y_ppem + 32) >> 6));
        }
    }
    return sizes;
}

namespace {

// How far strike i is from `pixels`: the nearer of its height and its
// pixels per em.
int distance_to_strike(const FontSource& source, const std::vector<int>& heights, size_t i,
                       int pixels) {
    int d = std::abs(heights[i] - pixels);
    if (source.kind == SourceKind::bitmap) {
        const FT_Bitmap_Size& size = source.freetype->face->available_sizes[i];
        d = std::min(d, std::abs(static_cast<int>((size.y_ppem + 32) >> 6) - pixels));
    }
    return d;
}

size_t nearest_strike(const FontSource& source, const std::vector<int>& heights, int pixels) {
    size_t best = 0;
    for (size_t i = 1; i < heights.size(); ++i)
        if (distance_to_strike(source, heights, i, pixels) <
            distance_to_strike(source, heights, best, pixels))
            best = i;
    return best;
}

}   // namespace

int strike_distance(const FontSource& source, int pixels) {
    const std::vector<int> heights = source_strikes(source);
    if (heights.empty()) return 0;
    return distance_to_strike(source, heights, nearest_strike(source, heights, pixels), pixels);
}

Result<void> set_source_size(FontSource& source, int pixels, bool asked, Hinting hinting) {
    const auto refused = [&source](std::string why) {
        return Problem{CANNOT_MAKE_FONT, source.file_name, std::move(why)};
    };
    const int smallest = source.kind == SourceKind::outline ? SMALLEST_SIZE : 1;
    if (pixels < smallest || pixels > LARGEST_SIZE)
        return refused("no such size: --size " + std::to_string(pixels) + " (sizes run from " +
                       std::to_string(smallest) + " to " + std::to_string(LARGEST_SIZE) +
                       " pixels)");
    if (source.kind == SourceKind::outline) {
        if (FT_Set_Pixel_Sizes(source.freetype->face, 0, static_cast<FT_UInt>(pixels)) != 0)
            return refused("no such size: it cannot be drawn at " + std::to_string(pixels) +
                           " pixels");
        source.pixels = pixels;
        source.hinting = hinting == Hinting::by_size
                             ? hinting_for_size(pixels, FT_IS_FIXED_WIDTH(source.freetype->face))
                             : hinting;
        source.cell_ascent = source.cell_descent = 0;
        return {};
    }

    // Bitmaps are drawn as they are.
    source.hinting = Hinting::font;
    const std::vector<int> heights = source_strikes(source);
    const size_t best = nearest_strike(source, heights, pixels);
    if (asked && distance_to_strike(source, heights, best, pixels) > STRIKE_TOLERANCE) {
        std::string list;
        for (int h : heights) list += (list.empty() ? "" : ", ") + std::to_string(h);
        return refused("no such size: it has no glyphs near " + std::to_string(pixels) +
                       " pixels (its sizes: " + list + ")");
    }
    source.pixels = heights[best];
    if (source.kind == SourceKind::console) {
        source.cell_ascent = source.psf_ascent;
        source.cell_descent = source.psf.height - source.psf_ascent;
        return {};
    }
    FT_Face face = source.freetype->face;
    if (FT_Select_Size(face, static_cast<FT_Int>(best)) != 0)
        return refused("no such size: it cannot select its " + std::to_string(heights[best]) +
                       "-pixel glyphs");
    // A bitmap face's line metrics are its designed cell, in whole pixels.
    source.cell_ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    source.cell_descent = static_cast<int>(-(face->size->metrics.descender >> 6));
    return {};
}

Result<SourceGlyph> render_glyph(FontSource& source, int code) {
    SourceGlyph result;
    if (code < 0 || code >= LATIN1_CODES) return result;
    code = drawn_code(source, code);
    if (source.kind != SourceKind::console) return render_freetype(source, code);
    const uint32_t g = source.char_codes[static_cast<size_t>(code)];
    if (g == NO_CHARACTER) return result;
    result.present = true;
    result.glyph = console_glyph(source, static_cast<int>(g));
    return result;
}

ReferenceHeights reference_heights(FontSource& source) {
    // Glyphs come trimmed to their ink.
    auto measure = [&](char letter, bool below) {
        const Result<SourceGlyph> r = render_glyph(source, letter);
        if (!r || !r->present || !r->glyph.inked()) return 0;
        return below ? std::max(0, r->glyph.height - r->glyph.top) : r->glyph.top;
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

std::string describe_face(FontSource& source) {
    static constexpr const char* KINDS[] = {"outline", "bitmap", "console"};
    std::string text = "face " + std::to_string(source.face_index) + ": " + source.family + ", " +
                       KINDS[static_cast<int>(source.kind)];
    if (source.kind == SourceKind::outline) {
        text += ", sizes " + std::to_string(SMALLEST_SIZE) + " to " + std::to_string(LARGEST_SIZE);
    } else {
        const std::vector<int> strikes = source_strikes(source);
        text += strikes.size() == 1 ? ", size " : ", sizes ";
        for (size_t i = 0; i < strikes.size(); ++i)
            text += (i ? ", " : "") + std::to_string(strikes[i]);
    }
    if (!source.unmapped.empty()) return text + "; no Latin-1: " + source.unmapped;
    // The printable Latin-1 codes it draws, as ranges.
    std::string ranges;
    int start = -1;
    for (int code = 0; code <= LATIN1_CODES; ++code) {
        const bool printable = code < LATIN1_CODES && code >= ' ' && !(code >= 127 && code < 160);
        const bool drawn = printable && has_character(source, drawn_code(source, code));
        if (drawn && start < 0) start = code;
        if (!drawn && start >= 0) {
            ranges += (ranges.empty() ? "" : " ") + std::to_string(start);
            if (code - 1 > start) ranges += "-" + std::to_string(code - 1);
            start = -1;
        }
    }
    return text + "; " + source.encoding + ", Latin-1 " + (ranges.empty() ? "none" : ranges);
}
