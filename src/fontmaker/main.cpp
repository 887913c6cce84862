// caption-font: makes GEM bitmap fonts for caption's Load Font from the
// fonts a machine has, and draws pictures of GEM fonts.
#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fontmaker/convert.h"
#include "fontmaker/output.h"
#include "fontmaker/preview.h"

namespace {

// Exit status 1 covers every failure after the command line was accepted: conversion, writing,
// listing, preview or gallery drawing.
constexpr int EXIT_FAILED = 1;   // a font could not be made or drawn
constexpr int EXIT_USAGE = 2;    // the command line is wrong
// The name in the header of a font written to standard output without --name.
constexpr const char* STREAM_FONT_NAME = "font";

// Printed alone after a command-line error, and ahead of HELP for --help.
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

// What parse gathers from argv: the mode chosen, the conversion settings, and the operands that
// follow the options.
struct CommandLine {
    // Each mode option overwrites this, so the last one given wins: "--list --preview" runs the
    // preview.
    enum class Mode { convert, list, preview, gallery, help, version } mode = Mode::convert;
    ConvertOptions convert;
    std::vector<std::string> operands;
};

// A whole decimal, or hexadecimal after 0x, that int holds, with a minus
// sign before it where `signed_value`; false for anything else.
bool parse_number(std::string_view text, int& value, bool signed_value = false) {
    // Only one leading minus is accepted, and only when signed_value is set. "-5" gives -5 for
    // --spacing, while --size refuses it.
    const bool negative = signed_value && text.starts_with('-');
    if (negative) text.remove_prefix(1);
    // The 0x prefix comes after the sign, so "-0x10" gives -16.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    if (hex) text.remove_prefix(2);
    // from_chars reads a minus sign of its own: only the one above is taken.
    if (text.starts_with('-')) return false;
    int magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, hex ? 16 : 10);
    // A trailing character is refused, so "20px" fails. Empty text, a bare "0x" and a "+" sign
    // fail inside from_chars. A magnitude past int's range comes back as an error.
    if (error != std::errc{} || stop != end) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

// With an empty message only the usage text is printed. This is how a wrong operand count is
// reported.
int usage_error(const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "caption-font: %s\n", message.c_str());
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}

// Prints the Problem's message and gives the failure exit status without the usage text, because
// the command line itself was good.
int failure(const std::string& message) {
    std::fprintf(stderr, "caption-font: %s\n", message.c_str());
    return EXIT_FAILED;
}

// The long options; their codes lie above every character's, so that a code
// getopt_long hands back tells them from an unknown short option.
namespace opt {
// size starts at 256, one above the last char value. That lets parse test optopt >= opt::size to
// tell a long option from an unknown short one.
enum : int {
    size = 256,
    first,
    last,
    name,
    face,
    hinting,
    spacing,
    list,
    preview,
    gallery,
    help,
    version
};
}
// Each entry has a null flag pointer, so getopt_long returns the entry's val. The all-zero entry
// ends the table, as getopt_long requires.
constexpr option LONG_OPTIONS[] = {{"size", required_argument, nullptr, opt::size},
                                   {"first", required_argument, nullptr, opt::first},
                                   {"last", required_argument, nullptr, opt::last},
                                   {"name", required_argument, nullptr, opt::name},
                                   {"face", required_argument, nullptr, opt::face},
                                   {"hinting", required_argument, nullptr, opt::hinting},
                                   {"spacing", required_argument, nullptr, opt::spacing},
                                   {"list", no_argument, nullptr, opt::list},
                                   {"preview", no_argument, nullptr, opt::preview},
                                   {"gallery", no_argument, nullptr, opt::gallery},
                                   {"help", no_argument, nullptr, opt::help},
                                   {"version", no_argument, nullptr, opt::version},
                                   {nullptr, 0, nullptr, 0}};

// "--NAME" of the option with this code.
std::string option_name(int code) {
    // The o.name check skips the terminator. A code that no entry has, such as a short option's
    // character, gives an empty string.
    for (const option& o : LONG_OPTIONS)
        if (o.name && o.val == code) return std::string("--") + o.name;
    return {};
}

// What the option with this code takes as its value.
const char* wanted(int code) {
    // Everything not named falls to the default, which covers --size and --spacing.
    switch (code) {
    case opt::first:
    case opt::last: return "a character code";
    case opt::face: return "a face number";
    case opt::hinting: return "auto, font, light or none";
    case opt::name: return "a name";
    default: return "a number of pixels";
    }
}

// Why getopt_long refused `arg` (an option it returned '?' for): a name
// that starts more than one option's is ambiguous, any other unknown.
std::string refusal(const std::string& arg) {
    // Only the part before '=' is compared. For example, "--s=3" makes typed "--s"; "s" starts
    // both "size" and "spacing", so the message is "ambiguous option --s (--size, --spacing)".
    const std::string typed = arg.substr(0, arg.find('='));
    std::string matches;
    for (const option& o : LONG_OPTIONS)
        if (o.name && typed.size() > 2 && std::string_view(o.name).starts_with(typed.substr(2)))
            matches += (matches.empty() ? "" : ", ") + std::string("--") + o.name;
    // Only a comma, meaning two or more matches, counts as ambiguous. No match, or a single one,
    // is reported as unknown with the whole argument.
    if (matches.find(',') != std::string::npos)
        return "ambiguous option " + typed + " (" + matches + ")";
    return "unknown option " + arg;
}

// Fills `line`; returns -1 when the command line is good, else the exit
// status. Options may stand anywhere before "--", shortened to any prefix
// that names one; a value follows as --size=20 or --size 20.
int parse(int argc, char** argv, CommandLine& line) {
    opterr = 0;   // the messages below are caption-font's own
    int code = 0;
    // The leading ':' tells a missing value (':') from an unknown option ('?').
    while ((code = getopt_long(argc, argv, ":", LONG_OPTIONS, nullptr)) != -1) {
        // For ':' and '?' this name is empty. It is only used by the refused lambda, which runs
        // just for options that take values.
        const std::string name = option_name(code);
        // optarg is null for options without a value, so value is then empty.
        const std::string value = optarg ? optarg : "";
        const auto refused = [&] {
            return usage_error(name + " takes " + wanted(code) + ", not '" + value + "'");
        };
        switch (code) {
        case opt::size:
            if (!parse_number(value, line.convert.size)) return refused();
            // Records that the user named the size, as distinct from the default 16.
            line.convert.size_given = true;
            break;
        case opt::first:
            if (!parse_number(value, line.convert.first)) return refused();
            break;
        case opt::last:
            if (!parse_number(value, line.convert.last)) return refused();
            break;
        case opt::face:
            if (!parse_number(value, line.convert.face)) return refused();
            break;
        case opt::spacing:
            if (!parse_number(value, line.convert.spacing, true)) return refused();
            // The range check is done here because spacing depends on no other option. --first and
            // --last are checked together in make_font, once both are known.
            if (line.convert.spacing < LEAST_SPACING || line.convert.spacing > MOST_SPACING)
                return usage_error("--spacing takes " + std::to_string(LEAST_SPACING) + " to " +
                                   std::to_string(MOST_SPACING) + " pixels");
            break;
        case opt::hinting:
            if (!parse_hinting(value, line.convert.hinting)) return refused();
            break;
        case opt::name: line.convert.name = value; break;
        case opt::list: line.mode = CommandLine::Mode::list; break;
        case opt::preview: line.mode = CommandLine::Mode::preview; break;
        case opt::gallery: line.mode = CommandLine::Mode::gallery; break;
        case opt::help: line.mode = CommandLine::Mode::help; break;
        case opt::version: line.mode = CommandLine::Mode::version; break;
        // Reached only because the option string begins with ':'. optopt then holds the code of
        // the long option whose value is missing.
        case ':': return usage_error(option_name(optopt) + " needs " + wanted(optopt));
        default:
            // An option that takes no value given one, an unknown short
            // option, or an unknown or ambiguous long one.
            if (optopt >= opt::size) return usage_error(option_name(optopt) + " takes no value");
            // A nonzero optopt below 256 is the character of an unknown short option, such as
            // "-x".
            if (optopt != 0)
                return usage_error("unknown option -" + std::string(1, static_cast<char>(optopt)));
            // optopt 0 means an unknown or ambiguous long option. argv[optind - 1] is the argument
            // getopt_long just read.
            return usage_error(refusal(argv[optind - 1]));
        }
    }
    // getopt_long moves operands behind the options it reads, so everything from optind to the end
    // is an operand, in order.
    line.operands.assign(argv + optind, argv + argc);
    return -1;
}

// The callback writes the whole byte vector in one fwrite and returns success. Opening, replacing
// and the "-" case are left to write_operand.
Result<void> write_font(const std::string& path, const std::vector<uint8_t>& bytes) {
    return write_operand(path, [&](std::FILE* file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        return Result<void>{};
    });
}

int make_font(CommandLine& line) {
    // Fewer than two operands prints only the usage; more than two also says why.
    if (line.operands.size() != 2)
        return usage_error(line.operands.size() < 2 ? "" : "too many operands");
    ConvertOptions& options = line.convert;
    options.input = line.operands[0];
    const std::string& output = line.operands[1];
    // The code range is checked here, before conversion, so convert_font gets only first <= last
    // within 0 to 255. For example, --first 65 --last 64 is refused.
    if (options.first < GEM_LOWEST_CODE || options.last > GEM_HIGHEST_CODE ||
        options.first > options.last)
        return usage_error("--first and --last take codes from " + std::to_string(GEM_LOWEST_CODE) +
                           " to " + std::to_string(GEM_HIGHEST_CODE) +
                           ", --first not above --last");
    if (options.name.size() > GEM_NAME_LENGTH)
        return usage_error("--name takes at most " + std::to_string(GEM_NAME_LENGTH) +
                           " characters");
    const bool to_stream = output == STANDARD_OUTPUT;
    // Without --name, the font name comes from the output path, e.g. "serif-20.fnt" gives
    // "serif-20". On standard output there is no file name to take it from.
    if (options.name.empty()) options.name = to_stream ? STREAM_FONT_NAME : gem_name_from(output);

    const Result<MadeFont> made = convert_font(options);
    if (!made) return failure(made.problem().message());
    // Warnings go to standard error before the font is written, and they do not stop the run.
    for (const std::string& warning : made->warnings)
        std::fprintf(stderr, "caption-font: warning: %s\n", warning.c_str());
    const Result<void> written = write_font(output, made->font);
    if (!written) return failure(written.problem().message());
    // The summary keeps out of the font's way.
    std::fprintf(to_stream ? stderr : stdout, "%s: %s\n", output.c_str(), made->summary.c_str());
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    CommandLine line;
    const int status = parse(argc, argv, line);
    // parse returns -1 for a good command line; any value of zero or more is the exit status to
    // use.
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
        const Result<std::vector<std::string>> lines = list_faces(line.operands[0]);
        if (!lines) return failure(lines.problem().message());
        for (const std::string& text : *lines) std::printf("%s\n", text.c_str());
        return 0;
    }
    case CommandLine::Mode::preview: {
        // The preview needs the font and the picture path, and optionally the text. Text given on
        // the command line is turned to Latin-1 first, and a character Latin-1 lacks is a usage
        // error.
        if (line.operands.size() < 2 || line.operands.size() > 3) return usage_error("");
        const Result<std::string> text =
            latin1_from_utf8(line.operands.size() == 3 ? line.operands[2] : PREVIEW_SAMPLE_TEXT);
        if (!text) return usage_error(text.problem().message());
        const Result<void> drawn = write_preview(line.operands[0], line.operands[1], *text);
        return drawn ? 0 : failure(drawn.problem().message());
    }
    case CommandLine::Mode::gallery: {
        if (line.operands.size() < 2) return usage_error("");
        // The first operand is the picture to write; every operand after it is a font.
        const std::vector<std::string> fonts(line.operands.begin() + 1, line.operands.end());
        const Result<void> drawn =
            write_gallery(fonts, line.operands[0], *latin1_from_utf8(GALLERY_SAMPLE_TEXT));
        return drawn ? 0 : failure(drawn.problem().message());
    }
    // Conversion is the mode when no mode option was given.
    case CommandLine::Mode::convert: break;
    }
    return make_font(line);
}
