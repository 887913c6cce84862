#include "app/other_pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/editor.h"
#include "app/user_files.h"
#include "device/files.h"
#include "dialog/alert.h"
#include "gfx/palette.h"

namespace {

constexpr int FIT_BUTTON = 1, FILL_BUTTON = 2;

// "is <facts>." as one alert line, or two split after a comma when it is
// longer than a line.
std::string description_lines(const std::string& facts) {
    const std::string text = "is " + facts + ".";
    const size_t cut = text.size() > ALERT_LINE_LENGTH ? text.rfind(", ", ALERT_LINE_LENGTH - 1)
                                                       : std::string::npos;
    if (cut == std::string::npos) return text;
    return text.substr(0, cut + 1) + "|" + text.substr(cut + 2);
}

}   // namespace

std::optional<Framing> ask_framing(Editor&, const char* name, const ForeignPicture& foreign) {
    char shown_name[ALERT_LINE_LENGTH + 1];
    alert_line_for(name, shown_name, sizeof shown_name);
    const std::string spec = std::string("[2][") + shown_name + "|" +
                             description_lines(describe_picture(foreign.facts())) +
                             "|It is brought to 320x200|and 240 colours.][Fit|Fill|Cancel]";
    const int chosen = show_alert(FIT_BUTTON, spec.c_str());
    if (chosen == FIT_BUTTON) return Framing::fit;
    if (chosen == FILL_BUTTON) return Framing::fill;
    return std::nullopt;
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
    for (size_t k = 0; k < system_colours.size(); ++k)
        std::copy(system_colours[k].begin(), system_colours[k].end(), past.begin() + 3 * k);
    return past;
}
