#include "imaging/png_writer.h"

#include <png.h>

Result<void> write_png(std::FILE* file, const IndexedPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = INDEXED_WIDTH;
    image.height = INDEXED_HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    // All 240 entries, used or not, so that each index keeps its colour and
    // the writer keeps 8 bits a pixel.
    image.colormap_entries = INDEXED_COLOURS;
    const bool written = png_image_write_to_stdio(&image, file, 0, picture.pixels.data(), 0,
                                                  picture.palette.data()) != 0;
    png_image_free(&image);
    if (!written) return Problem{"cannot write PNG", "", image.message};
    return {};
}
