/*
 * Decides how a font file is loaded and makes GEM font images from other kinds with convert_font.
 * offered_font_size picks a starting size from the strikes font_file_kind reports; make_font runs
 * the conversion through run_bounded under a bound from font_making_bound and rewords a timeout;
 * largest_size_that_fits probes make_font again and again for a size whose image the caller
 * accepts.
 */
#include "app/made_fonts.h"

#include <algorithm>
#include <cstdlib>

#include "fontmaker/convert.h"
#include "input/input.h"

namespace {

constexpr int LAST_ASCII_CODE = 126, LAST_LATIN1_CODE = 255;
// Codes 127 to 159 are control codes, 160 the no-break space: a face that
// lacks the next one holds no letter beyond ASCII.
constexpr int FIRST_LATIN1_LETTER = 161;

int distance(int a, int b) { return std::abs(a - b); }

}   // namespace

FontFileKind font_file_kind(const char* name) {
    FontFileKind kind;
    Result<FileSizes> sizes = font_file_sizes(name);
    if (!sizes) return kind;
    kind.made = sizes->outline || !sizes->strikes.empty();
    kind.outline = sizes->outline;
    kind.strikes = std::move(sizes->strikes);
    return kind;
}

int offered_font_size(const FontFileKind& kind, int last_size) {
    if (kind.outline || kind.strikes.empty())
        return std::clamp(last_size, SMALLEST_SIZE, LARGEST_SIZE);
    // For a fixed-size face the nearest strike wins, and min_element keeps the first of equal
    // distances, so strikes {12, 16} with last_size 14 offer 12.
    return *std::min_element(kind.strikes.begin(), kind.strikes.end(), [last_size](int a, int b) {
        return distance(a, last_size) < distance(b, last_size);
    });
}

namespace {

Result<std::vector<uint8_t>> make_font_here(const char* name, int size) {
    ConvertOptions options;
    options.input = name;
    options.size = size;
    options.size_given = true;
    options.last = LAST_LATIN1_CODE;
    options.name = gem_name_from(name);
    ConvertRefusal refusal;
    Result<MadeFont> made = convert_font(options, &refusal);
    // A face without all of Latin-1 is made with what it has before the
    // first code it lacks, as long as that holds ASCII.
    if (!made && refusal.missing_code > LAST_ASCII_CODE) {
        // A face lacking code 200 is retried up to 199; one lacking 161, or any code from 127 to
        // 160, is retried with ASCII only, since it has no letter beyond it.
        options.last =
            refusal.missing_code > FIRST_LATIN1_LETTER ? refusal.missing_code - 1 : LAST_ASCII_CODE;
        made = convert_font(options, &refusal);
    }
    if (made) return std::move(made->font);

    const auto refused = [name](const std::string& why) { return Problem{"", name, why}; };
    if (refusal.missing_code >= 0) {
        std::string code = std::to_string(refusal.missing_code);
        // Printable ASCII codes also show their character, so 65 reads "65 (A)"; the space and
        // control codes show only the number.
        if (refusal.missing_code > ' ' && refusal.missing_code <= LAST_ASCII_CODE)
            code += std::string(" (") + static_cast<char>(refusal.missing_code) + ")";
        return refused("it has no glyph for code " + code);
    }
    if (refusal.too_large) {
        const std::string at = "too large at " + std::to_string(refusal.pixels) + " pixels";
        if (refusal.size_that_fits > 0)
            return refused(at + ": " + std::to_string(refusal.size_that_fits) + " fits");
        return refused(at + " and at any smaller size");
    }
    // Told as the file's own problem: the file Load Font named, and why.
    return Problem{"", name, made.problem().why, made.problem().code};
}

}   // namespace

const std::string& font_making_too_long() {
    static const std::string reason =
        "making it took more than " + std::to_string(FONT_MAKING_LIMIT.count()) + " seconds";
    return reason;
}

WorkBound font_making_bound(std::chrono::milliseconds limit) {
    // The cancel check polls input itself, so an Escape pressed while the making runs is seen; the
    // deadline is fixed when the bound is made.
    return {std::chrono::steady_clock::now() + limit, [] {
                poll_input();
                return input_state->key_code == KC_ESCAPE;
            }};
}

Result<std::vector<uint8_t>> make_font(const char* name, int size, const WorkBound& bound) {
    Result<std::vector<uint8_t>> made =
        run_bounded([name, size] { return make_font_here(name, size); }, bound);
    // Only a timeout is reworded; a cancelled making keeps WORK_CANCELLED, and any other problem
    // passes through unchanged.
    if (made || made.problem().why != WORK_TOO_LONG) return made;
    return Problem{"", name, font_making_too_long()};
}

int largest_size_that_fits(const char* name, int size, const FontFits& fits,
                           const WorkBound& bound) {
    const FontFileKind kind = font_file_kind(name);
    if (!kind.made) return 0;
    bool given_up = false;
    const auto fits_at = [&](int pixels) {
        // After a timeout or cancellation, every later probe fails at once, and the search returns
        // 0 rather than a size from a search cut short.
        if (given_up) return false;
        const Result<std::vector<uint8_t>> image = make_font(name, pixels, bound);
        given_up = !image && (image.problem().why == font_making_too_long() ||
                              image.problem().why == WORK_CANCELLED);
        return image && fits(*image);
    };
    if (!kind.outline) {
        // Strikes are tried from the largest below size downwards, so the first that fits is the
        // largest that does.
        for (auto strike = kind.strikes.rbegin(); strike != kind.strikes.rend(); ++strike)
            if (*strike < size && fits_at(*strike)) return *strike;
        return 0;
    }
    // The top is size minus one, capped at LARGEST_SIZE: size 20 searches SMALLEST_SIZE to 19, and
    // each fit moves low above the middle.
    int found = 0, low = SMALLEST_SIZE, high = std::min(size, LARGEST_SIZE + 1) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (fits_at(middle)) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return given_up ? 0 : found;
}
