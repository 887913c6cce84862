// Bringing pictures in, side by side with ImageMagick's command line doing
// the same as the README's recipe (convert IN -resize 320x200 -colors 240
// OUT.pcx): a 4000x3000 JPEG and a 1920x1080 PNG, made by convert when the
// benchmark starts. Each reports its time and, as the counter dE2000, the
// mean CIEDE2000 colour difference of its result against the same picture
// resampled by convert without colour reduction. Also opening a 320x200
// indexed PNG, beside the PCX decode.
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

#include "imaging/colour_difference.h"
#include "imaging/import.h"
#include "imaging/png_writer.h"

namespace {

namespace fs = std::filesystem;

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;   // red, green, blue, rows top down
};

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The two pictures, convert's resampling of each without colour
// reduction, and a 320x200 indexed PNG; all in a scratch folder.
struct Samples {
    std::string dir;
    std::string photo, screen;
    Rgb8 photo_reference, screen_reference;
    std::vector<uint8_t> indexed_png;
    GraphicsLibrary library;
    bool ready = false;

    Samples() {
        char pattern[] = "/tmp/caption_bench_pictures_XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir = pattern;
        photo = dir + "/photo.jpg";
        screen = dir + "/screen.png";
        ready = run("/usr/bin/convert -size 400x300 -seed 7 plasma:fractal -resize 4000x3000 "
                    "-attenuate 0.4 "
                    "+noise Gaussian -quality 90 " +
                    photo) &&
                run("/usr/bin/convert -size 480x270 -seed 11 plasma:green-yellow -resize 1920x1080 "
                    "\\( -size 1920x1080 gradient:navy-orange \\) -compose multiply -composite "
                    "-depth 8 " +
                    screen) &&
                run("/usr/bin/convert " + photo + " -resize 320x200 -depth 8 " + dir +
                    "/photo_reference.ppm") &&
                run("/usr/bin/convert " + screen + " -resize 320x200 -depth 8 " + dir +
                    "/screen_reference.ppm");
        if (!ready) return;
        photo_reference = read_ppm(dir + "/photo_reference.ppm");
        screen_reference = read_ppm(dir + "/screen_reference.ppm");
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

void BringIn(benchmark::State& state, std::string Samples::*picture, Rgb8 Samples::*reference) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    std::optional<IndexedPicture> result;
    for (auto _ : state) {
        auto opened = open_picture(s.library, s.*picture, bytes_of(s.*picture));
        if (!opened || !std::holds_alternative<ForeignPicture>(*opened))
            return state.SkipWithError("did not open");
        auto brought = bring_in(s.library, std::get<ForeignPicture>(*opened), Framing::fit);
        if (!brought) return state.SkipWithError(brought.problem().message().c_str());
        result = *brought;
    }
    const Rgb8& want = s.*reference;
    state.counters["dE2000"] =
        mean_difference(colours_of(*result), (INDEXED_WIDTH - want.width) / 2,
                        (INDEXED_HEIGHT - want.height) / 2, want);
}

void ConvertCommand(benchmark::State& state, std::string Samples::*picture,
                    Rgb8 Samples::*reference) {
    Samples& s = samples();
    if (!s.ready) return state.SkipWithError("no sample pictures (needs /usr/bin/convert)");
    const std::string out = s.dir + "/convert.pcx";
    for (auto _ : state)
        if (!run("/usr/bin/convert " + s.*picture + " -resize 320x200 -colors 240 " + out))
            return state.SkipWithError("convert failed");
    run("/usr/bin/convert " + out + " -depth 8 " + s.dir + "/convert.ppm");
    state.counters["dE2000"] =
        mean_difference(read_ppm(s.dir + "/convert.ppm"), 0, 0, s.*reference);
}

BENCHMARK_CAPTURE(BringIn, jpeg_4000x3000, &Samples::photo, &Samples::photo_reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(ConvertCommand, jpeg_4000x3000, &Samples::photo, &Samples::photo_reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BringIn, png_1920x1080, &Samples::screen, &Samples::screen_reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(ConvertCommand, png_1920x1080, &Samples::screen, &Samples::screen_reference)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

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
