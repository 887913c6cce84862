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
    // The glyphs made so far (the last of them included) already make a
    // font larger than the editor loads; the rest were not made.
    bool too_large = false;
    std::vector<int> blank;   // codes that came out without ink
};

// The glyphs of first..last; a missing printable code is a Problem that
// names the last code before it that the font has, and is put in
// missing_code where given.
Result<RangeGlyphs> render_range(FontSource& source, const ConvertOptions& options,
                                 int* missing_code = nullptr) {
    RangeGlyphs range;
    GemFontSpec so_far = spec_of(source, options, {});
    int last_present = -1;
    for (int code = options.first; code <= options.last; ++code) {
        Result<SourceGlyph> rendered = render_glyph(source, code);
        if (!rendered) return std::move(rendered).problem();
        SourceGlyph& result = *rendered;
        if (!result.present && !is_control_code(code)) {
            std::string why = "it has no glyph for " + shown(code);
            if (missing_code) *missing_code = code;
            if (last_present >= 0)
                why += "; it has " + std::to_string(options.first) + " to " +
                       std::to_string(last_present) + ": try --last " +
                       std::to_string(last_present);
            if (!source.map_note.empty()) why += " (" + source.map_note + ")";
            return Problem{CANNOT_MAKE_FONT, source.file_name, why};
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
    if (!set_source_size(source, pixels, false, options.hinting)) return false;
    const Result<RangeGlyphs> range = render_range(source, options);
    return range && !range->too_large;
}

// The face of the file to make the font from: the one asked for, else for
// a bitmap font the face with the strike nearest to the size (the first of
// equals), else the first.
Result<FontSource> choose_face(const ConvertOptions& options) {
    Result<FontSource> opened =
        open_font_source(options.input, options.face == ANY_FACE ? 0 : options.face);
    if (!opened || options.face != ANY_FACE) return opened;
    const FontSource& first = *opened;
    if (first.kind == SourceKind::outline || first.face_count < 2) return opened;
    const int faces = std::min(first.face_count, MOST_FACES_LOOKED_AT);
    int best_distance = strike_distance(first, options.size);
    for (int index = 1; index < faces && best_distance > 0; ++index) {
        Result<FontSource> other = open_other_face(first, index);
        if (!other || other->kind == SourceKind::outline) continue;
        const int distance = strike_distance(*other, options.size);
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
        const Result<FontSource> other = open_other_face(source, face);
        if (!other || other->kind == SourceKind::outline) continue;
        for (int height : source_strikes(*other))
            if (height < current) strikes.emplace_back(height, face);
    }
    std::sort(strikes.rbegin(), strikes.rend());
    for (const auto& [height, face] : strikes) {
        Result<FontSource> other = open_other_face(source, face);
        if (other && range_fits(*other, options, height)) return height;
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

Problem too_large(FontSource& source, const ConvertOptions& options, const GemFontSpec& spec,
                  ConvertRefusal& refusal) {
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
    refusal.too_large = true;
    refusal.size_that_fits = size.value_or(0);
    refusal.last_code_that_fits = last.value_or(0);
    if (size) message += ": --size " + std::to_string(*size) + " fits";
    if (last)
        message += std::string(size ? ", or" : ":") + " --first " + std::to_string(options.first) +
                   " --last " + std::to_string(*last);
    if (!size && !last) message += ", at any size or range";
    return Problem{CANNOT_MAKE_FONT, source.file_name, message};
}

// The hinting other than the one set that draws ink for the code, if any.
std::optional<Hinting> hinting_that_draws(FontSource& source, int code) {
    const Hinting set = source.hinting;
    std::optional<Hinting> found;
    for (Hinting other : {Hinting::auto_hinter, Hinting::font, Hinting::light, Hinting::none}) {
        if (other == set) continue;
        source.hinting = other;
        const Result<SourceGlyph> result = render_glyph(source, code);
        if (result && result->glyph.inked()) {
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

Result<MadeFont> convert_font(const ConvertOptions& options, ConvertRefusal* refusal) {
    ConvertRefusal facts;
    Result<MadeFont> made = [&]() -> Result<MadeFont> {
        Result<FontSource> opened = choose_face(options);
        if (!opened) return std::move(opened).problem();
        FontSource& source = *opened;
        if (!source.unmapped.empty())
            return Problem{CANNOT_MAKE_FONT, source.file_name,
                           "not a Latin-1 font: " + source.unmapped};
        Result<void> sized =
            set_source_size(source, options.size, options.size_given, options.hinting);
        if (!sized) return std::move(sized).problem();
        facts.pixels = source.pixels;

        Result<RangeGlyphs> range = render_range(source, options, &facts.missing_code);
        if (!range) return std::move(range).problem();
        GemFontSpec spec = spec_of(source, options, std::move(range->glyphs));
        if (range->too_large) return too_large(source, options, spec, facts);
        MadeFont result;
        result.pixels = source.pixels;
        result.warnings = blank_warnings(source, range->blank);
        spec.references = reference_heights(source);
        const GemLayout layout = gem_layout(spec);
        result.font = build_gem_font(spec);
        result.summary = std::to_string(options.last - options.first + 1) + " characters (" +
                         std::to_string(options.first) + " to " + std::to_string(options.last) +
                         "), " + std::to_string(layout.ascent + layout.descent) + " rows, " +
                         std::to_string(result.font.size()) + " bytes, from " + source.file_name;
        if (source.face_count > 1) result.summary += " face " + std::to_string(source.face_index);
        result.summary += " at " + std::to_string(source.pixels) + " pixels";
        if (source.kind == SourceKind::outline)
            result.summary += std::string(", hinting ") + hinting_name(source.hinting);
        return result;
    }();
    if (refusal) *refusal = facts;
    return made;
}

Result<std::vector<std::string>> list_faces(const std::string& path) {
    Result<FontSource> first = open_font_source(path, 0);
    if (!first) return std::move(first).problem();
    const int count = first->face_count;
    std::vector<std::string> lines;
    lines.push_back(first->file_name + ": " + std::to_string(count) +
                    (count == 1 ? " face" : " faces"));
    lines.push_back("  " + describe_face(*first));
    for (int index = 1; index < std::min(count, MOST_FACES_LOOKED_AT); ++index) {
        Result<FontSource> other = open_other_face(*first, index);
        lines.push_back("  " +
                        (other ? describe_face(*other)
                               : "face " + std::to_string(index) + ": " + other.problem().why));
    }
    if (count > MOST_FACES_LOOKED_AT)
        lines.push_back("  and " + std::to_string(count - MOST_FACES_LOOKED_AT) +
                        " more, reached with --face");
    return lines;
}

Result<FileSizes> font_file_sizes(const std::string& path) {
    Result<FontSource> first = open_font_source(path, 0);
    if (!first) return std::move(first).problem();
    FileSizes sizes;
    if (first->kind == SourceKind::outline) {
        sizes.outline = true;
        return sizes;
    }
    for (int index = 0; index < std::min(first->face_count, MOST_FACES_LOOKED_AT); ++index) {
        const Result<FontSource> other = open_other_face(*first, index);
        if (!other || other->kind == SourceKind::outline) continue;
        for (int height : source_strikes(*other))
            if (height >= 1) sizes.strikes.push_back(height);
    }
    std::sort(sizes.strikes.begin(), sizes.strikes.end());
    sizes.strikes.erase(std::unique(sizes.strikes.begin(), sizes.strikes.end()),
                        sizes.strikes.end());
    return sizes;
}
