// The menu bar: installing and removing it, tracking titles and items through
// the waits, messages, and the screen under drop-downs.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>
#include <optional>

#include "tree/tree.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "dialog/events.h"
#include "input/input.h"
#include "device/device.h"
#include "support/fake_device.h"
#include "dialog/frame.h"
#include "support/headless.h"

namespace {

using namespace fake_device;

constexpr int BACKGROUND = 5;

// A bar with two titles; "File" drops down Open, Save (disabled) and Quit,
// "Edit" drops down Cut and Paste. Items start one row into their box, so
// the box's top row is the box itself.
struct MenuTree {
    std::array<ObjectNode, 13> o{};
    char file[5] = "File", edit[5] = "Edit", open[5] = "Open", save[5] = "Save", quit[5] = "Quit",
         cut[4] = "Cut", paste[6] = "Paste";

    MenuTree() {
        auto node = [this](int i, int next, int first, int last, uint8_t type, int x, int y, int w,
                           int h) {
            ObjectNode& n = o[i];
            n.next = int16_t(next);
            n.first_child = int16_t(first);
            n.last_child = int16_t(last);
            n.type = type;
            n.colours = 0x11;
            n.x = int16_t(x);
            n.y = int16_t(y);
            n.w = int16_t(w);
            n.h = int16_t(h);
        };
        node(0, -1, 1, 5, type_open_box, 0, 0, 100, 120);
        node(1, 5, 2, 2, type_box, 0, 0, 100, 11);
        node(2, 1, 3, 4, type_open_box, 8, 0, 96, 11);
        node(3, 4, -1, -1, type_string, 0, 0, 40, 11);
        node(4, 2, -1, -1, type_string, 48, 0, 40, 11);
        node(5, 0, 6, 10, type_open_box, 0, 11, 100, 109);
        node(6, 10, 7, 9, type_box, 8, 1, 80, 36);
        node(7, 8, -1, -1, type_string, 0, 1, 80, 11);
        node(8, 9, -1, -1, type_string, 0, 12, 80, 11);
        node(9, 6, -1, -1, type_string, 0, 23, 80, 11);
        node(10, 5, 11, 12, type_box, 56, 1, 80, 24);
        node(11, 12, -1, -1, type_string, 0, 1, 80, 11);
        node(12, 10, -1, -1, type_string, 0, 12, 80, 11);
        o[3].spec.string = file;
        o[4].spec.string = edit;
        o[7].spec.string = open;
        o[8].spec.string = save;
        o[9].spec.string = quit;
        o[11].spec.string = cut;
        o[12].spec.string = paste;
        o[6].flags = o[10].flags = flag_framed;
        o[8].flags = flag_disabled;
        o[12].flags = flag_last;
    }
    ObjectNode* tree() { return o.data(); }
    bool lit(int i) const { return o[i].flags & flag_selected; }
};

// Pointer positions.
constexpr std::pair<int, int> ON_FILE{20, 5}, ON_EDIT{70, 5}, ON_OPEN{20, 15}, ON_SAVE{20, 26},
    ON_QUIT{20, 37}, ON_FILE_BOX_EDGE{20, 12}, OFF{300, 300};

Step to(std::pair<int, int> p) { return move(p.first, p.second); }

using Screen = std::vector<uint8_t>;

Screen snapshot() {
    Screen s;
    s.reserve(size_t(screen->w) * size_t(screen->h));
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x) s.push_back(uint8_t(getpixel(screen, x, y)));
    return s;
}

// Pixels inside the inclusive rectangle that differ from the snapshot.
int changed(const Screen& s, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (getpixel(screen, x, y) != s[size_t(y) * size_t(screen->w) + size_t(x)]) ++n;
    return n;
}
int changed(const Screen& s) { return changed(s, 0, 0, screen->w - 1, screen->h - 1); }

class MenuTest : public HeadlessTest {
protected:
    // Fresh for every test: no dialog open, no menu bar.
    std::optional<Dialogs> dialogs;

    void SetUp() override {
        HeadlessTest::SetUp();
        dialogs.emplace();
        list_builtin_fonts();
        fill_screen(BACKGROUND);
        under_bar = snapshot();
        menu_show(menu.tree(), 1);
        with_bar = snapshot();
    }
    void TearDown() override {
        dialogs.reset();
        clear_font_list();
        HeadlessTest::TearDown();
    }
    // A script step that checks what the previous poll left, then acts.
    Step check(std::function<void()> expectations, Step then) {
        return [expectations, then] {
            expectations();
            then();
        };
    }
    int wait_for(int events, int mask, int state, int timer_low) {
        return wait_events(events, 1, mask, state, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, message, timer_low,
                           0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void expect_closed() {
        for (int i : {3, 4, 7, 9, 11, 12}) EXPECT_FALSE(menu.lit(i)) << "object " << i;
        EXPECT_EQ(changed(with_bar), 0);
    }
    MenuTree menu;
    Screen under_bar, with_bar;
    MessageBuffer message{};
};

TEST_F(MenuTest, ShowDrawsTheBarAndRemovalRestoresIt) {
    EXPECT_EQ(menu.o[0].w, 640);
    EXPECT_EQ(menu.o[1].w, 640);
    EXPECT_EQ(menu.o[5].w, 640);
    EXPECT_GT(changed(under_bar, 0, 0, 639, 10), 600 * 11);
    EXPECT_EQ(changed(under_bar, 0, 11, 639, 479), 0);   // the root has no fill

    MenuTree other;
    EXPECT_EQ(menu_show(other.tree(), 0), 1);
    EXPECT_EQ(changed(with_bar), 0);
    EXPECT_EQ(menu_show(menu.tree(), 0), 1);
    EXPECT_EQ(changed(under_bar), 0);
}

TEST_F(MenuTest, ShowOverAnotherBarGivesBackTheScreenOnRemoval) {
    MenuTree other;
    other.o[1].fill = 9;
    menu_show(other.tree(), 1);
    EXPECT_NE(changed(with_bar, 0, 0, 639, 10), 0);
    menu_show(menu.tree(), 0);   // no longer installed: left alone
    menu_show(other.tree(), 0);
    EXPECT_EQ(changed(under_bar), 0);
}

TEST_F(MenuTest, TitlesOpenSwitchAndClose) {
    run_script({
        to(ON_FILE),
        check(
            [&] {
                EXPECT_TRUE(menu.lit(3));
                EXPECT_GT(changed(with_bar, 7, 11, 88, 48), 0);
                EXPECT_EQ(changed(with_bar, 89, 11, 639, 479), 0);
            },
            to(ON_EDIT)),
        check(
            [&] {
                EXPECT_FALSE(menu.lit(3));
                EXPECT_TRUE(menu.lit(4));
                // File's area where Edit's drop-down does not reach is back.
                EXPECT_EQ(changed(with_bar, 7, 11, 54, 48), 0);
                EXPECT_EQ(changed(with_bar, 55, 37, 88, 48), 0);
                EXPECT_GT(changed(with_bar, 55, 11, 136, 36), 0);
            },
            to(OFF)),
        check([&] { expect_closed(); }, to(ON_FILE)),
        to(ON_OPEN),
        check([&] { EXPECT_TRUE(menu.lit(7)); }, press(1)),
    });
    EXPECT_EQ(wait_menu(message), 1);
    EXPECT_EQ(message[0], MENU_CHOSEN);
    EXPECT_EQ(message[3], 3);
    EXPECT_EQ(message[4], 7);
    expect_closed();
}

TEST_F(MenuTest, HighlightFollowsThePointerOverEnabledItems) {
    run_script({
        to(ON_FILE),
        to(ON_SAVE),
        check([&] { EXPECT_FALSE(menu.lit(8)); }, to(ON_OPEN)),
        to(ON_SAVE),
        check(
            [&] {
                EXPECT_TRUE(menu.lit(7));
                EXPECT_FALSE(menu.lit(8));
            },
            to(ON_QUIT)),
        check(
            [&] {
                EXPECT_FALSE(menu.lit(7));
                EXPECT_TRUE(menu.lit(9));
            },
            to(ON_SAVE)),
        press(1),
    });
    wait_menu(message);
    EXPECT_EQ(message[4], 9);
    expect_closed();
}

TEST_F(MenuTest, PressWithNothingHighlightedChoosesNothing) {
    run_script({
        to(ON_FILE),
        press(1),
        check([&] { EXPECT_EQ(message[0], 0); }, release()),
        to(ON_FILE_BOX_EDGE),
        press(1),
        check([&] { EXPECT_EQ(message[0], 0); }, release()),
        to(ON_QUIT),
        press(1),
    });
    wait_menu(message);
    EXPECT_EQ(message[4], 9);
}

TEST_F(MenuTest, ItemStaysChosenFromItsTitleAndTheBoxEdge) {
    for (auto place : {ON_FILE, ON_FILE_BOX_EDGE}) {
        SCOPED_TRACE(place.second);
        message = {};
        run_script({release(), to(OFF), to(ON_FILE), to(ON_OPEN), to(place),
                    check([&] { EXPECT_TRUE(menu.lit(7)); }, press(1)), release()});
        EXPECT_EQ(wait_for(EV_MESSAGE, 1, 1, 0), EV_MESSAGE);
        EXPECT_EQ(message[3], 3);
        EXPECT_EQ(message[4], 7);
        expect_closed();
    }
}

TEST_F(MenuTest, ChoiceIsAlsoAButtonEvent) {
    run_script({to(ON_EDIT), to({70, 26}), press(1)});
    EXPECT_EQ(wait_for(EV_MESSAGE | EV_BUTTON, 1, 1, 0), EV_MESSAGE | EV_BUTTON);
    EXPECT_EQ(message[0], MENU_CHOSEN);
    EXPECT_EQ(message[3], 4);
    EXPECT_EQ(message[4], 12);
    expect_closed();
}

TEST_F(MenuTest, ChoiceNeedsTheLeftPressAskedFor) {
    run_script({to(ON_FILE), to(ON_OPEN), press(1), release(), to(OFF)});
    EXPECT_EQ(wait_for(EV_MESSAGE | EV_TIMER, 2, 2, 0), EV_TIMER);
    EXPECT_EQ(message[0], 0);
}

TEST_F(MenuTest, TimeOutWaitsWhileATitleIsOpen) {
    std::vector<Step> script{to(ON_FILE)};
    for (int i = 0; i < 10; ++i) script.push_back(nothing());
    script.push_back(to(OFF));
    // While the time-out is held back, idle polls pause for input only.
    script[5] = check([] { EXPECT_EQ(last_idle_pause(), IDLE_PAUSE_MS); }, nothing());
    run_script(script);
    int32_t start = input_state->ticks;
    EXPECT_EQ(wait_for(EV_TIMER | EV_MESSAGE, 1, 1, 3), EV_TIMER);
    EXPECT_GT(input_state->ticks - start, 3);
    // Reported by the pass after the one that closed the drop-down.
    EXPECT_EQ(poll_count(), 13);
    expect_closed();
}

TEST_F(MenuTest, WaitEndingForAKeyClosesTheDropDown) {
    run_script({to(ON_FILE), to(ON_OPEN), fake_device::key(KEY_A, 'a')});
    EXPECT_EQ(wait_for(EV_KEYBOARD | EV_MESSAGE, 1, 1, 0), EV_KEYBOARD);
    expect_closed();
    // The next wait starts with no title open: a title opens again on a move.
    run_script({to(ON_FILE), check([&] { EXPECT_TRUE(menu.lit(3)); }, to(ON_OPEN)), press(1)});
    wait_menu(message);
    EXPECT_EQ(message[4], 7);
    expect_closed();
}

TEST_F(MenuTest, DropDownPastTheScreenEdgesIsRestored) {
    struct Place {
        int x, y;
    };
    for (Place p : {Place{600, 440}, Place{-20, 0}, Place{8, 73}}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        // The last place puts the drop-down's bottom edge on the root's
        // bottom row, and its frame one row below.
        menu.o[6].x = int16_t(p.x);
        menu.o[6].y = int16_t(p.y);
        run_script({to(OFF), to(ON_FILE),
                    check([&] { EXPECT_GT(changed(with_bar, 0, 10, 639, 479), 0); }, to(OFF)),
                    fake_device::key(KEY_A, 'a')});
        EXPECT_EQ(wait_for(EV_KEYBOARD, 1, 1, 0), EV_KEYBOARD);
        expect_closed();
    }
}

TEST_F(MenuTest, HighlightCheckAndEnable) {
    EXPECT_EQ(menu_highlight(menu.tree(), 3, 0), 1);
    EXPECT_TRUE(menu.lit(3));
    EXPECT_EQ(pixel(46, 9), 1);   // fill 0 drawn exchanged
    EXPECT_EQ(menu_highlight(menu.tree(), 3, 1), 1);
    EXPECT_FALSE(menu.lit(3));
    EXPECT_EQ(changed(with_bar), 0);

    EXPECT_EQ(menu_check(menu.tree(), 7, 1), 1);
    EXPECT_EQ(menu.o[7].flags, flag_check_mark);
    EXPECT_EQ(menu_check(menu.tree(), 7, 0), 1);
    EXPECT_EQ(menu.o[7].flags, 0);
    EXPECT_EQ(menu_enable(menu.tree(), 8, 1), 1);
    EXPECT_EQ(menu.o[8].flags, 0);
    EXPECT_EQ(menu_enable(menu.tree(), 8, 0), 1);
    EXPECT_EQ(menu.o[8].flags, flag_disabled);
    EXPECT_EQ(changed(with_bar), 0);   // neither redraws
}

// A menu tree can come from a resource file: links to objects past the one
// carrying flag_last are not followed, though the array goes on there.
TEST_F(MenuTest, LinksPastTheLastObjectAreNotFollowed) {
    std::array<ObjectNode, 50> big{};
    std::copy(menu.o.begin(), menu.o.end(), big.begin());
    big[40].w = 7;
    big[0].last_child = 40;
    menu_show(menu.tree(), 0);
    menu_show(big.data(), 1);
    EXPECT_EQ(big[40].w, 7);
    menu_show(big.data(), 0);

    // Four titles, 3, 4, 13 and 14; the drop-down chain runs 6, 10, then
    // past the last object, whose link would lead back to 6.
    big[0].last_child = 5;
    big[12].flags = 0;
    big[2].last_child = 14;
    for (int16_t t : {3, 4, 13, 14}) {
        big[t] = menu.o[3];
        big[t].w = 20;
    }
    big[3].next = 4;
    big[4].next = 13;
    big[13].next = 14;
    big[14].next = 2;
    big[4].x = 24;
    big[13].x = 48;
    big[14].x = 72;
    big[14].flags = flag_last;
    big[10].next = 40;
    big[40].next = 6;
    menu_show(big.data(), 1);
    Screen bar = snapshot();
    run_script({move(85, 5), check([&] { EXPECT_EQ(changed(bar, 0, 11, 639, 479), 0); },
                                   fake_device::key(KEY_A, 'a'))});
    EXPECT_EQ(wait_for(EV_KEYBOARD, 1, 1, 0), EV_KEYBOARD);
    menu_show(big.data(), 0);
}

// Whatever clipping a caller left set, the screen under the bar and under a
// drop-down is saved and put back whole. Removing the bar redraws nothing and
// keeps the caller's clip.
TEST_F(MenuTest, CallersClipDoesNotCutSavedAreas) {
    const Corners narrow{0, 0, 30, 30};
    menu_show(menu.tree(), 0);
    set_clip(gfx->current_handle, 1, &narrow);
    menu_show(menu.tree(), 1);
    set_clip(gfx->current_handle, 1, &narrow);
    run_script({to(ON_FILE), check([&] { set_clip(gfx->current_handle, 1, &narrow); }, to(OFF)),
                check([&] { EXPECT_EQ(changed(with_bar), 0); }, fake_device::key(KEY_A, 'a'))});
    wait_for(EV_KEYBOARD, 1, 1, 0);
    set_clip(gfx->current_handle, 1, &narrow);
    menu_show(menu.tree(), 0);
    EXPECT_EQ(changed(under_bar), 0);
    EXPECT_EQ(gfx->clip_x2, 30);
}

}   // namespace
