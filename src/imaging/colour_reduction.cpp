#include "imaging/colour_reduction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

// The histogram's cube: a colour picture in 64 steps a channel; a grey one
// along one axis of 256 steps, so that it can have a palette entry for each
// grey it uses. A zero plane lies below each axis, so that the summed
// moments of a box come from eight corners.
constexpr int COLOUR_STEP_SHIFT = 2;   // 256 levels into 64 steps
constexpr int LEVELS = 256;
// A picture whose every pixel has channels this close is reduced as grey.
constexpr int GREY_SPREAD = 2;

struct Cube {
    std::array<int, 3> steps{};
    bool grey = false;

    int side(int axis) const { return steps[static_cast<size_t>(axis)] + 1; }
    int cells() const { return side(0) * side(1) * side(2); }
    size_t cell(int r, int g, int b) const {
        return static_cast<size_t>((r * side(1) + g) * side(2) + b);
    }
    // The cell of a pixel, one past the zero planes.
    size_t cell_of(int r, int g, int b) const {
        if (grey) return cell((r + g + b) / 3 + 1, 1, 1);
        return cell((r >> COLOUR_STEP_SHIFT) + 1, (g >> COLOUR_STEP_SHIFT) + 1,
                    (b >> COLOUR_STEP_SHIFT) + 1);
    }
};

Cube cube_for(std::span<const uint8_t> rgb) {
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto [low, high] = std::minmax({rgb[i], rgb[i + 1], rgb[i + 2]});
        if (high - low > GREY_SPREAD) {
            constexpr int steps = LEVELS >> COLOUR_STEP_SHIFT;
            return {{steps, steps, steps}, false};
        }
    }
    return {{LEVELS, 1, 1}, true};
}

// The palette's path is shortened while a pass gains more than PATH_GAIN,
// for at most this many passes.
constexpr int MOST_PATH_PASSES = 50;
constexpr double PATH_GAIN = 1e-9;

// The moments of a part of the colour cube: pixel count, the channel sums,
// and the sum of squared channel values. Sums of whole numbers, so adding
// and taking them in any order gives the same figures.
struct Moment {
    double weight = 0, red = 0, green = 0, blue = 0, square = 0;

    Moment& operator+=(const Moment& other) {
        weight += other.weight;
        red += other.red;
        green += other.green;
        blue += other.blue;
        square += other.square;
        return *this;
    }
    Moment& operator-=(const Moment& other) {
        weight -= other.weight;
        red -= other.red;
        green -= other.green;
        blue -= other.blue;
        square -= other.square;
        return *this;
    }
    friend Moment operator+(Moment a, const Moment& b) { return a += b; }
    friend Moment operator-(Moment a, const Moment& b) { return a -= b; }
    // The summed squared channel means times the weight.
    double spread() const { return (red * red + green * green + blue * blue) / weight; }
};

// Per cell, the moments summed over the cube from the origin to it, the
// five of a cell side by side.
struct Moments {
    Cube cube;
    std::vector<Moment> cells;
    explicit Moments(const Cube& c) : cube(c), cells(static_cast<size_t>(c.cells())) {}
};

// A box of the cube: lower bounds exclusive, upper inclusive.
struct Box {
    std::array<int, 3> low{}, high{};
};

enum Axis { RED, GREEN, BLUE };

// The moments summed over box.
Moment volume(const Box& box, const Moments& m) {
    const auto& [r0, g0, b0] = box.low;
    const auto& [r1, g1, b1] = box.high;
    const auto at = [&](int r, int g, int b) -> const Moment& {
        return m.cells[m.cube.cell(r, g, b)];
    };
    return at(r1, g1, b1) - at(r1, g1, b0) - at(r1, g0, b1) + at(r1, g0, b0) - at(r0, g1, b1) +
           at(r0, g1, b0) + at(r0, g0, b1) - at(r0, g0, b0);
}

// The moments over the part of box below position on axis.
Moment below(const Box& box, Axis axis, int position, const Moments& m) {
    Box part = box;
    part.high[axis] = position;
    return volume(part, m);
}

double variance(const Box& box, const Moments& m) {
    const Moment v = volume(box, m);
    return v.weight > 0 ? v.square - v.spread() : 0;
}

struct Cut {
    double score = 0;
    int position = -1;
};

// The cut along axis that leaves the two parts with the largest summed
// squared means, that is the least variance.
Cut best_cut(const Box& box, Axis axis, const Moments& m) {
    const Moment whole = volume(box, m);
    Cut best;
    for (int position = box.low[axis] + 1; position < box.high[axis]; ++position) {
        const Moment part = below(box, axis, position, m);
        if (part.weight <= 0 || part.weight >= whole.weight) continue;
        const double score = part.spread() + (whole - part).spread();
        if (score > best.score) best = {score, position};
    }
    return best;
}

Moments moments_of(std::span<const uint8_t> rgb) {
    Moments m(cube_for(rgb));
    const Cube& c = m.cube;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        m.cells[c.cell_of(r, g, b)] +=
            {1, static_cast<double>(r), static_cast<double>(g), static_cast<double>(b),
             static_cast<double>(r * r + g * g + b * b)};
    }
    // Each cell becomes the sum over the box from the origin to it: running
    // sums along blue, then green within a red plane, then the plane below
    // added whole, in the order the cells lie in memory.
    const auto add = [&](int r, int g, int b, int from_r, int from_g, int from_b) {
        m.cells[c.cell(r, g, b)] += m.cells[c.cell(from_r, from_g, from_b)];
    };
    for (int r = 1; r < c.side(RED); ++r) {
        for (int g = 1; g < c.side(GREEN); ++g) {
            for (int b = 2; b < c.side(BLUE); ++b) add(r, g, b, r, g, b - 1);
            if (g > 1)
                for (int b = 1; b < c.side(BLUE); ++b) add(r, g, b, r, g - 1, b);
        }
        if (r > 1)
            for (int g = 1; g < c.side(GREEN); ++g)
                for (int b = 1; b < c.side(BLUE); ++b) add(r, g, b, r - 1, g, b);
    }
    return m;
}

// The path in path's order through the points whose differences are in
// difference (count x count), made shorter by reversing any part whose
// reversal shortens it (2-opt), the first point staying first.
void shorten(std::vector<size_t>& path, const std::vector<double>& difference) {
    const size_t count = path.size();
    const auto d = [&](size_t from, size_t to) {
        return difference[path[from] * count + path[to]];
    };
    for (int pass = 0; pass < MOST_PATH_PASSES; ++pass) {
        bool shorter = false;
        for (size_t first = 1; first + 1 < count; ++first)
            for (size_t last = first + 1; last < count; ++last) {
                // Reversing first..last changes the steps into first and out of last.
                const bool end = last + 1 == count;
                const double now = d(first - 1, first) + (end ? 0 : d(last, last + 1));
                const double then = d(first - 1, last) + (end ? 0 : d(first, last + 1));
                if (then < now - PATH_GAIN) {
                    std::reverse(path.begin() + static_cast<long>(first),
                                 path.begin() + static_cast<long>(last) + 1);
                    shorter = true;
                }
            }
        if (!shorter) break;
    }
}

// The palette entry nearest a colour (the least squared distance, the
// lowest entry among equals), looking only at the entries whose channel sum
// is near the colour's: a sum that differs by d puts an entry at least
// d * d / 3 away.
class NearestEntry {
public:
    explicit NearestEntry(std::span<const Rgb> palette) {
        for (size_t e = 0; e < palette.size(); ++e) {
            const Rgb& c = palette[e];
            by_sum_.push_back(
                {static_cast<float>(c[0] + c[1] + c[2]),
                 {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])},
                 e});
        }
        std::sort(by_sum_.begin(), by_sum_.end(), [](const Candidate& p, const Candidate& q) {
            return std::pair{p.sum, p.entry} < std::pair{q.sum, q.entry};
        });
    }

    size_t operator()(const std::array<float, 3>& want) const {
        const float sum = want[0] + want[1] + want[2];
        const auto start = std::partition_point(by_sum_.begin(), by_sum_.end(),
                                                [&](const Candidate& c) { return c.sum < sum; });
        size_t nearest = 0;
        float least = std::numeric_limits<float>::max();
        const auto look = [&](const Candidate& candidate) {
            const float apart = candidate.sum - sum;
            if (apart * apart > 3 * least) return false;
            const float red = want[0] - candidate.colour[0], green = want[1] - candidate.colour[1],
                        blue = want[2] - candidate.colour[2];
            const float distance = red * red + green * green + blue * blue;
            if (distance < least || (distance == least && candidate.entry < nearest)) {
                least = distance;
                nearest = candidate.entry;
            }
            return true;
        };
        for (auto up = start; up != by_sum_.end() && look(*up); ++up) {}
        for (auto down = start; down != by_sum_.begin() && look(*(down - 1)); --down) {}
        return nearest;
    }

private:
    // An entry with its colour as the search reads it.
    struct Candidate {
        float sum;
        std::array<float, 3> colour;
        size_t entry;
    };
    std::vector<Candidate> by_sum_;   // by channel sum
};

uint8_t mean(double sum, double weight) {
    return static_cast<uint8_t>(std::clamp(std::lround(sum / weight), 0l, 255l));
}

}   // namespace

std::vector<Rgb> choose_palette(std::span<const uint8_t> rgb, int count) {
    // A picture of few colours (a smooth gradient of one tint, a drawing)
    // keeps them all, which the cube's steps could merge.
    std::unordered_set<uint32_t> colours;
    for (size_t i = 0; i + 2 < rgb.size() && colours.size() <= static_cast<size_t>(count); i += 3)
        colours.insert(static_cast<uint32_t>(rgb[i]) << 16 |
                       static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    if (!colours.empty() && colours.size() <= static_cast<size_t>(count)) {
        std::vector<Rgb> palette;
        for (uint32_t c : colours)
            palette.push_back({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c)});
        std::sort(palette.begin(), palette.end());
        return palette;
    }
    const Moments m = moments_of(rgb);
    std::vector<Box> boxes(1);
    boxes[0].high = m.cube.steps;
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
        const Moment v = volume(box, m);
        if (v.weight > 0)
            palette.push_back(
                {mean(v.red, v.weight), mean(v.green, v.weight), mean(v.blue, v.weight)});
    }
    if (palette.empty()) palette.push_back({0, 0, 0});
    return palette;
}

std::vector<Rgb> order_for_runs(std::span<const Rgb> palette) {
    const size_t count = palette.size();
    if (count < 3) return {palette.begin(), palette.end()};
    std::vector<Lab> lab(count);
    std::transform(palette.begin(), palette.end(), lab.begin(), to_lab);
    std::vector<double> difference(count * count);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < i; ++j)
            difference[i * count + j] = difference[j * count + i] = ciede2000(lab[i], lab[j]);
    // From the darkest, each step to the nearest colour not yet on the path.
    std::vector<size_t> path{
        static_cast<size_t>(std::min_element(lab.begin(), lab.end(),
                                             [](const Lab& p, const Lab& q) { return p.l < q.l; }) -
                            lab.begin())};
    std::vector<bool> on_path(count, false);
    on_path[path[0]] = true;
    while (path.size() < count) {
        const size_t from = path.back();
        size_t nearest = count;
        for (size_t to = 0; to < count; ++to)
            if (!on_path[to] && (nearest == count || difference[from * count + to] <
                                                         difference[from * count + nearest]))
                nearest = to;
        on_path[nearest] = true;
        path.push_back(nearest);
    }
    shorten(path, difference);
    std::vector<Rgb> ordered(count);
    std::transform(path.begin(), path.end(), ordered.begin(), [&](size_t i) { return palette[i]; });
    return ordered;
}

void diffuse_onto(std::span<const uint8_t> rgb, int width, int height, std::span<const Rgb> palette,
                  std::span<uint8_t> indices) {
    // The error carried to this row and the next, a pixel of margin each side.
    const size_t row_length = 3 * (static_cast<size_t>(width) + 2);
    std::vector<float> here(row_length), next(row_length);
    const NearestEntry nearest_entry(palette);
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
            const size_t nearest = nearest_entry(want);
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

Reduction reduce_colours(std::span<const uint8_t> rgb, int width, int height, int count) {
    Reduction reduced{
        order_for_runs(choose_palette(rgb, count)),
        std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    diffuse_onto(rgb, width, height, reduced.palette, reduced.indices);
    return reduced;
}
