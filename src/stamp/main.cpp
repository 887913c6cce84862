// caption-stamp: puts one caption on many pictures without a display. Each
// picture is opened as the editor opens it, stamped by the editor's own
// renderer and written to the output folder under its own name. The work is
// spread over worker processes, each with its own picture library (whose
// state is the process's) and its own copy of the font list made before
// they start; results come back over one pipe.
#include <fcntl.h>
#include <fnmatch.h>
#include <getopt.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/made_fonts.h"
#include "device/file_io.h"
#include "fontmaker/font_sizes.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/workstation.h"
#include "imaging/graphics_library.h"
#include "imaging/open_for_caption.h"
#include "imaging/picture_kind.h"
#include "imaging/png_writer.h"
#include "render/caption_render.h"
#include "render/recipe.h"
#include "stamp/stamp.h"

namespace {

namespace fs = std::filesystem;

// Exit codes: EXIT_ALL when every picture was stamped, EXIT_SOME when at least one was, EXIT_NONE
// when none was, and EXIT_USAGE from usage_error. usage_error also ends start-up failures, such as
// the output folder, the font, shared memory or the pipe.
constexpr int EXIT_ALL = 0, EXIT_SOME = 1, EXIT_NONE = 2, EXIT_USAGE = 3;
// The margin for --anchor without --margin, and for the bottom anchor used when neither the
// options nor the recipe place the caption.
constexpr int DEFAULT_MARGIN = 8;
// A result record on the pipe: short enough to be written in one piece.
constexpr size_t RECORD_BYTES = 512;
// POSIX makes a pipe write of at most PIPE_BUF bytes atomic, so records from workers writing at
// the same time never interleave.
static_assert(RECORD_BYTES <= PIPE_BUF);

const char* const USAGE =
    "usage: caption-stamp [--recipe R.caption] [--text T] [--font F [--size N]]\n"
    "         [--colours FIRST..LAST] [--spots [--seed N]] [--at X,Y | --anchor top|middle|bottom\n"
    "         [--margin N]] [-j N] [--fill] [--format png|pcx] [--force] --out DIR\n"
    "         PICTURE... | FOLDER\n";

// recipe is the recipe file with the options laid over it. colour_entries is handed to
// stamp_recipe on its own. jobs 0 means one worker per online core.
struct Options {
    Recipe recipe;
    std::optional<std::array<int, 2>> colour_entries;
    bool fill = false, force = false, pcx = false;
    int jobs = 0;
    std::string out;
    std::vector<std::string> inputs;
};

[[noreturn]] void usage_error(const std::string& why) {
    std::fprintf(stderr, "caption-stamp: %s\n%s", why.c_str(), USAGE);
    std::exit(EXIT_USAGE);
}

// Accepts only a whole decimal string within ±100000, so the cast to int keeps the value. For
// example "12x", "" and an overflow (errno set) all give nullopt. Callers apply their own narrower
// ranges.
std::optional<int> whole_number(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < -100000 || value > 100000)
        return std::nullopt;
    return static_cast<int>(value);
}

// Splits at the first occurrence of between. For example "3..7" with ".." gives {3,7}, while "3"
// or "3..x" gives nullopt.
std::optional<std::array<int, 2>> pair(const char* text, const char* between) {
    const char* split = std::strstr(text, between);
    if (!split) return std::nullopt;
    const std::string first(text, split);
    const auto a = whole_number(first.c_str()), b = whole_number(split + std::strlen(between));
    if (!a || !b) return std::nullopt;
    return std::array<int, 2>{*a, *b};
}

// Gathers the options into given, checks how they combine, reads the recipe if one is named, then
// lays given over it. Any error ends the program through usage_error, so only complete Options are
// returned.
Options parse(int argc, char** argv) {
    Options o;
    Recipe given;   // what the options say, laid over the recipe
    std::optional<std::string> recipe_path;
    std::optional<int> margin;
    // Long-only options are numbered from 256 so they cannot collide with the short option
    // characters 'j', 'h' and 'V'.
    enum {
        RECIPE = 256,
        TEXT,
        FONT,
        SIZE,
        COLOURS,
        SPOTS,
        SEED,
        AT,
        ANCHOR,
        MARGIN,
        FILL,
        FORMAT,
        FORCE,
        OUT
    };
    const option long_options[] = {{"recipe", required_argument, nullptr, RECIPE},
                                   {"text", required_argument, nullptr, TEXT},
                                   {"font", required_argument, nullptr, FONT},
                                   {"size", required_argument, nullptr, SIZE},
                                   {"colours", required_argument, nullptr, COLOURS},
                                   {"spots", no_argument, nullptr, SPOTS},
                                   {"seed", required_argument, nullptr, SEED},
                                   {"at", required_argument, nullptr, AT},
                                   {"anchor", required_argument, nullptr, ANCHOR},
                                   {"margin", required_argument, nullptr, MARGIN},
                                   {"fill", no_argument, nullptr, FILL},
                                   {"format", required_argument, nullptr, FORMAT},
                                   {"force", no_argument, nullptr, FORCE},
                                   {"out", required_argument, nullptr, OUT},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};
    int c;
    // Only -j and -h have short forms; 'V' is reachable only as --version.
    while ((c = getopt_long(argc, argv, "j:h", long_options, nullptr)) != -1) {
        switch (c) {
        case RECIPE: recipe_path = optarg; break;
        case TEXT: {
            // The text as typed on a UTF-8 terminal, read as a recipe reads it.
            auto read = read_recipe(std::string("caption-recipe 1\ntext ") + optarg + "\n");
            if (!read || !read->text)
                usage_error("--text: a text of 1 to 127 printable Latin-1 characters");
            given.text = read->text;
            break;
        }
        case FONT: given.font = optarg; break;
        case SIZE: {
            const auto n = whole_number(optarg);
            if (!n || *n < 1 || *n > 255) usage_error("--size: 1 to 255 pixels");
            given.size = *n;
            break;
        }
        case COLOURS: {
            const auto run = pair(optarg, "..");
            // Both ends must be valid palette entries, and FIRST may not exceed LAST; for example
            // "5..5" is one entry.
            if (!run || (*run)[0] < 0 || (*run)[1] >= INDEXED_COLOURS || (*run)[0] > (*run)[1])
                usage_error("--colours: FIRST..LAST, palette entries 0 to 239");
            o.colour_entries = run;
            break;
        }
        case SPOTS: given.mode = Colouring::spotted; break;
        case SEED: {
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(optarg, &end, 10);
            if (*optarg == '\0' || *end != '\0' || seed > UINT32_MAX)
                usage_error("--seed: 0 to 4294967295");
            given.seed = static_cast<uint32_t>(seed);
            break;
        }
        case AT: {
            const auto at = pair(optarg, ",");
            if (!at) usage_error("--at: X,Y");
            given.at = at;
            break;
        }
        case ANCHOR: {
            const std::string edge = optarg;
            if (edge != "top" && edge != "middle" && edge != "bottom")
                usage_error("--anchor: top, middle or bottom");
            // The anchor carries DEFAULT_MARGIN for now. --margin is applied after the loop, so
            // the two options may come in either order.
            given.anchor = Anchor{edge == "top"      ? AnchorEdge::top
                                  : edge == "middle" ? AnchorEdge::middle
                                                     : AnchorEdge::bottom,
                                  DEFAULT_MARGIN};
            break;
        }
        case MARGIN: {
            margin = whole_number(optarg);
            if (!margin || *margin < 0 || *margin > 199) usage_error("--margin: 0 to 199 pixels");
            break;
        }
        case FILL: o.fill = true; break;
        case FORMAT:
            if (std::strcmp(optarg, "png") != 0 && std::strcmp(optarg, "pcx") != 0)
                usage_error("--format: png or pcx");
            o.pcx = std::strcmp(optarg, "pcx") == 0;
            break;
        case FORCE: o.force = true; break;
        case OUT: o.out = optarg; break;
        case 'j': {
            const auto n = whole_number(optarg);
            if (!n || *n < 1 || *n > 1024) usage_error("-j: 1 to 1024 workers");
            o.jobs = *n;
            break;
        }
        case 'h': std::fputs(USAGE, stdout); std::exit(0);
        case 'V': std::printf("caption-stamp %s\n", CAPTION_VERSION); std::exit(0);
        default: usage_error("unknown option");
        }
    }
    // These combination checks run after the loop so they do not depend on option order.
    if (given.at && given.anchor) usage_error("--at and --anchor: one or the other");
    if (margin && !given.anchor) usage_error("--margin goes with --anchor");
    if (margin) given.anchor->margin = *margin;
    if (o.out.empty()) usage_error("--out DIR is needed");
    for (int i = optind; i < argc; ++i) o.inputs.push_back(argv[i]);
    if (o.inputs.empty()) usage_error("no picture given");

    if (recipe_path) {
        // Read errors and parse errors are both reported as usage errors prefixed with the
        // recipe's path.
        auto bytes = read_file(*recipe_path, RECIPE_MAX_BYTES + 1);
        if (!bytes) usage_error(*recipe_path + ": " + bytes.problem().why);
        auto read = read_recipe(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!read) usage_error(*recipe_path + ": " + read.problem().why);
        o.recipe = *read;
    }
    Recipe& r = o.recipe;
    if (given.text) r.text = given.text;
    // A new font drops the recipe's size, so load_caption_font falls back to the font's offered
    // size unless --size was also given.
    if (given.font) {
        r.font = given.font;
        r.size.reset();
    }
    if (given.size) r.size = given.size;
    // --colours replaces the recipe's colours, which stamp_recipe then gets as colour_entries
    // instead.
    if (o.colour_entries) r.colours.reset();
    if (given.mode) r.mode = given.mode;
    if (given.seed) r.seed = given.seed;
    // --at and --anchor each clear the other's recipe value, so at most one placement survives.
    if (given.at) {
        r.at = given.at;
        r.anchor.reset();
    }
    if (given.anchor) {
        r.anchor = given.anchor;
        r.at.reset();
    }
    if (!r.text) usage_error("no text: --text or a recipe with one");
    // With no placement from anywhere, the caption goes at the bottom with the default margin.
    if (!r.at && !r.anchor) r.anchor = Anchor{AnchorEdge::bottom, DEFAULT_MARGIN};
    return o;
}

// The caption font put on the font list (after the three built-in fonts):
// a built-in one, a GEM font file as it is, or one made from another kind.
Result<int16_t> load_caption_font(const Recipe& r) {
    // The built-in fonts are added first and in order, so "builtin:2" returns font number 2, read
    // from the single character after the eight-character prefix.
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        add_font(0, builtin_font_image(n), builtin_font_size(n));
    const std::string font = r.font.value_or("builtin:0");
    if (font.starts_with("builtin:")) return static_cast<int16_t>(font[8] - '0');
    const FontFileKind kind = font_file_kind(font.c_str());
    const auto made_image = [&]() -> Result<std::vector<uint8_t>> {
        // The size matters only for a font that is made: --size or the recipe's size, otherwise
        // the size offered for that kind of file.
        const int size = r.size.value_or(offered_font_size(kind, DEFAULT_SIZE));
        // Made once, before the workers start; only the deadline ends it.
        const WorkBound bound{std::chrono::steady_clock::now() + FONT_MAKING_LIMIT, nullptr};
        auto made = make_font(font.c_str(), size, bound);
        if (!made) return Problem{CANNOT_LOAD_FONT_FILE, font, made.problem().why};
        return font_image_of(*made, font);
    };
    // A font whose kind is not made is read as an image as it stands.
    Result<std::vector<uint8_t>> image = kind.made ? made_image() : read_font_image(font);
    if (!image) return std::move(image).problem();
    // The list keeps pointing into the image for the life of the program.
    auto* kept = new std::vector<uint8_t>(std::move(image).value());
    const int16_t n = add_font(0, kept->data(), kept->size());
    // A negative number from add_font means the list refused the image.
    if (n < 0) return Problem{CANNOT_LOAD_FONT_FILE, font, "the font list refuses it"};
    return n;
}

// Every picture named, a folder standing for the pictures in it (by the
// extensions of the kinds the editor opens), in name order.
std::vector<std::string> pictures_of(const std::vector<std::string>& inputs) {
    // Anything that is not a folder, including a path that does not exist, is passed through as
    // is, so stamp_one reports its failure per picture. Each folder's matches are sorted, but the
    // inputs keep their given order.
    std::vector<std::string> out;
    for (const std::string& input : inputs) {
        std::error_code error;
        if (!fs::is_directory(input, error)) {
            out.push_back(input);
            continue;
        }
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(input, error)) {
            const std::string name = entry.path().filename().string();
            const std::string pattern = picture_pattern(false);
            // Hidden files are skipped, and names are matched case-insensitively with extended
            // patterns.
            if (entry.is_regular_file(error) && !name.starts_with(".") &&
                fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_EXTMATCH) == 0)
                found.push_back(entry.path().string());
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::string output_of(const Options& o, const std::string& input) {
    // Keeps only the stem, for example "in/photo.tga" becomes "OUT/photo.png". Two inputs with the
    // same stem therefore map to the same output.
    return (fs::path(o.out) / fs::path(input).stem()).string() + (o.pcx ? ".pcx" : ".png");
}

// Stamps one picture: "" when written, else why not.
std::string stamp_one(const Options& o, const Font& font, GraphicsLibrary& library,
                      const std::string& input) {
    const std::string output = output_of(o, input);
    std::error_code error;
    // The sameness check catches an output path that resolves to the input itself, for example
    // when --out is the input's folder and the format matches its extension.
    if (fs::exists(output, error)) {
        if (fs::equivalent(output, input, error)) return "it would be written over itself";
        if (!o.force) return output + " exists (--force replaces it)";
    }
    auto bytes = read_file(input, picture_limits::MAX_FILE_BYTES);
    if (!bytes) return bytes.problem().why;
    const Framing framing = o.fill ? Framing::fill : Framing::fit;
    // Every picture that needs framing gets the same answer: fit, or fill with --fill.
    auto opened = open_for_caption(library, input, *bytes, [framing](const ForeignPicture&) {
        return std::optional<Framing>{framing};
    });
    if (!opened) return opened.problem().why;
    CaptionPicture& picture = **opened;
    // A picture without a palette gets an all-zero one before stamping; both writers use the
    // palette.
    if (!picture.has_palette) picture.palette.fill(0);

    stamp_recipe(picture, font, o.recipe, o.colour_entries);

    // Batched durability leaves each file unsynced; main syncs the whole output folder once at the
    // end.
    const auto written = write_file(
        output,
        [&](std::FILE* file) -> Result<void> {
            if (!o.pcx) return write_png(file, indexed_of(picture));
            const std::vector<uint8_t> coded =
                encode_pcx(picture.header, picture.pixels, picture.palette);
            std::fwrite(coded.data(), 1, coded.size(), file);
            return {};
        },
        Durability::batched);
    if (!written) return written.problem().why;
    return "";
}

// One worker: takes the next picture from the shared counter until none is left.
void work(const Options& o, const Font& font, const std::vector<std::string>& pictures,
          std::atomic<size_t>& next, int pipe_out) {
    // Made after fork, so each worker process has its own library.
    GraphicsLibrary library;
    // The counter lives in shared memory, so fetch_add hands out each index to exactly one worker.
    // It keeps climbing past the end once workers have nothing left.
    for (size_t i; (i = next.fetch_add(1)) < pictures.size();) {
        const std::string why = stamp_one(o, font, library, pictures[i]);
        char record[RECORD_BYTES];
        // A record is "index reason\n". Success sends an empty reason, for example "17 \n". The
        // reason is cut to RECORD_BYTES - 32 characters, leaving room for the index, space and
        // newline.
        const int length = std::snprintf(record, sizeof record, "%zu %.*s\n", i,
                                         static_cast<int>(RECORD_BYTES - 32), why.c_str());
        [[maybe_unused]] const ssize_t sent =
            write(pipe_out, record, static_cast<size_t>(std::min<int>(length, RECORD_BYTES - 1)));
    }
}

// For example, 30 of 90 done after 10 s gives 3.0/s and 60 / 3 = 20 s left. The leading \r
// rewrites the same terminal line.
void show_progress(size_t done, size_t total, std::chrono::steady_clock::time_point start) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    std::fprintf(stderr, "\r%zu/%zu pictures, %.1f/s, %.0f s left ", done, total, rate, left);
    std::fflush(stderr);
}

}   // namespace

int main(int argc, char** argv) {
    Options o = parse(argc, argv);
    std::error_code error;
    // A failure to create the folder is ignored here; the is_directory check decides.
    fs::create_directories(o.out, error);
    if (!fs::is_directory(o.out, error)) usage_error(o.out + ": not a folder that can be made");
    // The font list's owner; each worker inherits its copy.
    const Workstation workstation;
    const auto font_number = load_caption_font(o.recipe);
    if (!font_number) usage_error(font_number.problem().message());
    const Font& font = listed_font(*font_number);
    const std::vector<std::string> pictures = pictures_of(o.inputs);
    if (pictures.empty()) usage_error("no picture found");

    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // With no -j, uses the online core count, or 1 if sysconf fails. Never more workers than
    // pictures: 8 cores and 3 pictures give 3 workers.
    const int jobs = static_cast<int>(std::min<size_t>(
        o.jobs > 0 ? static_cast<size_t>(o.jobs) : static_cast<size_t>(std::max(1L, cores)),
        pictures.size()));
    auto* next = static_cast<std::atomic<size_t>*>(mmap(nullptr, sizeof(std::atomic<size_t>),
                                                        PROT_READ | PROT_WRITE,
                                                        MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (next == MAP_FAILED) usage_error(std::string("no shared memory: ") + std::strerror(errno));
    // Constructs the counter at 0 inside the shared mapping, since mmap only provides raw bytes.
    new (next) std::atomic<size_t>(0);
    int fds[2];
    if (pipe(fds) != 0) usage_error(std::string("no pipe: ") + std::strerror(errno));
    std::vector<pid_t> workers;
    for (int j = 0; j < jobs; ++j) {
        const pid_t pid = fork();
        // The child keeps only the write end. _exit skips atexit handlers, destructors and the
        // flushing of stdio buffers copied from the parent.
        if (pid == 0) {
            close(fds[0]);
            work(o, font, pictures, *next, fds[1]);
            _exit(0);
        }
        // A failed fork only leaves fewer workers; those that started still drain the whole
        // counter.
        if (pid > 0) workers.push_back(pid);
    }
    // The parent must close its write end, or read would never return 0 after the last worker
    // exits.
    close(fds[1]);
    if (workers.empty()) usage_error(std::string("no worker could start: ") + std::strerror(errno));

    const bool terminal = isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    std::vector<bool> reported(pictures.size(), false);
    size_t done = 0, stamped = 0;
    std::string pending;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // A read may end mid-record, so bytes collect in pending until a newline completes a
        // record.
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;
             pending.erase(0, end + 1)) {
            const std::string record = pending.substr(0, end);
            const size_t space = record.find(' ');
            // strtoull stops at the space, and an index outside the list is ignored.
            const size_t i = std::strtoull(record.c_str(), nullptr, 10);
            if (i >= pictures.size()) continue;
            reported[i] = true;
            ++done;
            // The reason is everything after the first space; "17 " yields "", which counts as
            // stamped.
            const std::string why = space == std::string::npos ? "" : record.substr(space + 1);
            if (why.empty()) {
                ++stamped;
            } else {
                // On a terminal, the progress line is cleared first so the error starts on a clean
                // line.
                if (terminal) std::fputs("\r\033[K", stderr);
                std::fprintf(stderr, "caption-stamp: %s: %s\n", pictures[i].c_str(), why.c_str());
            }
            if (terminal) show_progress(done, pictures.size(), start);
        }
    }
    // Workers are reaped only after the pipe reports end of file, that is, after every write end
    // has closed.
    for (const pid_t pid : workers) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // A worker that died left its picture unreported.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!reported[i])
            std::fprintf(stderr, "caption-stamp: %s: its worker stopped\n", pictures[i].c_str());
    if (terminal) std::fputs("\r\033[K", stderr);
    // The outputs were written unsynced, to be on the disk together here.
    if (const auto synced = sync_file_system(o.out); !synced) {
        std::fprintf(stderr, "caption-stamp: %s\n", synced.problem().message().c_str());
        // If the sync fails, no output is counted as safely written, so the run reports 0 stamped
        // and exits with EXIT_NONE.
        stamped = 0;
    }
    std::printf("stamped %zu of %zu pictures\n", stamped, pictures.size());
    // For example, 5 of 5 gives 0, 3 of 5 gives 1, and 0 of 5 gives 2.
    return stamped == pictures.size() ? EXIT_ALL : stamped > 0 ? EXIT_SOME : EXIT_NONE;
}
