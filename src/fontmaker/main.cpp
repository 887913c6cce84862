// caption-font: makes GEM bitmap fonts for caption's Load Font from the
// fonts a machine has, and draws pictures of GEM fonts.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fontmaker/convert.h"
#include "fontmaker/output.h"
#include "fontmaker/preview.h"

namespace {

constexpr int EXIT_FAILED = 1;   // a font could not be made or drawn
constexpr int EXIT_USAGE = 2;    // the command line is wrong
// The name in the header of a font written to standard output without --name.
constexpr const char* STREAM_FONT_NAME = "font";

constexpr const char* USAGE =
    "usage: caption-font [--size PIXELS] [--first CODE] [--last CODE] [--name NAME]\n"
    "                    [--face N] [--hinting auto|font|light|none] [--spacing N] INPUT "
    "OUTPUT.fnt\n"
    "       caption-font --list INPUT\n"
    "       caption-font --preview FONT.fnt OUT.png [TEXT]\n"
    "       caption-font --gallery OUT.png FONT.fnt...\n"
    "       caption-font --help | --version\n";

constexpr const char* HELP =
    "Makes a GEM bitmap font that caption's Load Font reads from INPUT: a TrueType,\n"
    "OpenType, BDF, PCF, Windows FON/FNT or PSF console font, gzip'd or not.\n"
    "\n"
    "  --size PIXELS  pixels per em for outline fonts (default 16); bitmap fonts\n"
    "                 use their strike nearest to it\n"
    "  --first CODE   first character code (default 32)\n"
    "  --last CODE    last character code (default 126); codes are Latin-1,\n"
    "                 0 to 255, decimal or 0x hexadecimal\n"
    "  --name NAME    the font's name, at most 31 characters (default: OUTPUT's\n"
    "                 name without .fnt, or \"font\" for standard output)\n"
    "  --face N       the face of a file that holds several (.ttc, .fon); by\n"
    "                 default the first, or the one with the strike nearest --size\n"
    "  --hinting H    how outlines meet the pixel grid: auto, font, light or none\n"
    "                 (default: auto below 12 pixels, font from 12 up)\n"
    "  --spacing N    pixels added after every glyph, -64 to 64 (default 0);\n"
    "                 glyphs never overlap\n"
    "  --list         lists the faces of INPUT with their sizes and characters\n"
    "  --preview      draws TEXT (UTF-8, drawn in Latin-1; default the font\n"
    "                 panel's sample line) in a GEM font as the editor does,\n"
    "                 into a PNG picture\n"
    "  --gallery      draws every FONT's name and a sample line into one picture\n"
    "\n"
    "An output of - is standard output. Any other output must be a regular file\n"
    "or a new name; it is replaced whole or not at all.\n"
    "\n"
    "Example: caption-font --size 20 /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "
    "serif-20.fnt\n";

struct CommandLine {
    enum class Mode { convert, list, preview, gallery, help, version } mode = Mode::convert;
    ConvertOptions convert;
    std::vector<std::string> operands;
};

// A whole decimal, or hexadecimal after 0x, with a minus sign before it
// where `signed_value`; false for anything else.
bool parse_number(std::string text, int& value, bool signed_value = false) {
    const bool negative = signed_value && !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 6) return false;
    long result = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        result = result * (hex ? 16 : 10) + digit;
    }
    value = static_cast<int>(negative ? -result : result);
    return true;
}

int usage_error(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "caption-font: %s\n", message.c_str());
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "caption-font: %s\n", message.c_str());
    return EXIT_FAILED;
}

// Fills `line`; returns -1 when the command line is good, else the exit status.
int parse(int argc, char** argv, CommandLine& line) {
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        const size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            has_value = true;
        }
        auto take_value = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) return false;
            value = argv[++i];
            return true;
        };
        auto take_number = [&](int& target, const char* what, bool signed_value = false) -> int {
            if (!take_value()) return usage_error(arg + " needs " + what);
            if (!parse_number(value, target, signed_value))
                return usage_error(arg + " takes " + what + ", not '" + value + "'");
            return -1;
        };
        int status = -1;
        if (arg == "--size") {
            status = take_number(line.convert.size, "a number of pixels");
            line.convert.size_given = true;
        } else if (arg == "--first") {
            status = take_number(line.convert.first, "a character code");
        } else if (arg == "--last") {
            status = take_number(line.convert.last, "a character code");
        } else if (arg == "--face") {
            status = take_number(line.convert.face, "a face number");
        } else if (arg == "--spacing") {
            status = take_number(line.convert.spacing, "a number of pixels", true);
            if (status < 0 &&
                (line.convert.spacing < LEAST_SPACING || line.convert.spacing > MOST_SPACING))
                return usage_error("--spacing takes " + std::to_string(LEAST_SPACING) + " to " +
                                   std::to_string(MOST_SPACING) + " pixels");
        } else if (arg == "--hinting") {
            if (!take_value()) return usage_error("--hinting needs auto, font, light or none");
            if (!parse_hinting(value, line.convert.hinting))
                return usage_error("--hinting takes auto, font, light or none, not '" + value +
                                   "'");
        } else if (arg == "--list" && !has_value) {
            line.mode = CommandLine::Mode::list;
        } else if (arg == "--name") {
            if (!take_value()) return usage_error("--name needs a name");
            line.convert.name = value;
        } else if (arg == "--preview" && !has_value) {
            line.mode = CommandLine::Mode::preview;
        } else if (arg == "--gallery" && !has_value) {
            line.mode = CommandLine::Mode::gallery;
        } else if (arg == "--help" && !has_value) {
            line.mode = CommandLine::Mode::help;
        } else if (arg == "--version" && !has_value) {
            line.mode = CommandLine::Mode::version;
        } else {
            return usage_error("unknown option " + std::string(argv[i]));
        }
        if (status >= 0) return status;
    }
    return -1;
}

std::string name_from(const std::string& output) {
    const size_t slash = output.find_last_of('/');
    std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.substr(0, GEM_NAME_LENGTH);
}

Result<void> write_font(const std::string& path, const std::vector<uint8_t>& bytes) {
    return write_operand(path, [&](std::FILE* file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        return Result<void>{};
    });
}

int make_font(CommandLine& line) {
    if (line.operands.size() != 2)
        return usage_error(line.operands.size() < 2 ? "" : "too many operands");
    ConvertOptions& options = line.convert;
    options.input = line.operands[0];
    const std::string& output = line.operands[1];
    if (options.first < GEM_LOWEST_CODE || options.last > GEM_HIGHEST_CODE ||
        options.first > options.last)
        return usage_error("--first and --last take codes from " + std::to_string(GEM_LOWEST_CODE) +
                           " to " + std::to_string(GEM_HIGHEST_CODE) +
                           ", --first not above --last");
    if (options.name.size() > GEM_NAME_LENGTH)
        return usage_error("--name takes at most " + std::to_string(GEM_NAME_LENGTH) +
                           " characters");
    const bool to_stream = output == STANDARD_OUTPUT;
    if (options.name.empty()) options.name = to_stream ? STREAM_FONT_NAME : name_from(output);

    const ConvertResult result = convert_font(options);
    if (!result.error.empty()) return failure(result.error);
    for (const std::string& warning : result.warnings)
        std::fprintf(stderr, "caption-font: warning: %s\n", warning.c_str());
    const Result<void> written = write_font(output, result.font);
    if (!written) return failure(written.problem().message());
    // The summary keeps out of the font's way.
    std::fprintf(to_stream ? stderr : stdout, "%s: %s\n", output.c_str(), result.summary.c_str());
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    CommandLine line;
    const int status = parse(argc, argv, line);
    if (status >= 0) return status;
    switch (line.mode) {
    case CommandLine::Mode::help:
        std::fputs(USAGE, stdout);
        std::fputs("\n", stdout);
        std::fputs(HELP, stdout);
        return 0;
    case CommandLine::Mode::version: std::printf("caption-font %s\n", CAPTION_VERSION); return 0;
    case CommandLine::Mode::list: {
        if (line.operands.size() != 1)
            return usage_error(line.operands.empty() ? "" : "too many operands");
        const FaceList list = list_faces(line.operands[0]);
        if (!list.error.empty()) return failure(list.error);
        for (const std::string& text : list.lines) std::printf("%s\n", text.c_str());
        return 0;
    }
    case CommandLine::Mode::preview: {
        if (line.operands.size() < 2 || line.operands.size() > 3) return usage_error("");
        const Latin1Text text =
            latin1_from_utf8(line.operands.size() == 3 ? line.operands[2] : PREVIEW_SAMPLE_TEXT);
        if (!text.ok()) return usage_error(text.error);
        const std::string error = write_preview(line.operands[0], line.operands[1], text.text);
        return error.empty() ? 0 : failure(error);
    }
    case CommandLine::Mode::gallery: {
        if (line.operands.size() < 2) return usage_error("");
        const std::vector<std::string> fonts(line.operands.begin() + 1, line.operands.end());
        const std::string error =
            write_gallery(fonts, line.operands[0], latin1_from_utf8(GALLERY_SAMPLE_TEXT).text);
        return error.empty() ? 0 : failure(error);
    }
    case CommandLine::Mode::convert: break;
    }
    return make_font(line);
}
