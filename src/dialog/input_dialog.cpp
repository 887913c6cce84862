// The input dialog on the built-in input tree: a title, a prompt with the
// edit field, and a "Return" button. The template and text buffers live for
// the call; texts and templates keep within the MAX_TEXT_LENGTH characters
// that drawing and editing work with.
#include "dialog/input_dialog.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/draw.h"
#include "dialog/form.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "resource/resource.h"

namespace {

constexpr int16_t FIELD = 1;
constexpr int16_t BUTTON = 2;
constexpr int16_t TITLE = 3;

constexpr int16_t ANY_CHARACTER = 'X';
constexpr int16_t DIGITS = '9';

// The box is MARGIN wider than the wider of title and field; the button is
// centred as if it were BUTTON_WIDTH wide.
constexpr int MARGIN = 24;
constexpr int BUTTON_WIDTH = 64;

// Sizes the box for the title and the template, and centres title, field
// and button in it.
void lay_out_input(ObjectNode* t, const std::string& templ) {
    const int tw = LAYOUT_CHAR_WIDTH * static_cast<int>(std::strlen(t[TITLE].spec.string));
    const int pw = LAYOUT_CHAR_WIDTH * static_cast<int>(templ.size());
    const int w = std::max(tw, pw) + MARGIN;
    t[0].w = static_cast<int16_t>(w);
    t[FIELD].w = static_cast<int16_t>(pw);
    t[FIELD].x = static_cast<int16_t>((w - pw) / 2);
    t[TITLE].w = static_cast<int16_t>(tw);
    t[TITLE].x = static_cast<int16_t>((w - tw) / 2);
    t[BUTTON].x = static_cast<int16_t>(w / 2 - BUTTON_WIDTH / 2);
}

}   // namespace

char* input_string(int max_len, const char* prompt, const char* initial, const char* title) {
    return input_string(max_len, prompt, initial, title, Initial::kept);
}

char* input_string(int max_len, const char* prompt, const char* initial, const char* title,
                   Initial how) {
    if (!resource_state->input_tree) return nullptr;
    ObjectNode* t = resource_state->input_tree;

    // The template "prompt: " followed by max_len - 1 placeholders stays
    // within MAX_TEXT_LENGTH characters: the prompt is cut first, then max_len.
    const std::string shown_prompt =
        std::string(prompt ? prompt : "").substr(0, MAX_TEXT_LENGTH - 2);
    max_len = std::clamp(max_len, 1, MAX_TEXT_LENGTH - 1 - static_cast<int>(shown_prompt.size()));
    std::string templ = shown_prompt + ": " + std::string(static_cast<size_t>(max_len - 1), '_');

    // Editing lets in as many characters as the template has placeholders,
    // which a prompt holding '_' raises above max_len - 1: the buffer takes
    // them all, and the result is cut to max_len - 1.
    const size_t placeholders = static_cast<size_t>(std::count(templ.begin(), templ.end(), '_'));
    std::vector<char> text(placeholders + 1, '\0');
    if (initial) std::strncpy(text.data(), initial, static_cast<size_t>(max_len - 1));

    TextFieldInfo& field = *t[FIELD].spec.field;
    {
        const Lent<char*> lent_text(field.text, text.data());
        const Lent<char*> lent_templ(field.templ, templ.data());
        // Drawing only reads the title.
        const Lent<char*> lent_title(t[TITLE].spec.string,
                                     const_cast<char*>(title ? title : "Input"));
        lay_out_input(t, templ);
        FormFill offer{};
        if (how == Initial::offered) offer = {FIELD, [](const char*) { return true; }};
        run_dialog(t, 0, offer);
    }
    field.validation = ANY_CHARACTER;

    text[static_cast<size_t>(max_len - 1)] = '\0';
    char* result = static_cast<char*>(std::malloc(std::strlen(text.data()) + 1));
    if (result) std::strcpy(result, text.data());
    return result;
}

int input_number(int max_len, const char* prompt, int value, const char* title) {
    return input_number(max_len, prompt, value, title, Initial::kept);
}

int input_number(int max_len, const char* prompt, int value, const char* title, Initial how) {
    if (!resource_state->input_tree) return 0;
    const int size = std::max(max_len, 1) + 1;
    std::vector<char> number(static_cast<size_t>(size));
    std::snprintf(number.data(), number.size(), "%d", value);
    resource_state->input_tree[FIELD].spec.field->validation = DIGITS;
    char* s = input_string(max_len, prompt, number.data(), title, how);
    if (!s) return 0;
    // The field lets in only digits and leading '-'s; values out of range
    // are held at the nearest end.
    const long n = std::strtol(s, nullptr, 10);
    std::free(s);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}
