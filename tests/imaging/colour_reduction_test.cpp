// The colour reduction's quality, held by its figures on real photos and a
// smooth gradient that make_photos.py writes at test time: the mean
// CIEDE2000 of each pixel from its source (the palette's quality), the same
// of 4x4 blocks (what error diffusion keeps: without it a block of a smooth
// area is a flat colour off by up to half a palette step), the greys a grey
// photo keeps, and how alike neighbouring palette entries are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imaging/colour_reduction.h"
#include "imaging/indexed_picture.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int BLOCK = 4;

Rgb pixel(const std::vector<uint8_t>& rgb, size_t at) {
    return {rgb[3 * at], rgb[3 * at + 1], rgb[3 * at + 2]};
}

// Median and 90th percentile of the CIEDE2000 between consecutive colours.
std::pair<double, double> steps_of(const std::vector<Rgb>& palette) {
    std::vector<double> steps;
    for (size_t i = 1; i < palette.size(); ++i)
        steps.push_back(ciede2000(to_lab(palette[i - 1]), to_lab(palette[i])));
    std::sort(steps.begin(), steps.end());
    return {steps[steps.size() / 2], steps[steps.size() * 9 / 10]};
}

struct Figures {
    double pixel_error = 0, block_error = 0;
    size_t greys = 0;
    double step_median = 0, step_p90 = 0;
};

Figures figures_of(const std::vector<uint8_t>& source) {
    const Reduction reduced =
        reduce_colours(source, INDEXED_WIDTH, INDEXED_HEIGHT, INDEXED_COLOURS);
    Figures f;
    std::set<Rgb> greys;
    for (size_t i = 0; i < reduced.indices.size(); ++i) {
        const Rgb got = reduced.palette[reduced.indices[i]];
        f.pixel_error += ciede2000(to_lab(got), to_lab(pixel(source, i)));
        if (got[0] == got[1] && got[1] == got[2]) greys.insert(got);
    }
    f.pixel_error /= static_cast<double>(reduced.indices.size());
    f.greys = greys.size();
    int blocks = 0;
    for (int top = 0; top < INDEXED_HEIGHT; top += BLOCK)
        for (int left = 0; left < INDEXED_WIDTH; left += BLOCK) {
            std::array<double, 3> want{}, got{};
            for (int y = top; y < top + BLOCK; ++y)
                for (int x = left; x < left + BLOCK; ++x) {
                    const auto at = static_cast<size_t>(y * INDEXED_WIDTH + x);
                    for (size_t c = 0; c < 3; ++c) {
                        want[c] += pixel(source, at)[c];
                        got[c] += reduced.palette[reduced.indices[at]][c];
                    }
                }
            const auto mean = [](const std::array<double, 3>& sum) {
                Rgb colour;
                for (size_t c = 0; c < 3; ++c)
                    colour[c] = static_cast<uint8_t>(sum[c] / (BLOCK * BLOCK) + 0.5);
                return colour;
            };
            f.block_error += ciede2000(to_lab(mean(want)), to_lab(mean(got)));
            ++blocks;
        }
    f.block_error /= blocks;
    std::tie(f.step_median, f.step_p90) = steps_of(reduced.palette);
    return f;
}

struct Case {
    const char* photo;
    Figures most;   // the greys: the fewest
};

// Each bound a little above what the reduction gives (a picture of fewer
// colours than the palette keeps them all); the figures with error
// diffusion turned off, the first cut taken in place of the best, the
// colour cube at 32 steps a channel (grey at 32 levels) or the palette in
// the order of its cuts are in the comments, in the order pixel, block,
// greys, step median, step p90.
const Case CASES[] = {
    {"coffee", {1.32, 0.46, 0, 2.5, 5.2}},      {"astronaut", {2.15, 0.86, 0, 4.5, 8.5}},
    {"camera", {0.05, 0.02, 200, 0.5, 0.6}},    {"sky", {0.42, 0.19, 0, 0.7, 0.9}},
    {"plain_sky", {0.001, 0.001, 0, 0.7, 0.9}},
};

class ColourReduction : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() /
                            ("caption_photos_" + std::to_string(getpid())));
        const std::string command = "/usr/bin/python3 " MAKE_PHOTOS " " + dir_->string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir_);
        delete dir_;
    }
    static std::vector<uint8_t> photo(const std::string& name) {
        return read_file((*dir_ / (name + ".rgb")).string());
    }
    static fs::path* dir_;
};
fs::path* ColourReduction::dir_ = nullptr;

TEST_F(ColourReduction, HoldsItsFiguresOnRealPhotos) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.photo);
        const std::vector<uint8_t> source = photo(c.photo);
        ASSERT_EQ(source.size(), 3u * INDEXED_PIXELS);
        const Figures f = figures_of(source);
        std::printf("%-10s pixel %.3f  block %.3f  greys %zu  steps %.2f, %.2f\n", c.photo,
                    f.pixel_error, f.block_error, f.greys, f.step_median, f.step_p90);
        EXPECT_LE(f.pixel_error, c.most.pixel_error);
        EXPECT_LE(f.block_error, c.most.block_error);
        EXPECT_GE(f.greys, c.most.greys);
        EXPECT_LE(f.step_median, c.most.step_median);
        EXPECT_LE(f.step_p90, c.most.step_p90);
    }
}

TEST(PaletteOrder, KeepsEveryColourAndStartsAtTheDarkest) {
    std::vector<Rgb> palette;
    for (int i = 0; i < 200; ++i)
        palette.push_back({static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(i * 91 % 256),
                           static_cast<uint8_t>(255 - i * 13 % 256)});
    palette.push_back(palette[5]);   // a colour twice
    const std::vector<Rgb> ordered = order_for_runs(palette);
    EXPECT_TRUE(
        std::is_permutation(ordered.begin(), ordered.end(), palette.begin(), palette.end()));
    for (const Rgb& colour : palette) EXPECT_LE(to_lab(ordered[0]).l, to_lab(colour).l);
    for (size_t count : {0u, 1u, 2u}) {
        const std::vector<Rgb> few(palette.begin(), palette.begin() + count);
        EXPECT_TRUE(std::is_permutation(few.begin(), few.end(), order_for_runs(few).begin()));
    }
}

}   // namespace
