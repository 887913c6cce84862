// Pictures of other kinds in the editor: opening them through the imaging
// layer (asking how to bring in one that does not fit as it is), the fresh
// PCX header such a picture gets, and the PNG form a save writes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/pcx.h"
#include "imaging/import.h"

struct Editor;

// How a picture of another kind came in.
struct OtherPicture {
    IndexedPicture picture;
    PictureKind kind = PictureKind::pcx;
    bool brought_in = false;   // changed on its way in: another size or fewer colours
};

// Opens the bytes of the file name as they are, or, for a picture that must
// be brought in, after the alert that says what happens and offers Fit,
// Fill and Cancel: none when the user cancelled. A Problem says why the
// file cannot be opened or brought in.
Result<std::optional<OtherPicture>> open_other_picture(Editor& editor, const char* name,
                                                       std::span<const uint8_t> bytes);

// Puts the picture into the editor's buffers: pixels at the picture's
// screen colours, its palette, and a header of a 320x200 PCX.
void take_picture(Picture& into, const IndexedPicture& picture);

// The editor's picture as the imaging layer holds it, for the PNG writer.
IndexedPicture indexed_of(const Picture& picture);

// True when the name asks for a PNG file (".png", any case).
bool is_png_name(const char* name);
