/*
 * Reads a PNG from memory through libpng, but only the plain indexed kind the header describes;
 * anything else returns none so the caller can try the picture library. read_plain_indexed_png
 * checks the signature, then read_into feeds libpng from a MemoryReader, refuses a picture of
 * another size, colour type or palette after reading only its header, and unpacks the rows in
 * place. The caller finally refuses any index past the palette.
 */
#include "imaging/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace {

constexpr int PNG_SIGNATURE_BYTES = 8;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// libpng's pull callback. A request beyond what remains raises a libpng error, which fail turns
// into the long jump back into read_into, so a truncated file reads as none and nothing is read
// past the buffer.
void read_from_memory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "cut short");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// Warnings and errors are not printed: a PNG this reader refuses goes to the
// picture library, which gives the reason.
void quiet(png_structp, png_const_charp) {}
// An error handler must not return to libpng; png_longjmp lands at read_into's setjmp, which then
// cleans up and returns false.
void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng reports errors by a long jump back here: nothing in this function
// has a destructor to skip.
bool read_into(MemoryReader* reader, PlainIndexedPng* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, reader, read_from_memory);
    png_read_info(png, info);
    png_colorp palette = nullptr;
    int entries = 0;
    // The && chain stops at the first failure, so png_get_PLTE runs only for a palette picture of
    // the right size without transparency; 1 to 256 entries keeps the palette copy inside its
    // 256-slot array.
    const bool plain = png_get_image_width(png, info) == INDEXED_WIDTH &&
                       png_get_image_height(png, info) == INDEXED_HEIGHT &&
                       png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
                       !png_get_valid(png, info, PNG_INFO_tRNS) &&
                       png_get_PLTE(png, info, &palette, &entries) == PNG_INFO_PLTE &&
                       entries > 0 && entries <= 256;
    if (!plain) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Packing spreads 1, 2 or 4-bit indices to one byte each and interlace handling lets one
    // png_read_image call assemble an interlaced file; png_read_update_info applies both before
    // any row is read.
    png_set_packing(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->entries = entries;
    for (int e = 0; e < entries; ++e)
        out->palette[static_cast<size_t>(e)] = {palette[e].red, palette[e].green, palette[e].blue};
    // Row pointers aim straight into out->indexes, INDEXED_WIDTH bytes apart, so the decode fills
    // the result in place.
    png_bytep rows[INDEXED_HEIGHT];
    for (int y = 0; y < INDEXED_HEIGHT; ++y) rows[y] = out->indexes.data() + y * INDEXED_WIDTH;
    png_read_image(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}   // namespace

std::optional<PlainIndexedPng> read_plain_indexed_png(std::span<const uint8_t> bytes) {
    if (bytes.size() < PNG_SIGNATURE_BYTES ||
        png_sig_cmp(bytes.data(), 0, PNG_SIGNATURE_BYTES) != 0)
        return std::nullopt;
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    std::optional<PlainIndexedPng> picture(std::in_place);
    if (!read_into(&reader, &*picture)) return std::nullopt;
    // With 16 palette entries this is 15, and any index of 16 or more refuses the picture; 256
    // entries give 255, which no byte exceeds.
    const auto entries = static_cast<uint8_t>(picture->entries - 1);
    if (std::any_of(picture->indexes.begin(), picture->indexes.end(),
                    [&](uint8_t i) { return i > entries; }))
        return std::nullopt;
    return picture;
}
