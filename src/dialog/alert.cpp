// Alert boxes on the built-in alert tree: a title word, up to five lines and
// up to three buttons, laid out for the alert string at hand, then run as a
// modal form. Specs beyond these limits are cut to them.
#include "dialog/alert.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialog/draw.h"
#include "dialog/form.h"
#include "dialog/frame.h"
#include "tree/tree.h"
#include "resource/resource.h"

namespace {

constexpr size_t MAX_LINES = ALERT_MAX_LINES;
constexpr size_t MAX_LINE_LENGTH = ALERT_LINE_LENGTH;
constexpr size_t MAX_BUTTONS = 3;
constexpr size_t MAX_LABEL_LENGTH = 10;

constexpr int16_t TITLE = 1;
constexpr int16_t FIRST_LINE = 2;
constexpr int16_t FIRST_BUTTON = 7;

// Layout, in pixels, for n lines: the lines LINE_STEP apart, the buttons
// at LINE_STEP * n + BUTTON_ROW, the box LINE_STEP * n + BOX_HEIGHT high and
// MARGIN wider than its widest row, at least MIN_WIDTH; a button
// LABEL_PADDING wider than its label and BUTTON_GAP from the next, the outer
// ones BUTTON_INSET in from the sides; the title TITLE_PADDING wider than
// its word and centred as if it were TITLE_WIDTH wide.
constexpr int LINE_STEP = 12;
constexpr int BUTTON_ROW = 28;
constexpr int BOX_HEIGHT = 44;
constexpr int LABEL_PADDING = 4;
constexpr int BUTTON_GAP = 2;
constexpr int BUTTON_INSET = 6;
constexpr int MARGIN = 16;
constexpr int MIN_WIDTH = 56;
constexpr int TITLE_PADDING = 2;
constexpr int TITLE_WIDTH = 50;

// Pieces of at most Length characters, zero-terminated.
template <size_t Count, size_t Length>
using Pieces = std::array<std::array<char, Length + 1>, Count>;

// An alert string taken apart.
struct AlertSpec {
    char icon = '\0';
    Pieces<MAX_LINES, MAX_LINE_LENGTH> lines{};
    int line_count = 0;
    Pieces<MAX_BUTTONS, MAX_LABEL_LENGTH> labels{};
    int button_count = 0;
};

// Reads one bracketed part from p: pieces separated by '|' up to ']' (or the
// end of the string). Characters past Length and pieces past Count are
// dropped. Returns the number of pieces kept, at least one (an empty part is
// one empty piece).
template <size_t Count, size_t Size>
int read_part(const char*& p, std::array<std::array<char, Size>, Count>& out) {
    constexpr size_t Length = Size - 1;
    size_t count = 1, length = 0;
    for (; *p && *p != ']'; ++p) {
        if (*p == '|') {
            ++count;
            length = 0;
        } else if (count <= Count && length < Length) {
            out[count - 1][length++] = *p;
            out[count - 1][length] = '\0';
        }
    }
    return static_cast<int>(std::min(count, Count));
}

void skip(const char*& p, char c) {
    if (*p == c) ++p;
}

// "[icon][lines][buttons]". Without its opening bracket a spec has no icon
// part and starts with its lines; a part whose closing bracket is missing
// runs to the end; a missing button part gives one "OK" button.
AlertSpec parse_alert(const char* p) {
    AlertSpec a;
    if (*p == '[') {
        ++p;
        a.icon = *p;
        while (*p && *p != ']') ++p;
        skip(p, ']');
        skip(p, '[');
    }
    a.line_count = read_part(p, a.lines);
    skip(p, ']');
    if (*p == '[') {
        ++p;
        a.button_count = read_part(p, a.labels);
    } else {
        std::strcpy(a.labels[0].data(), "OK");
        a.button_count = 1;
    }
    return a;
}

const char* title_word(char icon) {
    switch (icon) {
    case '1': return "What?";
    case '2': return "Hmm..";
    default: return "Stop!";
    }
}

int text_width(const char* s) { return LAYOUT_CHAR_WIDTH * static_cast<int>(std::strlen(s)); }

// The button Escape chooses (a node of the tree), or -1 for none.
int16_t cancel_button(const AlertSpec& a) {
    if (a.button_count == 1) return FIRST_BUTTON;
    std::string last = a.labels[static_cast<size_t>(a.button_count - 1)].data();
    const size_t first = last.find_first_not_of(' ');
    if (first == std::string::npos) return -1;
    last = last.substr(first, last.find_last_not_of(' ') - first + 1);
    if (last == "Cancel" || last == "Close")
        return static_cast<int16_t>(FIRST_BUTTON + a.button_count - 1);
    return -1;
}

// Title, lines and buttons shown or hidden as the alert string has them; the lines
// are copied into the tree's own buffers.
void fill_alert(ObjectNode* t, const AlertSpec& a, int default_button, const char* title) {
    // Drawing only reads the title.
    t[TITLE].spec.string = const_cast<char*>(title ? title : title_word(a.icon));
    for (int k = 0; k < static_cast<int>(MAX_LINES); ++k) {
        ObjectNode& line = t[FIRST_LINE + k];
        const bool shown = k < a.line_count;
        if (shown) {
            const char* text = a.lines[static_cast<size_t>(k)].data();
            std::memcpy(line.spec.string, text, std::strlen(text) + 1);
        }
        set_flag(line, flag_hidden, !shown);
    }
    for (int k = 0; k < static_cast<int>(MAX_BUTTONS); ++k) {
        ObjectNode& button = t[FIRST_BUTTON + k];
        set_flag(button, flag_hidden, k >= a.button_count);
        // A default beyond the buttons shown would let Enter pick a hidden one.
        set_flag(button, flag_default, k + 1 == default_button && k < a.button_count);
    }
}

// Sizes and places the box, its title, lines and buttons for the texts the
// tree holds.
void lay_out_alert(ObjectNode* t, const AlertSpec& a) {
    const int n = a.line_count, b = a.button_count;
    ObjectNode* buttons = t + FIRST_BUTTON;
    int total = BUTTON_GAP;
    for (int k = 0; k < b; ++k) {
        ObjectNode& button = buttons[k];
        button.w = static_cast<int16_t>(text_width(button.spec.string) + LABEL_PADDING);
        button.y = static_cast<int16_t>(LINE_STEP * n + BUTTON_ROW);
        total += button.w + BUTTON_GAP;
    }

    int w = std::max(total, text_width(t[TITLE].spec.string) + TITLE_PADDING);
    for (int k = 0; k < n; ++k) {
        ObjectNode& line = t[FIRST_LINE + k];
        line.w = static_cast<int16_t>(text_width(line.spec.string));
        w = std::max(w, static_cast<int>(line.w));
    }
    w = std::max(w + MARGIN, MIN_WIDTH);
    t[0].w = static_cast<int16_t>(w);
    t[0].h = static_cast<int16_t>(LINE_STEP * n + BOX_HEIGHT);
    // An object is drawn clipped to its box: the title's must hold it whole.
    t[TITLE].w = static_cast<int16_t>(text_width(t[TITLE].spec.string));
    t[TITLE].x = static_cast<int16_t>((w - std::max<int>(TITLE_WIDTH, t[TITLE].w)) / 2);

    const auto right_aligned = [w](const ObjectNode& o) {
        return static_cast<int16_t>(w - (o.w + BUTTON_INSET));
    };
    switch (b) {
    case 1: buttons[0].x = static_cast<int16_t>((w - total) / 2 + 1); break;
    case 2:
        buttons[0].x = BUTTON_INSET;
        buttons[1].x = right_aligned(buttons[1]);
        break;
    default:
        buttons[0].x = BUTTON_INSET;
        buttons[1].x = static_cast<int16_t>(w / 2 - buttons[1].w / 2);
        buttons[2].x = right_aligned(buttons[2]);
        break;
    }
}

}   // namespace

int show_alert(int default_button, const char* spec) {
    return show_alert(default_button, spec, nullptr);
}

int show_alert(int default_button, const char* spec, const char* title) {
    if (!resource_state->alert_tree) return 0;
    AlertSpec a = parse_alert(spec ? spec : "");
    const std::string shown_title =
        title ? std::string(title).substr(0, ALERT_TITLE_LENGTH) : std::string();
    ObjectNode* buttons = resource_state->alert_tree + FIRST_BUTTON;
    const Lent<char*> label1(buttons[0].spec.string, a.labels[0].data());
    const Lent<char*> label2(buttons[1].spec.string, a.labels[1].data());
    const Lent<char*> label3(buttons[2].spec.string, a.labels[2].data());
    const Lent<char*> lent_title(resource_state->alert_tree[TITLE].spec.string,
                                 resource_state->alert_tree[TITLE].spec.string);
    fill_alert(resource_state->alert_tree, a, default_button,
               title ? shown_title.c_str() : nullptr);
    lay_out_alert(resource_state->alert_tree, a);
    FormFill answers{};
    answers.escape = cancel_button(a);
    return run_dialog(resource_state->alert_tree, 0, answers) - (FIRST_BUTTON - 1);
}

int show_error_code(int code) {
    char spec[32];
    std::snprintf(spec, sizeof spec, "[0][Error %d][OK]", code);
    show_alert(1, spec);
    return 1;
}

int show_message(const char* text) {
    const std::string spec = std::string("[0][") + (text ? text : "") + "][OK]";
    show_alert(1, spec.c_str());
    return 1;
}
