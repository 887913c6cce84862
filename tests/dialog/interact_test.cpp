// Rubber, drag and slider boxes driven by scripted mouse moves: the sizes and
// places they allow, the outline they show and take away again.
#include "dialog/interact.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "dialog/started_dialogs.h"

namespace {

using fake_device::move;
using fake_device::press;
using fake_device::release;
using fake_device::Step;

class InteractTest : public StartedDialogsTest {
protected:
    // Screen pixels whose colour differs from the background 0.
    static int marked() { return 640 * 480 - count_colour(0, 0, 639, 479, 0); }

    // A step that records whether the outline around (x1, y1)-(x2, y2) is shown.
    static Step expect_outline(int x1, int y1, int x2, int y2) {
        return [=] {
            EXPECT_EQ(pixel(x1, y1), 1);
            EXPECT_EQ(pixel(x2, y2), 1);
            EXPECT_EQ(pixel(x1, y2), 1);
            EXPECT_EQ(pixel(x2, y1), 1);
            // Only the outline: 2 w + 2 h - 4 pixels.
            EXPECT_EQ(marked(), 2 * (x2 - x1 + 1) + 2 * (y2 - y1 + 1) - 4);
        };
    }
};

TEST_F(InteractTest, RubberBoxWithNoButtonDownReturnsAtOnce) {
    fake_device::set_pointer(150, 130);
    fake_device::run_script({});
    int16_t w = 0, h = 0;
    EXPECT_EQ(rubber_box(100, 100, 10, 10, &w, &h), 1);
    EXPECT_EQ(w, 51);
    EXPECT_EQ(h, 31);
    EXPECT_EQ(marked(), 0);

    // Left of and above the fixed corner the size is at least the minimum.
    fake_device::set_pointer(90, 90);
    EXPECT_EQ(rubber_box(100, 100, 10, 12, &w, &h), 1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(marked(), 0);
}

TEST_F(InteractTest, RubberBoxStopsOnePixelPastItsMinimum) {
    fake_device::set_pointer(150, 150);
    fake_device::set_buttons(1);
    fake_device::run_script({
        fake_device::nothing(),
        expect_outline(100, 100, 150, 150),
        move(180, 140),
        expect_outline(100, 100, 180, 140),
        move(105, 160),   // left of x + min_w: the whole position is ignored
        expect_outline(100, 100, 180, 140),
        move(110, 110),
        move(109, 200),
        expect_outline(100, 100, 110, 110),
        release(),
    });
    int16_t w = 0, h = 0;
    rubber_box(100, 100, 10, 10, &w, &h);
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(marked(), 0);
}

TEST_F(InteractTest, DragBoxStaysInsideItsBounds) {
    // A 50 x 20 box at (120, 130), gripped at (5, 5), inside (100, 100) 200 x 100.
    fake_device::set_pointer(125, 135);
    fake_device::set_buttons(1);
    fake_device::run_script({
        fake_device::nothing(),
        expect_outline(120, 130, 169, 149),
        move(400, 140),   // x refused, y taken
        [] {
            // The pointer is put back with the box on the refused axis.
            EXPECT_EQ(fake_device::pointer_x(), 125);
            EXPECT_EQ(fake_device::pointer_y(), 140);
        },
        expect_outline(120, 135, 169, 154),
        move(105, 105),   // the left and top edges may touch the bounds
        expect_outline(100, 100, 149, 119),
        move(99, 104),   // one past them: refused on both axes
        expect_outline(100, 100, 149, 119),
        move(254, 184),   // right edge at 298, bottom edge at 198: inside
        expect_outline(249, 179, 298, 198),
        move(255, 185),   // right edge on the bounds' last column: refused
        expect_outline(249, 179, 298, 198),
        release(),
    });
    int16_t x = 0, y = 0;
    EXPECT_EQ(drag_box(50, 20, 120, 130, 100, 100, 200, 100, &x, &y), 1);
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_EQ(x, 249);
    EXPECT_EQ(y, 179);
    EXPECT_EQ(marked(), 0);
}

TEST_F(InteractTest, DragBoxWithNoButtonDownLeavesTheBoxWhereItIs) {
    fake_device::set_pointer(10, 10);
    fake_device::run_script({});
    int16_t x = 0, y = 0;
    drag_box(30, 30, 200, 200, 0, 0, 640, 480, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(marked(), 0);
}

// A root at (50, 50), a track at (10, 10) inside it and a slider in the track.
struct Slider {
    std::array<ObjectNode, 3> tree{};
    explicit Slider(bool vertical) {
        tree[0] = node(-1, 1, 1, 0, 50, 50, 400, 300, 0);
        tree[1] =
            vertical ? node(0, 2, 2, 0, 10, 10, 20, 200, 7) : node(0, 2, 2, 0, 10, 10, 200, 20, 7);
        tree[2] = vertical ? node(1, -1, -1, flag_last, 0, 0, 20, 40, 4)
                           : node(1, -1, -1, flag_last, 0, 0, 40, 20, 4);
    }
    static ObjectNode node(int16_t next, int16_t first, int16_t last, uint8_t flags, int16_t x,
                           int16_t y, int16_t w, int16_t h, uint8_t fill) {
        ObjectNode n;
        n.next = next;
        n.first_child = first;
        n.last_child = last;
        n.type = type_box;
        n.flags = flags;
        n.fill = fill;
        n.x = x;
        n.y = y;
        n.w = w;
        n.h = h;
        return n;
    }
};

TEST_F(InteractTest, SlideBoxWithNoButtonDownReturnsTheMiddleOfTheSlider) {
    Slider s(false);
    s.tree[2].x = 30;
    fake_device::run_script({});
    EXPECT_EQ(slide_box(s.tree.data(), 1, 2, 0), 50);
    EXPECT_EQ(s.tree[2].x, 30);
}

TEST_F(InteractTest, SlideBoxKeepsTheSliderInsideItsTrack) {
    for (int vertical : {0, 1}) {
        SCOPED_TRACE(vertical);
        Slider s(vertical != 0);
        const int16_t& place = vertical ? s.tree[2].y : s.tree[2].x;
        // Moves along the slider's axis from a start at 100.
        auto at = [vertical](int v) {
            vertical ? fake_device::set_pointer(100, v) : fake_device::set_pointer(v, 100);
        };
        auto to = [at](int v) -> Step { return [at, v] { at(v); }; };
        auto expect_place = [&place](int v) -> Step {
            return [&place, v] { EXPECT_EQ(place, v); };
        };
        // Each reading adds the pointer's move since the last one.
        at(10);
        fake_device::set_buttons(1);
        fake_device::run_script({
            fake_device::nothing(),
            to(60),
            [&] {
                EXPECT_EQ(place, 50);
                // The track is drawn again with the slider at its new place.
                const int along = 50 + 10 + 50 + 5;
                EXPECT_EQ(vertical ? pixel(65, along) : pixel(along, 65), 4);
                EXPECT_EQ(vertical ? pixel(65, along - 10) : pixel(along - 10, 65), 7);
            },
            to(169),
            expect_place(159),   // range - 1 is the last place
            to(170),
            expect_place(159),
            to(479),
            expect_place(159),   // movement past the end is dropped
            to(469),
            expect_place(149),   // so the slider follows back at once
            to(321),
            expect_place(1),
            to(320),
            expect_place(0),
            to(319),
            expect_place(0),
            // The reading that finds the button released still moves it.
            [&] {
                at(329);
                fake_device::set_buttons(0);
            },
        });
        EXPECT_EQ(slide_box(s.tree.data(), 1, 2, vertical), 10 + 20);
        EXPECT_TRUE(fake_device::script_done());
        EXPECT_EQ(place, 10);
    }
}

}   // namespace
