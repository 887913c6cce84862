// The figures behind the brought-in palette: on a table of real photos (and
// two smooth gradients) resampled to fit 320x200 by ImageMagick's convert in
// floating point, the mean CIEDE2000 of that picture reduced to 239 colours
// (the reduction alone) and of the brought-in picture (resampled by the
// picture library, so also its difference from convert's resampling)
// against it; the times of bring_in, of the reduction and of the palette's
// ordering (the least of three runs); the grey levels the brought-in picture
// uses; and how alike neighbouring palette entries are (median and 90th
// percentile of the CIEDE2000 between consecutive entries) for each
// ordering measured and as brought in (the margin's black first).
//
// usage: palette_report [PHOTO...]   (the table below when none is given;
// needs /usr/bin/convert, python3-skimage's photos and gnome-backgrounds)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "imaging/colour_reduction.h"
#include "imaging/import.h"

namespace {

namespace fs = std::filesystem;

const char* const SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/";
const char* const GNOME = "/usr/share/backgrounds/gnome/";
// Each time is the least of this many runs: the machine may be busy.
constexpr int TIMED_RUNS = 3;

struct Rgb8 {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;   // red, green, blue, rows top down
};

// The least time f takes, in milliseconds.
double least_time(const std::function<void()>& f) {
    double least = 1e300;
    for (int i = 0; i < TIMED_RUNS; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        least = std::min(least, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    }
    return least;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The photo resampled to fit 320x200 by convert, or nothing when convert
// fails: it prints the size and writes the pixels as raw bytes.
Rgb8 resampled(const std::string& photo, const std::string& scratch) {
    Rgb8 image;
    const std::string raw = scratch + "/reference.rgb";
    std::FILE* size = popen(
        ("/usr/bin/convert '" + photo + "' -resize 320x200 -depth 8 -print '%w %h' rgb:" + raw)
            .c_str(),
        "r");
    if (!size) return image;
    const bool read = std::fscanf(size, "%d %d", &image.width, &image.height) == 2;
    if (pclose(size) != 0 || !read) return {};
    std::ifstream in(raw, std::ios::binary);
    image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (image.bytes.size() != static_cast<size_t>(3 * image.width * image.height)) return {};
    return image;
}

Rgb colour_at(const std::vector<uint8_t>& bytes, size_t pixel) {
    return {bytes[3 * pixel], bytes[3 * pixel + 1], bytes[3 * pixel + 2]};
}

Rgb entry_of(const IndexedPicture& picture, size_t entry) {
    return {picture.palette[3 * entry], picture.palette[3 * entry + 1],
            picture.palette[3 * entry + 2]};
}

// The mean CIEDE2000 of the picture's pixels, in the area of want's size in
// its middle, from want's.
double mean_difference(const IndexedPicture& got, const Rgb8& want) {
    const int left = (INDEXED_WIDTH - want.width) / 2, top = (INDEXED_HEIGHT - want.height) / 2;
    double sum = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const Rgb have = entry_of(
                got, got.pixels[static_cast<size_t>((top + y) * INDEXED_WIDTH + left + x)]);
            sum +=
                ciede2000(to_lab(have),
                          to_lab(colour_at(want.bytes, static_cast<size_t>(y * want.width + x))));
        }
    return sum / (want.width * want.height);
}

// Median and 90th percentile of the difference between consecutive colours.
std::pair<double, double> steps_of(const std::vector<Rgb>& palette) {
    std::vector<double> steps;
    for (size_t i = 1; i < palette.size(); ++i)
        steps.push_back(ciede2000(to_lab(palette[i - 1]), to_lab(palette[i])));
    if (steps.empty()) return {0, 0};
    std::sort(steps.begin(), steps.end());
    const auto at = [&](double share) {
        return steps[static_cast<size_t>(share * static_cast<double>(steps.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.9)};
}

// The orderings measured beside the program's own (order_for_runs).
std::vector<Rgb> by_lightness(std::vector<Rgb> palette) {
    std::stable_sort(palette.begin(), palette.end(),
                     [](const Rgb& p, const Rgb& q) { return to_lab(p).l < to_lab(q).l; });
    return palette;
}

// Greys first, then twelve families of hue in turn round the circle, each
// by lightness.
std::vector<Rgb> by_hue_family(std::vector<Rgb> palette) {
    constexpr double GREY_CHROMA = 8;
    constexpr int FAMILIES = 12;
    const auto family = [](const Rgb& c) {
        const Lab lab = to_lab(c);
        if (std::hypot(lab.a, lab.b) < GREY_CHROMA) return -1;
        const double hue = std::atan2(lab.b, lab.a) + std::numbers::pi;
        return std::min(FAMILIES - 1, static_cast<int>(hue / (2 * std::numbers::pi) * FAMILIES));
    };
    std::stable_sort(palette.begin(), palette.end(), [&](const Rgb& p, const Rgb& q) {
        return family(p) != family(q) ? family(p) < family(q) : to_lab(p).l < to_lab(q).l;
    });
    return palette;
}

// From the darkest, each step to the nearest colour left: the start of
// order_for_runs, without its shortening.
std::vector<Rgb> nearest_neighbour(std::vector<Rgb> palette) {
    if (palette.empty()) return palette;
    std::vector<Rgb> path = by_lightness(palette);
    std::vector<Rgb> left(path.begin() + 1, path.end());
    path.resize(1);
    while (!left.empty()) {
        const Lab from = to_lab(path.back());
        const auto nearest =
            std::min_element(left.begin(), left.end(), [&](const Rgb& p, const Rgb& q) {
                return ciede2000(from, to_lab(p)) < ciede2000(from, to_lab(q));
            });
        path.push_back(*nearest);
        left.erase(nearest);
    }
    return path;
}

struct Ordering {
    const char* name;
    std::function<std::vector<Rgb>(const std::vector<Rgb>&)> order;
};

const Ordering ORDERINGS[] = {
    {"split order", [](const std::vector<Rgb>& p) { return p; }},
    {"lightness", by_lightness},
    {"hue families", by_hue_family},
    {"nearest next", nearest_neighbour},
    {"path, 2-opt", [](const std::vector<Rgb>& p) { return order_for_runs(p); }},
};

struct Photo {
    std::string name, path;
};

std::vector<Photo> table(const std::string& scratch) {
    std::vector<Photo> photos;
    for (const char* name : {"astronaut", "coffee", "chelsea", "camera", "moon"})
        photos.push_back({name, std::string(SKIMAGE) + name + ".png"});
    for (const char* name : {"adwaita-l", "wood-l", "licorice-d"})
        photos.push_back({name, std::string(GNOME) + name + ".webp"});
    // Navy to orange across, darkening downwards, at 16 bits a channel.
    const std::string gradient = scratch + "/gradient.png";
    if (run("/usr/bin/convert -size 1200x1920 gradient:'#0b1d5c-#f6b26b' -rotate 90 \\( -size "
            "1920x1200 gradient:white-'#505050' \\) -compose multiply -composite -depth 16 " +
            gradient))
        photos.push_back({"gradient", gradient});
    // A sky: deep blue at the top to pale at the horizon, at 16 bits.
    const std::string sky = scratch + "/sky.png";
    if (run("/usr/bin/convert -size 1920x1200 gradient:'rgb(70,120,190)-rgb(170,200,230)' "
            "-depth 16 " +
            sky))
        photos.push_back({"sky", sky});
    return photos;
}

}   // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/palette_report_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string scratch = pattern;
    std::vector<Photo> photos;
    for (int i = 1; i < argc; ++i) photos.push_back({fs::path(argv[i]).stem().string(), argv[i]});
    if (photos.empty()) photos = table(scratch);

    GraphicsLibrary library;
    std::printf("%-11s %8s %8s %7s %7s %6s %6s", "photo", "dE2000", "dE2000", "ms", "ms", "ms",
                "greys");
    for (const Ordering& o : ORDERINGS) std::printf(" | %-13s", o.name);
    std::printf(" | %-13s\n", "brought in");
    std::printf("%-11s %8s %8s %7s %7s %6s %6s", "", "reduced", "brought", "bring", "reduce",
                "order", "used");
    for (size_t i = 0; i <= std::size(ORDERINGS); ++i) std::printf(" | %6s %6s", "median", "p90");
    std::printf("\n");
    for (const Photo& photo : photos) {
        std::ifstream in(photo.path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const Rgb8 reference = resampled(photo.path, scratch);
        if (bytes.empty() || reference.bytes.empty()) {
            std::printf("%-11s cannot read %s\n", photo.name.c_str(), photo.path.c_str());
            continue;
        }
        auto opened = open_picture(library, photo.path, bytes);
        if (!opened || !std::holds_alternative<ForeignPicture>(*opened)) {
            std::printf("%-11s does not need bringing in\n", photo.name.c_str());
            continue;
        }
        const ForeignPicture& foreign = std::get<ForeignPicture>(*opened);
        auto first = bring_in(library, foreign, Framing::fit);
        if (!first) {
            std::printf("%-11s %s\n", photo.name.c_str(), first.problem().message().c_str());
            continue;
        }
        const IndexedPicture brought = *first;
        const double bring_time =
            least_time([&] { (void)bring_in(library, foreign, Framing::fit); });
        // The reduction's own parts, on the resampled photo.
        std::vector<Rgb> split;
        std::vector<uint8_t> indices(reference.bytes.size() / 3);
        const double reduce_time = least_time([&] {
            split = choose_palette(reference.bytes, INDEXED_COLOURS - 1);
            diffuse_onto(reference.bytes, reference.width, reference.height, split, indices);
        });
        const double order_time = least_time([&] { (void)order_for_runs(split); });
        double reduced = 0;
        for (size_t i = 0; i < indices.size(); ++i)
            reduced += ciede2000(to_lab(split[indices[i]]), to_lab(colour_at(reference.bytes, i)));
        reduced /= static_cast<double>(indices.size());
        std::set<Rgb> greys;
        for (uint8_t entry : brought.pixels) {
            const Rgb c = entry_of(brought, entry);
            if (c[0] == c[1] && c[1] == c[2]) greys.insert(c);
        }
        std::printf("%-11s %8.3f %8.3f %7.1f %7.1f %6.1f %6zu", photo.name.c_str(), reduced,
                    mean_difference(brought, reference), bring_time, reduce_time, order_time,
                    greys.size());
        // Every ordering of the palette chosen for the resampled photo.
        for (const Ordering& o : ORDERINGS) {
            const auto [median, p90] = steps_of(o.order(split));
            std::printf(" | %6.2f %6.2f", median, p90);
        }
        // The brought-in palette as the palette panel shows it.
        std::vector<Rgb> shown;
        for (int e = 0; e < brought.colours; ++e)
            shown.push_back(entry_of(brought, static_cast<size_t>(e)));
        const auto [median, p90] = steps_of(shown);
        std::printf(" | %6.2f %6.2f\n", median, p90);
        std::fflush(stdout);
    }
    fs::remove_all(scratch);
}
