#include "app/other_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/user_files.h"
#include "device/files.h"
#include "dialog/alert.h"
#include "gfx/cursor.h"
#include "gfx/gfx_state.h"
#include "gfx/palette.h"

namespace {

constexpr int FIT_BUTTON = 1, FILL_BUTTON = 2;

// "is <facts>." as one alert line, or two split after a comma when it is
// longer than a line.
std::vector<std::string> description_lines(const std::string& facts) {
    const std::string text = "is " + facts + ".";
    const size_t cut = text.size() > ALERT_LINE_LENGTH ? text.rfind(", ", ALERT_LINE_LENGTH - 1)
                                                       : std::string::npos;
    if (cut == std::string::npos) return {text};
    return {text.substr(0, cut + 1), text.substr(cut + 2)};
}

// What bringing in does, under the name and the description: that an
// animation's first frame comes in, the target where the alert has room for
// it, then what each button does, on one line when there is no room for two.
constexpr const char* FIRST_FRAME_LINE = "Its first frame comes in.";

// What the editor makes of every picture it brings in: "320x200, 240 colours".
std::string editor_form() {
    return std::to_string(INDEXED_WIDTH) + "x" + std::to_string(INDEXED_HEIGHT) + ", " +
           std::to_string(INDEXED_COLOURS) + " colours";
}
constexpr const char* FIT_LINE = "Fit: all of it, black margins;";
constexpr const char* FILL_LINE = "Fill: no margins, edges cut.";
constexpr const char* FIT_AND_FILL_LINE = "Fit: black margins; Fill: cut.";

}   // namespace

std::string bring_in_question(const char* shown_name, const PictureFacts& facts) {
    std::vector<std::string> lines{shown_name};
    for (std::string& line : description_lines(describe_picture(facts)))
        lines.push_back(std::move(line));
    if (facts.animated) lines.push_back(FIRST_FRAME_LINE);
    if (lines.size() + 3 <= ALERT_MAX_LINES) lines.push_back("To " + editor_form() + ":");
    if (lines.size() + 2 <= ALERT_MAX_LINES) {
        lines.push_back(FIT_LINE);
        lines.push_back(FILL_LINE);
    } else {
        lines.push_back(FIT_AND_FILL_LINE);
    }
    std::string spec = "[2][";
    for (size_t i = 0; i < lines.size(); ++i) spec += (i ? "|" : "") + lines[i];
    return spec + "][Fit|Fill|Cancel]";
}

std::optional<Framing> ask_framing(Editor&, const char* name, const ForeignPicture& foreign) {
    char shown_name[ALERT_LINE_LENGTH + 1];
    alert_line_for(name, shown_name, sizeof shown_name);
    // Asked between the decode and the bring-in, under the busy pointer:
    // the question takes the arrow, the bring-in after it the busy pointer.
    set_cursor(CURSOR_ARROW);
    const int chosen = show_alert(
        FIT_BUTTON, bring_in_question(shown_name, foreign.facts()).c_str(), "Bring picture in");
    set_cursor(CURSOR_BUSY);
    if (chosen == FIT_BUTTON) return Framing::fit;
    if (chosen == FILL_BUTTON) return Framing::fill;
    return std::nullopt;
}

std::string replace_question(const char* name, const std::optional<BroughtFrom>& from) {
    char line[ALERT_LINE_LENGTH + 1];
    std::string spec = "[2][";
    // What the file would lose: the size and colours of the picture it
    // came from, which the editor holds only as brought in.
    if (from) {
        const PictureFacts& facts = from->facts;
        const std::string colours = facts.true_colour && facts.colours > INDEXED_COLOURS
                                        ? "true colour"
                                        : std::to_string(facts.colours) + " colours";
        spec += alert_line_for(from->name.c_str(), line, sizeof line);
        spec += "|is " + std::to_string(facts.width) + "x" + std::to_string(facts.height) + ", " +
                colours + ";|saved as " + editor_form() + ".|";
    }
    return spec + alert_line_for(name, line, sizeof line) + "|exists. Replace it?][Replace|Cancel]";
}

bool ask_to_replace(const char* name, const std::optional<BroughtFrom>& from) {
    return show_alert(2, replace_question(name, from).c_str(), "Replace file") == 1;
}

IndexedPicture indexed_of(const Picture& picture) {
    IndexedPicture indexed;
    // System colour k wraps round to 240 + k.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        indexed.pixels[i] = static_cast<uint8_t>(picture.pixels[i] - FIRST_PICTURE_COLOUR);
    std::copy_n(picture.palette.begin(), indexed.palette.size(), indexed.palette.begin());
    indexed.colours = INDEXED_COLOURS;
    return indexed;
}

ColoursPast system_colours_past() {
    static_assert(std::tuple_size_v<ColoursPast> == 3 * SYSTEM_COLOUR_COUNT);
    ColoursPast past{};
    for (size_t k = 0; k < gfx->system_colours.size(); ++k)
        std::copy(gfx->system_colours[k].begin(), gfx->system_colours[k].end(),
                  past.begin() + 3 * k);
    return past;
}
