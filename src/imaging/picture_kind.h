// The kinds of picture file the program opens, told apart by their first
// bytes alone: a file's name may say otherwise.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

enum class PictureKind { pcx, png, gif, bmp, jpeg, tiff, webp };

// How many leading bytes identify_picture looks at, at most.
constexpr size_t PICTURE_SIGNATURE_BYTES = 18;

// The kind the file's first bytes announce, or none when they announce no
// kind this program opens.
std::optional<PictureKind> identify_picture(std::span<const uint8_t> head);

// The kind's usual name ("PNG", "JPEG"), as the picture library knows it.
const char* picture_kind_name(PictureKind kind);
