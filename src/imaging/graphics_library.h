// The picture library (GraphicsMagick), opened the first time a picture
// needs it: linked at start, its forty-odd libraries would add a tenth of a
// second and several megabytes to every start-up. The object opens the
// library, starts it and sets its limits; its functions are reached through
// magick_functions.h by the imaging code alone. Once opened, the library
// stays for the rest of the process: its state is the process's own (a
// second object finds it started), and unloading it from under the worker
// threads it starts is not safe.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "device/problem.h"

struct MagickFunctions;

// What a picture may cost the library, so that a small file that declares a
// huge picture (a decompression bomb) is refused before it is decoded.
namespace picture_limits {
constexpr int64_t MAX_SIDE = 20000;                        // pixels across or down
constexpr int64_t MAX_PIXELS = 32'000'000;                 // decoded pixels of one picture
constexpr int64_t MAX_MEMORY_BYTES = int64_t{512} << 20;   // the library's pixel memory
constexpr size_t MAX_FILE_BYTES = 128u << 20;              // the file itself
}   // namespace picture_limits

class GraphicsLibrary {
public:
    // soname: the library to open; the installed one by default.
    explicit GraphicsLibrary(std::string soname = default_soname());
    ~GraphicsLibrary();
    GraphicsLibrary(const GraphicsLibrary&) = delete;
    GraphicsLibrary& operator=(const GraphicsLibrary&) = delete;

    // The library's functions, opened and limited on the first call; a
    // library that cannot be opened is the same Problem on every call.
    Result<const MagickFunctions*> functions();

    static std::string default_soname();

private:
    std::string soname_;
    void* handle_ = nullptr;
    std::unique_ptr<MagickFunctions> functions_;
    std::optional<Problem> failure_;
};
