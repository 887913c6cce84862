/*
 * Reads and writes caption recipes. read_recipe splits the file into lines, checks the first line,
 * skips blank and '#' lines, and passes each "key value" pair to read_setting. read_setting checks
 * the value with small parsers (number, colour, words, latin1) and stores it through once, so a
 * repeated key is refused. Refusals from read_setting say only what the value takes, and
 * read_recipe adds the line number and key. write_recipe emits the present settings in a fixed
 * order, while nearest_entry and anchored_at place recipe colours and anchors on a 320x200 palette
 * picture.
 */
#include "render/recipe.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "device/utf8.h"

namespace {

// Compared with the whole first line, so a trailing space or a "\r" from a CRLF file makes the
// file refused.
constexpr std::string_view FIRST_LINE = "caption-recipe 1";
constexpr int BUILTIN_FONTS = 3;
constexpr long long MAX_COORDINATE = 10000;

// A value refused: what its setting takes (the line is added by the reader).
Problem refusal(std::string what_it_takes) { return Problem{"", "", std::move(what_it_takes)}; }

// The whole string must parse: "12x" stops early and "-5" as uint32_t fails, and an overflow such
// as seed 4294967296 reports out of range, so each of these gives nullopt.
template <class T>
std::optional<T> number(std::string_view s) {
    T value{};
    if (s.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Exactly '#' and six hex digits, parsed two at a time with an end check, so "#1g2233" is refused;
// either letter case is read.
std::optional<Colour> colour(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    Colour c{};
    for (size_t i = 0; i < 3; ++i) {
        unsigned value = 0;
        const auto [end, error] =
            std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, value, 16);
        if (error != std::errc{} || end != s.data() + 3 + 2 * i) return std::nullopt;
        c[i] = static_cast<uint8_t>(value);
    }
    return c;
}

// Always lowercase, so "#FFAA00" read in is written back as "#ffaa00"; eight bytes hold '#', six
// digits and the terminator.
std::string hex(const Colour& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c[0], c[1], c[2]);
    return text;
}

// Splits at single spaces; an empty word (two spaces, or one at either end) is none.
std::optional<std::vector<std::string_view>> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t space = s.find(' ', start);
        const std::string_view word = s.substr(start, space - start);
        if (word.empty()) return std::nullopt;
        out.push_back(word);
        if (space == std::string_view::npos) return out;
        start = space + 1;
    }
}

// UTF-8 text to Latin-1 bytes: only characters a caption holds.
std::optional<std::string> latin1(std::string_view s) {
    std::string out;
    for (size_t at = 0; at < s.size();) {
        const std::optional<char32_t> code = next_utf8(s, at);
        if (!code || !is_caption_character(*code)) return std::nullopt;
        out.push_back(static_cast<char>(*code));
    }
    return out;
}

// Going through unsigned char makes bytes 128-255 the code points 128-255, not negative values.
std::string utf8(std::string_view latin) {
    std::string out;
    for (const char ch : latin) append_utf8(out, static_cast<unsigned char>(ch));
    return out;
}

// The field is left untouched when refused, so the first value given stays.
template <class T>
Result<void> once(std::optional<T>& field, T value) {
    if (field) return refusal("given twice");
    field = std::move(value);
    return {};
}

Result<void> read_setting(Recipe& r, std::string_view key, std::string_view value) {
    if (key == "text") {
        const auto text = latin1(value);
        if (!text) return refusal("a text of printable Latin-1 characters");
        // Counted in Latin-1 bytes after conversion: "é" is one character though two bytes in the
        // file.
        if (text->empty() || text->size() > RECIPE_MAX_TEXT)
            return refusal("a text of 1 to 127 characters");
        return once(r.text, *text);
    }
    if (key == "font") {
        if (value.empty()) return refusal("a font file");
        // Only "builtin:" values are checked; any other value is kept as a file name, and the
        // value is stored as written, so "builtin:01" stays "builtin:01".
        if (value.starts_with("builtin:")) {
            const auto n = number<int>(value.substr(8));
            if (!n || *n < 0 || *n >= BUILTIN_FONTS)
                return refusal("builtin:0, builtin:1 or builtin:2");
        }
        return once(r.font, std::string(value));
    }
    if (key == "size") {
        const auto n = number<int>(value);
        if (!n || *n < 1 || *n > 255) return refusal("a size of 1 to 255 pixels");
        return once(r.size, *n);
    }
    if (key == "colours") {
        const char* const takes = "colours as #rrggbb, one space apart";
        const auto list = words(value);
        if (!list) return refusal(takes);
        // words never yields an empty list, so a colours line holds 1 to 240 entries.
        if (list->size() > RECIPE_MAX_COLOURS) return refusal("at most 240 colours");
        std::vector<Colour> run;
        for (std::string_view w : *list) {
            const auto c = colour(w);
            if (!c) return refusal(takes);
            run.push_back(*c);
        }
        return once(r.colours, run);
    }
    if (key == "mode") {
        if (value != "striped" && value != "spotted") return refusal("striped or spotted");
        return once(r.mode, value == "striped" ? Colouring::striped : Colouring::spotted);
    }
    if (key == "seed") {
        const auto seed = number<uint32_t>(value);
        if (!seed) return refusal("a seed of 0 to 4294967295");
        return once(r.seed, *seed);
    }
    if (key == "edge") {
        const char* const takes = "none, or outline or shadow and a #rrggbb colour";
        const auto list = words(value);
        if (!list) return refusal(takes);
        // "none" takes no colour and leaves edge_colour unset.
        if (list->size() == 1 && (*list)[0] == "none") return once(r.edge, CaptionEdge::none);
        if (list->size() != 2 || ((*list)[0] != "outline" && (*list)[0] != "shadow"))
            return refusal(takes);
        const auto edge_colour = colour((*list)[1]);
        if (!edge_colour) return refusal(takes);
        auto edge =
            once(r.edge, (*list)[0] == "outline" ? CaptionEdge::outline : CaptionEdge::shadow);
        // The colour is stored only when the edge itself was accepted, so a second edge line
        // cannot change the first one's colour.
        if (edge) r.edge_colour = edge_colour;
        return edge;
    }
    if (key == "at") {
        const auto list = words(value);
        if (!list || list->size() != 2) return refusal("two numbers, x and y");
        const auto x = number<int>((*list)[0]), y = number<int>((*list)[1]);
        if (!x || !y || std::abs(*x) > MAX_COORDINATE || std::abs(*y) > MAX_COORDINATE)
            return refusal("two numbers, x and y, of at most 10000 either way");
        return once(r.at, std::array<int, 2>{*x, *y});
    }
    if (key == "anchor") {
        const auto list = words(value);
        if (!list || list->size() != 2 ||
            ((*list)[0] != "top" && (*list)[0] != "middle" && (*list)[0] != "bottom"))
            return refusal("top, middle or bottom and a margin");
        const auto margin = number<int>((*list)[1]);
        // The margin is range-checked here, but the edge is only matched against its three words.
        if (!margin || *margin < 0 || *margin > 199) return refusal("a margin of 0 to 199 pixels");
        const AnchorEdge edge = (*list)[0] == "top"      ? AnchorEdge::top
                                : (*list)[0] == "middle" ? AnchorEdge::middle
                                                         : AnchorEdge::bottom;
        return once(r.anchor, Anchor{edge, *margin});
    }
    return refusal("no such setting");
}

}   // namespace

Result<Recipe> read_recipe(std::string_view file) {
    // Size is checked before any parsing, so an oversized file is refused without a line number.
    if (file.size() > RECIPE_MAX_BYTES) return Problem{"", "", "larger than a recipe (64 KB)"};
    Recipe recipe;
    int line_number = 0;
    size_t start = 0;
    while (start < file.size()) {
        ++line_number;
        const size_t end = file.find('\n', start);
        const std::string_view line = file.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? file.size() : end + 1;
        // Every refusal from the loop is prefixed "line N: ", with N counted from 1 and including
        // blank and '#' lines.
        const auto refuse = [line_number](const std::string& why) {
            return Problem{"", "", "line " + std::to_string(line_number) + ": " + why};
        };
        if (line_number == 1) {
            if (line != FIRST_LINE) return refuse("not a caption recipe (\"caption-recipe 1\")");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        // A key alone, such as "text", is refused here; "text " reaches read_setting with an empty
        // value and is refused there.
        if (space == std::string_view::npos) return refuse("a setting and its value");
        const std::string_view key = line.substr(0, space);
        const Result<void> read = read_setting(recipe, key, line.substr(space + 1));
        if (!read) return refuse(std::string(key) + ": " + read.problem().why);
    }
    // Only an empty file gets here; a file of just "\n" has an empty first line and is refused
    // inside the loop.
    if (line_number == 0)
        return Problem{"", "", "line 1: not a caption recipe (\"caption-recipe 1\")"};
    if (recipe.edge && *recipe.edge != CaptionEdge::none && !recipe.edge_colour)
        return Problem{"", "", "the edge has no colour"};
    return recipe;
}

// Settings come out in a fixed order, not the order they were read; absent ones are left out.
std::string write_recipe(const Recipe& r) {
    std::string out = std::string(FIRST_LINE) + "\n";
    if (r.text) out += "text " + utf8(*r.text) + "\n";
    if (r.font) out += "font " + *r.font + "\n";
    if (r.size) out += "size " + std::to_string(*r.size) + "\n";
    if (r.colours) {
        out += "colours";
        for (const Colour& c : *r.colours) out += " " + hex(c);
        out += "\n";
    }
    if (r.mode)
        out +=
            std::string("mode ") + (*r.mode == Colouring::striped ? "striped" : "spotted") + "\n";
    if (r.seed) out += "seed " + std::to_string(*r.seed) + "\n";
    if (r.edge) {
        // An outline or shadow with no colour is written as "edge none".
        if (*r.edge == CaptionEdge::none || !r.edge_colour)
            out += "edge none\n";
        else
            out += std::string("edge ") +
                   (*r.edge == CaptionEdge::outline ? "outline " : "shadow ") +
                   hex(*r.edge_colour) + "\n";
    }
    if (r.at) out += "at " + std::to_string((*r.at)[0]) + " " + std::to_string((*r.at)[1]) + "\n";
    if (r.anchor) {
        const char* edge = r.anchor->edge == AnchorEdge::top      ? "top"
                           : r.anchor->edge == AnchorEdge::middle ? "middle"
                                                                  : "bottom";
        out += std::string("anchor ") + edge + " " + std::to_string(r.anchor->margin) + "\n";
    }
    return out;
}

// Squared RGB distance: for black and white, colour (100,100,100) gives 30000 against 72075, so
// entry 0. The strict < keeps the lowest index among equals, and with no entries the result is 0.
uint8_t nearest_entry(std::span<const uint8_t> palette, int entries, const Colour& colour) {
    int best = 0;
    long best_distance = -1;
    // Stops at entries or at the last full triple the span holds, whichever comes first.
    for (int e = 0; e < entries && static_cast<size_t>(3 * e + 2) < palette.size(); ++e) {
        long d = 0;
        for (int i = 0; i < 3; ++i) {
            const long diff =
                long{palette[static_cast<size_t>(3 * e + i)]} - colour[static_cast<size_t>(i)];
            d += diff * diff;
        }
        if (best_distance < 0 || d < best_distance) {
            best = e;
            best_distance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

// Horizontal centring halves with a shift, rounding down: width 100 gives x 110. With height 20,
// bottom margin 8 gives y 172 and middle gives 90.
std::array<int, 2> anchored_at(const Anchor& anchor, int width, int height) {
    const int x = (CANVAS_WIDTH - width) >> 1;
    switch (anchor.edge) {
    case AnchorEdge::top: return {x, anchor.margin};
    case AnchorEdge::middle: return {x, (CANVAS_HEIGHT - height) >> 1};
    case AnchorEdge::bottom: break;
    }
    return {x, CANVAS_HEIGHT - height - anchor.margin};
}
