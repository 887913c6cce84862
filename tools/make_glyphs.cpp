// Writes src/gfx/glyph_data.h, the glyph art of the three built-in fonts,
// and optionally a magnified sheet of all three sets for looking at.
//
//   make_glyphs TERMINUS16.psf glyph_data.h [sheet.ppm]
//
// 8x8: Allegro's own 8x8 font, rendered with textout into a memory bitmap.
// 8x16: Terminus 16 (an uncompressed PSF1 console font with a Unicode table,
// e.g. zcat /usr/share/consolefonts/Uni2-Terminus16.psf.gz), moved down one
// row so that descenders reach the last row of the cell.
// 6x6: drawn here; accented letters are a base letter plus an accent.
// Codes 1, 3 and 4 (up, right and left arrows) and 8 (a check mark) are drawn
// here for all three sizes. Codes 0 to 31 and 127 to 160 stay blank apart
// from those; 173 (soft hyphen) is drawn as a hyphen.
#include <allegro.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/files.h"

namespace {

using Glyph = std::vector<uint8_t>;   // one byte per row, bit 7 leftmost
using GlyphSet = std::array<Glyph, 256>;

// Rows of '#' (ink) and '.' (paper), leftmost pixel first.
Glyph from_art(const std::vector<std::string>& rows, int height) {
    // The glyph starts as all paper; rows past the art stay blank, extra rows and any column past
    // 8 are dropped, and any character other than '#' is paper. Example: "..#.." sets 0x80 >> 2 =
    // 0x20.
    Glyph g(height, 0);
    for (size_t r = 0; r < rows.size() && static_cast<int>(r) < height; ++r)
        for (size_t c = 0; c < rows[r].size() && c < 8; ++c)
            if (rows[r][c] == '#') g[r] |= static_cast<uint8_t>(0x80 >> c);
    return g;
}

// Printable ASCII and Latin-1 161 to 255; the other codes get no glyph from the fonts.
bool is_text_code(int c) { return (c >= 32 && c <= 126) || c >= 161; }

// Arrows and check mark for the 8-pixel-wide fonts.
const std::map<int, std::vector<std::string>> controls_8x8 = {
    {1, {"...##...", "..####..", ".######.", "...##...", "...##...", "...##...", "...##..."}},
    {3, {"........", "....#...", "....##..", "#######.", "....##..", "....#...", "........"}},
    {4, {"........", "...#....", "..##....", "#######.", "..##....", "...#....", "........"}},
    {8, {"........", "......##", ".....##.", "##..##..", ".####...", "..##....", "........"}},
};
// The empty strings are blank rows that push each shape down within the 16-row cell; for example,
// the shaft of the right arrow lands on row 8.
const std::map<int, std::vector<std::string>> controls_8x16 = {
    {1,
     {"", "", "", "...#....", "..###...", ".#.#.#..", "#..#..#.", "...#....", "...#....",
      "...#....", "...#....", "...#....", "...#...."}},
    {3, {"", "", "", "", "", "", "....#...", ".....#..", "#######.", ".....#..", "....#..."}},
    {4, {"", "", "", "", "", "", "..#.....", ".#......", "#######.", ".#......", "..#....."}},
    {8,
     {"", "", "", "", "", ".......#", "......#.", ".....#..", "#...#...", ".#.#....", "..#....."}},
};

// The 6x6 font: capitals on rows 0 to 4 (baseline row 4), lower case x-height
// rows 1 to 4, descenders on row 5; ink in columns 0 to 4, column 5 spaces.
const std::map<int, std::vector<std::string>> art_6x6 = {
    {1, {"..#..", ".###.", "#.#.#", "..#..", "..#.."}},
    {3, {"..#..", "...#.", "#####", "...#.", "..#.."}},
    {4, {"..#..", ".#...", "#####", ".#...", "..#.."}},
    {8, {"....#", "...#.", "#.#..", ".#..."}},
    {'!', {"..#..", "..#..", "..#..", ".....", "..#.."}},
    {'"', {".#.#.", ".#.#."}},
    {'#', {".#.#.", "#####", ".#.#.", "#####", ".#.#."}},
    {'$', {".####", "#.#..", ".###.", "..#.#", "####."}},
    {'%', {"##..#", "##.#.", "..#..", ".#.##", "#..##"}},
    {'&', {".##..", "#..#.", ".##.#", "#..#.", ".##.#"}},
    {'\'', {"..#..", "..#.."}},
    {'(', {"...#.", "..#..", "..#..", "..#..", "...#."}},
    {')', {".#...", "..#..", "..#..", "..#..", ".#..."}},
    {'*', {".....", "#.#.#", ".###.", "#.#.#"}},
    {'+', {".....", "..#..", ".###.", "..#.."}},
    {',', {".....", ".....", ".....", ".....", "..#..", ".#..."}},
    {'-', {".....", ".....", ".###."}},
    {'.', {".....", ".....", ".....", ".....", "..#.."}},
    {'/', {"....#", "...#.", "..#..", ".#...", "#...."}},
    {'0', {".###.", "#..##", "#.#.#", "##..#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "..##.", ".#...", "#####"}},
    {'3', {"####.", "....#", ".###.", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#####", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "####."}},
    {'6', {".###.", "#....", "####.", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", "..#.."}},
    {'8', {".###.", "#...#", ".###.", "#...#", ".###."}},
    {'9', {".###.", "#...#", ".####", "....#", ".###."}},
    {':', {".....", "..#..", ".....", "..#.."}},
    {';', {".....", "..#..", ".....", "..#..", "..#..", ".#..."}},
    {'<', {"...#.", "..#..", ".#...", "..#..", "...#."}},
    {'=', {".....", "#####", ".....", "#####"}},
    {'>', {".#...", "..#..", "...#.", "..#..", ".#..."}},
    {'?', {".###.", "#...#", "..##.", ".....", "..#.."}},
    {'@', {".###.", "#...#", "#.###", "#.##.", "#....", ".###."}},
    {'A', {".###.", "#...#", "#####", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "####.", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "####.", "#....", "#####"}},
    {'F', {"#####", "#....", "####.", "#....", "#...."}},
    {'G', {".####", "#....", "#.###", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#####", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "####.", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "####.", "#..#.", "#...#"}},
    {'S', {".####", "#....", ".###.", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'Y', {"#...#", ".#.#.", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "...#.", "..#..", ".#...", "#####"}},
    {'[', {".###.", ".#...", ".#...", ".#...", ".###."}},
    {'\\', {"#....", ".#...", "..#..", "...#.", "....#"}},
    {']', {".###.", "...#.", "...#.", "...#.", ".###."}},
    {'^', {"..#..", ".#.#.", "#...#"}},
    {'_', {".....", ".....", ".....", ".....", ".....", "#####"}},
    {'`', {".#...", "..#.."}},
    {'a', {".....", ".####", "#...#", "#..##", ".##.#"}},
    {'b', {"#....", "####.", "#...#", "#...#", "####."}},
    {'c', {".....", ".####", "#....", "#....", ".####"}},
    {'d', {"....#", ".####", "#...#", "#...#", ".####"}},
    {'e', {".....", ".###.", "#####", "#....", ".####"}},
    {'f', {"..##.", ".#...", "###..", ".#...", ".#..."}},
    {'g', {".....", ".####", "#...#", ".####", "....#", ".###."}},
    {'h', {"#....", "####.", "#...#", "#...#", "#...#"}},
    {'i', {"..#..", ".....", ".##..", "..#..", ".###."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", ".##.."}},
    {'k', {"#....", "#..#.", "###..", "#..#.", "#...#"}},
    {'l', {".##..", "..#..", "..#..", "..#..", ".###."}},
    {'m', {".....", "##.#.", "#.#.#", "#.#.#", "#.#.#"}},
    {'n', {".....", "####.", "#...#", "#...#", "#...#"}},
    {'o', {".....", ".###.", "#...#", "#...#", ".###."}},
    {'p', {".....", "####.", "#...#", "####.", "#....", "#...."}},
    {'q', {".....", ".####", "#...#", ".####", "....#", "....#"}},
    {'r', {".....", "#.##.", "##...", "#....", "#...."}},
    {'s', {".....", ".####", "##...", "...##", "####."}},
    {'t', {".#...", "####.", ".#...", ".#...", "..##."}},
    {'u', {".....", "#...#", "#...#", "#...#", ".####"}},
    {'v', {".....", "#...#", "#...#", ".#.#.", "..#.."}},
    {'w', {".....", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'x', {".....", "#..#.", ".##..", ".##..", "#..#."}},
    {'y', {".....", "#...#", "#...#", ".####", "....#", ".###."}},
    {'z', {".....", "#####", "...#.", ".#...", "#####"}},
    {'{', {"..##.", "..#..", ".#...", "..#..", "..##."}},
    {'|', {"..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'}', {".##..", "..#..", "...#.", "..#..", ".##.."}},
    {'~', {".....", ".#...", "#.#.#", "...#."}},
    {161, {"..#..", ".....", "..#..", "..#..", "..#.."}},
    {162, {"..#..", ".####", "#.#..", "#.#..", ".####", "..#.."}},
    {163, {"..##.", ".#..#", "###..", ".#...", "#####"}},
    {164, {"#...#", ".###.", ".#.#.", ".###.", "#...#"}},
    {165, {"#...#", ".#.#.", "#####", "..#..", "..#.."}},
    {166, {"..#..", "..#..", ".....", "..#..", "..#.."}},
    {167, {".###.", "#....", ".###.", "#...#", ".###.", "....#"}},
    {168, {".#.#."}},
    {169, {".###.", "###.#", "##..#", "###.#", ".###."}},
    {170, {".##..", "#.#..", ".##..", "###.."}},
    {171, {".....", "..#.#", ".#.#.", "..#.#"}},
    {172, {".....", "#####", "....#"}},
    {173, {".....", ".....", ".###."}},
    {174, {".###.", "###.#", "##.##", "##.##", ".###."}},
    {175, {"#####"}},
    {176, {".##..", "#..#.", ".##.."}},
    {177, {"..#..", ".###.", "..#..", ".....", ".###."}},
    {178, {"##...", "..#..", ".#...", "###.."}},
    {179, {"###..", ".##..", "..#..", "###.."}},
    {180, {"...#.", "..#.."}},
    {181, {".....", "#...#", "#...#", "#..##", "###.#", "#...."}},
    {182, {".####", "###.#", ".##.#", "..#.#", "..#.#"}},
    {183, {".....", ".....", "..#.."}},
    {184, {".....", ".....", ".....", ".....", "..#..", ".##.."}},
    {185, {".#...", "##...", ".#...", "###.."}},
    {186, {".#...", "#.#..", ".#...", "###.."}},
    {187, {".....", "#.#..", ".#.#.", "#.#.."}},
    {188, {"#..#.", "#.#..", ".#.#.", "#.##.", "..###", "...#."}},
    {189, {"#..#.", "#.#..", ".#.##", "#...#", "...#.", "...##"}},
    {190, {"##..#", ".##.#", "##.#.", "..#.#", ".#.##", "....#"}},
    {191, {"..#..", ".....", "..#..", ".#...", "#...#", ".###."}},
    {198, {".####", "#.#..", "####.", "#.#..", "#.###"}},
    {208, {"####.", "#...#", "###.#", "#...#", "####."}},
    {215, {".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {216, {".####", "#..##", "#.#.#", "##..#", "####."}},
    {222, {"#....", "####.", "#...#", "####.", "#...."}},
    {223, {".##..", "#..#.", "#.#..", "#..#.", "#.##.", "#...."}},
    {230, {".....", "##.#.", "..###", "#.#..", "##.##"}},
    {240, {".##..", "..##.", ".####", "#...#", ".###."}},
    {247, {"..#..", ".....", "#####", ".....", "..#.."}},
    {248, {".....", ".####", "#..##", "##..#", "####."}},
    {254, {"#....", "####.", "#...#", "#...#", "####.", "#...."}},
};

// Capitals squeezed into rows 1 to 4, to make room for an accent on row 0.
const std::map<int, std::vector<std::string>> short_capitals = {
    {'A', {".###.", "#...#", "#####", "#...#"}}, {'E', {"#####", "####.", "#....", "#####"}},
    {'I', {".###.", "..#..", "..#..", ".###."}}, {'N', {"##..#", "#.#.#", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", ".###."}}, {'U', {"#...#", "#...#", "#...#", ".###."}},
    {'Y', {"#...#", ".#.#.", "..#..", "..#.."}},
};

// The body of 'i' stretched over rows 1 to 4 with row 0 left empty, so that an accent can replace
// the dot.
const std::vector<std::string> dotless_i = {".....", ".##..", "..#..", "..#..", ".###."};

// The values index accent_rows, so the two must stay in the same order.
enum Accent { GRAVE, ACUTE, CIRCUMFLEX, TILDE, DIAERESIS, RING, CEDILLA };
// Each accent is a single row of five pixels; the cedilla goes below the letter, the others on row
// 0.
const std::array<std::string, 7> accent_rows = {"##...", "...##", ".#.#.", "##.##",
                                                "#...#", "..#..", "..##."};

// A Latin-1 code built from a base letter and one accent.
struct Composed {
    int code;
    char base;
    Accent accent;
};
// Every capital used here with an accent other than the cedilla must be in short_capitals, and
// every other base must be in art_6x6, or at() throws; 'C' occurs only with the cedilla, so it
// comes from art_6x6.
const std::vector<Composed> composed_6x6 = {
    {192, 'A', GRAVE},      {193, 'A', ACUTE},      {194, 'A', CIRCUMFLEX}, {195, 'A', TILDE},
    {196, 'A', DIAERESIS},  {197, 'A', RING},       {199, 'C', CEDILLA},    {200, 'E', GRAVE},
    {201, 'E', ACUTE},      {202, 'E', CIRCUMFLEX}, {203, 'E', DIAERESIS},  {204, 'I', GRAVE},
    {205, 'I', ACUTE},      {206, 'I', CIRCUMFLEX}, {207, 'I', DIAERESIS},  {209, 'N', TILDE},
    {210, 'O', GRAVE},      {211, 'O', ACUTE},      {212, 'O', CIRCUMFLEX}, {213, 'O', TILDE},
    {214, 'O', DIAERESIS},  {217, 'U', GRAVE},      {218, 'U', ACUTE},      {219, 'U', CIRCUMFLEX},
    {220, 'U', DIAERESIS},  {221, 'Y', ACUTE},      {224, 'a', GRAVE},      {225, 'a', ACUTE},
    {226, 'a', CIRCUMFLEX}, {227, 'a', TILDE},      {228, 'a', DIAERESIS},  {229, 'a', RING},
    {231, 'c', CEDILLA},    {232, 'e', GRAVE},      {233, 'e', ACUTE},      {234, 'e', CIRCUMFLEX},
    {235, 'e', DIAERESIS},  {236, 'i', GRAVE},      {237, 'i', ACUTE},      {238, 'i', CIRCUMFLEX},
    {239, 'i', DIAERESIS},  {241, 'n', TILDE},      {242, 'o', GRAVE},      {243, 'o', ACUTE},
    {244, 'o', CIRCUMFLEX}, {245, 'o', TILDE},      {246, 'o', DIAERESIS},  {249, 'u', GRAVE},
    {250, 'u', ACUTE},      {251, 'u', CIRCUMFLEX}, {252, 'u', DIAERESIS},  {253, 'y', ACUTE},
    {255, 'y', DIAERESIS},
};

GlyphSet make_6x6() {
    GlyphSet set;
    // Every glyph has six rows; any code named in neither table stays blank.
    set.fill(Glyph(6, 0));
    // The drawn art goes in first, and the composed codes below then overwrite their own codes.
    for (const auto& [code, rows] : art_6x6) set[code] = from_art(rows, 6);
    for (const Composed& c : composed_6x6) {
        std::vector<std::string> rows;
        if (c.accent == CEDILLA) {
            // The full-height letter fills rows 0 to 4; resize pads shorter art to five rows (and
            // would cut longer art) before the cedilla is added as row 5.
            rows = art_6x6.at(c.base);
            rows.resize(5, ".....");
            rows.push_back(accent_rows[CEDILLA]);
        } else if (c.base >= 'A' && c.base <= 'Z') {
            // The four-row capital takes rows 1 to 4 and the accent is inserted above it as row 0.
            rows = short_capitals.at(c.base);
            rows.insert(rows.begin(), accent_rows[c.accent]);
        } else {
            // Lower case: the x-height starts on row 1, the accent takes row 0
            // (and the place of i's dot).
            rows = c.base == 'i' ? dotless_i : art_6x6.at(c.base);
            // Row 0 of these lower-case letters is empty in the art, except i's dot, so nothing
            // else is lost. Example: 233 is 'e' with "...##" on row 0.
            rows[0] = accent_rows[c.accent];
        }
        set[c.code] = from_art(rows, 6);
    }
    return set;
}

// Uses Allegro's global font, so Allegro must already be installed with an 8-bit colour depth, as
// main does before calling this.
GlyphSet make_8x8() {
    GlyphSet set;
    set.fill(Glyph(8, 0));
    BITMAP* cell = create_bitmap(8, 8);
    for (int code = 0; code < 256; ++code) {
        if (!is_text_code(code)) continue;
        clear_to_color(cell, 0);
        // Soft hyphen is drawn as '-'. Codes above 127 pass as single bytes because main sets
        // U_ASCII.
        const char text[2] = {static_cast<char>(code == 173 ? '-' : code), 0};
        // Ink is colour 1 on a background of 0, so any non-zero pixel read back counts as ink.
        textout_ex(cell, font, text, 0, 0, 1, 0);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (getpixel(cell, c, r)) set[code][r] |= static_cast<uint8_t>(0x80 >> c);
    }
    destroy_bitmap(cell);
    // Codes 1, 3, 4 and 8 are not text codes, so the loop left them blank and they are filled
    // here.
    for (const auto& [code, rows] : controls_8x8) set[code] = from_art(rows, 8);
    return set;
}

// PSF1 with a Unicode table: 256 or 512 glyphs of 8 x height.
std::optional<GlyphSet> make_8x16(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> data;
    // The whole file is read into memory before it is parsed.
    for (int ch; (ch = std::fgetc(f)) != EOF;) data.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
    // PSF1 header: bytes 0 and 1 hold the magic, byte 2 the mode and byte 3 the glyph height; mode
    // bit 2 marks a Unicode table and bit 1 selects 512 glyphs.
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 16 || !(data[2] & 2)) {
        std::fprintf(stderr, "%s: not a PSF1 font of height 16 with a Unicode table\n", path);
        return std::nullopt;
    }
    // Example: mode 3 gives 512 glyphs, so the bitmaps take 512 * 16 = 8192 bytes and the table
    // starts at offset 8196.
    const size_t count = (data[2] & 1) ? 512 : 256;
    size_t pos = 4 + count * 16;
    // The file is too short to hold every bitmap.
    if (data.size() < pos) return std::nullopt;
    std::map<int, size_t> glyph_of;
    // Each glyph's entry is a list of little-endian code points ending in 0xFFFF, which moves g to
    // the next glyph; the loop stops after count glyphs or at the end of the data.
    for (size_t g = 0; g < count && pos + 1 < data.size();) {
        const int u = read_le16(data.data() + pos);
        pos += 2;
        if (u == 0xFFFF) {
            ++g;
        } else if (u == 0xFFFE) {   // a sequence: skip to the glyph's end
            while (pos + 1 < data.size() && read_le16(data.data() + pos) != 0xFFFF) pos += 2;
        } else {
            // emplace keeps the first glyph found for a code point that is listed twice.
            glyph_of.emplace(u, g);
        }
    }
    GlyphSet set;
    set.fill(Glyph(16, 0));
    for (int code = 0; code < 256; ++code) {
        if (!is_text_code(code)) continue;
        // Latin-1 codes equal their Unicode code points, so each code is looked up as it stands; a
        // single missing code fails the whole set.
        auto it = glyph_of.find(code == 173 ? '-' : code);
        if (it == glyph_of.end()) {
            std::fprintf(stderr, "%s: no glyph for U+%04X\n", path, code);
            return std::nullopt;
        }
        const uint8_t* rows = &data[4 + it->second * 16];
        // Source rows 0 to 14 go to rows 1 to 15: row 0 stays blank and the source's last row is
        // dropped.
        for (int r = 0; r < 15; ++r) set[code][r + 1] = rows[r];
    }
    // Placed after the text codes, filling the control codes that the loop skipped.
    for (const auto& [code, rows] : controls_8x16) set[code] = from_art(rows, 16);
    return set;
}

void write_set(FILE* out, const char* name, const GlyphSet& set) {
    // All glyphs of a set have the same height, so the height of glyph 0 sets the inner array
    // size.
    const size_t rows = set[0].size();
    std::fprintf(out, "inline constexpr std::array<std::array<uint8_t, %zu>, 256> %s = {{\n", rows,
                 name);
    for (int code = 0; code < 256; ++code) {
        std::fprintf(out, "    {");
        for (size_t r = 0; r < rows; ++r)
            std::fprintf(out, "0x%02X%s", set[code][r], r + 1 < rows ? ", " : "");
        // Space would be invisible, and a comment ending in a backslash would swallow the next
        // line, so those codes show only their number.
        if (code >= 33 && code <= 126 && code != '\\')
            std::fprintf(out, "},   // %3d %c\n", code, code);
        else
            std::fprintf(out, "},   // %3d\n", code);
    }
    std::fprintf(out, "}};\n\n");
}

// All three sets as 16 x 16 tables, magnified 3 times, with grid lines.
void write_sheet(const char* path, const std::array<const GlyphSet*, 3>& sets,
                 const std::array<int, 3>& widths) {
    // Each set is a 16 x 16 grid of cells (width + gap) * 3 pixels wide, with 20 pixels after each
    // set. Example: 8-wide sets take 16 * 10 * 3 + 20 = 500, the 6-wide set 404, 1404 in all;
    // 16-row glyphs give a height of 16 * 18 * 3 = 864.
    constexpr int scale = 3, gap = 2;
    int total_w = 0, total_h = 0;
    for (int s = 0; s < 3; ++s) {
        total_w += 16 * (widths[s] + gap) * scale + 20;
        total_h = std::max(total_h, 16 * (static_cast<int>(sets[s]->at(0).size()) + gap) * scale);
    }
    // White by default, so the gaps between cells form the grid lines; each cell is drawn grey
    // (220) with black ink.
    std::vector<uint8_t> pix(static_cast<size_t>(total_w) * total_h, 255);
    int left = 0;
    for (int s = 0; s < 3; ++s) {
        const int w = widths[s], h = static_cast<int>(sets[s]->at(0).size());
        for (int code = 0; code < 256; ++code) {
            const int ox = left + (code % 16) * (w + gap) * scale;
            const int oy = (code / 16) * (h + gap) * scale;
            for (int y = 0; y < h * scale; ++y)
                for (int x = 0; x < w * scale; ++x) {
                    // Only the leftmost w bits are read, so 6x6 glyphs use bits 7 to 2.
                    const bool ink = sets[s]->at(code)[y / scale] & (0x80 >> (x / scale));
                    pix[static_cast<size_t>(oy + y) * total_w + ox + x] = ink ? 0 : 220;
                }
        }
        left += 16 * (w + gap) * scale + 20;
    }
    FILE* f = std::fopen(path, "wb");
    // An unopenable path is skipped without a message, and main still returns 0.
    if (!f) return;
    // A binary greyscale PGM header: width, height and a maximum value of 255.
    std::fprintf(f, "P5\n%d %d\n255\n", total_w, total_h);
    std::fwrite(pix.data(), 1, pix.size(), f);
    std::fclose(f);
}

}   // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_glyphs TERMINUS16.psf glyph_data.h [sheet.ppm]\n");
        return 2;
    }
    set_uformat(U_ASCII);   // one byte a character, codes 128 to 255 as Latin-1
    // SYSTEM_NONE starts no display or input drivers; only a memory bitmap and the built-in font
    // are needed.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    // Set before make_8x8 creates its bitmap, so that getpixel returns the colour index drawn
    // there.
    set_color_depth(8);
    const GlyphSet set8 = make_8x8();
    const std::optional<GlyphSet> set16 = make_8x16(argv[1]);
    // A bad 8x16 font stops the run before the output file is opened, so no partial header is
    // written.
    if (!set16) return 1;
    const GlyphSet set6 = make_6x6();

    FILE* out = std::fopen(argv[2], "w");
    if (!out) return 1;
    std::fprintf(out,
                 "// Glyph art of the three built-in fonts, written by tools/make_glyphs.cpp\n"
                 "// (sources and licences in FONTS.md). One line a glyph, rows top to\n"
                 "// bottom, bit 7 the leftmost pixel; the 6x6 glyphs use bits 7 to 2.\n"
                 "#pragma once\n#include <array>\n#include <cstdint>\n\n"
                 "// clang-format off\n");
    write_set(out, "glyphs_8x8", set8);
    write_set(out, "glyphs_8x16", *set16);
    write_set(out, "glyphs_6x6", set6);
    std::fprintf(out, "// clang-format on\n");
    std::fclose(out);
    // The sheet is written only when a third argument is given.
    if (argc > 3) write_sheet(argv[3], {&set8, &*set16, &set6}, {8, 8, 6});
    return 0;
}
