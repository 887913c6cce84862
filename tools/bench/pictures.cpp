// Bringing pictures in, side by side with ImageMagick's command line doing
// the same: convert IN -auto-orient -colorspace sRGB -resize 320x200
// -background black -gravity center -extent 320x200 -dither FloydSteinberg
// -colors 240 OUT.png. A table of real photos (python3-skimage's), made into
// each kind of file when the benchmark starts: colour, grey, 16-bit,
// transparent, CMYK, EXIF-rotated, 48 megapixels and a progressive 20
// megapixels. Each row reports its time and, as the counter dE2000, the mean
// CIEDE2000 difference of its result from the upright sRGB source resampled
// by convert at 16 bits (over black where transparent), without colour
// reduction. PeakMemory runs each side in a process of its own on the 48
// megapixel JPEG and a 100 megapixel PNG and reports the largest resident
// size. Also opening a 320x200 indexed PNG, beside the PCX decode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "device/file_io.h"
#include "imaging/colour_difference.h"
#include "imaging/import.h"
#include "imaging/png_writer.h"

namespace {

namespace fs = std::filesystem;

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;   // red, green, blue, rows top down
};

// The file's bytes as the program reads a picture: through the file module.
std::vector<uint8_t> bytes_of(const std::string& path) {
    auto bytes = read_file(path, picture_limits::MAX_FILE_BYTES);
    return bytes ? std::move(bytes).value() : std::vector<uint8_t>{};
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A picture as convert writes it to a binary PPM of 8 bits.
Rgb8 read_ppm(const std::string& path) {
    Rgb8 image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    int most = 0;
    if (!file) return image;
    if (std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &most) == 3 && most == 255) {
        std::fgetc(file);
        image.bytes.resize(static_cast<size_t>(3 * image.width * image.height));
        if (std::fread(image.bytes.data(), 1, image.bytes.size(), file) != image.bytes.size())
            image.bytes.clear();
    }
    std::fclose(file);
    return image;
}

// The mean difference of the width x height area of got at (left, top)
// from the whole of want; -1 when the sizes do not match.
double mean_difference(const Rgb8& got, int left, int top, const Rgb8& want) {
    if (want.bytes.empty() || left + want.width > got.width || top + want.height > got.height)
        return -1;
    double sum = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const size_t at_got = 3 * static_cast<size_t>((top + y) * got.width + left + x);
            const size_t at_want = 3 * static_cast<size_t>(y * want.width + x);
            sum += ciede2000(
                to_lab({got.bytes[at_got], got.bytes[at_got + 1], got.bytes[at_got + 2]}),
                to_lab({want.bytes[at_want], want.bytes[at_want + 1], want.bytes[at_want + 2]}));
        }
    return sum / (want.width * want.height);
}

Rgb8 colours_of(const IndexedPicture& picture) {
    Rgb8 image{INDEXED_WIDTH, INDEXED_HEIGHT, {}};
    for (uint8_t entry : picture.pixels)
        image.bytes.insert(image.bytes.end(), picture.palette.begin() + 3 * entry,
                           picture.palette.begin() + 3 * entry + 3);
    return image;
}

constexpr const char* PHOTOS = "/usr/lib/python3/dist-packages/skimage/data/";
constexpr const char* CONVERT_RECIPE =
    " -auto-orient -colorspace sRGB -resize 320x200 -background black -gravity center "
    "-extent 320x200 -dither FloydSteinberg -colors 240 ";

// One row of the table: how its file is made from a photo, and the upright
// sRGB picture it must come in as.
struct Photo {
    const char* name;
    const char* make;        // a command; IN is the photo, OUT the file
    const char* photo;       // in python3-skimage's data
    const char* reference;   // convert's options that make the upright sRGB source from OUT
};

const Photo TABLE[] = {
    {"colour_jpeg", "/usr/bin/convert IN -quality 92 OUT", "coffee.png", ""},
    {"grey_png", "cp IN OUT", "camera.png", ""},
    {"deep16_png", "/usr/bin/convert IN -resize 1024x1024 -depth 16 OUT", "astronaut.png", ""},
    {"transparent_png", "/usr/bin/convert IN -alpha set -channel A -fx 'u.r*0.5+0.5' +channel OUT",
     "chelsea.png", "-background black -flatten"},
    {"cmyk_jpeg", "/usr/bin/convert IN -colorspace CMYK -quality 92 OUT", "coffee.png", "SOURCE"},
    {"exif6_jpeg",
     "/usr/bin/python3 -c \"import sys; from PIL import Image; e = Image.Exif(); e[274] = 6; "
     "Image.open(sys.argv[1]).transpose(Image.Transpose.ROTATE_90).save(sys.argv[2], "
     "quality=92, exif=e)\" IN OUT",
     "chelsea.png", "-auto-orient"},
    {"camera_48mp_jpeg", "/usr/bin/convert IN -resize 8000x6000! -quality 90 OUT", "astronaut.png",
     ""},
    {"progressive_20mp_jpeg",
     "/usr/bin/convert IN -resize 5480x3650! -quality 90 -interlace JPEG OUT", "chelsea.png", ""},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The table's files and their references, the 100 megapixel PNG, and a
// 320x200 indexed PNG; all in a scratch folder.
struct Samples {
    std::string dir;
    std::vector<std::string> files;
    std::vector<Rgb8> references;
    std::string huge_png;
    std::vector<uint8_t> indexed_png;
    GraphicsLibrary library;
    bool ready = false;

    Samples() {
        char pattern[] = "/tmp/caption_bench_pictures_XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        for (const Photo& photo : TABLE) {
            const std::string in = std::string(PHOTOS) + photo.photo;
            const std::string out = dir + "/" + photo.name +
                                    (std::string(photo.name).ends_with("png") ? ".png" : ".jpg");
            const std::string reference = dir + "/" + photo.name + ".ppm";
            const bool from_source = std::string(photo.reference) == "SOURCE";
            if (!run(replaced(replaced(photo.make, "IN", in), "OUT", out)) ||
                !run("/usr/bin/convert " + (from_source ? in : out) + " " +
                     (from_source ? "" : photo.reference) +
                     " -colorspace sRGB -resize 320x200 -strip -depth 8 " + reference))
                return;
            files.push_back(out);
            references.push_back(read_ppm(reference));
        }
        // The library is loaded once a session, as in the program: not timed.
        if (!library.functions()) return;
        huge_png = dir + "/huge_100mp.png";
        if (!run(std::string("/usr/bin/convert ") + PHOTOS + "astronaut.png -scale 10000x10000! " +
                 huge_png))
            return;
        // A picture of 240 colours, written as the editor writes PNG.
        IndexedPicture picture;
        picture.colours = INDEXED_COLOURS;
        for (int i = 0; i < 3 * INDEXED_COLOURS; ++i)
            picture.palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
        for (int i = 0; i < INDEXED_PIXELS; ++i)
            picture.pixels[static_cast<size_t>(i)] =
                static_cast<uint8_t>((i / 7 + i / INDEXED_WIDTH) % INDEXED_COLOURS);
        const std::string png = dir + "/indexed.png";
        std::FILE* file = std::fopen(png.c_str(), "wb");
        ready = file && write_png(file, picture).ok();
        if (file) std::fclose(file);
        indexed_png = bytes_of(png);
    }
    ~Samples() {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

Samples& samples() {
    static Samples made;
    return made;
}

// The mean difference of a 320x200 result from a row's reference, over
// the area the picture covers.
double row_difference(const Rgb8& got, const Rgb8& want) {
    return mean_difference(got, (INDEXED_WIDTH - want.width) / 2,
                           (INDEXED_HEIGHT - want.height) / 2, want);
}

void BringIn(benchmark::State& state, size_t row) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    std::optional<IndexedPicture> result;
    for (auto _ : state) {
        auto opened = open_picture(s.library, s.files[row], bytes_of(s.files[row]));
        if (!opened) return state.SkipWithError(opened.problem().message().c_str());
        if (!std::holds_alternative<ForeignPicture>(*opened))
            return state.SkipWithError("opened as it is");
        auto brought = bring_in(s.library, std::get<ForeignPicture>(*opened), Framing::fit);
        if (!brought) return state.SkipWithError(brought.problem().message().c_str());
        result = *brought;
    }
    state.counters["dE2000"] = row_difference(colours_of(*result), s.references[row]);
}

void ConvertCommand(benchmark::State& state, size_t row) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    const std::string out = s.dir + "/convert.png";
    for (auto _ : state)
        if (!run("/usr/bin/convert " + s.files[row] + CONVERT_RECIPE + out))
            return state.SkipWithError("convert failed");
    // A transparent result is seen over black, as the program shows it.
    run("/usr/bin/convert " + out + " -background black -flatten -strip -depth 8 " + s.dir +
        "/convert.ppm");
    state.counters["dE2000"] = row_difference(read_ppm(s.dir + "/convert.ppm"), s.references[row]);
}

// The largest resident size of command, in megabytes, as /usr/bin/time
// tells it; -1 when it fails.
double peak_megabytes(const std::string& command, const std::string& scratch) {
    const std::string report = scratch + "/time.txt";
    if (!run("/usr/bin/time -f %M -o " + report + " " + command + " >/dev/null 2>&1")) return -1;
    std::ifstream in(report);
    double kilobytes = -1;
    in >> kilobytes;
    return kilobytes / 1024;
}

// Each side on the 48 megapixel JPEG and the 100 megapixel PNG, in a
// process of its own.
void PeakMemory(benchmark::State& state, bool huge) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    const std::string& file = huge ? s.huge_png : s.files[6];
    for (auto _ : state) {
        state.counters["ours_MB"] = peak_megabytes(
            std::string(BRING_IN_TOOL) + " " + file + " " + s.dir + "/ours.png", s.dir);
        state.counters["convert_MB"] = peak_megabytes(
            "/usr/bin/convert " + file + CONVERT_RECIPE + s.dir + "/convert.png", s.dir);
    }
}

void register_table() {
    for (size_t row = 0; row < std::size(TABLE); ++row) {
        const std::string name = TABLE[row].name;
        benchmark::RegisterBenchmark(("BringIn/" + name).c_str(), BringIn, row)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark(("ConvertCommand/" + name).c_str(), ConvertCommand, row)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("PeakMemory/camera_48mp_jpeg", PeakMemory, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("PeakMemory/huge_100mp_png", PeakMemory, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}
const bool registered = (register_table(), true);

// Opening a 320x200 indexed PNG as it is, for the PCX decode beside it.
void OpenIndexedPng(benchmark::State& state) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    for (auto _ : state) {
        auto opened = open_picture(s.library, "indexed.png", s.indexed_png);
        if (!opened || !std::holds_alternative<IndexedPicture>(*opened))
            return state.SkipWithError("did not open");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(OpenIndexedPng);

}   // namespace
