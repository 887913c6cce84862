#include "app/other_pictures.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/editor.h"
#include "app/user_files.h"
#include "device/files.h"
#include "dialog/alert.h"

namespace {

constexpr int FIT_BUTTON = 1, FILL_BUTTON = 2;
constexpr int PCX_VERSION = 5, ZSOFT = 10, RUN_LENGTH = 1, BITS = 8, PLANES = 1, COLOUR_PALETTE = 1;
constexpr int DOTS_PER_INCH = 72;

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

Result<std::optional<OtherPicture>> open_other_picture(Editor& editor, const char* name,
                                                       std::span<const uint8_t> bytes) {
    auto opened = open_picture(editor.pictures, name, bytes);
    if (!opened) return std::move(opened).problem();
    const std::optional<PictureKind> kind =
        identify_picture(bytes.first(std::min(bytes.size(), PICTURE_SIGNATURE_BYTES)));
    if (auto* as_it_is = std::get_if<IndexedPicture>(&*opened))
        return std::optional<OtherPicture>{OtherPicture{*as_it_is, *kind, false}};

    const auto& foreign = std::get<ForeignPicture>(*opened);
    char shown_name[ALERT_LINE_LENGTH + 1];
    alert_line_for(name, shown_name, sizeof shown_name);
    const std::string spec = std::string("[2][") + shown_name + "|" +
                             description_lines(describe_picture(foreign.facts())) +
                             "|It is brought to 320x200|and 240 colours.][Fit|Fill|Cancel]";
    const int chosen = show_alert(FIT_BUTTON, spec.c_str());
    if (chosen != FIT_BUTTON && chosen != FILL_BUTTON) return std::optional<OtherPicture>{};
    auto brought =
        bring_in(editor.pictures, foreign, chosen == FIT_BUTTON ? Framing::fit : Framing::fill);
    if (!brought) return std::move(brought).problem();
    return std::optional<OtherPicture>{OtherPicture{*brought, *kind, true}};
}

void take_picture(Picture& into, const IndexedPicture& picture) {
    for (size_t i = 0; i < into.pixels.size(); ++i)
        into.pixels[i] = static_cast<uint8_t>(picture.pixels[i] + FIRST_PICTURE_COLOUR);
    into.palette.fill(0);
    std::copy(picture.palette.begin(), picture.palette.end(), into.palette.begin());
    std::array<uint8_t, PCX_HEADER_SIZE>& h = into.header;
    h.fill(0);
    h[0] = ZSOFT;
    h[1] = PCX_VERSION;
    h[2] = RUN_LENGTH;
    h[3] = BITS;
    write_le16(h.data() + 8, PICTURE_WIDTH - 1);
    write_le16(h.data() + 10, PICTURE_HEIGHT - 1);
    write_le16(h.data() + 12, DOTS_PER_INCH);
    write_le16(h.data() + 14, DOTS_PER_INCH);
    h[65] = PLANES;
    write_le16(h.data() + 66, PICTURE_WIDTH);
    write_le16(h.data() + 68, COLOUR_PALETTE);
}

IndexedPicture indexed_of(const Picture& picture) {
    IndexedPicture indexed;
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        indexed.pixels[i] = static_cast<uint8_t>(picture.pixels[i] - FIRST_PICTURE_COLOUR);
    std::copy_n(picture.palette.begin(), indexed.palette.size(), indexed.palette.begin());
    indexed.colours = INDEXED_COLOURS;
    return indexed;
}

bool is_png_name(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && strcasecmp(dot, ".png") == 0;
}
