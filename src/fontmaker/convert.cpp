// A font file to a GEM font: open the face, size it, render the range, lay
// it out, and when the editor would refuse the result, find a size or a
// range it takes. Rendering stops as soon as the glyphs so far outgrow what
// the editor loads, so no face costs more than a font's worth of pixels.
#include "fontmaker/convert.h"

#include <algorithm>
#include <optional>

#include "device/utf8.h"

namespace {

constexpr int NO_BREAK_SPACE = 160, SOFT_HYPHEN = 173;

// The Latin-1 character of a code, as UTF-8, for messages.
std::string shown(int code) {
    std::string text = "code " + std::to_string(code);
    // Spaces and the soft hyphen would show as nothing.
    if (is_control_code(code) || code == ' ' || code == NO_BREAK_SPACE || code == SOFT_HYPHEN)
        return text;
    text += " (";
    append_utf8(text, static_cast<unsigned char>(code));
    return text + ")";
}

GemFontSpec spec_of(const FontSource& source, const ConvertOptions& options,
                    std::vector<Glyph> glyphs) {
    GemFontSpec spec;
    spec.name = options.name;
    spec.font_id = gem_font_id(source.family);
    spec.point_size = source_point_size(source);
    spec.first = options.first;
    spec.glyphs = std::move(glyphs);
    spec.spacing = options.spacing;
    spec.cell_ascent = source.cell_ascent;
    spec.cell_descent = source.cell_descent;
    return spec;
}

struct RangeGlyphs {
    std::vector<Glyph> glyphs;   // first.. as far as they were made
    std::string error;
    int missing_code = -1;   // the printable code the face lacks, when that is the error
    // The glyphs made so far (the last of them included) already make a
    // font larger than the editor loads; the rest were not made.
    bool too_large = false;
    std::vector<int> blank;   // codes that came out without ink
};

// The glyphs of first..last; a missing printable code is an error that
// names the last code before it that the font has.
RangeGlyphs render_range(FontSource& source, const ConvertOptions& options) {
    RangeGlyphs range;
    GemFontSpec so_far = spec_of(source, options, {});
    int last_present = -1;
    for (int code = options.first; code <= options.last; ++code) {
        GlyphResult result = render_glyph(source, code);
        if (!result.error.empty()) {
            range.error = result.error;
            return range;
        }
        if (!result.present && !is_control_code(code)) {
            range.error = source.file_name + " has no glyph for " + shown(code);
            range.missing_code = code;
            if (last_present >= 0)
                range.error += "; it has " + std::to_string(options.first) + " to " +
                               std::to_string(last_present) + ": try --last " +
                               std::to_string(last_present);
            if (!source.map_note.empty()) range.error += " (" + source.map_note + ")";
            return range;
        }
        if (result.present) last_present = code;
        if (result.blank) range.blank.push_back(code);
        so_far.glyphs.push_back(result.present ? std::move(result.glyph) : Glyph{});
        if (result.too_large || !gem_layout(so_far).fits()) {
            range.too_large = true;
            break;
        }
    }
    range.glyphs = std::move(so_far.glyphs);
    return range;
}

bool range_fits(FontSource& source, const ConvertOptions& options, int pixels) {
    if (!set_source_size(source, pixels, false, options.hinting).empty()) return false;
    const RangeGlyphs range = render_range(source, options);
    return range.error.empty() && !range.too_large;
}

// The face of the file to make the font from: the one asked for, else for
// a bitmap font the face with the strike nearest to the size (the first of
// equals), else the first.
SourceResult choose_face(const ConvertOptions& options) {
    SourceResult opened =
        open_font_source(options.input, options.face == ANY_FACE ? 0 : options.face);
    if (!opened.error.empty() || options.face != ANY_FACE) return opened;
    const FontSource& first = opened.source;
    if (first.kind == SourceKind::outline || first.face_count < 2) return opened;
    const int faces = std::min(first.face_count, MOST_FACES_LOOKED_AT);
    int best_distance = strike_distance(first, options.size);
    for (int index = 1; index < faces && best_distance > 0; ++index) {
        SourceResult other = open_other_face(first, index);
        if (!other.error.empty() || other.source.kind == SourceKind::outline) continue;
        const int distance = strike_distance(other.source, options.size);
        if (distance < best_distance) {
            best_distance = distance;
            opened = std::move(other);
        }
    }
    return opened;
}

// The largest size below the one set at which the whole range fits, among
// the strikes of every face for a bitmap font.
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
    std::vector<std::pair<int, int>> strikes;   // height, face
    const int faces =
        options.face == ANY_FACE ? std::min(source.face_count, MOST_FACES_LOOKED_AT) : 1;
    for (int index = 0; index < faces; ++index) {
        const int face = options.face == ANY_FACE ? index : source.face_index;
        SourceResult other = open_other_face(source, face);
        if (!other.error.empty() || other.source.kind == SourceKind::outline) continue;
        for (int height : source_strikes(other.source))
            if (height < current) strikes.emplace_back(height, face);
    }
    std::sort(strikes.rbegin(), strikes.rend());
    for (const auto& [height, face] : strikes) {
        SourceResult other = open_other_face(source, face);
        if (other.error.empty() && range_fits(other.source, options, height)) return height;
    }
    return std::nullopt;
}

// The highest last code at which the font still fits, at the size set: the
// glyphs are a prefix of the range, made as far as they fit and one more.
std::optional<int> last_code_that_fits(const GemFontSpec& spec) {
    GemFontSpec shorter = spec;
    while (!shorter.glyphs.empty() && !gem_layout(shorter).fits()) shorter.glyphs.pop_back();
    if (shorter.glyphs.empty()) return std::nullopt;
    return spec.first + static_cast<int>(shorter.glyphs.size()) - 1;
}

std::string too_large(FontSource& source, const ConvertOptions& options, const GemFontSpec& spec,
                      ConvertResult& result) {
    const GemLayout layout = gem_layout(spec);
    std::string message;
    if (layout.strike_width > GEM_WIDEST_STRIKE)
        message = "the glyphs would be more than " + std::to_string(GEM_WIDEST_STRIKE) +
                  " pixels wide in all, more than a GEM font holds";
    else if (layout.ascent + layout.descent > TALLEST_FONT_ROWS)
        message = "the font would be " + std::to_string(layout.ascent + layout.descent) +
                  " rows tall, more than the " + std::to_string(TALLEST_FONT_ROWS) +
                  " of the editor's caption line";
    else
        message = "the font would be more than the " + std::to_string(LARGEST_FONT_FILE) +
                  " bytes the editor loads";
    const std::optional<int> last = last_code_that_fits(spec);
    const std::optional<int> size = smaller_size_that_fits(source, options);
    result.too_large = true;
    result.size_that_fits = size.value_or(0);
    result.last_code_that_fits = last.value_or(0);
    if (size) message += ": --size " + std::to_string(*size) + " fits";
    if (last)
        message += std::string(size ? ", or" : ":") + " --first " + std::to_string(options.first) +
                   " --last " + std::to_string(*last);
    if (!size && !last) message += ", at any size or range";
    return message;
}

// The hinting other than the one set that draws ink for the code, if any.
std::optional<Hinting> hinting_that_draws(FontSource& source, int code) {
    const Hinting set = source.hinting;
    std::optional<Hinting> found;
    for (Hinting other : {Hinting::auto_hinter, Hinting::font, Hinting::light, Hinting::none}) {
        if (other == set) continue;
        source.hinting = other;
        const GlyphResult result = render_glyph(source, code);
        if (result.error.empty() && result.glyph.inked()) {
            found = other;
            break;
        }
    }
    source.hinting = set;
    return found;
}

std::vector<std::string> blank_warnings(FontSource& source, const std::vector<int>& codes) {
    std::vector<std::string> lines;
    for (int code : codes) {
        std::string line = source.file_name + " draws " + shown(code) + " blank at " +
                           std::to_string(source.pixels) + " pixels with --hinting " +
                           hinting_name(source.hinting);
        if (const std::optional<Hinting> other = hinting_that_draws(source, code))
            line += std::string(" (--hinting ") + hinting_name(*other) + " draws it)";
        lines.push_back(line);
    }
    return lines;
}

}   // namespace

bool is_control_code(int code) { return code < 32 || (code >= 127 && code < 160); }

ConvertResult convert_font(const ConvertOptions& options) {
    ConvertResult result;
    SourceResult opened = choose_face(options);
    if (!opened.error.empty()) {
        result.error = opened.error;
        return result;
    }
    FontSource& source = opened.source;
    if (!source.unmapped.empty()) {
        result.error = source.file_name + " is not a Latin-1 font: " + source.unmapped;
        return result;
    }
    result.error = set_source_size(source, options.size, options.size_given, options.hinting);
    if (!result.error.empty()) return result;
    result.pixels = source.pixels;

    RangeGlyphs range = render_range(source, options);
    if (!range.error.empty()) {
        result.error = range.error;
        result.missing_code = range.missing_code;
        return result;
    }
    GemFontSpec spec = spec_of(source, options, std::move(range.glyphs));
    if (range.too_large) {
        result.error = too_large(source, options, spec, result);
        return result;
    }
    result.warnings = blank_warnings(source, range.blank);
    spec.references = reference_heights(source);
    const GemLayout layout = gem_layout(spec);
    result.font = build_gem_font(spec);
    result.summary = std::to_string(options.last - options.first + 1) + " characters (" +
                     std::to_string(options.first) + " to " + std::to_string(options.last) + "), " +
                     std::to_string(layout.ascent + layout.descent) + " rows, " +
                     std::to_string(result.font.size()) + " bytes, from " + source.file_name;
    if (source.face_count > 1) result.summary += " face " + std::to_string(source.face_index);
    result.summary += " at " + std::to_string(source.pixels) + " pixels";
    if (source.kind == SourceKind::outline)
        result.summary += std::string(", hinting ") + hinting_name(source.hinting);
    return result;
}

FaceList list_faces(const std::string& path) {
    FaceList list;
    SourceResult first = open_font_source(path, 0);
    if (!first.error.empty()) {
        list.error = first.error;
        return list;
    }
    const int count = first.source.face_count;
    list.lines.push_back(first.source.file_name + ": " + std::to_string(count) +
                         (count == 1 ? " face" : " faces"));
    list.lines.push_back("  " + describe_face(first.source));
    for (int index = 1; index < std::min(count, MOST_FACES_LOOKED_AT); ++index) {
        SourceResult other = open_other_face(first.source, index);
        list.lines.push_back("  " + (other.error.empty()
                                         ? describe_face(other.source)
                                         : "face " + std::to_string(index) + ": " + other.error));
    }
    if (count > MOST_FACES_LOOKED_AT)
        list.lines.push_back("  and " + std::to_string(count - MOST_FACES_LOOKED_AT) +
                             " more, reached with --face");
    return list;
}

FileSizes font_file_sizes(const std::string& path) {
    FileSizes sizes;
    SourceResult first = open_font_source(path, 0);
    if (!first.error.empty()) {
        sizes.error = first.error;
        return sizes;
    }
    if (first.source.kind == SourceKind::outline) {
        sizes.outline = true;
        return sizes;
    }
    for (int index = 0; index < std::min(first.source.face_count, MOST_FACES_LOOKED_AT); ++index) {
        SourceResult other = open_other_face(first.source, index);
        if (!other.error.empty() || other.source.kind == SourceKind::outline) continue;
        for (int height : source_strikes(other.source))
            if (height >= 1) sizes.strikes.push_back(height);
    }
    std::sort(sizes.strikes.begin(), sizes.strikes.end());
    sizes.strikes.erase(std::unique(sizes.strikes.begin(), sizes.strikes.end()),
                        sizes.strikes.end());
    return sizes;
}
