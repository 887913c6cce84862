// PCX pictures: the reader on an open file (header check, run-length rows,
// palette), the writer and reader again on what it accepted (the same
// picture must come back), and the editor's picture load with its screen
// refresh or its alert, through a path. Inputs that are no picture also try
// a file that opens but fails to read, and a directory.
//
// Input: the picture file itself (so that picture files are seeds as they are).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/pcx.h"
#include "app/startup.h"
#include "fuzz_app.h"
#include "fuzz_support.h"

namespace {

constexpr uint8_t ZSOFT = 10;

// Writes the picture out and reads it back: picture, palette and header
// must be what they were.
void check_round_trip() {
    const auto header = pcx_header;
    const auto pixels = picture;
    const auto palette = pcx_palette;
    char* written = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&written, &length);
    FUZZ_CHECK(out != nullptr);
    write_picture(out);
    FUZZ_CHECK(std::fclose(out) == 0);
    std::FILE* in = fmemopen(written, length, "rb");
    FUZZ_CHECK(in != nullptr);
    picture.fill(0);
    FUZZ_CHECK(read_picture(in) == nullptr);
    std::fclose(in);
    std::free(written);
    FUZZ_CHECK(picture == pixels);
    FUZZ_CHECK(pcx_header == header);
    // The writer keeps file entries 0..239; the rest of the palette is not written.
    FUZZ_CHECK(std::memcmp(pcx_palette.data(), palette.data(), 720) == 0);
}

void load_through_editor(const char* path) {
    std::snprintf(picture_name, sizeof picture_name, "%s", path);
    scripted({}, [] { load_picture(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_editor();
    if (size > 0) {
        std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        FUZZ_CHECK(f != nullptr);
        const char* reason = read_picture(f);
        std::fclose(f);
        if (!reason) {
            FUZZ_CHECK(check_pcx_header(pcx_header) == nullptr);
            check_round_trip();
        }
    }
    MemoryFile file({data, size});
    load_through_editor(file.path());
    if (size == 0 || data[0] != ZSOFT) {
        load_through_editor("/proc/self/mem");   // opens, but reading it fails
        load_through_editor("/");
    }
    return 0;
}
