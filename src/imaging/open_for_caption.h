// A picture file opened to be captioned, the one way the editor and the
// headless stamp open it: a 320x200 PCX picture as the PCX coder reads it,
// any other kind (or a PCX picture using the palette entries the screen keeps
// for its own colours) through the picture library, as it is when it fits,
// else brought in as the caller chooses.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "device/problem.h"
#include "imaging/import.h"
#include "imaging/pcx_coder.h"

struct CaptionPicture {
    PcxHeader header{};   // as a PCX file held it, or a fresh one
    // The file's palette indices: below 240, except that a PCX file cut
    // short reads its missing pixels as 255.
    std::array<uint8_t, PCX_WIDTH * PCX_HEIGHT> pixels{};
    std::array<uint8_t, PCX_KEPT_PALETTE_SIZE> palette{};
    // False for a PCX file too short to hold a palette: the caller keeps
    // the palette it had.
    bool has_palette = true;
    PictureKind kind = PictureKind::pcx;
    // What the file held when the picture was changed on its way in (another
    // size or fewer colours); none when it opened as it is.
    std::optional<PictureFacts> brought_from;
    // A save over the file it came from keeps every pixel: a PCX or PNG
    // opened as it is.
    bool keeps_source = false;
};

// Asked for a picture that must be brought in: Fit or Fill, or none to
// give up opening it.
using FramingChoice = std::function<std::optional<Framing>(const ForeignPicture&)>;

// Opens the bytes of the file name (which serves the Problem): the picture,
// none when the choice gave up, or a Problem saying why it cannot be opened
// or brought in. A PCX picture the library cannot open or bring in stays as
// the PCX coder read it.
Result<std::optional<CaptionPicture>> open_for_caption(GraphicsLibrary& library,
                                                       const std::string& name,
                                                       std::span<const uint8_t> bytes,
                                                       const FramingChoice& choose);

// The picture as the imaging layer holds it, for the PNG writer: its 240
// palette entries, pixels as they are.
IndexedPicture indexed_of(const CaptionPicture& picture);
