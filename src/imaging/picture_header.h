// The size a PNG or JPEG file declares, read from its header alone, so that
// a picture too large to open is refused before any decoder sees it (a
// JPEG decoder may need memory for the whole picture before it reports the
// size: a progressive JPEG keeps all its coefficients).
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture_kind.h"

struct DeclaredSize {
    int64_t width = 0, height = 0;
    // A progressive JPEG is decoded from all its coefficients at full size,
    // whatever the scale: two bytes a sample, each component at its own
    // sampling. 0 for other pictures.
    double coefficient_bytes_per_pixel = 0;
};

// The size declared in bytes, a file of kind; none when the kind is not PNG
// or JPEG, or its header is damaged or missing.
std::optional<DeclaredSize> declared_size(PictureKind kind, std::span<const uint8_t> bytes);

// Whether a JPEG carries Adobe's marker (APP14) before its first scan: the
// CMYK samples of one that does are stored inverted, as Adobe's programs
// write them; those of one that does not are plain, as libjpeg writes them.
bool has_adobe_marker(std::span<const uint8_t> jpeg);
