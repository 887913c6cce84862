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

// What a picture may cost, so that a small file that declares a huge
// picture (a decompression bomb) is refused before it is decoded. A JPEG is
// decoded at a reduced scale (an eighth a side at most), so it may declare
// more pixels than other kinds, whose pixels are all decoded: 100 million
// of them take 800 MB in the library (four 16-bit samples each).
namespace picture_limits {
constexpr int64_t MAX_SIDE = 65'500;               // pixels across or down (JPEG's own limit)
constexpr int64_t MAX_PIXELS = 100'000'000;        // pixels of a picture of other kinds
constexpr int64_t MAX_JPEG_PIXELS = 200'000'000;   // pixels a JPEG declares
// A progressive JPEG's coefficients, all held while it is decoded.
constexpr int64_t MAX_PROGRESSIVE_COEFFICIENT_BYTES = int64_t{640} << 20;
// The library's own memory limit, a backstop past the sizes above: a
// 100-megapixel picture's 800 MB and the resampling's working copies
// (about 850 MB at the peak, measured) must fit under it.
constexpr int64_t MAX_MEMORY_BYTES = int64_t{2048} << 20;
constexpr size_t MAX_FILE_BYTES = 128u << 20;   // the file itself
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

    // Whether the library's own warnings are printed on standard error
    // (they are not by default); takes effect when the library is opened.
    void set_verbose(bool verbose) { verbose_ = verbose; }

private:
    std::string soname_;
    void* handle_ = nullptr;
    std::unique_ptr<MagickFunctions> functions_;
    std::optional<Problem> failure_;
    bool verbose_ = false;
};
