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

constexpr size_t MAX_LINES = 5;
constexpr size_t MAX_LINE_LENGTH = 32;   // the line buffers of the alert tree hold 33 bytes
constexpr size_t MAX_BUTTONS = 3;
constexpr size_t MAX_LABEL_LENGTH = 10;

constexpr int16_t TITLE = 1;
constexpr int16_t FIRST_LINE = 2;
constexpr int16_t FIRST_BUTTON = 7;

// Pieces of at most Length characters, zero-terminated.
template <size_t Count, size_t Length>
using Pieces = std::array<std::array<char, Length + 1>, Count>;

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

// Steps past c if p stands on it.
void skip(const char*& p, char c) {
    if (*p == c) ++p;
}

const char* title_word(char icon) {
    switch (icon) {
    case '1': return "What?";
    case '2': return "Hmm..";
    default: return "Stop!";
    }
}

int text_width(const char* s) { return 8 * static_cast<int>(std::strlen(s)); }

}  // namespace

int show_alert(int default_button, const char* spec) {
    if (!alert_tree) return 0;
    ObjectNode* t = alert_tree;
    const char* p = spec ? spec : "";

    // "[icon][lines][buttons]". Without its opening bracket a spec has no
    // icon part and starts with its lines; a part whose closing bracket is
    // missing runs to the end; a missing button part gives one "OK" button.
    char icon = '\0';
    if (*p == '[') {
        ++p;
        icon = *p;
        while (*p && *p != ']') ++p;
        skip(p, ']');
        skip(p, '[');
    }
    Pieces<MAX_LINES, MAX_LINE_LENGTH> lines{};
    const int n = read_part(p, lines);
    skip(p, ']');
    // The labels live as long as this call; the buttons point at them.
    Pieces<MAX_BUTTONS, MAX_LABEL_LENGTH> labels{};
    int b = 1;
    if (*p == '[') {
        ++p;
        b = read_part(p, labels);
    } else {
        std::strcpy(labels[0].data(), "OK");
    }

    // Drawing only reads the title word.
    t[TITLE].spec.string = const_cast<char*>(title_word(icon));
    for (int k = 0; k < static_cast<int>(MAX_LINES); ++k) {
        ObjectNode& line = t[FIRST_LINE + k];
        if (k < n) {
            const char* text = lines[static_cast<size_t>(k)].data();
            std::memcpy(line.spec.string, text, std::strlen(text) + 1);
            line.flags &= static_cast<uint8_t>(~flag_hidden);
        } else {
            line.flags |= flag_hidden;
        }
    }

    int total = 2;
    for (int k = 0; k < static_cast<int>(MAX_BUTTONS); ++k) {
        ObjectNode& button = t[FIRST_BUTTON + k];
        button.flags &= static_cast<uint8_t>(~flag_default);
        if (k >= b) {
            button.flags |= flag_hidden;
            continue;
        }
        button.flags &= static_cast<uint8_t>(~flag_hidden);
        button.spec.string = labels[static_cast<size_t>(k)].data();
        button.w = static_cast<int16_t>(text_width(button.spec.string) + 4);
        button.y = static_cast<int16_t>(12 * n + 28);
        total += button.w + 2;
    }
    // A default beyond the buttons shown would let Enter pick a hidden one.
    if (default_button >= 1 && default_button <= b)
        t[FIRST_BUTTON + default_button - 1].flags |= flag_default;

    int w = std::max(total, text_width(t[TITLE].spec.string) + 2);
    for (int k = 0; k < n; ++k) {
        ObjectNode& line = t[FIRST_LINE + k];
        line.w = static_cast<int16_t>(text_width(line.spec.string));
        w = std::max(w, static_cast<int>(line.w));
    }
    w = std::max(w + 16, 56);
    t[0].w = static_cast<int16_t>(w);
    t[0].h = static_cast<int16_t>(12 * n + 44);
    t[TITLE].x = static_cast<int16_t>((w - 50) / 2);

    ObjectNode* buttons = t + FIRST_BUTTON;
    const auto right_aligned = [w](const ObjectNode& o) { return static_cast<int16_t>(w - (o.w + 6)); };
    switch (b) {
    case 1: buttons[0].x = static_cast<int16_t>((w - total) / 2 + 1); break;
    case 2:
        buttons[0].x = 6;
        buttons[1].x = right_aligned(buttons[1]);
        break;
    default:
        buttons[0].x = 6;
        buttons[1].x = static_cast<int16_t>(w / 2 - buttons[1].w / 2);
        buttons[2].x = right_aligned(buttons[2]);
        break;
    }

    int16_t x, y, bw, bh;
    centre_form(t, &x, &y, &bw, &bh);
    form_frame(0, 0, 0, 0, 0, x, y, bw, bh);
    redraw_object(t, 0, 8, x, y, bw, bh);
    const int16_t r = do_form(t, 0);
    t[r].flags &= static_cast<uint8_t>(~flag_selected);
    form_frame(3, 0, 0, 0, 0, x, y, bw, bh);
    return r - (FIRST_BUTTON - 1);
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
