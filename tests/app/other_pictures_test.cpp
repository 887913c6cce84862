// The question put before a picture is brought in: what the picture is,
// that only an animation's first frame comes in, and what Fit and Fill do,
// each line whole within the alert's lines; and the question before a save
// replaces a file, which names what a picture brought in came from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/other_pictures.h"
#include "dialog/alert.h"

namespace {

// The lines of an alert spec "[icon][line|line][buttons]".
std::vector<std::string> lines_of(const std::string& spec) {
    // The lines are taken as whatever lies after the first "][" (the end of the icon field) up to
    // the next "]", split at each "|". For example, "[2][a|b][OK]" gives {"a", "b"}.
    const size_t start = spec.find("][") + 2;
    const std::string part = spec.substr(start, spec.find(']', start) - start);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t bar; (bar = part.find('|', from)) != std::string::npos; from = bar + 1)
        lines.push_back(part.substr(from, bar - from));
    lines.push_back(part.substr(from));
    return lines;
}

struct QuestionCase {
    const char* name;
    PictureFacts facts;
    std::vector<std::string> lines;
};

// This builds the facts of a picture from its six values in a fixed order.
PictureFacts facts(int64_t width, int64_t height, bool true_colour, int64_t colours,
                   bool transparent, bool animated) {
    PictureFacts f;
    f.width = width;
    f.height = height;
    f.true_colour = true_colour;
    f.colours = colours;
    f.transparent = transparent;
    f.animated = animated;
    return f;
}

// Each row expects five lines. When the description fits one line, a "To 320x200, 240 colours:"
// line follows it. A two-line description drops that line. An animation adds "Its first frame
// comes in.", and if that leaves no room, Fit and Fill share one short line.
const QuestionCase question_cases[] = {
    {"a photo",
     facts(4000, 3000, true, 241, false, false),
     {"photo.jpg", "is 4000x3000, true colour.", "To 320x200, 240 colours:",
      "Fit: all of it, black margins;", "Fill: no margins, edges cut."}},
    {"a description of two lines",
     facts(12000, 9000, true, 241, true, false),
     {"photo.jpg", "is 12000x9000, true colour,", "transparent.", "Fit: all of it, black margins;",
      "Fill: no margins, edges cut."}},
    {"an animation",
     facts(100, 50, false, 16, false, true),
     {"photo.jpg", "is 100x50, animated.", "Its first frame comes in.",
      "Fit: all of it, black margins;", "Fill: no margins, edges cut."}},
    {"an animation of two description lines",
     facts(12000, 9000, false, 241, true, true),
     {"photo.jpg", "is 12000x9000, 241 colours,", "transparent, animated.",
      "Its first frame comes in.", "Fit: black margins; Fill: cut."}},
};

// An alert's lines as given, each within the alert's width and no more of
// them than it holds, and its buttons.
void expect_alert(const std::string& spec, const std::vector<std::string>& lines,
                  const std::string& buttons) {
    // The lines must match exactly, each must fit within ALERT_LINE_LENGTH, and there must be no
    // more than ALERT_MAX_LINES of them. The buttons are the spec from its last "[".
    EXPECT_EQ(lines_of(spec), lines);
    for (const std::string& line : lines_of(spec)) EXPECT_LE(line.size(), ALERT_LINE_LENGTH);
    EXPECT_LE(lines_of(spec).size(), ALERT_MAX_LINES);
    EXPECT_EQ(spec.substr(spec.rfind('[')), buttons);
}

TEST(BringInQuestion, SaysWhatThePictureIsAndWhatFitAndFillDo) {
    for (const QuestionCase& c : question_cases) {
        SCOPED_TRACE(c.name);
        expect_alert(bring_in_question("photo.jpg", c.facts), c.lines, "[Fit|Fill|Cancel]");
    }
}

// An empty from stands for a picture opened as it is, so only the file to be replaced is named.
struct ReplaceCase {
    const char* name;
    std::optional<BroughtFrom> from;
    std::vector<std::string> lines;
};

// A palette picture of 256 colours is still reported as saved with 240. In the long name, "|"
// becomes "?" because a bar would split an alert line, and the middle is cut with "..." to fit one
// line.
const ReplaceCase replace_cases[] = {
    {"a true-colour photo",
     BroughtFrom{"photo.jpg", facts(4000, 3000, true, 241, false, false)},
     {"photo.jpg", "is 4000x3000, true colour;", "saved as 320x200, 240 colours.", "out.png",
      "exists. Replace it?"}},
    {"a large picture of a palette",
     BroughtFrom{"map.png", facts(1024, 768, false, 200, false, false)},
     {"map.png", "is 1024x768, 200 colours;", "saved as 320x200, 240 colours.", "out.png",
      "exists. Replace it?"}},
    {"a picture of too many palette colours",
     BroughtFrom{"all.pcx", facts(320, 200, false, 256, false, false)},
     {"all.pcx", "is 320x200, 256 colours;", "saved as 320x200, 240 colours.", "out.png",
      "exists. Replace it?"}},
    {"a name longer than a line, with a bar in it",
     BroughtFrom{"holiday|2026 at the lake, the long one.jpg",
                 facts(65500, 65500, true, 241, true, true)},
     {"holiday?2026 a...he long one.jpg", "is 65500x65500, true colour;",
      "saved as 320x200, 240 colours.", "out.png", "exists. Replace it?"}},
    {"a picture opened as it is", std::nullopt, {"out.png", "exists. Replace it?"}},
};

TEST(ReplaceQuestion, NamesWhatABroughtInPictureCameFrom) {
    for (const ReplaceCase& c : replace_cases) {
        SCOPED_TRACE(c.name);
        const std::string spec = replace_question("out.png", c.from);
        expect_alert(spec, c.lines, "[Replace|Cancel]");
        // Every replace question opens with icon field 2.
        EXPECT_EQ(spec.substr(0, 4), "[2][");
    }
}

}   // namespace
