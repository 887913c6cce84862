// PCX pictures: the reader on a file's bytes (header check, run-length rows,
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
#include "fuzz_app.h"
#include "fuzz_support.h"

namespace {

// Writes the picture out and reads it back: pixels, palette and header
// must be what they were.
void check_round_trip(Editor& editor) {
    const auto header = editor.picture.header;
    const auto pixels = editor.picture.pixels;
    const auto palette = editor.picture.palette;
    char* written = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&written, &length);
    FUZZ_CHECK(out != nullptr);
    write_picture(editor.picture, out);
    FUZZ_CHECK(std::fclose(out) == 0);
    editor.picture.pixels.fill(0);
    FUZZ_CHECK(read_picture(editor.picture, {reinterpret_cast<uint8_t*>(written), length}).ok());
    std::free(written);
    FUZZ_CHECK(editor.picture.pixels == pixels);
    FUZZ_CHECK(editor.picture.header == header);
    // The writer keeps file entries 0..239; the rest of the palette is not written.
    FUZZ_CHECK(std::memcmp(editor.picture.palette.data(), palette.data(), 720) == 0);
}

void load_through_editor(Editor& editor, const char* path) {
    std::snprintf(editor.folders.picture_name, sizeof editor.folders.picture_name, "%s", path);
    scripted({}, [&editor] { load_picture(editor); });
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<Editor> owner = fuzz_begin_editor();
    Editor& editor = *owner;
    if (size > 0) {
        const Result<void> read = read_picture(editor.picture, {data, size});
        if (read) {
            FUZZ_CHECK(check_pcx_header(editor.picture.header).ok());
            check_round_trip(editor);
        }
    }
    MemoryFile file({data, size});
    load_through_editor(editor, file.path());
    if (size == 0 || data[0] != PCX_MAKER) {
        load_through_editor(editor, "/proc/self/mem");   // opens, but reading it fails
        load_through_editor(editor, "/");
    }
    return 0;
}
