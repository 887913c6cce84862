// Test fixture: Allegro without drivers, a 640x480 8-bit memory screen
// opened through open_display, and scripted devices.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <optional>

#include "gfx/workstation.h"

struct BITMAP;

// Installs Allegro with SYSTEM_NONE once per process, and points
// XDG_CONFIG_HOME at a folder of the process's own, which every
// HeadlessTest starts without a settings file.
void init_headless_allegro();

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fresh for every test: the drawing and input state at its start.
    std::optional<Workstation> workstation;
};

// The font list emptied and the three built-in fonts listed as fonts 0, 1
// and 2, with font 0 selected.
void list_builtin_fonts();

// Pixel of the screen or of any bitmap.
int pixel(int x, int y);
int pixel(BITMAP* bmp, int x, int y);
// Fills the whole screen with one colour.
void fill_screen(int colour);
// Counts the pixels of colour c inside the inclusive rectangle.
int count_colour(int x1, int y1, int x2, int y2, int c);
// Writes the screen as a PNG (through a PPM and ImageMagick) for looking at.
bool save_screen_png(const char* path);
