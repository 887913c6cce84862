#include "imaging/graphics_library.h"

#include <dlfcn.h>

#include <cstdio>

#include "imaging/magick_functions.h"

// The library's header renames its functions (InitializeMagick is
// GmInitializeMagick in the library): the name is expanded before it
// becomes the symbol's text.
#define CAPTION_SYMBOL_TEXT(name) #name
#define CAPTION_SYMBOL(name) CAPTION_SYMBOL_TEXT(name)

namespace {

// Signal handlers stay the program's own.
constexpr unsigned LIBRARY_OPTIONS = MAGICK_OPT_NO_SIGNAL_HANDER;

// The library tells its warnings and errors to a handler, which by default
// prints them: every failure reaches the user in this program's words
// instead, through the Problem of the step that failed.
void say_nothing(ExceptionType, const char*, const char*) {}
void say_on_standard_error(ExceptionType, const char* reason, const char* description) {
    std::fprintf(stderr, "caption: picture library: %s%s%s%s\n", reason ? reason : "",
                 description ? " (" : "", description ? description : "", description ? ")" : "");
}

std::vector<unsigned char> make_srgb_profile(const MagickFunctions& found) {
    std::vector<unsigned char> bytes;
    cmsHPROFILE profile = found.cmsCreate_sRGBProfile();
    if (!profile) return bytes;
    cmsUInt32Number size = 0;
    if (found.cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!found.cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    found.cmsCloseProfile(profile);
    return bytes;
}

}   // namespace

GraphicsLibrary::GraphicsLibrary(std::string soname) : soname_(std::move(soname)) {}

GraphicsLibrary::~GraphicsLibrary() = default;

std::string GraphicsLibrary::default_soname() { return CAPTION_GRAPHICSMAGICK_SONAME; }

Result<const MagickFunctions*> GraphicsLibrary::functions() {
    if (functions_) return functions_.get();
    if (failure_) return *failure_;
    const auto fail = [&](std::string why) -> Result<const MagickFunctions*> {
        failure_ = Problem{"cannot load the picture library", soname_, std::move(why)};
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
        return *failure_;
    };
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return fail(dlerror());
    auto found = std::make_unique<MagickFunctions>();
#define CAPTION_MAGICK_LOAD(name)                                                                \
    found->name = reinterpret_cast<decltype(found->name)>(dlsym(handle_, CAPTION_SYMBOL(name))); \
    if (!found->name) return fail(std::string("no function ") + CAPTION_SYMBOL(name));
    CAPTION_MAGICK_FUNCTIONS(CAPTION_MAGICK_LOAD)
    CAPTION_COLOUR_FUNCTIONS(CAPTION_MAGICK_LOAD)
#undef CAPTION_MAGICK_LOAD

    ExceptionInfo exception;
    found->GetExceptionInfo(&exception);
    const bool started =
        found->InitializeMagickEx(nullptr, LIBRARY_OPTIONS, &exception) == MagickPass;
    std::string why = exception.reason ? exception.reason : "it did not start";
    found->DestroyExceptionInfo(&exception);
    if (!started) return fail(why);
    found->verbose = verbose_;
    found->SetWarningHandler(verbose_ ? say_on_standard_error : say_nothing);
    found->SetErrorHandler(verbose_ ? say_on_standard_error : say_nothing);
    found->srgb_profile = make_srgb_profile(*found);
    if (found->srgb_profile.empty())
        return fail("no sRGB colour profile from its colour management");

    using namespace picture_limits;
    // The program checks a picture's size before the library decodes it,
    // and says why in its own words; these are the library's own backstop.
    found->SetMagickResourceLimit(WidthResource, MAX_SIDE);
    found->SetMagickResourceLimit(HeightResource, MAX_SIDE);
    found->SetMagickResourceLimit(PixelsResource, MAX_SIDE * MAX_SIDE);
    found->SetMagickResourceLimit(MemoryResource, MAX_MEMORY_BYTES);
    // Pixels stay in memory: no temporary files, no mapped disk space.
    found->SetMagickResourceLimit(DiskResource, 0);
    found->SetMagickResourceLimit(MapResource, 0);
    found->SetMagickResourceLimit(ReadResource, static_cast<int64_t>(MAX_FILE_BYTES));
    // One thread: the work is small once a JPEG is decoded at a reduced
    // scale, and worker threads that wait by spinning cost more than they
    // save on a busy machine.
    found->SetMagickResourceLimit(ThreadsResource, 1);
    functions_ = std::move(found);
    return functions_.get();
}
