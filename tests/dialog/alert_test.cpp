// Alert boxes: the layout each spec string gets (taken while the box is
// open), specs beyond the limits cut to them, which keys and presses end a
// box, and the screen given back afterwards.
#include "dialog/alert.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dialog/dialog_state.h"
#include "dialog/draw.h"
#include "dialog/started_dialogs.h"

namespace {

using fake_device::Step;

// The alert tree as it stands during the box.
struct Seen {
    std::array<ObjectNode, 10> nodes{};
    std::array<std::string, 10> texts;
    int depth = -2;
};

struct AlertRun {
    int result;
    Seen seen;
};

// Points at the middle of an object of the open alert.
Step point_at(int object) {
    return [object] {
        int16_t x = 0, y = 0;
        ASSERT_EQ(object_offset(resource_state->alert_tree, static_cast<int16_t>(object), &x, &y),
                  1);
        fake_device::set_pointer(x + resource_state->alert_tree[object].w / 2,
                                 y + resource_state->alert_tree[object].h / 2);
    };
}

// The box ends as the button goes down.
std::vector<Step> click(int object) { return {point_at(object), fake_device::press(1)}; }

class AlertTest : public StartedDialogsTest {
protected:
    // Shows the alert; the first poll inside records the tree, then `then` runs.
    AlertRun show(int default_button, const char* spec, const std::vector<Step>& then,
                  const char* title = nullptr) {
        Seen seen;
        std::vector<Step> steps{[&seen] {
            fake_device::set_buttons(0);
            seen.depth = dialog_state->save_stack.depth;
            for (size_t i = 0; i < seen.nodes.size(); ++i) {
                seen.nodes[i] = resource_state->alert_tree[i];
                if (resource_state->alert_tree[i].type == type_string)
                    seen.texts[i] = resource_state->alert_tree[i].spec.string;
            }
        }};
        steps.insert(steps.end(), then.begin(), then.end());
        fake_device::run_script(steps);
        const int result =
            title ? show_alert(default_button, spec, title) : show_alert(default_button, spec);
        EXPECT_TRUE(fake_device::script_done());
        return {result, seen};
    }
};

struct Layout {
    const char* spec;
    const char* title;
    int title_x;
    std::vector<std::string> lines;
    std::vector<std::string> labels;
    std::vector<int> button_x;
    int w, h;
};

const Layout layouts[] = {
    {"[1][Can't open resource!][Bummer]",
     "What?",
     63,
     {"Can't open resource!"},
     {"Bummer"},
     {61},
     176,
     56},
    {"[2][A|B|C|D|E][OK]", "Hmm..", 4, {"A", "B", "C", "D", "E"}, {"OK"}, {18}, 58, 104},
    {"[1][Save changes?][Yes|No]", "What?", 35, {"Save changes?"}, {"Yes", "No"}, {6, 94}, 120, 56},
    {"[0][x][One|Two|Three]", "Stop!", 37, {"x"}, {"One", "Two", "Three"}, {6, 48, 74}, 124, 56},
    {"[1][][]", "What?", 4, {""}, {""}, {26}, 58, 56},
    // Beyond the limits: cut to five lines of 32, three labels of 10.
    {"[1][a|b|c|d|e|f|g][OK]", "What?", 4, {"a", "b", "c", "d", "e"}, {"OK"}, {18}, 58, 104},
    {"[1][0123456789012345678901234567890123456789][OK]",
     "What?",
     111,
     {"01234567890123456789012345678901"},
     {"OK"},
     {125},
     272,
     56},
    {"[1][x][ABCDEFGHIJKLMNOP]", "What?", 27, {"x"}, {"ABCDEFGHIJ"}, {9}, 104, 56},
    {"[1][x][A|B|C|D]", "What?", 5, {"x"}, {"A", "B", "C"}, {6, 24, 42}, 60, 56},
    // Missing brackets: no icon part, no closing bracket, no button part.
    {"Disk full", "Stop!", 19, {"Disk full"}, {"OK"}, {33}, 88, 56},
    {"[1][No closing", "What?", 23, {"No closing"}, {"OK"}, {37}, 96, 56},
    {"[2][Line][OK", "Hmm..", 4, {"Line"}, {"OK"}, {18}, 58, 56},
    {"", "Stop!", 4, {""}, {"OK"}, {18}, 58, 56},
};

TEST_F(AlertTest, EachSpecGetsItsLayout) {
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.spec);
        const AlertRun run = show(1, l.spec, click(7));
        EXPECT_EQ(run.result, 1);
        const Seen& s = run.seen;
        EXPECT_EQ(s.depth, 0) << "the background is saved while the box is up";
        EXPECT_EQ(s.nodes[0].w, l.w);
        EXPECT_EQ(s.nodes[0].h, l.h);
        EXPECT_EQ(s.nodes[0].x, (640 - l.w) / 2);
        EXPECT_EQ(s.nodes[0].y, (480 - l.h) / 2);
        EXPECT_EQ(s.texts[1], l.title);
        EXPECT_EQ(s.nodes[1].x, l.title_x);

        const size_t n = l.lines.size();
        for (size_t k = 0; k < 5; ++k) {
            const ObjectNode& line = s.nodes[2 + k];
            EXPECT_EQ((line.flags & flag_hidden) != 0, k >= n) << "line " << k + 1;
            if (k >= n) continue;
            EXPECT_EQ(s.texts[2 + k], l.lines[k]);
            EXPECT_EQ(line.w, 8 * static_cast<int>(l.lines[k].size()));
        }
        for (size_t k = 0; k < 3; ++k) {
            const ObjectNode& button = s.nodes[7 + k];
            EXPECT_EQ((button.flags & flag_hidden) != 0, k >= l.labels.size())
                << "button " << k + 1;
            EXPECT_EQ((button.flags & flag_default) != 0, k == 0) << "button " << k + 1;
            if (k >= l.labels.size()) continue;
            EXPECT_EQ(s.texts[7 + k], l.labels[k]);
            EXPECT_EQ(button.w, 8 * static_cast<int>(l.labels[k].size()) + 4);
            EXPECT_EQ(button.x, l.button_x[k]);
            EXPECT_EQ(button.y, 12 * static_cast<int>(n) + 28);
        }
        EXPECT_EQ(dialog_state->save_stack.depth, -1);
        EXPECT_EQ(resource_state->alert_tree[7].flags & flag_selected, 0);
    }
}

TEST_F(AlertTest, EnterEndsTheBoxOnlyWithADefaultButton) {
    std::vector<Step> then{enter_key(), enter_key()};
    for (Step& s : click(8)) then.push_back(s);
    AlertRun run = show(0, "[1][Go on?][Yes|No]", then);
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(run.seen.nodes[7].flags & flag_default, 0);
    EXPECT_EQ(run.seen.nodes[8].flags & flag_default, 0);

    run = show(2, "[1][Go on?][Yes|No]", {enter_key()});
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(run.seen.nodes[7].flags & flag_default, 0);
    EXPECT_NE(run.seen.nodes[8].flags & flag_default, 0);
}

TEST_F(AlertTest, APressOutsideTheBoxActsOnNothing) {
    // Over "No", out of the box and a press there, either button: the box
    // still waits, and Enter gives its default.
    for (int buttons : {1, 2}) {
        const AlertRun run =
            show(1, "[1][Go on?][Yes|No]",
                 {point_at(8), fake_device::move(5, 5), fake_device::press(buttons),
                  fake_device::release(), enter_key()});
        EXPECT_EQ(run.result, 1) << buttons;
    }
}

// Escape answers with the alert's Cancel: the last button labelled so (or
// Close), the only button of a message; elsewhere it waits for a button.
TEST_F(AlertTest, EscapeAnswersWithTheCancel) {
    const struct {
        const char* spec;
        int answer;   // 0: Escape does nothing, and Enter then gives the default (1)
    } cases[] = {
        {"[1][A message][OK]", 1},
        {"[2][Replace it?][Replace|Cancel]", 2},
        {"[2][Bring it in?][Fit|Fill|Cancel]", 3},
        {"[1][Help][Next| Close ]", 2},
        {"[1][Go on?][Yes|No]", 0},
        {"[1][Go on?][Cancel|No]", 0},
    };
    for (const auto& c : cases) {
        std::vector<Step> keys{escape_key()};
        if (c.answer == 0) keys.push_back(enter_key());
        const AlertRun run = show(1, c.spec, keys);
        EXPECT_EQ(run.result, c.answer == 0 ? 1 : c.answer) << c.spec;
    }
}

TEST_F(AlertTest, ATitleSaysWhatTheAlertIsAbout) {
    AlertRun run = show(1, "[2][x][OK]", {enter_key()}, "Unsaved changes");
    EXPECT_EQ(run.seen.texts[1], "Unsaved changes");
    EXPECT_GE(run.seen.nodes[0].w, 8 * 15 + 2) << "the box holds the title";
    EXPECT_GE(run.seen.nodes[1].x, 0);
    EXPECT_LE(run.seen.nodes[1].x + 8 * 15, run.seen.nodes[0].w);
    EXPECT_GE(run.seen.nodes[1].w, 8 * 15) << "drawn clipped to its box, the title is whole";
    // Cut to its limit; after the box the icon's word is back.
    run = show(1, "[2][x][OK]", {enter_key()}, std::string(40, 'T').c_str());
    EXPECT_EQ(run.seen.texts[1], std::string(ALERT_TITLE_LENGTH, 'T'));
    run = show(1, "[2][x][OK]", {enter_key()});
    EXPECT_EQ(run.seen.texts[1], "Hmm..");
}

// A default beyond the buttons shown would make Enter pick a hidden button.
TEST_F(AlertTest, ADefaultBeyondTheButtonsIsIgnored) {
    std::vector<Step> then{enter_key()};
    for (Step& s : click(7)) then.push_back(s);
    const AlertRun run = show(3, "[1][Only one][OK]", then);
    EXPECT_EQ(run.result, 1);
    for (int k = 7; k <= 9; ++k) EXPECT_EQ(run.seen.nodes[k].flags & flag_default, 0) << k;
}

TEST_F(AlertTest, ALaterBoxHidesWhatItDoesNotUse) {
    show(1, "[1][a|b|c|d|e][A|B|C]", {enter_key()});
    const AlertRun run = show(1, "[1][one][OK]", {enter_key()});
    for (int k = 3; k <= 6; ++k) EXPECT_NE(run.seen.nodes[k].flags & flag_hidden, 0) << k;
    for (int k = 8; k <= 9; ++k) {
        EXPECT_NE(run.seen.nodes[k].flags & flag_hidden, 0) << k;
        EXPECT_EQ(run.seen.nodes[k].flags & flag_default, 0) << k;
    }
    EXPECT_EQ(run.seen.texts[2], "one");
    EXPECT_EQ(run.seen.texts[3], "b");   // kept, but hidden
}

// The labels live in the call: afterwards the buttons hold the resource's own
// texts again, and a redraw of the whole tree reads nothing that is gone
// (the sanitizer build watches).
TEST_F(AlertTest, AfterTheBoxTheButtonsHoldTheResourcesTexts) {
    std::array<char*, 3> own{};
    for (int k = 0; k < 3; ++k) own[k] = resource_state->alert_tree[7 + k].spec.string;
    show(1, "[1][Three buttons][Yes|No|Maybe]", {enter_key()});
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(resource_state->alert_tree[7 + k].spec.string, own[k]) << "button " << k + 1;
        set_flag(resource_state->alert_tree[7 + k], flag_hidden, false);
    }
    EXPECT_STREQ(resource_state->alert_tree[7].spec.string, "BUTTON");
    redraw_object(resource_state->alert_tree, 0, 8, 0, 0, 0, 0);
}

TEST_F(AlertTest, MessageAndErrorBoxesHaveOneDefaultOkButton) {
    Seen message, error;
    fake_device::run_script({[&] {
                                 message.texts[2] = resource_state->alert_tree[2].spec.string;
                                 message.texts[7] = resource_state->alert_tree[7].spec.string;
                                 message.texts[1] = resource_state->alert_tree[1].spec.string;
                             },
                             enter_key()});
    EXPECT_EQ(show_message("Uh Oh"), 1);
    EXPECT_EQ(message.texts[1], "Stop!");
    EXPECT_EQ(message.texts[2], "Uh Oh");
    EXPECT_EQ(message.texts[7], "OK");

    fake_device::run_script(
        {[&] { error.texts[2] = resource_state->alert_tree[2].spec.string; }, enter_key()});
    EXPECT_EQ(show_error_code(-2147483647 - 1), 1);
    EXPECT_EQ(error.texts[2], "Error -2147483648");
    EXPECT_TRUE(fake_device::script_done());
}

TEST_F(AlertTest, TheScreenUnderTheBoxComesBack) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) putpixel(screen, x, y, (x * 7 + y * 3) % 256);
    BITMAP* before = create_bitmap(640, 480);
    blit(screen, before, 0, 0, 0, 0, 640, 480);

    int drawn = 0;
    fake_device::run_script({[&] {
                                 // The box's fill (colour 0) covers its inside while it is up.
                                 drawn = count_colour(300, 240, 339, 250, 0);
                             },
                             enter_key()});
    show_alert(1, "[3][Something went wrong|and was put right][Fine]");
    EXPECT_GT(drawn, 0);

    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) differing += getpixel(screen, x, y) != getpixel(before, x, y);
    EXPECT_EQ(differing, 0);
    destroy_bitmap(before);
}

}   // namespace
