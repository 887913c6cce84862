/*
 * Tells picture files apart by their first bytes and answers every question about a kind from one
 * table, KINDS. Each row pairs a kind with its signature test, library name, extension
 * alternatives, MIME types, reader and whether a save writes it. identify_picture runs the tests
 * in table order, while picture_pattern, saved_kind and picture_mime_types build their strings by
 * walking the same rows, so a row's fields must suit both a selector pattern and an extglob match.
 */
#include "imaging/picture_kind.h"

#include <fnmatch.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "device/files.h"
#include "imaging/pcx_coder.h"

namespace {

using namespace std::string_view_literals;

// True when the signature's bytes stand in head from offset at; a head too short for at plus the
// signature is a mismatch rather than a read past its end. Each char is compared as an unsigned
// byte, so signature bytes above 0x7F match even where char is signed.
bool starts_with(std::span<const uint8_t> head, std::string_view signature, size_t at = 0) {
    return head.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(),
                      head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// A ZSoft header: its maker byte, a known version, no or run-length coding
// and a depth of 1, 2, 4 or 8 bits a plane.
bool is_pcx(std::span<const uint8_t> head) {
    constexpr std::array<uint8_t, 5> VERSIONS{0, 2, 3, 4, 5};
    constexpr std::array<uint8_t, 4> DEPTHS{1, 2, 4, 8};
    // Four bytes decide: maker, version, coding and depth; a coding byte above 1 refuses the file.
    return head.size() >= 4 && head[0] == PCX_MAKER &&
           std::find(VERSIONS.begin(), VERSIONS.end(), head[1]) != VERSIONS.end() && head[2] <= 1 &&
           std::find(DEPTHS.begin(), DEPTHS.end(), head[3]) != DEPTHS.end();
}

// "BM" and the size of a known kind of information header after it.
bool is_bmp(std::span<const uint8_t> head) {
    constexpr std::array<uint32_t, 7> INFO_SIZES{12, 40, 52, 56, 64, 108, 124};
    constexpr size_t INFO_AT = 14;
    // The information header's size is the 32-bit value at offset 14, so a head needs 18 bytes to
    // be told a BMP, which is PICTURE_SIGNATURE_BYTES; a shorter head is refused, not read past.
    if (!starts_with(head, "BM") || head.size() < INFO_AT + 4) return false;
    const uint32_t info = read_le32(head.data() + INFO_AT);
    return std::find(INFO_SIZES.begin(), INFO_SIZES.end(), info) != INFO_SIZES.end();
}

bool is_png(std::span<const uint8_t> head) { return starts_with(head, "\x89PNG\r\n\x1a\n"sv); }
bool is_gif(std::span<const uint8_t> head) {
    return starts_with(head, "GIF87a"sv) || starts_with(head, "GIF89a"sv);
}
bool is_jpeg(std::span<const uint8_t> head) { return starts_with(head, "\xff\xd8\xff"sv); }
bool is_tiff(std::span<const uint8_t> head) {
    // The two TIFF byte orders, little-endian and big-endian.
    return starts_with(head, "II*\0"sv) || starts_with(head, "MM\0*"sv);
}
bool is_webp(std::span<const uint8_t> head) {
    // A RIFF container names its kind at offset 8, after the size field, so both checks are
    // needed: a RIFF of another kind fails the second.
    return starts_with(head, "RIFF"sv) && starts_with(head, "WEBP"sv, 8);
}

// Every signature begins with a byte of its own, so the order in which they
// are tried does not matter.
// clang-format off
constexpr std::array<PictureKindEntry, 7> KINDS{{
    // kind              name    signature extensions  MIME types                            reader                        writable
    {PictureKind::pcx,  "PCX",  is_pcx,   "pcx",      "image/x-pcx;image/vnd.zbrush.pcx",  PictureReader::pcx_coder,  true},
    {PictureKind::png,  "PNG",  is_png,   "png",      "image/png",                          PictureReader::png_reader, true},
    {PictureKind::gif,  "GIF",  is_gif,   "gif",      "image/gif",                          PictureReader::library,    false},
    {PictureKind::bmp,  "BMP",  is_bmp,   "bmp",      "image/bmp;image/x-bmp",              PictureReader::library,    false},
    {PictureKind::jpeg, "JPEG", is_jpeg,  "jp*g",     "image/jpeg",                         PictureReader::library,    false},
    {PictureKind::tiff, "TIFF", is_tiff,  "tif*",     "image/tiff",                         PictureReader::library,    false},
    {PictureKind::webp, "WEBP", is_webp,  "webp",     "image/webp",                         PictureReader::library,    false},
}};
// clang-format on

}   // namespace

std::span<const PictureKindEntry> picture_kinds() { return KINDS; }

// A kind missing from KINDS falls back to the first row, PCX, so the returned reference always
// points into the table.
const PictureKindEntry& picture_kind_entry(PictureKind kind) {
    for (const PictureKindEntry& entry : KINDS)
        if (entry.kind == kind) return entry;
    return KINDS[0];
}

// The first matching test in table order wins; a head shorter than a test needs simply fails that
// test.
std::optional<PictureKind> identify_picture(std::span<const uint8_t> head) {
    for (const PictureKindEntry& entry : KINDS)
        if (entry.signature(head)) return entry.kind;
    return std::nullopt;
}

const char* picture_kind_name(PictureKind kind) { return picture_kind_entry(kind).name; }

std::string picture_pattern(bool writable_only) {
    std::string pattern = "*.@(";
    for (const PictureKindEntry& entry : KINDS)
        if (entry.writable || !writable_only)
            pattern += std::string(pattern.back() == '(' ? "" : "|") + entry.extensions;
    return pattern + ")";
}

std::optional<PictureKind> saved_kind(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return std::nullopt;
    // Only the text after the last dot is matched, each writable row's alternatives wrapped as an
    // extglob group with case folded: "Picture.PNG" yields png, "a.jpg" none since JPEG is not
    // writable, and a name without a dot none.
    for (const PictureKindEntry& entry : KINDS)
        if (entry.writable && fnmatch((std::string("@(") + entry.extensions + ")").c_str(), dot + 1,
                                      FNM_CASEFOLD | FNM_EXTMATCH) == 0)
            return entry.kind;
    return std::nullopt;
}

std::string picture_mime_types() {
    std::string types;
    // PNG adds "image/png;", and a row of two types keeps its inner ';' and gains a trailing one.
    for (const PictureKindEntry& entry : KINDS) types += std::string(entry.mime_types) + ";";
    return types;
}
