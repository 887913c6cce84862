#include "imaging/png_writer.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <vector>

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
    // Made in memory and written in one go: a failed write is then the
    // stream's own, which the file module reports with the system's reason
    // ("No space left on device"), where libpng's stdio writer would have
    // said only "Write Error".
    std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = png.size();
    const bool made = png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(),
                                                0, palette.data()) != 0;
    png_image_free(&image);
    if (!made) return Problem{"cannot write PNG", "", image.message};
    std::fwrite(png.data(), 1, size, file);
    return {};
}
