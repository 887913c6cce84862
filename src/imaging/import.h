// Opening a picture file of any kind the picture library reads, as pure
// steps on the file's bytes: a 320x200 picture whose pixels use at most 240
// exact colours opens pixel for pixel; any other is described, and brought
// to 320x200 and 240 colours only when asked.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "device/problem.h"
#include "imaging/graphics_library.h"
#include "imaging/indexed_picture.h"
#include "imaging/picture_kind.h"

// What bringing a picture in would change.
struct PictureFacts {
    PictureKind kind = PictureKind::png;
    int64_t width = 0, height = 0;
    bool true_colour = false;   // colours stored as such, not as palette entries
    bool transparent = false;   // some pixel is not fully opaque
    int64_t colours = 0;        // distinct colours its pixels use, counted up to 241
    bool animated = false;      // more than one frame, of which only the first is kept
};

// The facts that make the picture need bringing in, for the question put
// to the user: "4000x3000, true colour", "256 colours, transparent",
// "100x50, animated".
std::string describe_picture(const PictureFacts& facts);

// A picture decoded but not yet brought in. It holds the library's copy of
// the picture, so it must not outlive the GraphicsLibrary that made it.
class ForeignPicture {
public:
    ForeignPicture(PictureFacts facts, std::shared_ptr<void> image)
        : facts_(facts), image_(std::move(image)) {}
    const PictureFacts& facts() const { return facts_; }
    // The library's picture, for bring_in.
    void* image() const { return image_.get(); }

private:
    PictureFacts facts_;
    std::shared_ptr<void> image_;
};

using OpenedPicture = std::variant<IndexedPicture, ForeignPicture>;

// Opens the picture in bytes (the file name serves the Problem): its kind
// from its first bytes, the first frame of an animation, brought to sRGB
// (CMYK, YCCK and colour profiles converted) and turned upright as its
// orientation says, before its facts are taken. Colours in the picture's
// own palette keep their entries where those are below 240; the rest take
// the free entries in order. A size past picture_limits is refused from
// the file's header, before anything is decoded. Problems: "cannot open",
// the name, and why in the program's words (not a kind it opens, its size
// and the limit, damaged, the library missing).
Result<OpenedPicture> open_picture(GraphicsLibrary& library, const std::string& name,
                                   std::span<const uint8_t> bytes);

// How the picture meets 320x200: Fit keeps the proportions and fills the
// margin with black, a palette entry of its own (entry 0); Fill keeps the
// proportions and cuts what overflows, evenly on both sides.
enum class Framing { fit, fill };

// Resamples with the Lanczos filter (transparency is shown over black) and
// reduces to 240 colours with error diffusion, the palette ordered so that
// neighbouring entries are alike (see order_for_runs).
Result<IndexedPicture> bring_in(GraphicsLibrary& library, const ForeignPicture& picture,
                                Framing framing);
