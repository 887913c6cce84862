// The picture library's functions, looked up by name in the library that
// GraphicsLibrary opens; only the imaging code includes this header, as the
// library's own header brings many names of its own.
#pragma once
#include <magick/api.h>

// Each function the imaging code calls, with the type its header declares.
#define CAPTION_MAGICK_FUNCTIONS(X) \
    X(InitializeMagickEx)           \
    X(SetMagickResourceLimit)       \
    X(GetExceptionInfo)             \
    X(DestroyExceptionInfo)         \
    X(CloneImageInfo)               \
    X(DestroyImageInfo)             \
    X(CloneString)                  \
    X(BlobToImage)                  \
    X(PingBlob)                     \
    X(DestroyImage)                 \
    X(DestroyImageList)             \
    X(CloneImage)                   \
    X(DispatchImage)                \
    X(AcquireImagePixels)           \
    X(AccessImmutableIndexes)       \
    X(SetImage)                     \
    X(CompositeImage)               \
    X(CropImage)                    \
    X(ResizeImage)

struct MagickFunctions {
#define CAPTION_MAGICK_MEMBER(name) decltype(&::name) name = nullptr;
    CAPTION_MAGICK_FUNCTIONS(CAPTION_MAGICK_MEMBER)
#undef CAPTION_MAGICK_MEMBER
};
