#include "imaging/picture_kind.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

bool starts_with(std::span<const uint8_t> head, std::string_view signature, size_t at = 0) {
    return head.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(),
                      head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// A ZSoft header: its maker byte, a known version, no or run-length coding
// and a depth of 1, 2, 4 or 8 bits a plane.
bool is_pcx(std::span<const uint8_t> head) {
    constexpr uint8_t ZSOFT = 10;
    constexpr std::array<uint8_t, 5> VERSIONS{0, 2, 3, 4, 5};
    constexpr std::array<uint8_t, 4> DEPTHS{1, 2, 4, 8};
    return head.size() >= 4 && head[0] == ZSOFT &&
           std::find(VERSIONS.begin(), VERSIONS.end(), head[1]) != VERSIONS.end() && head[2] <= 1 &&
           std::find(DEPTHS.begin(), DEPTHS.end(), head[3]) != DEPTHS.end();
}

// "BM" and the size of a known kind of information header after it.
bool is_bmp(std::span<const uint8_t> head) {
    constexpr std::array<uint32_t, 7> INFO_SIZES{12, 40, 52, 56, 64, 108, 124};
    constexpr size_t INFO_AT = 14;
    if (!starts_with(head, "BM") || head.size() < INFO_AT + 4) return false;
    const uint32_t info = static_cast<uint32_t>(head[INFO_AT]) |
                          static_cast<uint32_t>(head[INFO_AT + 1]) << 8 |
                          static_cast<uint32_t>(head[INFO_AT + 2]) << 16 |
                          static_cast<uint32_t>(head[INFO_AT + 3]) << 24;
    return std::find(INFO_SIZES.begin(), INFO_SIZES.end(), info) != INFO_SIZES.end();
}

}   // namespace

std::optional<PictureKind> identify_picture(std::span<const uint8_t> head) {
    using namespace std::string_view_literals;
    if (starts_with(head, "\x89PNG\r\n\x1a\n"sv)) return PictureKind::png;
    if (starts_with(head, "GIF87a"sv) || starts_with(head, "GIF89a"sv)) return PictureKind::gif;
    if (starts_with(head, "\xff\xd8\xff"sv)) return PictureKind::jpeg;
    if (starts_with(head, "II*\0"sv) || starts_with(head, "MM\0*"sv)) return PictureKind::tiff;
    if (starts_with(head, "RIFF"sv) && starts_with(head, "WEBP"sv, 8)) return PictureKind::webp;
    if (is_bmp(head)) return PictureKind::bmp;
    if (is_pcx(head)) return PictureKind::pcx;
    return std::nullopt;
}

const char* picture_kind_name(PictureKind kind) {
    switch (kind) {
    case PictureKind::pcx: return "PCX";
    case PictureKind::png: return "PNG";
    case PictureKind::gif: return "GIF";
    case PictureKind::bmp: return "BMP";
    case PictureKind::jpeg: return "JPEG";
    case PictureKind::tiff: return "TIFF";
    case PictureKind::webp: return "WEBP";
    }
    return "";
}
