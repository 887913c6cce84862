// The picture library's functions, looked up by name in the library that
// GraphicsLibrary opens; only the imaging code includes this header, as the
// library's own header brings many names of its own.
#pragma once
#include <lcms2.h>
#include <magick/api.h>

#include <vector>

// Each function the imaging code calls, with the type its header declares.
#define CAPTION_MAGICK_FUNCTIONS(X) \
    X(InitializeMagickEx)           \
    X(SetMagickResourceLimit)       \
    X(SetWarningHandler)            \
    X(SetErrorHandler)              \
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
    X(ResizeImage)                  \
    X(ScaleImage)                   \
    X(GetImageProfile)              \
    X(ProfileImage)                 \
    X(TransformColorspace)          \
    X(AutoOrientImage)              \
    X(GetImagePixels)               \
    X(SyncImagePixels)

// The colour management the library converts colour profiles with (Little
// CMS), a library it brings along: found through the library's handle.
#define CAPTION_COLOUR_FUNCTIONS(X) \
    X(cmsCreate_sRGBProfile)        \
    X(cmsSaveProfileToMem)          \
    X(cmsOpenProfileFromMem)        \
    X(cmsGetColorSpace)             \
    X(cmsCreateTransform)           \
    X(cmsDoTransform)               \
    X(cmsDeleteTransform)           \
    X(cmsCloseProfile)

struct MagickFunctions {
#define CAPTION_MAGICK_MEMBER(name) decltype(&::name) name = nullptr;
    CAPTION_MAGICK_FUNCTIONS(CAPTION_MAGICK_MEMBER)
    CAPTION_COLOUR_FUNCTIONS(CAPTION_MAGICK_MEMBER)
#undef CAPTION_MAGICK_MEMBER
    // The sRGB colour profile that pictures with a profile of their own are
    // converted to, made by the colour management.
    std::vector<unsigned char> srgb_profile;
    // Whether the library's warnings reach standard error (a verbose run).
    bool verbose = false;
};
