// Small font files made by the tests: PSF1 and PSF2 console fonts and a BDF
// bitmap font, each with glyphs that tell their codes apart.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// Pixel (x, y) of the pattern glyph of a code: a frame one pixel in from
// the cell's left and right, rows 2 to `feet` (its baseline row), with the
// code's bits across the middle row, so every code differs.
inline bool pattern_ink(int code, int x, int y, int width, int feet) {
    if (y < 2 || y > feet) return false;
    if (x == 1 || x == width - 2 || y == 2 || y == feet) return true;
    const int middle = (2 + feet) / 2;
    return y == middle && x >= 2 && x < width - 2 && ((code >> ((x - 2) % 8)) & 1);
}

struct Psf {
    int version = 2;
    int width = 8, height = 16;
    int glyphs = 256;
    int feet = 11;   // the baseline row of every pattern glyph
    bool table = false;
    // With a table: glyph g shows code (g + shift) % 256, and glyph 0 also
    // a two-character sequence, which claims nothing.
    int shift = 0;

    int code_of_glyph(int g) const { return table ? (g + shift) % 256 : g; }

    Bytes bytes() const {
        Bytes out;
        const int row_bytes = (width + 7) / 8;
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        if (version == 1) {
            out = {0x36, 0x04, static_cast<uint8_t>((glyphs == 512 ? 1 : 0) | (table ? 2 : 0)),
                   static_cast<uint8_t>(height)};
        } else {
            out = {0x72, 0xB5, 0x4A, 0x86};
            put32(0);
            put32(32);
            put32(table ? 1 : 0);
            put32(static_cast<uint32_t>(glyphs));
            put32(static_cast<uint32_t>(row_bytes * height));
            put32(static_cast<uint32_t>(height));
            put32(static_cast<uint32_t>(width));
        }
        for (int g = 0; g < glyphs; ++g)
            for (int y = 0; y < height; ++y)
                for (int b = 0; b < row_bytes; ++b) {
                    int bits = 0;
                    for (int i = 0; i < 8; ++i)
                        if (b * 8 + i < width &&
                            pattern_ink(code_of_glyph(g), b * 8 + i, y, width, feet))
                            bits |= 0x80 >> i;
                    out.push_back(static_cast<uint8_t>(bits));
                }
        if (!table) return out;
        for (int g = 0; g < glyphs; ++g) {
            const uint32_t code = static_cast<uint32_t>(code_of_glyph(g));
            if (version == 1) {
                auto put16 = [&](uint32_t v) {
                    out.push_back(static_cast<uint8_t>(v));
                    out.push_back(static_cast<uint8_t>(v >> 8));
                };
                if (g < 256) put16(code);
                if (g == 0) {
                    put16(0xFFFE);
                    put16('A');
                    put16(0x301);
                }
                put16(0xFFFF);
            } else {
                if (g < 256) {
                    if (code < 0x80) {
                        out.push_back(static_cast<uint8_t>(code));
                    } else {
                        out.push_back(static_cast<uint8_t>(0xC0 | (code >> 6)));
                        out.push_back(static_cast<uint8_t>(0x80 | (code & 0x3F)));
                    }
                }
                if (g == 0) out.insert(out.end(), {0xFE, 'A', 0xCC, 0x81});
                out.push_back(0xFF);
            }
        }
        return out;
    }
};

// A BDF font of codes 32 to 126 with a 12-pixel strike: ascent 10, descent
// 3. Glyph widths, left bearings and heights vary with the code: some ink
// starts left of the pen, some reaches past the advance, some descends.
struct BdfGlyph {
    int advance, width, height, x_offset, y_offset;
};
inline BdfGlyph bdf_glyph(int code) {
    const int width = 3 + code % 5;
    const int x_offset = code % 7 == 0 ? -1 : code % 3;
    const int advance = code % 11 == 0 ? width - 2 : width + 1;
    const int y_offset = code % 4 == 0 ? -3 : 0;
    const int height = 5 + code % 6;
    return {advance, width, height, x_offset, y_offset};
}
inline bool bdf_ink(int code, int x, int y) { return ((x * 3 + y * 5 + code) % 4) != 0; }

// Its characters are Unicode unless another X11 character set is named.
inline std::string bdf_text(int first = 32, int last = 126,
                            const std::string& registry = "ISO10646",
                            const std::string& encoding = "1") {
    std::string out =
        "STARTFONT 2.1\nFONT -test-fixture-medium-r-normal--12-120-75-75-c-60-" + registry + "-" +
        encoding +
        "\nSIZE 12 75 75\nFONTBOUNDINGBOX 10 13 -1 -3\nSTARTPROPERTIES 4\nFONT_ASCENT 10\n"
        "FONT_DESCENT 3\nCHARSET_REGISTRY \"" +
        registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\n";
    out += "CHARS " + std::to_string(last - first + 1) + "\n";
    char hex[16];
    for (int code = first; code <= last; ++code) {
        const BdfGlyph g = bdf_glyph(code);
        out += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) + "\n";
        out += "SWIDTH 500 0\nDWIDTH " + std::to_string(g.advance) + " 0\n";
        out += "BBX " + std::to_string(g.width) + " " + std::to_string(g.height) + " " +
               std::to_string(g.x_offset) + " " + std::to_string(g.y_offset) + "\nBITMAP\n";
        for (int y = 0; y < g.height; ++y) {
            int bits = 0;
            for (int x = 0; x < g.width; ++x)
                if (bdf_ink(code, x, y)) bits |= 0x80 >> x;
            std::snprintf(hex, sizeof hex, "%02X\n", bits);
            out += hex;
        }
        out += "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
}

// A Windows .fon file of fixed-width bitmap faces (FNT 2.0 resources in a
// New Executable), each of codes 32 to 255 in Windows code page 1252 with
// the pattern glyphs of a console font.
struct FntFace {
    int width = 8, height = 13;
    int feet = 9;   // the baseline row
    std::string name = "Fixture";
};

inline Bytes fnt_bytes(const FntFace& face) {
    constexpr int FIRST = 32, LAST = 255, HEADER = 118;
    const int count = LAST - FIRST + 2;   // and the sentinel entry
    const int columns = (face.width + 7) / 8;
    const int glyph_bytes = columns * face.height;
    const int table_at = HEADER, bits_at = table_at + 4 * count;
    const int name_at = bits_at + (LAST - FIRST + 1) * glyph_bytes;
    const int size = name_at + static_cast<int>(face.name.size()) + 1;
    Bytes out(static_cast<size_t>(size), 0);
    auto put = [&](int at, int value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[static_cast<size_t>(at + i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, 0x200, 2);
    put(2, size, 4);
    put(68, face.height * 72 / 96, 2);   // points at 96 dots per inch
    put(70, 96, 2);
    put(72, 96, 2);
    put(74, face.feet + 1, 2);   // ascent: rows down to the baseline's bottom
    put(83, 400, 2);
    put(85, 0, 1);   // ANSI_CHARSET: code page 1252
    put(86, face.width, 2);
    put(88, face.height, 2);
    put(91, face.width, 2);
    put(93, face.width, 2);
    put(95, FIRST, 1);
    put(96, LAST, 1);
    put(97, '?' - FIRST, 1);
    put(98, ' ' - FIRST, 1);
    put(99, columns, 2);
    put(105, name_at, 4);
    put(113, bits_at, 4);
    for (int k = 0; k < count; ++k) {
        put(table_at + 4 * k, face.width, 2);
        put(table_at + 4 * k + 2, bits_at + std::min(k, LAST - FIRST) * glyph_bytes, 2);
    }
    // Glyphs are stored a byte column at a time, top row first.
    for (int code = FIRST; code <= LAST; ++code)
        for (int b = 0; b < columns; ++b)
            for (int y = 0; y < face.height; ++y) {
                int bits = 0;
                for (int i = 0; i < 8; ++i)
                    if (b * 8 + i < face.width &&
                        pattern_ink(code, b * 8 + i, y, face.width, face.feet))
                        bits |= 0x80 >> i;
                out[static_cast<size_t>(bits_at + (code - FIRST) * glyph_bytes + b * face.height +
                                        y)] = static_cast<uint8_t>(bits);
            }
    std::copy(face.name.begin(), face.name.end(), out.begin() + name_at);
    return out;
}

inline Bytes fon_bytes(const std::vector<FntFace>& faces) {
    constexpr int MZ = 64, NE = 64, SHIFT = 4, ALIGN = 1 << SHIFT;
    const int table = 2 + 8 + 12 * static_cast<int>(faces.size()) + 2;
    Bytes out(static_cast<size_t>(MZ + NE + table + 2), 0);
    auto put = [&](size_t at, int value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    out[0] = 'M';
    out[1] = 'Z';
    put(0x3C, MZ, 4);
    out[MZ] = 'N';
    out[MZ + 1] = 'E';
    put(MZ + 0x24, NE, 2);           // resource table, from the NE header
    put(MZ + 0x26, NE + table, 2);   // resident names after it
    size_t at = MZ + NE;
    put(at, SHIFT, 2);
    put(at + 2, 0x8008, 2);   // FONT resources
    put(at + 4, static_cast<int>(faces.size()), 2);
    at += 10;
    std::vector<Bytes> fonts;
    for (const FntFace& face : faces) fonts.push_back(fnt_bytes(face));
    size_t place = (out.size() + ALIGN - 1) / ALIGN * ALIGN;
    for (const Bytes& font : fonts) {
        put(at, static_cast<int>(place >> SHIFT), 2);
        put(at + 2, static_cast<int>((font.size() + ALIGN - 1) >> SHIFT), 2);
        put(at + 6, 0x8001 + static_cast<int>(&font - fonts.data()), 2);
        at += 12;
        out.resize(place, 0);
        out.insert(out.end(), font.begin(), font.end());
        place = (out.size() + ALIGN - 1) / ALIGN * ALIGN;
    }
    out.resize(place, 0);
    return out;
}

inline void write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
inline void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The DejaVu faces the ready fonts come from, when fonts-dejavu-core is there.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}   // namespace fixtures
