#include "imaging/colour_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The colour cube in 32 steps a channel, with a zero plane below each axis
// so that the summed moments of a box come from eight corners.
constexpr int STEPS = 32;
constexpr int SIDE = STEPS + 1;
constexpr int CELLS = SIDE * SIDE * SIDE;
constexpr int STEP_SHIFT = 3;   // 256 levels into 32 steps

constexpr int cell(int r, int g, int b) { return (r * SIDE + g) * SIDE + b; }

// Per cell, summed over the cube from the origin: pixel count, the channel
// sums, and the sum of squared channel values.
struct Moments {
    std::vector<double> weight = std::vector<double>(CELLS), red = std::vector<double>(CELLS),
                        green = std::vector<double>(CELLS), blue = std::vector<double>(CELLS),
                        square = std::vector<double>(CELLS);
};

// A box of the cube: lower bounds exclusive, upper inclusive.
struct Box {
    std::array<int, 3> low{}, high{};
};

enum Axis { RED, GREEN, BLUE };

// The moment m summed over box.
double volume(const Box& box, const std::vector<double>& m) {
    const auto& [r0, g0, b0] = box.low;
    const auto& [r1, g1, b1] = box.high;
    return m[cell(r1, g1, b1)] - m[cell(r1, g1, b0)] - m[cell(r1, g0, b1)] + m[cell(r1, g0, b0)] -
           m[cell(r0, g1, b1)] + m[cell(r0, g1, b0)] + m[cell(r0, g0, b1)] - m[cell(r0, g0, b0)];
}

// The moment over the part of box below position on axis.
double below(const Box& box, Axis axis, int position, const std::vector<double>& m) {
    Box part = box;
    part.high[axis] = position;
    return volume(part, m);
}

double variance(const Box& box, const Moments& m) {
    const double r = volume(box, m.red), g = volume(box, m.green), b = volume(box, m.blue);
    const double w = volume(box, m.weight);
    return w > 0 ? volume(box, m.square) - (r * r + g * g + b * b) / w : 0;
}

struct Cut {
    double score = 0;
    int position = -1;
};

// The cut along axis that leaves the two parts with the largest summed
// squared means, that is the least variance.
Cut best_cut(const Box& box, Axis axis, const Moments& m) {
    const double whole_r = volume(box, m.red), whole_g = volume(box, m.green),
                 whole_b = volume(box, m.blue), whole_w = volume(box, m.weight);
    Cut best;
    for (int position = box.low[axis] + 1; position < box.high[axis]; ++position) {
        const double w = below(box, axis, position, m.weight);
        if (w <= 0 || w >= whole_w) continue;
        const double r = below(box, axis, position, m.red), g = below(box, axis, position, m.green),
                     b = below(box, axis, position, m.blue);
        const double score = (r * r + g * g + b * b) / w +
                             ((whole_r - r) * (whole_r - r) + (whole_g - g) * (whole_g - g) +
                              (whole_b - b) * (whole_b - b)) /
                                 (whole_w - w);
        if (score > best.score) best = {score, position};
    }
    return best;
}

Moments moments_of(std::span<const uint8_t> rgb) {
    Moments m;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        const int at = cell((r >> STEP_SHIFT) + 1, (g >> STEP_SHIFT) + 1, (b >> STEP_SHIFT) + 1);
        m.weight[at] += 1;
        m.red[at] += r;
        m.green[at] += g;
        m.blue[at] += b;
        m.square[at] += r * r + g * g + b * b;
    }
    // Each cell becomes the sum over the box from the origin to it.
    for (std::vector<double>* plane : {&m.weight, &m.red, &m.green, &m.blue, &m.square}) {
        std::vector<double>& v = *plane;
        for (int r = 1; r < SIDE; ++r)
            for (int g = 1; g < SIDE; ++g)
                for (int b = 1; b < SIDE; ++b)
                    v[cell(r, g, b)] += v[cell(r - 1, g, b)] + v[cell(r, g - 1, b)] +
                                        v[cell(r, g, b - 1)] - v[cell(r - 1, g - 1, b)] -
                                        v[cell(r - 1, g, b - 1)] - v[cell(r, g - 1, b - 1)] +
                                        v[cell(r - 1, g - 1, b - 1)];
    }
    return m;
}

uint8_t mean(double sum, double weight) {
    return static_cast<uint8_t>(std::clamp(std::lround(sum / weight), 0l, 255l));
}

}   // namespace

std::vector<Rgb> choose_palette(std::span<const uint8_t> rgb, int count) {
    const Moments m = moments_of(rgb);
    std::vector<Box> boxes(1);
    boxes[0].high = {STEPS, STEPS, STEPS};
    std::vector<double> spread{variance(boxes[0], m)};
    while (static_cast<int>(boxes.size()) < count) {
        // The box of the largest variance is cut along its best axis.
        const size_t widest =
            static_cast<size_t>(std::max_element(spread.begin(), spread.end()) - spread.begin());
        if (spread[widest] <= 0) break;
        Box& box = boxes[widest];
        Cut best;
        Axis along = RED;
        for (Axis axis : {RED, GREEN, BLUE}) {
            const Cut cut = best_cut(box, axis, m);
            if (cut.score > best.score) {
                best = cut;
                along = axis;
            }
        }
        if (best.position < 0) {
            spread[widest] = 0;
            continue;
        }
        Box upper = box;
        upper.low[along] = best.position;
        box.high[along] = best.position;
        spread[widest] = variance(box, m);
        boxes.push_back(upper);
        spread.push_back(variance(upper, m));
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) {
        const double w = volume(box, m.weight);
        if (w > 0)
            palette.push_back({mean(volume(box, m.red), w), mean(volume(box, m.green), w),
                               mean(volume(box, m.blue), w)});
    }
    if (palette.empty()) palette.push_back({0, 0, 0});
    return palette;
}

void diffuse_onto(std::span<const uint8_t> rgb, int width, int height, std::span<const Rgb> palette,
                  std::span<uint8_t> indices) {
    // The error carried to this row and the next, a pixel of margin each side.
    const size_t row_length = 3 * (static_cast<size_t>(width) + 2);
    std::vector<float> here(row_length), next(row_length);
    for (int y = 0; y < height; ++y) {
        std::fill(next.begin(), next.end(), 0.0f);
        // Rows go left to right and right to left in turn, so the error does
        // not drift one way.
        const bool rightwards = y % 2 == 0;
        for (int i = 0; i < width; ++i) {
            const int x = rightwards ? i : width - 1 - i;
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const size_t slot = 3 * (static_cast<size_t>(x) + 1);
            std::array<float, 3> want;
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(rgb[3 * at + c] + here[slot + c], 0.0f, 255.0f);
            size_t nearest = 0;
            float nearest_distance = std::numeric_limits<float>::max();
            for (size_t e = 0; e < palette.size(); ++e) {
                float distance = 0;
                for (int c = 0; c < 3; ++c)
                    distance += (want[c] - palette[e][c]) * (want[c] - palette[e][c]);
                if (distance < nearest_distance) {
                    nearest_distance = distance;
                    nearest = e;
                }
            }
            indices[at] = static_cast<uint8_t>(nearest);
            const size_t ahead = rightwards ? slot + 3 : slot - 3,
                         behind = rightwards ? slot - 3 : slot + 3;
            for (int c = 0; c < 3; ++c) {
                const float error = want[c] - palette[nearest][c];
                here[ahead + c] += error * 7 / 16;
                next[behind + c] += error * 3 / 16;
                next[slot + c] += error * 5 / 16;
                next[ahead + c] += error * 1 / 16;
            }
        }
        std::swap(here, next);
    }
}
