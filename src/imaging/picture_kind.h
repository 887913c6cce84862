// The kinds of picture file the program opens, in one table: how each is
// told by its first bytes (a file's name may say otherwise), its name, the
// extensions its files have (for the selectors' patterns and the save), its
// MIME types (for the desktop entry), which reader opens it and whether a
// save writes it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class PictureKind { pcx, png, gif, bmp, jpeg, tiff, webp };

// Which decoder opens a kind: the PCX coder (a 320x200 picture), the plain
// indexed PNG reader, then the picture library; or the library alone.
enum class PictureReader { pcx_coder, png_reader, library };

struct PictureKindEntry {
    PictureKind kind;
    const char* name;   // as the picture library knows it
    bool (*signature)(std::span<const uint8_t> head);
    // Extensions as a selector pattern's alternatives ("jp*g"); the first
    // is the one a save adds.
    const char* extensions;
    const char* mime_types;   // separated by ';'
    PictureReader reader;
    bool writable;
};

// How many leading bytes identify_picture looks at, at most.
constexpr size_t PICTURE_SIGNATURE_BYTES = 18;

// Every kind, in the order the selectors list them.
std::span<const PictureKindEntry> picture_kinds();
const PictureKindEntry& picture_kind_entry(PictureKind kind);

// The kind the file's first bytes announce, or none when they announce no
// kind this program opens.
std::optional<PictureKind> identify_picture(std::span<const uint8_t> head);

// The kind's usual name ("PNG", "JPEG"), as the picture library knows it.
const char* picture_kind_name(PictureKind kind);

// A selector pattern listing the files of every kind ("*.@(pcx|png|...)"),
// or of the kinds a save writes.
std::string picture_pattern(bool writable_only);

// The kind a save writes for a file name, by its extension in either case:
// none for a name whose extension is no writable kind's.
std::optional<PictureKind> saved_kind(const char* name);

// Every kind's MIME types, each once, each followed by ';' as a desktop
// entry lists them.
std::string picture_mime_types();
