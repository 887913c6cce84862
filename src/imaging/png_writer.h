// The picture as a PNG file: 8-bit palette indices into its 240 colours
// and 16 entries after them, the same entries the editor's palette holds,
// so every reader shows the colour the editor shows at every pixel.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>

#include "device/problem.h"
#include "imaging/indexed_picture.h"

constexpr int PNG_ENTRIES = 256;
// The colours of the indices past the picture's 240 (red, green, blue): a
// PCX file's pixels may use them, and the editor shows its system colours
// there. Black where the caller gives none.
using ColoursPast = std::array<uint8_t, 3 * (PNG_ENTRIES - INDEXED_COLOURS)>;

// Writes the whole file to file (for write_file's FileWriter). A write that
// fails shows on the stream (ferror, errno) for the caller to report.
Result<void> write_png(std::FILE* file, const IndexedPicture& picture,
                       const ColoursPast& past = {});
