// Small font files made by the tests: PSF1 and PSF2 console fonts and a BDF
// bitmap font, each with glyphs that tell their codes apart.
#pragma once
#include <cstdint>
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
    int feet = 11;            // the baseline row of every pattern glyph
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
                        if (b * 8 + i < width && pattern_ink(code_of_glyph(g), b * 8 + i, y, width, feet))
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

inline std::string bdf_text(int first = 32, int last = 126) {
    std::string out =
        "STARTFONT 2.1\nFONT -test-fixture-medium-r-normal--12-120-75-75-c-60-iso10646-1\n"
        "SIZE 12 75 75\nFONTBOUNDINGBOX 10 13 -1 -3\nSTARTPROPERTIES 4\nFONT_ASCENT 10\n"
        "FONT_DESCENT 3\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\n";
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

inline void write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The DejaVu faces the ready fonts come from, when fonts-dejavu-core is there.
constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace fixtures
