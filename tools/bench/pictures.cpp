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
#include <numbers>
#include <string>
#include <variant>
#include <vector>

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

struct Lab {
    double l, a, b;
};

Lab to_lab(const uint8_t* rgb) {
    const auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb[0]), g = linear(rgb[1]), b = linear(rgb[2]);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation).
double ciede2000(const Lab& p, const Lab& q) {
    constexpr double pi = std::numbers::pi;
    const auto pow7 = [](double v) { return std::pow(v, 7); };
    const double c_bar = (std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2;
    const double g = 0.5 * (1 - std::sqrt(pow7(c_bar) / (pow7(c_bar) + pow7(25))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a);
        return h < 0 ? h + 2 * pi : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        if (dh > pi) dh -= 2 * pi;
        if (dh < -pi) dh += 2 * pi;
    }
    const double dl = q.l - p.l, dc = c2 - c1, dbig_h = 2 * std::sqrt(c1 * c2) * std::sin(dh / 2);
    const double l_bar = (p.l + q.l) / 2, c_bar2 = (c1 + c2) / 2;
    double h_bar = h1 + h2;
    if (c1 * c2 != 0) {
        if (std::fabs(h1 - h2) <= pi)
            h_bar = (h1 + h2) / 2;
        else
            h_bar = h1 + h2 < 2 * pi ? (h1 + h2 + 2 * pi) / 2 : (h1 + h2 - 2 * pi) / 2;
    }
    const double t = 1 - 0.17 * std::cos(h_bar - pi / 6) + 0.24 * std::cos(2 * h_bar) +
                     0.32 * std::cos(3 * h_bar + pi / 30) -
                     0.20 * std::cos(4 * h_bar - 63 * pi / 180);
    const double d_theta = pi / 6 * std::exp(-std::pow((h_bar * 180 / pi - 275) / 25, 2));
    const double r_c = 2 * std::sqrt(pow7(c_bar2) / (pow7(c_bar2) + pow7(25)));
    const double s_l =
        1 + 0.015 * std::pow(l_bar - 50, 2) / std::sqrt(20 + std::pow(l_bar - 50, 2));
    const double s_c = 1 + 0.045 * c_bar2, s_h = 1 + 0.015 * c_bar2 * t;
    const double r_t = -std::sin(2 * d_theta) * r_c;
    return std::sqrt(std::pow(dl / s_l, 2) + std::pow(dc / s_c, 2) + std::pow(dbig_h / s_h, 2) +
                     r_t * (dc / s_c) * (dbig_h / s_h));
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
            sum += ciede2000(to_lab(&got.bytes[at_got]), to_lab(&want.bytes[at_want]));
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
