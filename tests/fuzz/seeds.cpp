// Writes the seed corpora of the fuzz targets, made with the program's own
// code and data: the built-in resource image, its alert strings, the
// selector's names and patterns, with scripts that reach the dialogs' parts;
// the built-in fonts, pictures the editor writes, the font maker's test fonts.
// Usage: fuzz_seeds DIR (writes DIR/<target>/<name>).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "app/other_pictures.h"
#include "app/pcx.h"
#include "imaging/png_writer.h"
#include "fontmaker/fixtures.h"
#include "fuzz_support.h"
#include "gfx/font.h"
#include "resource/resource.h"

namespace {

using fuzz_device::ScriptWriter;
constexpr uint8_t RETURN = fuzz_device::KEY_RETURN_INDEX, ESCAPE = fuzz_device::KEY_ESCAPE_INDEX,
                  BACKSPACE = fuzz_device::KEY_BACKSPACE_INDEX, TAB = fuzz_device::KEY_TAB_INDEX;

std::string out_dir;

void write_seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = out_dir + "/" + target;
    mkdir(out_dir.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

std::string zeros_between(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += p + '\0';
    return s;
}

// Presses along a grid of the screen, then Return: reaches most objects of a
// dialog in the middle of the screen.
ScriptWriter press_around() {
    ScriptWriter s;
    for (int y = 60; y < 440; y += 40)
        for (int x = 40; x < 620; x += 60) s.move(x, y).click();
    return s;
}

// A resource image written as the loader reads it: strings first, then the
// nodes, then the tree index.
struct StoredNode {
    int16_t next, first_child, last_child;
    uint8_t type, flags;
    const char* text;   // a string object's text, or null
    int16_t x, y, w, h;
};

std::string stored_resource(const std::vector<StoredNode>& nodes) {
    std::string body;
    std::vector<uint32_t> text_at;
    for (const StoredNode& n : nodes) {
        text_at.push_back(static_cast<uint32_t>(body.size()));
        if (n.text) body += std::string(n.text) + '\0';
    }
    auto put16 = [&body](int v) {
        body += static_cast<char>(v & 0xFF);
        body += static_cast<char>(v >> 8 & 0xFF);
    };
    auto put32 = [&put16](uint32_t v) {
        put16(static_cast<int>(v & 0xFFFF));
        put16(static_cast<int>(v >> 16));
    };
    const size_t node_start = body.size();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const StoredNode& n = nodes[i];
        put16(n.next);
        put16(n.first_child);
        put16(n.last_child);
        body += static_cast<char>(n.type);
        body += static_cast<char>(n.flags);
        body += std::string{'\x11', '\0', '\x01', '\0'};   // colours, font, border, fill
        put32(n.text ? text_at[i] : 0);
        put16(n.x);
        put16(n.y);
        put16(n.w);
        put16(n.h);
    }
    const size_t tree_start = body.size();
    put32(static_cast<uint32_t>(node_start));
    std::string header;
    for (int v : {static_cast<int>(body.size()), 0, static_cast<int>(node_start),
                  static_cast<int>(tree_start), 0, static_cast<int>(nodes.size()), 1}) {
        header += static_cast<char>(v & 0xFF);
        header += static_cast<char>(v >> 8 & 0xFF);
    }
    return header + body;
}

// A menu bar with two titles and their drop-downs: the root holds the bar
// (its titles in the active box 2) and the holder of the drop-downs, which
// follow the titles in step.
std::string menu_resource() {
    constexpr uint8_t BOX = 20, STRING = 28, LAST = 0x08;
    return stored_resource({
        {-1, 1, 5, BOX, 0, nullptr, 0, 0, 640, 480},
        {5, 2, 2, BOX, 0, nullptr, 0, 0, 640, 11},
        {1, 3, 4, BOX, 0, nullptr, 8, 0, 200, 11},
        {4, -1, -1, STRING, 0, "File", 0, 0, 40, 11},
        {2, -1, -1, STRING, 0, "Edit", 40, 0, 40, 11},
        {0, 6, 9, BOX, 0, nullptr, 0, 11, 640, 469},
        {9, 7, 8, BOX, 0, nullptr, 8, 0, 100, 32},
        {8, -1, -1, STRING, 0, "Open", 0, 0, 100, 16},
        {6, -1, -1, STRING, 0, "Quit", 0, 16, 100, 16},
        {5, 10, 10, BOX, 0, nullptr, 48, 0, 100, 16},
        {9, -1, -1, STRING, LAST, "Undo", 0, 0, 100, 16},
    });
}

void resource_seeds() {
    const std::string image(reinterpret_cast<const char*>(builtin_resource_as_compiled().data()),
                            BUILTIN_RESOURCE_SIZE);
    // Wait parameters: every event, two clicks, left press, a rectangle mid-screen, a short timer.
    const std::string wait{"\x3f\x02\x05\x40\x40\x40\x10", 7};
    write_seed(
        "resource", "builtin-typing",
        with_script(
            ScriptWriter().text("abc_").special(TAB).text("x").special(BACKSPACE).special(RETURN),
            wait + image));
    write_seed("resource", "builtin-pressing", with_script(press_around(), wait + image));
    ScriptWriter menu;
    for (int x = 0; x < 320; x += 16) menu.move(x, 4).move(x, 20).move(x, 40).click().ticks(4);
    write_seed("resource", "builtin-menu", with_script(menu, wait + image));
    // Over the titles, into each drop-down, an item chosen, then away.
    ScriptWriter choose;
    choose.move(20, 5)
        .move(30, 18)
        .move(30, 34)
        .click()
        .move(60, 5)
        .move(70, 18)
        .click()
        .move(20, 5)
        .move(300, 300)
        .move(60, 5)
        .move(20, 5)
        .move(30, 34)
        .press()
        .release();
    const std::string keys_and_messages{"\x11\x01\x05\x40\x40\x40\x00", 7};
    write_seed("resource", "menu-bar", with_script(choose, keys_and_messages + menu_resource()));
}

void alert_seeds() {
    const char* specs[] = {
        "[1][Can't open resource!][Bummer]",
        "[2][picture.pcx|Save changes before|loading another picture?][Save|Don't save|Cancel]",
        "[3][one|two|three|four|five|six][A|B|C|D]",
        "[0][a line longer than any alert line can show at all][a very long button label]",
        "[1][|][|]",
        "[9]",
    };
    int n = 0;
    for (const char* spec : specs) {
        write_seed("alert", "spec-" + std::to_string(n++),
                   with_script(press_around(), std::string(1, '\x02') + spec));
        write_seed("alert", "spec-" + std::to_string(n++),
                   with_script(ScriptWriter().special(ESCAPE).special(RETURN),
                               std::string(1, '\x01') + spec));
    }
}

void edit_seeds() {
    struct Seed {
        const char* name;
        uint8_t kind, max_len, validation, length;
        std::vector<std::string> strings;
        ScriptWriter script;
    };
    const Seed seeds[] = {
        {"caption",
         0,
         40,
         2,
         0,
         {"Caption", "hello", "Enter text", "abc", "Name: ________"},
         ScriptWriter().text("world").special(BACKSPACE).special(5).special(5).text("xy").special(
             RETURN)},
        {"number",
         0,
         6,
         0,
         8,
         {"Size", "12", "Font size", "42", "Size: ___"},
         ScriptWriter().text("-12a9").special(RETURN)},
        {"hex",
         1,
         4,
         1,
         4,
         {"Colour", "ff", "Colour", "ab", "__ __ __"},
         ScriptWriter().text("0fG").special(ESCAPE).text("12").special(RETURN)},
        {"full",
         0,
         255,
         2,
         3,
         {"p_r_o_m_p_t", std::string(300, 'x'), "", "abcdef", "_"},
         ScriptWriter().text("________").special(TAB).text("zz").special(RETURN)},
    };
    for (const Seed& s : seeds) {
        std::string data{static_cast<char>(s.kind), static_cast<char>(s.max_len),
                         static_cast<char>(s.validation), static_cast<char>(s.length)};
        write_seed("edit", s.name, with_script(s.script, data + zeros_between(s.strings)));
    }
}

void filesel_seeds() {
    std::vector<std::string> names;
    for (const char* n : {"picture.pcx", "PICTURE.PCX", "notes.txt", "a.c", "b.h", "no_extension",
                          "trailing.", "many.dots.in.name", "a.very_long_extension"})
        names.push_back(std::string("\x02") + n);
    for (const char* n : {"sub", "another.dir", "zeta"}) names.push_back(std::string("\x01") + n);
    names.push_back("\x02" + std::string(200, 'n') + ".pcx");
    ScriptWriter browse = press_around();
    // Into the first folder listed (a double press on row 0), up again with
    // the parent button, then a typed pattern.
    browse.move(200, 192)
        .click()
        .ticks(4)
        .click()
        .move(184, 172)
        .click()
        .special(ESCAPE)
        .text("*.pcx")
        .special(RETURN);
    write_seed("filesel", "mixed",
               with_script(browse, zeros_between({"*.pcx", "../sub/./x", "Load picture"}) +
                                       zeros_between(names)));
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(
            "\x02"
            "file" +
            std::to_string(i) + ".txt");
    // Forward three pages, back one, the wheel over the list, then Cancel
    // (the selector's box is at (160, 140) on the 640x480 screen).
    ScriptWriter paging;
    for (int i = 0; i < 3; ++i) paging.move(464, 330).click().ticks(2);
    paging.move(176, 330).click().move(300, 250).wheel(3).wheel(-1).move(377, 330).click();
    write_seed(
        "filesel", "paging",
        with_script(paging, zeros_between({"*.txt", "relative", "Pages"}) + zeros_between(many)));
    // A notch of the wheel leaves the list 3 rows down; paging back from
    // there once went above the first entry, and a press on row 0 then read
    // before the listing.
    ScriptWriter wheel_then_back;
    wheel_then_back.move(300, 250)
        .wheel(-1)
        .move(176, 330)
        .click()
        .move(200, 192)
        .click()
        .ticks(4)
        .click()
        .move(377, 330)
        .click();
    write_seed("filesel", "wheel-then-page-back",
               with_script(wheel_then_back,
                           zeros_between({"*.txt", "relative", "Pages"}) + zeros_between(many)));
}

// The built-in fonts as files.
void font_seeds() {
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n) {
        const std::span<const uint8_t> image = builtin_font_as_compiled(n);
        write_seed("font", "builtin-" + std::to_string(n),
                   std::string(reinterpret_cast<const char*>(image.data()), image.size()));
    }
}

// Pictures as the editor writes them, as PCX (also for the picture target)
// and PNG: a pattern with long runs and single pixels of every value (those
// of 192 and above need a run of one), a picture of one colour, and one cut
// short.
void pcx_seeds() {
    const auto picture = std::make_unique<Picture>();
    const uint8_t header[] = {10, 5, 1, 8, 0, 0, 0, 0, 0x3F, 1, 0xC7, 0, 0x40, 1, 0xC8, 0};
    std::copy(std::begin(header), std::end(header), picture->header.begin());
    picture->header[65] = 1;                      // planes
    picture->header[66] = PICTURE_WIDTH & 0xFF;   // bytes per line
    picture->header[67] = PICTURE_WIDTH >> 8;
    for (size_t i = 0; i < picture->palette.size(); ++i)
        picture->palette[i] = static_cast<uint8_t>(i * 7);
    auto write = [&picture](const std::string& name, size_t cut) {
        char* bytes = nullptr;
        size_t length = 0;
        std::FILE* out = open_memstream(&bytes, &length);
        write_picture(*picture, out);
        std::fclose(out);
        write_seed("pcx", name, std::string(bytes, std::min(length, cut)));
        write_seed("picture", name + ".pcx", std::string(bytes, std::min(length, cut)));
        std::free(bytes);
        // The same picture as the editor writes it to a PNG file.
        out = open_memstream(&bytes, &length);
        if (write_png(out, indexed_of(*picture)).ok()) {
            std::fclose(out);
            write_seed("picture", name + ".png", std::string(bytes, std::min(length, cut)));
        } else {
            std::fclose(out);
        }
        std::free(bytes);
    };
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x)
            picture->pixels[static_cast<size_t>(y * PICTURE_WIDTH + x)] =
                static_cast<uint8_t>(y < 100 ? x * y : (x / 40) * 30 + 16);
    write("pattern", SIZE_MAX);
    write("cut-short", 3000);
    picture->pixels.fill(200);
    write("one-colour", SIZE_MAX);
}

// Console fonts of both versions, with and without a Unicode table, made by
// the font maker's test fonts.
void psf_seeds() {
    fixtures::Psf psf;
    const std::pair<const char*, fixtures::Psf> fonts[] = {
        {"psf2", psf},
        {"psf1",
         [] {
             fixtures::Psf f;
             f.version = 1;
             return f;
         }()},
        {"psf1-table",
         [] {
             fixtures::Psf f;
             f.version = 1;
             f.table = true;
             f.shift = 3;
             return f;
         }()},
        {"psf2-table-wide",
         [] {
             fixtures::Psf f;
             f.table = true;
             f.width = 12;
             f.glyphs = 300;
             return f;
         }()},
        {"psf2-small",
         [] {
             fixtures::Psf f;
             f.width = 5;
             f.height = 6;
             f.feet = 5;
             return f;
         }()},
    };
    for (const auto& [name, font] : fonts) {
        const fixtures::Bytes bytes = font.bytes();
        write_seed("psf", name, std::string(bytes.begin(), bytes.end()));
    }
}

// Font files for the whole conversion, behind the options it reads: size,
// first and last code, face and hinting, spacing.
void font_source_seeds() {
    auto with_options = [](std::string options, const fixtures::Bytes& font) {
        return options + std::string(font.begin(), font.end());
    };
    const std::string bdf = fixtures::bdf_text(32, 126);
    const fixtures::Bytes bdf_bytes(bdf.begin(), bdf.end());
    const std::string latin = fixtures::bdf_text(32, 255, "ISO8859", "5");
    write_seed("font_source", "bdf",
               with_options(std::string("\x0c\x20\x7e\x00\x00", 5), bdf_bytes));
    write_seed("font_source", "bdf-8859-5",
               with_options(std::string("\x00\x00\xff\x02\xfe", 5),
                            fixtures::Bytes(latin.begin(), latin.end())));
    fixtures::Psf psf;
    psf.table = true;
    write_seed("font_source", "psf-latin1",
               with_options(std::string("\x10\x20\xff\x00\x02", 5), psf.bytes()));
    const fixtures::Bytes fon = fixtures::fon_bytes({{8, 13, 9, "Small"}, {10, 20, 15, "Big"}});
    write_seed("font_source", "fon-by-size",
               with_options(std::string("\x13\x20\xff\x00\x00", 5), fon));
    write_seed("font_source", "fon-face-1",
               with_options(std::string("\x00\x20\x7e\x10\x00", 5), fon));
}

// Caption recipes: the least one, and one of every key.
void recipe_seeds() {
    write_seed("recipe", "least", "caption-recipe 1\n");
    write_seed("recipe", "every-key",
               "caption-recipe 1\n"
               "# a comment, then a blank line\n"
               "\n"
               "text Caf\xc3\xa9 au lait\n"
               "font builtin:2\n"
               "size 24\n"
               "colours #000000 #7f7f7f #ffffff\n"
               "mode striped\n"
               "seed 4294967295\n"
               "edge outline #102030\n"
               "at 0 0\n"
               "anchor bottom 8\n");
}

}   // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    out_dir = argv[1];
    resource_seeds();
    alert_seeds();
    edit_seeds();
    filesel_seeds();
    font_seeds();
    pcx_seeds();
    psf_seeds();
    font_source_seeds();
    recipe_seeds();
    return 0;
}
