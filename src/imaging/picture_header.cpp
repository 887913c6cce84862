#include "imaging/picture_header.h"

#include <algorithm>
#include <string_view>

namespace {

uint32_t big_endian(std::span<const uint8_t> bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
    return value;
}

// PNG: the signature, then the IHDR chunk's width and height.
std::optional<DeclaredSize> png_size(std::span<const uint8_t> bytes) {
    constexpr size_t IHDR_AT = 8, SIZE_AT = 16, SIZE_END = 24;
    if (bytes.size() < SIZE_END ||
        !std::equal(bytes.begin() + IHDR_AT + 4, bytes.begin() + SIZE_AT, std::begin("IHDR")))
        return std::nullopt;
    return DeclaredSize{big_endian(bytes, SIZE_AT, 4), big_endian(bytes, SIZE_AT + 4, 4), 0};
}

constexpr uint8_t JPEG_MARKER = 0xFF;

// Calls visit(marker, body, length) for each segment after the start of
// image, body at the byte after its length field and length as the field
// says (the field's two bytes included), while visit returns true and up to
// a segment that is damaged or cut short.
template <class Visit>
void walk_jpeg_segments(std::span<const uint8_t> bytes, Visit visit) {
    size_t at = 2;   // past the start of image
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != JPEG_MARKER) return;
        const uint8_t marker = bytes[at + 1];
        if (marker == JPEG_MARKER) {   // fill byte
            ++at;
            continue;
        }
        const size_t length = big_endian(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size()) return;
        if (!visit(marker, at + 4, length)) return;
        at += 2 + length;
    }
}

// JPEG: the segments after the start of image up to the first frame header
// (SOF0 to SOF15, less the markers that share their range).
std::optional<DeclaredSize> jpeg_size(std::span<const uint8_t> bytes) {
    constexpr uint8_t SOF0 = 0xC0, SOF15 = 0xCF, DHT = 0xC4, JPG = 0xC8, DAC = 0xCC;
    constexpr uint8_t PROGRESSIVE[] = {0xC2, 0xC6, 0xCA, 0xCE};
    constexpr size_t MOST_COMPONENTS = 4;
    std::optional<DeclaredSize> size;
    walk_jpeg_segments(bytes, [&](uint8_t marker, size_t body, size_t length) {
        const bool frame =
            marker >= SOF0 && marker <= SOF15 && marker != DHT && marker != JPG && marker != DAC;
        if (!frame) return true;
        // length, precision, height, width, components, then 3 bytes each.
        if (length < 8) return false;
        const size_t components = bytes[body + 5];
        if (components == 0 || components > MOST_COMPONENTS || length < 8 + 3 * components)
            return false;
        size = DeclaredSize{big_endian(bytes, body + 3, 2), big_endian(bytes, body + 1, 2), 0};
        if (std::find(std::begin(PROGRESSIVE), std::end(PROGRESSIVE), marker) ==
            std::end(PROGRESSIVE))
            return false;
        int most_h = 1, most_v = 1;
        for (size_t c = 0; c < components; ++c) {
            const uint8_t factors = bytes[body + 7 + 3 * c];
            most_h = std::max(most_h, factors >> 4);
            most_v = std::max(most_v, factors & 0xF);
        }
        double samples = 0;
        for (size_t c = 0; c < components; ++c) {
            const uint8_t factors = bytes[body + 7 + 3 * c];
            samples += static_cast<double>(std::max(1, factors >> 4) * std::max(1, factors & 0xF)) /
                       (most_h * most_v);
        }
        size->coefficient_bytes_per_pixel = 2 * samples;
        return false;
    });
    return size;
}

}   // namespace

std::optional<DeclaredSize> declared_size(PictureKind kind, std::span<const uint8_t> bytes) {
    switch (kind) {
    case PictureKind::png: return png_size(bytes);
    case PictureKind::jpeg: return jpeg_size(bytes);
    default: return std::nullopt;
    }
}

bool has_adobe_marker(std::span<const uint8_t> jpeg) {
    constexpr uint8_t APP14 = 0xEE, START_OF_SCAN = 0xDA;
    constexpr std::string_view ADOBE = "Adobe";
    bool found = false;
    walk_jpeg_segments(jpeg, [&](uint8_t marker, size_t body, size_t length) {
        if (marker == START_OF_SCAN) return false;
        found = marker == APP14 && length - 2 >= ADOBE.size() &&
                std::equal(ADOBE.begin(), ADOBE.end(), jpeg.begin() + static_cast<long>(body));
        return !found;
    });
    return found;
}
