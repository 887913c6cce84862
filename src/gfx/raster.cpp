// Drawing primitives and the raster copy. Copies that touch the drawing
// target go through one scratch bitmap of the clipped size, with the mouse
// pointer off the screen; memory-to-memory copies touch neither.
#include "gfx/raster.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "gfx/display.h"

namespace {

struct BitmapDeleter {
    void operator()(BITMAP* bmp) const { destroy_bitmap(bmp); }
};
using ScratchBitmap = std::unique_ptr<BITMAP, BitmapDeleter>;

// The working rectangles of one copy. Plain ints, so moving an edge by a
// clipped amount cannot wrap.
struct CopyArea {
    int sx1, sy1, sx2, sy2;
    int dx1, dy1, dx2, dy2;
    int w = 0, h = 0;
};

// A corner left of or above the raster origin moves to it; the other
// rectangle's matching corner moves inward by the amount cut off.
void clip_origin(int& a1, int& b1) {
    if (a1 < 0) {
        b1 -= a1;
        a1 = 0;
    }
}

// Clips the span a1..a2 to lo..hi and moves the other rectangle's matching
// edges b1, b2 by the amount cut off.
void clip_span(int& a1, int& a2, int& b1, int& b2, int lo, int hi) {
    if (a1 < lo) {
        b1 += lo - a1;
        a1 = lo;
    }
    if (a2 > hi) {
        b2 -= a2 - hi;
        a2 = hi;
    }
}

void measure(CopyArea& a, const RasterForm& source, const RasterForm& dest) {
    a.w = std::min({a.sx2 - a.sx1 + 1, a.dx2 - a.dx1 + 1, int{source.width}, int{dest.width}});
    a.h = std::min({a.sy2 - a.sy1 + 1, a.dy2 - a.dy1 + 1, int{source.height}, int{dest.height}});
}

bool is_empty(const CopyArea& a) { return a.w <= 0 || a.h <= 0; }

// Clipping at the raster origin, then of the target sides to the clipping
// rectangle. Memory sides are left as they are: this decides whether a copy
// or fill happens at all.
CopyArea clip_copy(const CopyCorners& corners, const RasterForm& source, const RasterForm& dest) {
    CopyArea a{corners.source.x1, corners.source.y1, corners.source.x2, corners.source.y2,
               corners.dest.x1,   corners.dest.y1,   corners.dest.x2,   corners.dest.y2};
    clip_origin(a.sx1, a.dx1);
    clip_origin(a.sy1, a.dy1);
    clip_origin(a.dx1, a.sx1);
    clip_origin(a.dy1, a.sy1);
    if (!source.pixels) {
        clip_span(a.sx1, a.sx2, a.dx1, a.dx2, gfx->clip_x1, gfx->clip_x2);
        clip_span(a.sy1, a.sy2, a.dy1, a.dy2, gfx->clip_y1, gfx->clip_y2);
    }
    if (!dest.pixels) {
        clip_span(a.dx1, a.dx2, a.sx1, a.sx2, gfx->clip_x1, gfx->clip_x2);
        clip_span(a.dy1, a.dy2, a.sy1, a.sy2, gfx->clip_y1, gfx->clip_y2);
    }
    measure(a, source, dest);
    return a;
}

// Before pixels move: memory rectangles end at their raster's last column and
// row, and target rectangles at the target's edges (the clipping rectangle
// may reach past them), so no copy reads or writes outside a buffer. Near
// edges are never negative after clip_copy; the width then follows from the
// nearer far edge.
void keep_inside_buffers(CopyArea& a, const RasterForm& source, const RasterForm& dest,
                         const BITMAP* target) {
    a.sx2 = std::min(a.sx2, (source.pixels ? source.width : target->w) - 1);
    a.sy2 = std::min(a.sy2, (source.pixels ? source.height : target->h) - 1);
    a.dx2 = std::min(a.dx2, (dest.pixels ? dest.width : target->w) - 1);
    a.dy2 = std::min(a.dy2, (dest.pixels ? dest.height : target->h) - 1);
    measure(a, source, dest);
}

uint8_t* row_at(const RasterForm& form, int x, int y) {
    return form.pixels + static_cast<ptrdiff_t>(y) * form.width + x;
}

void copy_memory_to_memory(const CopyArea& a, const RasterForm& source, const RasterForm& dest,
                           bool transparent) {
    // When both rectangles lie in one buffer, walk from the end that reads
    // every source pixel before the copy overwrites it.
    const bool backwards =
        std::less<const uint8_t*>{}(row_at(source, a.sx1, a.sy1), row_at(dest, a.dx1, a.dy1));
    for (int i = 0; i < a.h; ++i) {
        const int r = backwards ? a.h - 1 - i : i;
        const uint8_t* from = row_at(source, a.sx1, a.sy1 + r);
        uint8_t* to = row_at(dest, a.dx1, a.dy1 + r);
        if (!transparent) {
            std::memmove(to, from, a.w);
            continue;
        }
        for (int j = 0; j < a.w; ++j) {
            const int c = backwards ? a.w - 1 - j : j;
            if (from[c] != 0) to[c] = from[c];
        }
    }
}

void rows_into_scratch(const CopyArea& a, const RasterForm& source, BITMAP* scratch) {
    for (int r = 0; r < a.h; ++r)
        std::memcpy(scratch->line[r], row_at(source, a.sx1, a.sy1 + r), a.w);
}

void rows_out_of_scratch(const CopyArea& a, BITMAP* scratch, const RasterForm& dest,
                         bool transparent) {
    for (int r = 0; r < a.h; ++r) {
        const uint8_t* from = scratch->line[r];
        uint8_t* to = row_at(dest, a.dx1, a.dy1 + r);
        if (!transparent) {
            std::memcpy(to, from, a.w);
            continue;
        }
        for (int c = 0; c < a.w; ++c)
            if (from[c] != 0) to[c] = from[c];
    }
}

void scratch_to_target(const CopyArea& a, BITMAP* scratch, BITMAP* target, bool transparent) {
    // masked_blit leaves out source pixels of colour 0 on 8-bit bitmaps.
    if (transparent)
        masked_blit(scratch, target, 0, 0, a.dx1, a.dy1, a.w, a.h);
    else
        blit(scratch, target, 0, 0, a.dx1, a.dy1, a.w, a.h);
}

void copy_through_target(const CopyArea& a, const RasterForm& source, const RasterForm& dest,
                         BITMAP* target, bool transparent) {
    scare_mouse();
    ScratchBitmap scratch{create_bitmap(a.w, a.h)};
    if (!scratch) {
        unscare_mouse();
        if (gfx->scratch_failure_handler) gfx->scratch_failure_handler();
        return;
    }
    if (source.pixels) {
        rows_into_scratch(a, source, scratch.get());
        scratch_to_target(a, scratch.get(), target, transparent);
    } else {
        // Going through the scratch bitmap also makes overlapping
        // target-to-target rectangles copy correctly.
        blit(target, scratch.get(), a.sx1, a.sy1, 0, 0, a.w, a.h);
        if (dest.pixels)
            rows_out_of_scratch(a, scratch.get(), dest, transparent);
        else
            scratch_to_target(a, scratch.get(), target, transparent);
    }
    unscare_mouse();
}

void fill_in_colour(int32_t handle, int colour, const Corners& rect) {
    const int16_t saved = gfx->fill_colour;
    gfx->fill_colour = static_cast<int16_t>(colour);
    fill_rect(handle, rect);
    gfx->fill_colour = saved;
}

void flip_pixel(BITMAP* bmp, int x, int y, int) { _putpixel(bmp, x, y, _getpixel(bmp, x, y) ^ 1); }

// Flips every pixel of a horizontal or vertical run that lies on the screen.
void flip_run(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    BITMAP* target = screen_bitmap();
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
    const int64_t right = std::min<int64_t>(std::max(x1, x2), target->w - 1);
    const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t bottom = std::min<int64_t>(std::max(y1, y2), target->h - 1);
    if (left > right || top > bottom) return;
    do_line(target, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
            static_cast<int>(bottom), 0, flip_pixel);
}

}   // namespace

void fill_rect(int32_t handle, const Corners& rect) {
    BITMAP* target = target_bitmap(handle);
    if (!target) return;
    const int x1 = std::max(rect.x1, gfx->clip_x1), y1 = std::max(rect.y1, gfx->clip_y1);
    const int x2 = std::min(rect.x2, gfx->clip_x2), y2 = std::min(rect.y2, gfx->clip_y2);
    // Strictly less: a clipped rectangle one pixel wide or high is not drawn.
    if (x1 < x2 && y1 < y2) rectfill(target, x1, y1, x2, y2, gfx->fill_colour);
}

void draw_polyline(int32_t handle, int count, const int16_t* points) {
    BITMAP* target = target_bitmap(handle);
    if (!target) return;
    for (int i = 0; i + 1 < count; ++i)
        line(target, points[2 * i], points[2 * i + 1], points[2 * i + 2], points[2 * i + 3],
             gfx->line_colour);
}

void xor_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!display_is_open()) return;
    scare_mouse();
    // Each corner belongs to exactly one run, so a second call restores the screen.
    const int64_t left = x1, top = y1, right = x2, bottom = y2;
    flip_run(left, top, right, top);
    flip_run(right, top + 1, right, bottom);
    flip_run(left, top + 1, left, bottom);
    flip_run(left + 1, bottom, right - 1, bottom);
    unscare_mouse();
}

void clear_target(int32_t handle) {
    BITMAP* target = target_bitmap(handle);
    if (target) clear_to_color(target, gfx->fill_colour);
}

void copy_raster(int32_t handle, int mode, const CopyCorners& corners, const RasterForm& source,
                 const RasterForm& dest) {
    if (mode != COPY_CLEAR && mode != COPY_FILL && mode != COPY_REPLACE && mode != COPY_TRANSPARENT)
        return;
    CopyArea area = clip_copy(corners, source, dest);
    if (is_empty(area)) return;
    if (mode == COPY_CLEAR || mode == COPY_FILL) {
        // The forms only decide whether anything is drawn: the fill covers
        // the caller's unclipped source rectangle on the target.
        fill_in_colour(handle, mode == COPY_FILL ? 1 : 0, corners.source);
        return;
    }
    const bool transparent = mode == COPY_TRANSPARENT;
    if (source.pixels && dest.pixels) {
        keep_inside_buffers(area, source, dest, nullptr);
        if (!is_empty(area)) copy_memory_to_memory(area, source, dest, transparent);
        return;
    }
    BITMAP* target = target_bitmap(handle);
    if (!target) return;
    keep_inside_buffers(area, source, dest, target);
    if (!is_empty(area)) copy_through_target(area, source, dest, target, transparent);
}

void set_scratch_failure_handler(ScratchFailureHandler handler) {
    gfx->scratch_failure_handler = handler;
}
