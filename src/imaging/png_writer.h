// The picture as a PNG file: 8-bit palette indices into its 240 colours
// (and 16 black entries after them), the same entries the editor's palette
// holds, so every reader shows the colour the editor shows at every pixel.
#pragma once
#include <cstdio>

#include "device/problem.h"
#include "imaging/indexed_picture.h"

// Writes the whole file to file (for write_file's FileWriter).
Result<void> write_png(std::FILE* file, const IndexedPicture& picture);
