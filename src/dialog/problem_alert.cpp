#include "dialog/problem_alert.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "device/utf8.h"
#include "dialog/alert.h"

char* alert_line_for(const char* name, char* out, size_t size) {
    // Room for "..." at least.
    if (size < 4) {
        if (size > 0) out[0] = '\0';
        return out;
    }
    const size_t room = std::min(size - 1, ALERT_LINE_LENGTH);
    // Shortened by the characters shown, not the bytes of a UTF-8 name.
    std::string line = latin1_for_screen(name ? name : "");
    // A path's start and its end (the file's own name) tell most: the
    // middle gives way.
    if (line.size() > room) {
        const size_t head = (room - 3) / 2, tail = room - 3 - head;
        line = line.substr(0, head) + "..." + line.substr(line.size() - tail);
    }
    for (char& c : line)
        if (c == '|' || c == ']' || c == '[') c = STAND_IN;
    std::memcpy(out, line.c_str(), line.size() + 1);
    return out;
}

void show_problem(const char* headline, const Problem& problem) {
    char name_line[ALERT_LINE_LENGTH + 1];
    std::string spec = std::string("[1][") + headline;
    // A failure on no file (a full font list) has no line for it.
    if (!problem.file.empty())
        spec +=
            std::string("|") + alert_line_for(problem.file.c_str(), name_line, sizeof name_line);
    // The reason takes two lines where one is too short, broken at a space.
    std::string rest = problem.why;
    for (int line = 0; line < 2 && !rest.empty(); ++line) {
        size_t cut = rest.size();
        if (line == 0 && cut > ALERT_LINE_LENGTH) {
            const size_t space = rest.rfind(' ', ALERT_LINE_LENGTH);
            cut = space == std::string::npos ? ALERT_LINE_LENGTH : space;
        }
        char text[ALERT_LINE_LENGTH + 1];
        spec += "|";
        spec += alert_line_for(rest.substr(0, cut).c_str(), text, sizeof text);
        rest.erase(0, std::min(rest.size(), cut + (cut < rest.size() && rest[cut] == ' ' ? 1 : 0)));
    }
    spec += "][OK]";
    show_alert(1, spec.c_str(), "File problem");
}
