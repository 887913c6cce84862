#include "imaging/png_writer.h"

#include <png.h>

#include <algorithm>
#include <array>

Result<void> write_png(std::FILE* file, const IndexedPicture& picture, const ColoursPast& past) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = INDEXED_WIDTH;
    image.height = INDEXED_HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    // Every entry, used or not, so that each index keeps its colour and the
    // writer keeps 8 bits a pixel; no index is out of the palette.
    std::array<uint8_t, 3 * PNG_ENTRIES> palette{};
    std::copy(past.begin(), past.end(),
              std::copy(picture.palette.begin(), picture.palette.end(), palette.begin()));
    image.colormap_entries = PNG_ENTRIES;
    const bool written =
        png_image_write_to_stdio(&image, file, 0, picture.pixels.data(), 0, palette.data()) != 0;
    png_image_free(&image);
    if (!written) return Problem{"cannot write PNG", "", image.message};
    return {};
}
