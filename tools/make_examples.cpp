// Writes the sample files into a directory (examples/ by default):
//   lake.pcx    a 320x200 evening scene in 240 colours, written by the
//               editor's own PCX writer
//   big16.fnt   the 8x8 system font doubled to 16x16, 88-byte header,
//               Motorola byte order
//   mid12.fnt   the 6x6 system font doubled to 12x12, 84-byte header,
//               Intel byte order
// Deterministic: the same bytes on every run.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/pcx.h"
#include "gfx/font.h"
#include "device/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------- picture

// File palette indices of the scene (screen index = file index + 16).
constexpr int SKY = 0, SKY_SHADES = 64;
constexpr int SUN = 64, SUN_SHADES = 16;
constexpr int FAR_HILLS = 80, FAR_SHADES = 32;
constexpr int NEAR_HILLS = 112, NEAR_SHADES = 24;
constexpr int WATER_SKY = 136;   // the sky mirrored: 64 shades
constexpr int WATER_DARK = 200, WATER_DARK_SHADES = 16;
constexpr int SHORE = 216, SHORE_SHADES = 24;

constexpr int HORIZON = 124;     // the far shore; water below
constexpr int SHORE_TOP = 176;   // the near shore
constexpr double SUN_X = 228, SUN_Y = 104, SUN_R = 17;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth one-dimensional noise in [-1, 1] from a fixed hash.
double hash(int n) {
    uint32_t h = static_cast<uint32_t>(n) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}
double noise(double x, int seed) {
    int i = static_cast<int>(std::floor(x));
    double f = x - i;
    double s = f * f * (3 - 2 * f);
    return hash(i * 31 + seed) * (1 - s) + hash((i + 1) * 31 + seed) * s;
}
double ridge(double x, int seed, double scale) {
    return noise(x / scale, seed) + 0.5 * noise(x / scale * 2.1, seed + 7) +
           0.25 * noise(x / scale * 4.3, seed + 13);
}

int far_ridge(int x) { return 92 + static_cast<int>(14 * ridge(x, 1, 60)); }
int near_ridge(int x) { return 114 + static_cast<int>(7 * ridge(x + 400, 5, 35)); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The scene above the water line: sky, sun, far hills, near hills.
int land_and_sky(int x, int y) {
    if (y >= near_ridge(x)) {
        int slope = near_ridge(x + 2) - near_ridge(x - 2);
        int depth = (y - near_ridge(x)) / 3;
        return NEAR_HILLS + clamp(14 + slope * 2 - depth, 0, NEAR_SHADES - 1);
    }
    if (y >= far_ridge(x)) {
        // Lit on the slopes that face the sun, hazier towards the water.
        int slope = far_ridge(x + 3) - far_ridge(x - 3);
        int haze = (y - far_ridge(x)) / 2;
        return FAR_HILLS + clamp(12 + slope + haze, 0, FAR_SHADES - 1);
    }
    double d = std::hypot(x - SUN_X, y - SUN_Y);
    if (d < SUN_R) return SUN + clamp(static_cast<int>(d / SUN_R * SUN_SHADES), 0, SUN_SHADES - 1);
    if (y < 50 && hash(x * 977 + y * 7919) > 0.995 - y * 0.0001) return SUN + 2;   // a few stars
    return SKY + clamp(y * SKY_SHADES / HORIZON, 0, SKY_SHADES - 1);
}

// Grass of the near shore with two pines standing into the sky.
int pine(int x, int y, int foot_x, int foot_y, int height) {
    int top = foot_y - height;
    if (y < top || y > foot_y) return -1;
    if (std::abs(x - foot_x) <= 1 && y > foot_y - height / 6) return SHORE + 2;
    int half = (y - top) * 2 / 5 + 1 - ((y - top) % 9 < 3 ? 2 : 0);
    if (std::abs(x - foot_x) > half) return -1;
    return SHORE + (x < foot_x ? 0 : 1);
}

int scene(int x, int y) {
    for (auto [fx, fy, h] :
         {std::array{34, 186, 108}, std::array{58, 190, 84}, std::array{292, 188, 70}})
        if (int p = pine(x, y, fx, fy, h); p >= 0) return p;
    int shore = SHORE_TOP + static_cast<int>(4 * ridge(x, 9, 25));
    if (y >= shore) {
        int grain = static_cast<int>(3 * hash(x * 7 + y * 131));
        return SHORE + clamp(4 + (y - shore) / 2 + grain, 3, SHORE_SHADES - 1);
    }
    if (y < HORIZON) return land_and_sky(x, y);
    // The water mirrors what stands above it, broken by ripples that grow
    // towards the viewer.
    double near = (y - HORIZON) / double(SHORE_TOP - HORIZON);
    int wobble = static_cast<int>(std::lround((1 + 3 * near) * std::sin(y * 1.7 + x * 0.045)));
    int mx = clamp(x + wobble, 0, PICTURE_WIDTH - 1);
    int my = clamp(2 * HORIZON - y - 1, 0, HORIZON - 1);
    int above = land_and_sky(mx, my);
    bool streak = (y * 7 + x / 23) % 11 == 0;
    if (above < FAR_HILLS) {
        int shade = above >= SUN ? SKY_SHADES - 1 : above - SKY;
        return WATER_SKY + clamp(shade - (streak ? 6 : 0), 0, SKY_SHADES - 1);
    }
    int shade = above < NEAR_HILLS ? (above - FAR_HILLS) / 3 + 4 : (above - NEAR_HILLS) / 4;
    return WATER_DARK + clamp(shade + (streak ? 3 : 0), 0, WATER_DARK_SHADES - 1);
}

void fill(std::array<Rgb, 256>& pal, int first, int count, std::initializer_list<Rgb> stops) {
    std::vector<Rgb> s(stops);
    for (int i = 0; i < count; ++i) {
        double t = count > 1 ? i * double(s.size() - 1) / (count - 1) : 0;
        size_t k = std::min(static_cast<size_t>(t), s.size() - 2);
        pal[first + i] = mix(s[k], s[k + 1], t - k);
    }
}

std::array<Rgb, 256> scene_palette() {
    std::array<Rgb, 256> pal{};
    const Rgb night{18, 24, 74}, dusk{92, 66, 138}, rose{222, 116, 120}, glow{252, 178, 92};
    fill(pal, SKY, SKY_SHADES, {night, dusk, rose, glow});
    fill(pal, SUN, SUN_SHADES, {{255, 252, 226}, {255, 232, 150}, {252, 196, 104}});
    fill(pal, FAR_HILLS, FAR_SHADES, {{40, 30, 76}, {98, 70, 128}, {176, 122, 150}});
    fill(pal, NEAR_HILLS, NEAR_SHADES, {{10, 26, 30}, {30, 56, 52}, {78, 96, 70}});
    std::array<Rgb, 256> sky = pal;
    for (int i = 0; i < SKY_SHADES; ++i) {
        Rgb c = sky[SKY + i];
        pal[WATER_SKY + i] = mix(c, {20, 40, 80}, 0.28);
    }
    fill(pal, WATER_DARK, WATER_DARK_SHADES, {{6, 14, 26}, {28, 36, 64}, {70, 64, 104}});
    fill(pal, SHORE, 3, {{16, 38, 28}, {30, 60, 38}, {58, 38, 24}});
    fill(pal, SHORE + 3, SHORE_SHADES - 3, {{34, 54, 26}, {60, 84, 36}, {22, 40, 20}});
    return pal;
}

// The scene in a picture of the editor's, written by the editor's own writer.
Bytes picture_file() {
    const auto picture = std::make_unique<Picture>();
    // ZSoft header: version 5, run-length coded, 8 bits, 320x200, one plane.
    picture->header.fill(0);
    auto word = [&picture](int at, int v) { write_le16(picture->header.data() + at, v); };
    picture->header[0] = PCX_MAKER;
    picture->header[1] = 5;
    picture->header[2] = 1;
    picture->header[3] = 8;
    word(8, PICTURE_WIDTH - 1);
    word(10, PICTURE_HEIGHT - 1);
    word(12, 72);
    word(14, 72);
    picture->header[65] = 1;
    word(66, PICTURE_WIDTH);
    word(68, 1);

    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            picture->pixels[y * PICTURE_WIDTH + x] = static_cast<uint8_t>(scene(x, y) + 16);
    std::array<Rgb, 256> pal = scene_palette();
    auto component = [](double c) {
        return static_cast<uint8_t>(clamp(static_cast<int>(std::lround(c)), 0, 255));
    };
    picture->palette.fill(0);
    for (int i = 0; i < 240; ++i) {
        picture->palette[3 * i] = component(pal[i].r);
        picture->palette[3 * i + 1] = component(pal[i].g);
        picture->palette[3 * i + 2] = component(pal[i].b);
    }

    std::FILE* file = std::tmpfile();
    write_picture(*picture, file);
    std::rewind(file);
    Bytes all;
    for (int c; (c = std::fgetc(file)) != EOF;) all.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return all;
}

// ---------------------------------------------------------------- fonts

struct FontSpec {
    int source;   // built-in font whose glyphs are doubled
    const char* face;
    bool motorola;       // Motorola byte order, 88-byte header
    bool short_header;   // 84-byte header with top_distance 0
};

// Codes 32 to 126 of a built-in font, every pixel doubled both ways.
Bytes doubled_font(const FontSpec& spec) {
    const uint8_t* src = builtin_font_image(spec.source);
    auto w = [&](int offset) { return font_word(src, offset); };
    const int cell = w(font_field::widest_cell), rows = w(font_field::strike_rows);
    const int src_row_bytes = w(font_field::strike_row_bytes);
    const uint8_t* src_strike =
        src + FONT_HEADER_SIZE + 2 * (w(font_field::last_char) - w(font_field::first_char) + 2);
    constexpr int first = 32, last = 126, count = last - first + 1;
    const int big_cell = 2 * cell, big_rows = 2 * rows;
    const int row_bytes = (count * big_cell + 15) / 16 * 2;

    Bytes out;
    auto word = [&](int v) {
        uint8_t hi = static_cast<uint8_t>(v >> 8), lo = static_cast<uint8_t>(v);
        out.push_back(spec.motorola ? hi : lo);
        out.push_back(spec.motorola ? lo : hi);
    };
    auto longword = [&](int v) {
        word(spec.motorola ? v >> 16 : v & 0xFFFF);
        word(spec.motorola ? v & 0xFFFF : v >> 16);
    };
    const int header = spec.short_header ? 84 : FONT_HEADER_SIZE;
    const int table = header, strike = table + 2 * (count + 1);
    const int top = 2 * w(font_field::top_distance);

    word(w(font_field::font_id));
    word(2 * w(font_field::point_size));
    std::array<char, 32> face{};
    std::snprintf(face.data(), face.size(), "%s", spec.face);
    out.insert(out.end(), face.begin(), face.end());
    word(first);
    word(last);
    word(spec.short_header ? 0 : top);   // top
    word(top);                           // ascent
    word(2 * w(font_field::half_distance));
    word(2 * w(font_field::descent_distance));
    word(big_rows - top - 1);   // bottom
    word(big_cell);             // widest char
    word(big_cell);             // widest cell
    word(2 * w(font_field::left_offset));
    word(2 * w(font_field::right_offset));
    word(2);   // thicken
    word(2);   // underline
    word(0x5555);
    word(0x5555);
    word(spec.motorola ? 4 : 0);   // flags
    longword(table);               // horizontal table
    longword(table);
    longword(strike);
    word(row_bytes);
    word(big_rows);
    if (!spec.short_header) longword(0);   // next font
    for (int k = 0; k <= count; ++k) word(k * big_cell);

    for (int r = 0; r < big_rows; ++r) {
        Bytes line(row_bytes, 0);
        for (int x = 0; x < count * big_cell; ++x) {
            int sx = (first + x / big_cell) * cell + x % big_cell / 2;
            const uint8_t* src_row = src_strike + (r / 2) * src_row_bytes;
            if (src_row[sx >> 3] & (0x80 >> (sx & 7)))
                line[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

bool write(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    std::printf("%s: %zu bytes%s\n", path.c_str(), bytes.size(), ok ? "" : " (failed)");
    return ok;
}

}   // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "examples";
    bool ok = write(dir + "/lake.pcx", picture_file());
    ok = write(dir + "/big16.fnt", doubled_font({0, "16x16 doubled system font", true, false})) &&
         ok;
    ok = write(dir + "/mid12.fnt", doubled_font({2, "12x12 doubled system font", false, true})) &&
         ok;
    return ok ? 0 : 1;
}
