#include "imaging/import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "imaging/colour_reduction.h"
#include "imaging/magick_functions.h"
#include "imaging/picture_header.h"
#include "imaging/png_reader.h"

namespace {

// A JPEG is decoded at the smallest scale its coder offers that still holds
// this many times the pixels the picture is resampled to.
constexpr double JPEG_DECODE_MARGIN = 2.0;
// Colours counted beyond the palette's size are not counted further.
constexpr int64_t COUNT_LIMIT = INDEXED_COLOURS + 1;
constexpr int QUANTUM_PER_BYTE = 257;   // 16-bit samples: an 8-bit value v is v * 257

struct Exception {
    const MagickFunctions& gm;
    ExceptionInfo info;
    explicit Exception(const MagickFunctions& functions) : gm(functions) {
        gm.GetExceptionInfo(&info);
    }
    ~Exception() { gm.DestroyExceptionInfo(&info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;

    bool failed() const { return info.severity >= ErrorException; }
    // What failed, in this program's words: the library's own text names
    // its internals ("Backing store not supported", "see -limit Disk").
    std::string why(const char* otherwise) const {
        const auto is = [&](ExceptionType kind) { return info.severity % 100 == kind % 100; };
        if (!failed()) return otherwise;
        if (is(ResourceLimitError) || is(CacheError))
            return "it needs more memory than this program gives a picture";
        if (is(CorruptImageError) || is(CoderError) || is(BlobError))
            return "it is damaged or cut short";
        if (is(MissingDelegateError)) return "the picture library cannot read this variant of it";
        return otherwise;
    }
};

using ImageHandle = std::shared_ptr<Image>;

ImageHandle own(const MagickFunctions& gm, Image* image) {
    return ImageHandle(image, [destroy = gm.DestroyImageList](Image* i) {
        if (i) destroy(i);
    });
}

Problem cannot_open(const std::string& name, std::string why) {
    return {"cannot open", name, std::move(why)};
}

// Standard error led to nothing while it lives: some of the library's
// coders print their warnings there themselves, past its warning handler
// (one line for every repeated text chunk of a PNG).
class SilencedStandardError {
public:
    explicit SilencedStandardError(bool silence) {
        if (!silence) return;
        std::fflush(stderr);
        const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = nothing < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ >= 0) dup2(nothing, STDERR_FILENO);
        if (nothing >= 0) close(nothing);
    }
    ~SilencedStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    SilencedStandardError(const SilencedStandardError&) = delete;
    SilencedStandardError& operator=(const SilencedStandardError&) = delete;

private:
    int saved_ = -1;
};

// Decodes (or with ping, only reads the size of) the first frame, or with
// frames 0 every frame, with the coder of kind alone, so no other coder of
// the library ever sees the bytes.
Result<ImageHandle> decode(const MagickFunctions& gm, const std::string& name,
                           std::span<const uint8_t> bytes, PictureKind kind,
                           const std::string& size_hint, bool ping, unsigned long frames = 1) {
    std::unique_ptr<ImageInfo, void (*)(ImageInfo*)> info(gm.CloneImageInfo(nullptr),
                                                          gm.DestroyImageInfo);
    if (!info) return cannot_open(name, "out of memory");
    std::snprintf(info->magick, sizeof info->magick, "%s", picture_kind_name(kind));
    std::snprintf(info->filename, sizeof info->filename, "%s:", picture_kind_name(kind));
    info->affirm = MagickTrue;
    info->subimage = 0;
    info->subrange = frames;
    if (!size_hint.empty()) gm.CloneString(&info->size, size_hint.c_str());
    Exception exception(gm);
    const SilencedStandardError silenced(!gm.verbose);
    Image* image = (ping ? gm.PingBlob : gm.BlobToImage)(info.get(), bytes.data(), bytes.size(),
                                                         &exception.info);
    ImageHandle handle = own(gm, image);
    if (!image || exception.failed() || image->columns == 0 || image->rows == 0)
        return cannot_open(name, exception.why("it is damaged or cut short"));
    return handle;
}

uint8_t to_byte(Quantum q) {
    return static_cast<uint8_t>((q + QUANTUM_PER_BYTE / 2) / QUANTUM_PER_BYTE);
}
bool exact(const PixelPacket& p) {
    return p.red % QUANTUM_PER_BYTE == 0 && p.green % QUANTUM_PER_BYTE == 0 &&
           p.blue % QUANTUM_PER_BYTE == 0;
}
uint32_t rgb_key(const PixelPacket& p) {
    return static_cast<uint32_t>(to_byte(p.red)) << 16 |
           static_cast<uint32_t>(to_byte(p.green)) << 8 | to_byte(p.blue);
}
void set_entry(IndexedPicture& picture, int entry, const PixelPacket& p) {
    picture.palette[3 * entry] = to_byte(p.red);
    picture.palette[3 * entry + 1] = to_byte(p.green);
    picture.palette[3 * entry + 2] = to_byte(p.blue);
}

Rgb to_rgb(const PixelPacket& p) { return {to_byte(p.red), to_byte(p.green), to_byte(p.blue)}; }

// The picture of a palette whose used entries (at most 240 of them) are
// marked in used: entries below 240 stay where they are, the others move
// to the free entries in order.
template <class Index, class ColourOf>
IndexedPicture keep_entries(std::vector<bool> used, size_t entries, const Index* indexes,
                            ColourOf colour_of) {
    std::vector<int> entry_of(entries, -1);
    for (size_t e = 0; e < std::min<size_t>(entries, INDEXED_COLOURS); ++e)
        if (used[e]) entry_of[e] = static_cast<int>(e);
    used.resize(std::max<size_t>(entries, INDEXED_COLOURS));
    int free_entry = 0;
    for (size_t e = INDEXED_COLOURS; e < entries; ++e) {
        if (!used[e]) continue;
        while (used[static_cast<size_t>(free_entry)]) ++free_entry;
        used[static_cast<size_t>(free_entry)] = true;
        entry_of[e] = free_entry;
    }
    IndexedPicture picture;
    for (size_t e = 0; e < entries; ++e)
        if (entry_of[e] >= 0) {
            const Rgb colour = colour_of(e);
            std::copy(colour.begin(), colour.end(), picture.palette.begin() + 3 * entry_of[e]);
            picture.colours = std::max(picture.colours, entry_of[e] + 1);
        }
    for (size_t i = 0; i < INDEXED_PIXELS; ++i)
        picture.pixels[i] = static_cast<uint8_t>(entry_of[indexes[i]]);
    return picture;
}

// Looks at every pixel: the facts, and the picture itself when it opens as
// it is. A palette picture keeps its entries below 240 where they are.
struct Survey {
    PictureFacts facts;
    std::optional<IndexedPicture> lossless;
};

Result<Survey> survey(const MagickFunctions& gm, const std::string& name, const Image& image,
                      PictureKind kind) {
    Survey result;
    PictureFacts& facts = result.facts;
    facts.kind = kind;
    facts.width = static_cast<int64_t>(image.columns);
    facts.height = static_cast<int64_t>(image.rows);
    const size_t count = image.columns * image.rows;
    Exception exception(gm);
    const PixelPacket* pixels =
        gm.AcquireImagePixels(&image, 0, 0, image.columns, image.rows, &exception.info);
    if (!pixels) return cannot_open(name, exception.why("cannot read its pixels"));
    if (image.matte)
        facts.transparent = std::any_of(pixels, pixels + count, [](const PixelPacket& p) {
            return p.opacity != OpaqueOpacity;
        });
    const bool palette = image.storage_class == PseudoClass && image.colormap && image.colors > 0;
    const IndexPacket* indexes = palette ? gm.AccessImmutableIndexes(&image) : nullptr;
    facts.true_colour = !indexes;
    bool all_exact = true;
    if (indexes) {
        std::vector<bool> used(image.colors, false);
        for (size_t i = 0; i < count; ++i) {
            if (indexes[i] >= image.colors)
                return cannot_open(name, "a pixel names no palette entry");
            if (!used[indexes[i]]) {
                used[indexes[i]] = true;
                ++facts.colours;
                all_exact = all_exact && exact(image.colormap[indexes[i]]);
            }
        }
        const bool fits = facts.width == INDEXED_WIDTH && facts.height == INDEXED_HEIGHT &&
                          !facts.transparent && all_exact && facts.colours <= INDEXED_COLOURS;
        if (!fits) return result;
        result.lossless = keep_entries(std::move(used), image.colors, indexes,
                                       [&](size_t e) { return to_rgb(image.colormap[e]); });
        return result;
    }
    // Colours stored as such: a palette in the order they first appear,
    // while they fit.
    std::unordered_map<uint32_t, int> entry_of;
    for (size_t i = 0; i < count && facts.colours < COUNT_LIMIT; ++i) {
        all_exact = all_exact && exact(pixels[i]);
        if (entry_of.try_emplace(rgb_key(pixels[i]), static_cast<int>(entry_of.size())).second)
            ++facts.colours;
    }
    const bool fits = facts.width == INDEXED_WIDTH && facts.height == INDEXED_HEIGHT &&
                      !facts.transparent && all_exact && facts.colours <= INDEXED_COLOURS;
    if (!fits) return result;
    IndexedPicture& picture = result.lossless.emplace();
    picture.colours = static_cast<int>(facts.colours);
    for (size_t i = 0; i < count; ++i) {
        const int entry = entry_of.at(rgb_key(pixels[i]));
        picture.pixels[i] = static_cast<uint8_t>(entry);
        set_entry(picture, entry, pixels[i]);
    }
    return result;
}

// Whether profile describes sRGB, as near as 8-bit colours can tell: a
// picture that carries such a profile keeps its colours as they are, so a
// palette picture still opens pixel for pixel.
bool is_srgb(const MagickFunctions& gm, const unsigned char* profile, size_t length) {
    cmsHPROFILE own = gm.cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(length));
    if (!own) return false;
    cmsHPROFILE srgb = gm.cmsOpenProfileFromMem(
        gm.srgb_profile.data(), static_cast<cmsUInt32Number>(gm.srgb_profile.size()));
    bool same = false;
    if (srgb && gm.cmsGetColorSpace(own) == cmsSigRgbData) {
        constexpr int STEPS = 5;   // a 5x5x5 grid of the colour cube
        std::vector<uint16_t> in, out(3 * STEPS * STEPS * STEPS);
        for (int r = 0; r < STEPS; ++r)
            for (int g = 0; g < STEPS; ++g)
                for (int b = 0; b < STEPS; ++b)
                    for (int v : {r, g, b})
                        in.push_back(static_cast<uint16_t>(v * 65535 / (STEPS - 1)));
        if (cmsHTRANSFORM transform = gm.cmsCreateTransform(own, TYPE_RGB_16, srgb, TYPE_RGB_16,
                                                            INTENT_RELATIVE_COLORIMETRIC, 0)) {
            gm.cmsDoTransform(transform, in.data(), out.data(), STEPS * STEPS * STEPS);
            gm.cmsDeleteTransform(transform);
            same = std::equal(in.begin(), in.end(), out.begin(), [](uint16_t a, uint16_t b) {
                return std::abs(a - b) < QUANTUM_PER_BYTE / 2;
            });
        }
    }
    if (srgb) gm.cmsCloseProfile(srgb);
    gm.cmsCloseProfile(own);
    return same;
}

// Brings a decoded picture to sRGB: through the colour profile it carries
// (CMYK, a grey, a wider RGB), else CMYK by the plain formula.
Result<void> to_srgb(const MagickFunctions& gm, const std::string& name, Image& image) {
    size_t length = 0;
    const unsigned char* own = gm.GetImageProfile(&image, "ICM", &length);
    if (own && length > 0 && !is_srgb(gm, own, length)) {
        // The library copies the profile it is handed (the last argument).
        std::vector<unsigned char> srgb = gm.srgb_profile;
        if (!gm.ProfileImage(&image, "ICM", srgb.data(), srgb.size(), MagickTrue))
            return cannot_open(name, "its colour profile cannot be applied");
    }
    if (image.colorspace != RGBColorspace && !gm.TransformColorspace(&image, RGBColorspace))
        return cannot_open(name, "its colours cannot be made RGB");
    return {};
}

// The library reads every CMYK JPEG as Adobe's programs store one, its
// samples inverted; those of a JPEG without Adobe's marker are plain and
// are turned back, in place.
Result<void> plain_cmyk(const MagickFunctions& gm, const std::string& name, Image& image) {
    for (unsigned long y = 0; y < image.rows; ++y) {
        PixelPacket* row = gm.GetImagePixels(&image, 0, static_cast<long>(y), image.columns, 1);
        if (!row) return cannot_open(name, "cannot read its pixels");
        for (PixelPacket* p = row; p != row + image.columns; ++p)
            for (Quantum* ink : {&p->red, &p->green, &p->blue, &p->opacity})
                *ink = static_cast<Quantum>(MaxRGB - *ink);
        if (!gm.SyncImagePixels(&image)) return cannot_open(name, "cannot read its pixels");
    }
    return {};
}

// Whether the orientation a picture declares turns it a quarter (its rows
// become columns).
bool turns_quarter(OrientationType orientation) {
    return orientation >= LeftTopOrientation && orientation <= LeftBottomOrientation;
}

// The picture the right way up, as its orientation (EXIF or TIFF) says.
Result<ImageHandle> upright(const MagickFunctions& gm, const std::string& name, ImageHandle image) {
    if (image->orientation <= TopLeftOrientation || image->orientation > LeftBottomOrientation)
        return image;
    Exception exception(gm);
    ImageHandle turned =
        own(gm, gm.AutoOrientImage(image.get(), image->orientation, &exception.info));
    if (!turned) return cannot_open(name, "out of memory to turn it upright");
    turned->orientation = TopLeftOrientation;
    return turned;
}

// Shows transparency over black, in place: each colour weighed by its opacity.
Result<void> over_black(const MagickFunctions& gm, const std::string& name, Image& image) {
    for (unsigned long y = 0; y < image.rows; ++y) {
        PixelPacket* row = gm.GetImagePixels(&image, 0, static_cast<long>(y), image.columns, 1);
        if (!row) return cannot_open(name, "cannot read its pixels");
        for (PixelPacket* p = row; p != row + image.columns; ++p) {
            const unsigned alpha = MaxRGB - p->opacity;
            const auto weigh = [&](Quantum& q) {
                q = static_cast<Quantum>((static_cast<unsigned>(q) * alpha + MaxRGB / 2) / MaxRGB);
            };
            weigh(p->red);
            weigh(p->green);
            weigh(p->blue);
            p->opacity = OpaqueOpacity;
        }
        if (!gm.SyncImagePixels(&image)) return cannot_open(name, "cannot read its pixels");
    }
    image.matte = MagickFalse;
    return {};
}

// The picture's size against what the program opens: refused before its
// pixels are decoded, in megapixels the user knows from cameras.
Result<void> check_size(const std::string& name, PictureKind kind, const DeclaredSize& declared) {
    using namespace picture_limits;
    const int64_t width = declared.width, height = declared.height;
    int64_t most = kind == PictureKind::jpeg ? MAX_JPEG_PIXELS : MAX_PIXELS;
    const bool progressive = declared.coefficient_bytes_per_pixel > 0;
    if (progressive)
        most = std::min(
            most, static_cast<int64_t>(static_cast<double>(MAX_PROGRESSIVE_COEFFICIENT_BYTES) /
                                       declared.coefficient_bytes_per_pixel));
    const auto megapixels = [](int64_t pixels) {
        return std::to_string((pixels + 500'000) / 1'000'000) + " megapixels";
    };
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width > MAX_SIDE || height > MAX_SIDE)
        return cannot_open(
            name, size + " is too large: " + std::to_string(MAX_SIDE) + " pixels a side at most");
    if (width * height > most)
        return cannot_open(name, size + " (" + megapixels(width * height) + ") is too large: " +
                                     (progressive ? "progressive " : "") + picture_kind_name(kind) +
                                     " pictures " + (progressive ? "like it " : "") +
                                     "open up to " + megapixels(most));
    return {};
}

// length rounded, at least one pixel and at most most pixels.
unsigned long side(double length, unsigned long most) {
    return std::clamp(static_cast<unsigned long>(std::lround(length)), 1ul, most);
}

// The size a JPEG of width x height is decoded at: enough for either framing.
std::string jpeg_size_hint(int64_t width, int64_t height) {
    const double scale =
        std::max(static_cast<double>(INDEXED_WIDTH) / static_cast<double>(width),
                 static_cast<double>(INDEXED_HEIGHT) / static_cast<double>(height));
    if (scale * JPEG_DECODE_MARGIN >= 1.0) return {};
    const auto side = [&](int64_t full) {
        return static_cast<long>(std::ceil(static_cast<double>(full) * scale * JPEG_DECODE_MARGIN));
    };
    char hint[64];
    std::snprintf(hint, sizeof hint, "%ldx%ld", side(width), side(height));
    return hint;
}

}   // namespace

std::string describe_picture(const PictureFacts& facts) {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (facts.width != INDEXED_WIDTH || facts.height != INDEXED_HEIGHT)
        add(std::to_string(facts.width) + "x" + std::to_string(facts.height));
    if (facts.true_colour && facts.colours > INDEXED_COLOURS)
        add("true colour");
    else if (facts.colours > INDEXED_COLOURS)
        add(std::to_string(facts.colours) + " colours");
    if (facts.transparent) add("transparent");
    if (text.empty()) add("finer colours than 8 bits");
    if (facts.animated) add("animated");
    return text;
}

Result<OpenedPicture> open_picture(GraphicsLibrary& library, const std::string& name,
                                   std::span<const uint8_t> bytes) {
    const std::optional<PictureKind> kind =
        identify_picture(bytes.first(std::min(bytes.size(), PICTURE_SIGNATURE_BYTES)));
    if (!kind) return cannot_open(name, "not a picture of a kind this program opens");
    if (bytes.size() > picture_limits::MAX_FILE_BYTES) return cannot_open(name, "too large");
    if (*kind == PictureKind::png)
        if (auto plain = read_plain_indexed_png(bytes)) {
            const auto entries = static_cast<size_t>(plain->entries);
            std::vector<bool> used(entries, false);
            for (uint8_t i : plain->indexes) used[i] = true;
            if (std::count(used.begin(), used.end(), true) <= INDEXED_COLOURS)
                return OpenedPicture{keep_entries(std::move(used), entries, plain->indexes.data(),
                                                  [&](size_t e) { return plain->palette[e]; })};
        }
    auto functions = library.functions();
    if (!functions) return cannot_open(name, functions.problem().message());
    const MagickFunctions& gm = **functions;

    // The size the file declares, checked before anything is decoded: from
    // the header of a PNG or JPEG, else as the library reads it alone.
    std::optional<DeclaredSize> declared = declared_size(*kind, bytes);
    if (!declared && (*kind == PictureKind::png || *kind == PictureKind::jpeg))
        return cannot_open(name, "it is damaged or cut short");
    if (!declared) {
        auto header = decode(gm, name, bytes, *kind, {}, true);
        if (!header) return std::move(header).problem();
        declared = DeclaredSize{static_cast<int64_t>((*header)->columns),
                                static_cast<int64_t>((*header)->rows), 0};
    }
    if (auto fits = check_size(name, *kind, *declared); !fits) return std::move(fits).problem();
    const int64_t width = declared->width, height = declared->height;

    auto image = decode(gm, name, bytes, *kind,
                        *kind == PictureKind::jpeg ? jpeg_size_hint(width, height) : "", false);
    if (!image) return std::move(image).problem();
    if (*kind == PictureKind::jpeg && (*image)->colorspace == CMYKColorspace &&
        !has_adobe_marker(bytes))
        if (auto plain = plain_cmyk(gm, name, **image); !plain) return std::move(plain).problem();
    if (auto made = to_srgb(gm, name, **image); !made) return std::move(made).problem();
    const bool turned = turns_quarter((*image)->orientation);
    auto right_way = upright(gm, name, std::move(*image));
    if (!right_way) return std::move(right_way).problem();
    auto looked = survey(gm, name, **right_way, *kind);
    if (!looked) return std::move(looked).problem();
    if (looked->lossless) return OpenedPicture{*looked->lossless};
    PictureFacts facts = looked->facts;
    // The size the file holds, not the size it was decoded at, upright.
    facts.width = turned ? height : width;
    facts.height = turned ? width : height;
    if (*kind == PictureKind::gif) {
        // Every frame read for its size alone tells an animation.
        auto frames = decode(gm, name, bytes, *kind, {}, true, 0);
        facts.animated = frames && (*frames)->next;
    }
    if (facts.transparent)
        if (auto flat = over_black(gm, name, **right_way); !flat) return std::move(flat).problem();
    return OpenedPicture{ForeignPicture(facts, std::move(*right_way))};
}

Result<IndexedPicture> bring_in(GraphicsLibrary& library, const ForeignPicture& foreign,
                                Framing framing) {
    const auto fail = [](std::string why) {
        return Problem{"cannot bring in the picture", "", std::move(why)};
    };
    auto functions = library.functions();
    if (!functions) return functions.problem();
    const MagickFunctions& gm = **functions;
    const Image* source = static_cast<const Image*>(foreign.image());
    Exception exception(gm);

    const double width = static_cast<double>(source->columns),
                 height = static_cast<double>(source->rows);
    ImageHandle smaller, cropped;
    unsigned long out_width = INDEXED_WIDTH, out_height = INDEXED_HEIGHT;
    const bool wide = width * INDEXED_HEIGHT > height * INDEXED_WIDTH;
    // The scale at which the picture's part that is shown becomes 320x200.
    const double scale = framing == Framing::fill
                             ? (wide ? INDEXED_HEIGHT / height : INDEXED_WIDTH / width)
                             : std::min(INDEXED_WIDTH / width, INDEXED_HEIGHT / height);
    // A picture much larger than it is shown is first averaged down whole
    // to the scale a JPEG is decoded at: the Lanczos filter's cost grows
    // with the reduction (a 10000x10000 picture took 9 s, 4 s of it
    // processor time, where averaging first takes a fraction), and the
    // middle part that Fill keeps is then never copied at full size.
    if (scale * JPEG_DECODE_MARGIN < 1.0) {
        smaller =
            own(gm, gm.ScaleImage(source, side(width * scale * JPEG_DECODE_MARGIN, source->columns),
                                  side(height * scale * JPEG_DECODE_MARGIN, source->rows),
                                  &exception.info));
        if (!smaller) return fail(exception.why("out of memory"));
        source = smaller.get();
    }
    if (framing == Framing::fill) {
        // The middle part of the picture's shape 320:200, before resampling,
        // so that a very long picture is never enlarged whole.
        RectangleInfo part{source->columns, source->rows, 0, 0};
        const double columns = static_cast<double>(source->columns),
                     rows = static_cast<double>(source->rows);
        if (wide)
            part.width = side(rows * INDEXED_WIDTH / INDEXED_HEIGHT, source->columns);
        else
            part.height = side(columns * INDEXED_HEIGHT / INDEXED_WIDTH, source->rows);
        part.x = static_cast<long>((source->columns - part.width) / 2);
        part.y = static_cast<long>((source->rows - part.height) / 2);
        cropped = own(gm, gm.CropImage(source, &part, &exception.info));
        if (!cropped) return fail(exception.why("out of memory"));
        source = cropped.get();
    } else {
        out_width = side(width * scale, INDEXED_WIDTH);
        out_height = side(height * scale, INDEXED_HEIGHT);
    }
    ImageHandle resized =
        own(gm, gm.ResizeImage(source, out_width, out_height, LanczosFilter, 1.0, &exception.info));
    if (!resized) return fail(exception.why("out of memory"));
    std::vector<uint8_t> rgb(out_width * out_height * 3);
    if (!gm.DispatchImage(resized.get(), 0, 0, out_width, out_height, "RGB", CharPixel, rgb.data(),
                          &exception.info))
        return fail(exception.why("cannot read its pixels"));

    // Fit leaves a margin in black, palette entry 0; the picture's own
    // colours follow it, in an order that makes a run of entries a ramp.
    IndexedPicture picture;
    const bool margin = out_width < INDEXED_WIDTH || out_height < INDEXED_HEIGHT;
    const int first = margin ? 1 : 0;
    const Reduction reduced = reduce_colours(rgb, static_cast<int>(out_width),
                                             static_cast<int>(out_height), INDEXED_COLOURS - first);
    picture.colours = first + static_cast<int>(reduced.palette.size());
    for (size_t e = 0; e < reduced.palette.size(); ++e)
        std::copy(reduced.palette[e].begin(), reduced.palette[e].end(),
                  picture.palette.begin() + static_cast<long>(3 * (first + e)));
    const size_t left = (INDEXED_WIDTH - out_width) / 2, top = (INDEXED_HEIGHT - out_height) / 2;
    for (size_t y = 0; y < out_height; ++y)
        for (size_t x = 0; x < out_width; ++x)
            picture.pixels[(top + y) * INDEXED_WIDTH + left + x] =
                static_cast<uint8_t>(first + reduced.indices[y * out_width + x]);
    return picture;
}
