// Input dialogs: the box laid out for prompt, title and length; typing,
// Esc and the limits of the field; the number variant and its validation.
#include "dialog/input_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "device/device.h"
#include "dialog/dialog_state.h"
#include "dialog/draw.h"
#include "dialog/started_dialogs.h"

namespace {

using fake_device::Step;

// The input tree as it stands during the dialog.
struct Seen {
    std::array<ObjectNode, 4> nodes{};
    std::string templ, text, title;
};

std::vector<Step> typing(const std::string& s) {
    std::vector<Step> steps;
    for (char c : s) steps.push_back(type_key(c));
    return steps;
}

class InputDialogTest : public StartedDialogsTest {
protected:
    Seen seen;

    // The first poll inside records the tree; then the keys, then Enter.
    std::vector<Step> script(const std::vector<Step>& keys) {
        std::vector<Step> steps{[this] {
            for (size_t i = 0; i < seen.nodes.size(); ++i)
                seen.nodes[i] = resource_state->input_tree[i];
            seen.templ = resource_state->input_tree[1].spec.field->templ;
            seen.text = resource_state->input_tree[1].spec.field->text;
            seen.title = resource_state->input_tree[3].spec.string;
        }};
        steps.insert(steps.end(), keys.begin(), keys.end());
        steps.push_back(enter_key());
        return steps;
    }

    std::string ask(int max_len, const char* prompt, const char* initial, const char* title,
                    const std::vector<Step>& keys, Initial how = Initial::kept) {
        fake_device::run_script(script(keys));
        char* s = input_string(max_len, prompt, initial, title, how);
        EXPECT_TRUE(fake_device::script_done());
        EXPECT_NE(s, nullptr);
        std::string result = s ? s : "";
        std::free(s);
        return result;
    }

    int ask_number(int max_len, int value, const std::vector<Step>& keys,
                   Initial how = Initial::kept) {
        fake_device::run_script(script(keys));
        const int n = input_number(max_len, "Size", value, nullptr, how);
        EXPECT_TRUE(fake_device::script_done());
        return n;
    }
};

TEST_F(InputDialogTest, TheBoxIsLaidOutForPromptAndTitle) {
    EXPECT_EQ(ask(9, "Name", "", nullptr, {}), "");
    EXPECT_EQ(seen.templ, "Name: ________");
    EXPECT_EQ(seen.title, "Input");
    EXPECT_EQ(seen.nodes[0].w, 136);
    EXPECT_EQ(seen.nodes[0].h, 68);
    EXPECT_EQ(seen.nodes[0].x, (640 - 136) / 2);
    EXPECT_EQ(seen.nodes[0].y, (480 - 68) / 2);
    EXPECT_EQ(seen.nodes[1].w, 112);
    EXPECT_EQ(seen.nodes[1].x, 12);
    EXPECT_EQ(seen.nodes[3].w, 40);
    EXPECT_EQ(seen.nodes[3].x, 48);
    EXPECT_EQ(seen.nodes[2].x, 36);

    // A title wider than the template sets the width.
    ask(3, "N", "", "A long title here", {});
    EXPECT_EQ(seen.title, "A long title here");
    EXPECT_EQ(seen.nodes[0].w, 8 * 17 + 24);
    EXPECT_EQ(seen.nodes[3].x, 12);
    EXPECT_EQ(seen.nodes[1].x, (160 - 40) / 2);
}

TEST_F(InputDialogTest, TypedTextIsReturnedAndTheTreeIsLeftReady) {
    EXPECT_EQ(ask(9, "Name", "Jo", "Who?", typing("hn")), "John");
    EXPECT_EQ(seen.text, "Jo");
    EXPECT_EQ(resource_state->input_tree[1].spec.field->validation, 'X');
    EXPECT_EQ(resource_state->input_tree[2].flags & flag_selected, 0);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
}

TEST_F(InputDialogTest, PressingReturnEndsTheDialog) {
    std::vector<Step> steps = script(typing("ok"));
    steps.pop_back();   // no Enter: the button instead
    steps.push_back([] {
        int16_t x = 0, y = 0;
        ASSERT_EQ(object_offset(resource_state->input_tree, 2, &x, &y), 1);
        fake_device::set_pointer(x + 30, y + 6);
    });
    steps.push_back(fake_device::press(1));
    fake_device::run_script(steps);
    char* s = input_string(9, "Name", "", nullptr);
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_STREQ(s, "ok");
    std::free(s);
    fake_device::set_buttons(0);
}

TEST_F(InputDialogTest, APressOutsideTheBoxActsOnNothing) {
    // Over the Return button, out of the box and a press: the dialog goes on.
    const Step over_button = [] {
        int16_t x = 0, y = 0;
        ASSERT_EQ(object_offset(resource_state->input_tree, 2, &x, &y), 1);
        fake_device::set_pointer(x + 30, y + 6);
    };
    EXPECT_EQ(ask(9, "Name", "", nullptr,
                  {type_key('a'), over_button, fake_device::move(5, 5), fake_device::press(1),
                   fake_device::release(), type_key('b')}),
              "ab");
}

TEST_F(InputDialogTest, EscEmptiesTheFieldButDoesNotCancel) {
    EXPECT_EQ(ask(9, "Name", "hello", nullptr, {escape_key()}), "");
    EXPECT_EQ(ask(9, "Name", "hello", nullptr, {escape_key(), type_key('x')}), "x");
}

TEST_F(InputDialogTest, TheFieldHoldsAtMostMaxLenLessOneCharacters) {
    // A full field with the cursor at its end keeps replacing its last character.
    EXPECT_EQ(ask(4, "Name", "", nullptr, typing("abcdef")), "abf");
    // An initial text as long as max_len or longer is cut to fit.
    EXPECT_EQ(ask(4, "Name", "abcdefgh", nullptr, {}), "abc");
    EXPECT_EQ(seen.text, "abc");
    EXPECT_EQ(ask(4, "Name", "abcd", nullptr, {backspace_key()}), "ab");
}

TEST_F(InputDialogTest, MaxLenOfOneOrLessTakesNoText) {
    for (int max_len : {1, 0, -7}) {
        SCOPED_TRACE(max_len);
        EXPECT_EQ(ask(max_len, "Name", "abc", nullptr, typing("xyz")), "");
        EXPECT_EQ(seen.templ, "Name: ");
        EXPECT_EQ(seen.nodes[1].w, 48);
    }
}

// Placeholders in the prompt let the form take more characters than
// max_len - 1; the buffer holds them and the result is cut.
TEST_F(InputDialogTest, PlaceholdersInThePromptOverflowNothing) {
    EXPECT_EQ(ask(4, "file_name", "", nullptr, typing("abcdefgh")), "abc");
    EXPECT_EQ(seen.templ, "file_name: ___");
}

// The text and template buffers and the title live in the call: afterwards
// the tree holds the resource's own again, and a redraw of it reads nothing
// that is gone (the sanitizer build watches).
TEST_F(InputDialogTest, AfterTheDialogTheTreeHoldsTheResourcesTexts) {
    TextFieldInfo& field = *resource_state->input_tree[1].spec.field;
    char* const own_text = field.text;
    char* const own_templ = field.templ;
    char* const own_title = resource_state->input_tree[3].spec.string;
    {
        const std::string title = "A title of the caller's";
        EXPECT_EQ(ask(10, "Name", "abc", title.c_str(), typing("de")), "abcde");
        EXPECT_EQ(seen.title, title);
    }
    EXPECT_EQ(field.text, own_text);
    EXPECT_EQ(field.templ, own_templ);
    EXPECT_EQ(resource_state->input_tree[3].spec.string, own_title);
    EXPECT_EQ(field.validation, 'X');
    redraw_object(resource_state->input_tree, 0, 8, 0, 0, 0, 0);
}

// Drawing and editing work on texts of at most 255 characters.
TEST_F(InputDialogTest, TemplatesStayWithin255Characters) {
    ask(1000, "Name", "", nullptr, typing("abc"));
    EXPECT_EQ(seen.templ.size(), 255u);
    EXPECT_EQ(seen.templ.substr(0, 7), "Name: _");

    const std::string long_prompt(300, 'p');
    EXPECT_EQ(ask(20, long_prompt.c_str(), "", nullptr, typing("abc")), "");
    EXPECT_EQ(seen.templ, std::string(253, 'p') + ": ");
}

TEST_F(InputDialogTest, NumbersStartFromTheValueAndTakeOnlyDigits) {
    // '-' only at the start, letters never.
    EXPECT_EQ(ask_number(8, -12, typing("a-5")), -125);
    EXPECT_EQ(seen.text, "-12");
    EXPECT_EQ(ask_number(8, 7, {escape_key(), type_key('-'), type_key('4'), type_key('-')}), -4);
    EXPECT_EQ(ask_number(8, 350, {escape_key()}), 0);
    // A value too long for the field is cut to fit.
    EXPECT_EQ(ask_number(3, -12345, {}), -1);
    EXPECT_EQ(ask_number(12, 0, typing("99999999999")), 2147483647);
}

struct OfferCase {
    const char* keys;   // typed; '<' is Backspace, 'L' the left arrow, 'E' Escape, 'A' Ctrl+A
    int answer;
};

std::vector<Step> offer_keys(const char* typed) {
    std::vector<Step> keys;
    for (const char* k = typed; *k; ++k) {
        switch (*k) {
        case '<': keys.push_back(backspace_key()); break;
        case 'L': keys.push_back(fake_device::key(KEY_LEFT, 0)); break;
        case 'E': keys.push_back(escape_key()); break;
        case 'A':
            keys.push_back(
                [] { fake_device::queue_key(device::KEY_WITH_CONTROL | KEY_A << 8 | 1); });
            break;
        default: keys.push_back(type_key(*k));
        }
    }
    return keys;
}

// An offered value is replaced by the first digit typed, as a selected text
// would be; a key that edits works on the offer, and after it typing adds.
TEST_F(InputDialogTest, AnOfferedNumberGivesWayToTheFirstDigitTyped) {
    const OfferCase cases[] = {
        {"", 16},
        {"24", 24},
        {"9", 9},
        {"<8", 18},
        {"L2", 126},
        {"E", 0},
        {"E7", 7},
        {"2<5", 5},
        // Ctrl+A selects the whole text again, whatever came before it.
        {"A16", 16},
        {"L2A16", 16},
        {"<A9", 9},
        {"A", 16},
    };
    for (const OfferCase& c : cases) {
        EXPECT_EQ(ask_number(4, 16, offer_keys(c.keys), Initial::offered), c.answer)
            << "keys " << c.keys;
        EXPECT_EQ(seen.text, "16");
    }
    // Kept, the same value is added to (the full field's last digit taking
    // the 4): the slip an offer spares; Ctrl+A selects it to replace.
    EXPECT_EQ(ask_number(4, 16, typing("24")), 164);
    EXPECT_EQ(ask_number(4, 16, offer_keys("A24")), 24);
}

TEST_F(InputDialogTest, AnOfferedTextIsReplacedWholeByTheFirstCharacter) {
    EXPECT_EQ(ask(20, "Name", "untitled", nullptr, typing("lake"), Initial::offered), "lake");
    EXPECT_EQ(ask(20, "Name", "untitled", nullptr, {backspace_key()}, Initial::offered), "untitle");
    EXPECT_EQ(ask(20, "Name", "untitled", nullptr, typing("2")), "untitled2");
}

TEST_F(InputDialogTest, ANumberDialogLeavesTheFieldTakingAnyCharacterAgain) {
    ask_number(8, 1, {});
    EXPECT_EQ(ask(9, "Name", "", nullptr, typing("a1-")), "a1-");
}

}   // namespace
