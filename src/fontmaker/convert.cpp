// A font file to a GEM font: open, size, render the range, lay it out, and
// when the editor would refuse the result, find a size or a range it takes.
#include "fontmaker/convert.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int NO_BREAK_SPACE = 160, SOFT_HYPHEN = 173;

// The Latin-1 character of a code, as UTF-8, for messages.
std::string shown(int code) {
    std::string text = "code " + std::to_string(code);
    // Spaces and the soft hyphen would show as nothing.
    if (is_control_code(code) || code == ' ' || code == NO_BREAK_SPACE || code == SOFT_HYPHEN) return text;
    std::string character;
    if (code < 0x80) {
        character = std::string(1, static_cast<char>(code));
    } else {
        character += static_cast<char>(0xC0 | (code >> 6));
        character += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text + " (" + character + ")";
}

struct RangeGlyphs {
    std::vector<Glyph> glyphs;
    std::string error;
};

// The glyphs of first..last; a missing printable code is an error that
// names the last code before it that the font has.
RangeGlyphs render_range(FontSource& source, int first, int last) {
    RangeGlyphs range;
    int last_present = -1;
    for (int code = first; code <= last; ++code) {
        GlyphResult result = render_glyph(source, code);
        if (!result.error.empty()) {
            range.error = result.error;
            return range;
        }
        if (!result.present && !is_control_code(code)) {
            range.error = source.file_name + " has no glyph for " + shown(code);
            if (last_present >= 0)
                range.error += "; it has " + std::to_string(first) + " to " + std::to_string(last_present) +
                               ": try --last " + std::to_string(last_present);
            return range;
        }
        if (result.present) last_present = code;
        range.glyphs.push_back(result.present ? std::move(result.glyph) : Glyph{});
    }
    return range;
}

GemFontSpec make_spec(FontSource& source, const ConvertOptions& options, std::vector<Glyph> glyphs) {
    GemFontSpec spec;
    spec.name = options.name;
    spec.font_id = gem_font_id(source.family);
    spec.point_size = source_point_size(source);
    spec.first = options.first;
    spec.glyphs = std::move(glyphs);
    spec.cell_ascent = source.cell_ascent;
    spec.cell_descent = source.cell_descent;
    spec.references = reference_heights(source);
    return spec;
}

bool range_fits(FontSource& source, const ConvertOptions& options, int pixels) {
    if (!set_source_size(source, pixels, false).empty()) return false;
    RangeGlyphs range = render_range(source, options.first, options.last);
    return range.error.empty() && gem_layout(make_spec(source, options, std::move(range.glyphs))).fits();
}

// The largest size below the one asked for at which the whole range fits.
std::optional<int> smaller_size_that_fits(FontSource& source, const ConvertOptions& options) {
    const int current = source.pixels;
    if (source.kind == SourceKind::outline) {
        // The font grows with its size, so the sizes that fit run up to a limit.
        int fits = 0, low = SMALLEST_SIZE, high = current - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            if (range_fits(source, options, mid)) {
                fits = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        if (fits > 0) return fits;
        return std::nullopt;
    }
    std::vector<int> strikes = source_strikes(source);
    std::sort(strikes.rbegin(), strikes.rend());
    for (int height : strikes)
        if (height < current && range_fits(source, options, height)) return height;
    return std::nullopt;
}

// The highest last code at which the font still fits, at the size set.
std::optional<int> last_code_that_fits(const GemFontSpec& spec) {
    GemFontSpec shorter = spec;
    while (shorter.glyphs.size() > 1) {
        shorter.glyphs.pop_back();
        if (gem_layout(shorter).fits()) return spec.first + static_cast<int>(shorter.glyphs.size()) - 1;
    }
    return std::nullopt;
}

std::string too_large(FontSource& source, const ConvertOptions& options, const GemFontSpec& spec,
                      const GemLayout& layout) {
    std::string message =
        layout.strike_width > GEM_WIDEST_STRIKE
            ? "the glyphs would be more than " + std::to_string(GEM_WIDEST_STRIKE) +
                  " pixels wide in all, more than a GEM font holds"
            : "the font would be " + std::to_string(layout.file_size) +
                  " bytes, more than the editor loads (" + std::to_string(LARGEST_FONT_FILE) + ")";
    const std::optional<int> last = last_code_that_fits(spec);
    const std::optional<int> size = smaller_size_that_fits(source, options);
    if (size) message += ": --size " + std::to_string(*size) + " fits";
    if (last)
        message += std::string(size ? ", or" : ":") + " --first " + std::to_string(options.first) +
                   " --last " + std::to_string(*last);
    if (!size && !last) message += ", at any size or range";
    return message;
}

}  // namespace

bool is_control_code(int code) { return code < 32 || (code >= 127 && code < 160); }

ConvertResult convert_font(const ConvertOptions& options) {
    ConvertResult result;
    SourceResult opened = open_font_source(options.input);
    if (!opened.error.empty()) {
        result.error = opened.error;
        return result;
    }
    FontSource& source = opened.source;
    result.error = set_source_size(source, options.size, options.size_given);
    if (!result.error.empty()) return result;

    RangeGlyphs range = render_range(source, options.first, options.last);
    if (!range.error.empty()) {
        result.error = range.error;
        return result;
    }
    const GemFontSpec spec = make_spec(source, options, std::move(range.glyphs));
    const GemLayout layout = gem_layout(spec);
    if (!layout.fits()) {
        result.error = too_large(source, options, spec, layout);
        return result;
    }
    result.font = build_gem_font(spec);
    result.summary = std::to_string(options.last - options.first + 1) + " characters (" +
                     std::to_string(options.first) + " to " + std::to_string(options.last) + "), " +
                     std::to_string(layout.ascent + layout.descent) + " rows, " +
                     std::to_string(result.font.size()) + " bytes, from " + source.file_name +
                     " at " + std::to_string(source.pixels) + " pixels";
    return result;
}
