/*
 * Turns a file's bytes into a CaptionPicture. The PCX coder is tried first, and its reading is
 * kept without calling the picture library when it decodes and leaves the system entries alone.
 * Otherwise the library opens the bytes, and a picture that does not fit goes to the caller's
 * FramingChoice and then to bring_in. Where the library fails on bytes the PCX coder did decode,
 * that reading is returned in place of the Problem.
 */
#include "imaging/open_for_caption.h"

#include <algorithm>
#include <variant>

namespace {

// The byte that stands just before the 768-byte palette at a PCX file's end.
constexpr int PALETTE_MARK = 12;

// True when a PCX file's pixels use its palette entries 240 to 255, which
// the screen keeps for the system's colours: such a picture is brought in.
// A file cut short reads its missing pixels as entry 255, and has no
// palette at its end to give that entry a colour.
bool uses_system_entries(const PcxPicture& read, std::span<const uint8_t> bytes) {
    // This is stricter than decode_pcx's own test: it needs the header, the mark and the palette,
    // with the mark in place. A file failing it opens through the PCX coder as read.
    const bool has_palette = bytes.size() >= PCX_HEADER_SIZE + PCX_PALETTE_SIZE + 1 &&
                             bytes[bytes.size() - PCX_PALETTE_SIZE - 1] == PALETTE_MARK;
    return has_palette && std::any_of(read.pixels.begin(), read.pixels.end(),
                                      [](uint8_t p) { return p >= INDEXED_COLOURS; });
}

CaptionPicture from_pcx(const PcxPicture& read) {
    CaptionPicture picture;
    picture.header = read.header;
    picture.pixels = read.pixels;
    picture.palette = read.palette;
    picture.has_palette = read.has_palette;
    picture.keeps_source = true;
    return picture;
}

CaptionPicture from_indexed(const IndexedPicture& indexed, PictureKind kind,
                            std::optional<PictureFacts> brought_from) {
    CaptionPicture picture;
    picture.header = fresh_pcx_header();
    picture.pixels = indexed.pixels;
    picture.palette = indexed.palette;
    picture.kind = kind;
    // Only a picture that opened unchanged as PCX or PNG keeps its source; one brought in, or of
    // another kind, does not.
    picture.keeps_source = !brought_from && (kind == PictureKind::pcx || kind == PictureKind::png);
    picture.brought_from = brought_from;
    return picture;
}

}   // namespace

Result<std::optional<CaptionPicture>> open_for_caption(GraphicsLibrary& library,
                                                       const std::string& name,
                                                       std::span<const uint8_t> bytes,
                                                       const FramingChoice& choose) {
    std::optional<PcxPicture> as_pcx;
    if (!bytes.empty())
        if (Result<PcxPicture> read = decode_pcx(bytes)) as_pcx = *read;
    if (as_pcx && !uses_system_entries(*as_pcx, bytes))
        return std::optional<CaptionPicture>{from_pcx(*as_pcx)};

    const std::optional<PictureKind> kind =
        identify_picture(bytes.first(std::min(bytes.size(), PICTURE_SIGNATURE_BYTES)));
    Result<OpenedPicture> opened = open_picture(library, name, bytes);
    if (!opened) {
        // A PCX file using entries 240 to 255 that the library cannot open still opens, as the
        // coder read it.
        if (as_pcx) return std::optional<CaptionPicture>{from_pcx(*as_pcx)};
        return std::move(opened).problem();
    }
    if (const auto* as_it_is = std::get_if<IndexedPicture>(&*opened))
        return std::optional<CaptionPicture>{from_indexed(*as_it_is, *kind, std::nullopt)};
    const auto& foreign = std::get<ForeignPicture>(*opened);
    const std::optional<Framing> framing = choose(foreign);
    // Giving up is an empty result, not a Problem.
    if (!framing) return std::optional<CaptionPicture>{};
    Result<IndexedPicture> brought = bring_in(library, foreign, *framing);
    if (!brought) {
        if (as_pcx) return std::optional<CaptionPicture>{from_pcx(*as_pcx)};
        return std::move(brought).problem();
    }
    return std::optional<CaptionPicture>{from_indexed(*brought, *kind, foreign.facts())};
}

IndexedPicture indexed_of(const CaptionPicture& picture) {
    IndexedPicture indexed;
    indexed.pixels = picture.pixels;
    indexed.palette = picture.palette;
    // All 240 entries count as in use, whatever the pixels use; the PCX header and has_palette are
    // not carried over.
    indexed.colours = INDEXED_COLOURS;
    return indexed;
}
