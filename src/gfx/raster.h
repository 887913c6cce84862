// Filled rectangles, connected lines, XOR outlines, clearing and the raster
// copy through which every block of pixels moves (picture to screen, caption
// to picture, rendered text to the target, screen behind a dialog to memory).
#pragma once
#include <cstdint>

// A rectangle by its two corners, both inclusive: (10, 10, 19, 14) is 10 x 5.
struct Corners {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Source rectangle, then destination rectangle.
struct CopyCorners {
    Corners source;
    Corners dest;
};

// 8-bit palette-indexed pixels; null pixels stand for the drawing target of
// the call (screen or shadow buffer, by the drawing handle). For memory
// rasters width is also the row stride.
struct RasterForm {
    uint8_t* pixels = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    bool operator==(const RasterForm&) const = default;
};

// copy_raster modes.
constexpr int COPY_CLEAR = 0;         // fill the source rectangle with colour 0
constexpr int COPY_REPLACE = 3;       // opaque copy
constexpr int COPY_TRANSPARENT = 5;   // source pixels of colour 0 are not copied
constexpr int COPY_FILL = 15;         // fill the source rectangle with colour 1

void fill_rect(int32_t handle, const Corners& rect);
void draw_polyline(int32_t handle, int count, const int16_t* points);
void xor_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void clear_target(int32_t handle);
void copy_raster(int32_t handle, int mode, const CopyCorners& corners, const RasterForm& source,
                 const RasterForm& dest);

// Called when a copy through the drawing target cannot get its scratch
// bitmap; the copy is then left out. Start-up points it at the user's
// message; none is called while it is null.
using ScratchFailureHandler = void (*)();
void set_scratch_failure_handler(ScratchFailureHandler handler);
