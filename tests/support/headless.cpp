/*
 * Starts headless Allegro once per process, with XDG_CONFIG_HOME pointed at a private temporary
 * folder, and resets the devices, the workstation, the display and the settings before every
 * HeadlessTest. The helpers after the fixture read, fill and count screen pixels, list the
 * built-in fonts, and save the screen as a PNG.
 */
#include "support/headless.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "input/input.h"
#include "support/fake_device.h"

namespace {

// The settings file the program would keep in the user's configuration
// folder lives in a folder of the test process's own, emptied before
// every test, so that no test reads what another remembered.
std::string settings_folder;

void remove_settings_folder() {
    std::error_code error;
    // The error_code form does not throw, so the removal can run from atexit.
    std::filesystem::remove_all(settings_folder, error);
}

void use_own_settings_folder() {
    std::string pattern = "/tmp/caption_settings_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable string.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a settings folder for the tests\n");
        std::abort();
    }
    settings_folder = pattern;
    // Set before any settings are read, so the program's folder for them falls inside this one.
    setenv("XDG_CONFIG_HOME", settings_folder.c_str(), 1);
    std::atexit(remove_settings_folder);
}

}   // namespace

void init_headless_allegro() {
    // Later calls return at once: Allegro is installed a single time and every test shares the
    // same folder.
    static bool done = false;
    if (done) return;
    use_own_settings_folder();
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "Allegro could not start headless\n");
        std::abort();
    }
    set_color_depth(8);
    done = true;
}

void HeadlessTest::SetUp() {
    init_headless_allegro();
    std::error_code error;
    // Only the program's own subfolder is removed, so the folder and the variable stay valid for
    // the process.
    std::filesystem::remove_all(settings_folder + "/caption", error);
    // The devices are reset first, which also frees the last test's screen, before the new
    // workstation opens the display.
    fake_device::reset();
    workstation.emplace();
    open_display(-1, 1);
    ASSERT_NE(screen, nullptr);
}

// An empty script means polls after the test never count as an overrun.
void HeadlessTest::TearDown() { fake_device::run_script({}); }

void list_builtin_fonts() {
    clear_font_list();
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        ASSERT_EQ(add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n)), n);
    select_font(gfx->current_handle, 0);
}

int pixel(int x, int y) { return getpixel(screen, x, y); }
int pixel(BITMAP* bmp, int x, int y) { return getpixel(bmp, x, y); }

void fill_screen(int colour) { clear_to_color(screen, colour); }

// Both corners are included: (0, 0) to (1, 1) counts four pixels.
int count_colour(int x1, int y1, int x2, int y2, int c) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(screen, x, y) == c) ++n;
    return n;
}

bool save_screen_png(const char* path) {
    std::string ppm = std::string(path) + ".ppm";
    FILE* f = std::fopen(ppm.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", screen->w, screen->h);
    PALETTE pal;
    get_palette(pal);
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) {
            const RGB& c = pal[getpixel(screen, x, y)];
            // Palette components run 0..63 and are scaled to 0..255: 63 becomes 255 and 32 becomes
            // 129.
            unsigned char rgb[3] = {static_cast<unsigned char>(c.r * 255 / 63),
                                    static_cast<unsigned char>(c.g * 255 / 63),
                                    static_cast<unsigned char>(c.b * 255 / 63)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
    // The PPM is removed only when convert succeeds, and only then is true returned.
    std::string cmd = "/usr/bin/convert '" + ppm + "' '" + path + "' && rm -f '" + ppm + "'";
    return std::system(cmd.c_str()) == 0;
}
