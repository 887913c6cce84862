// caption_bring_in IN OUT.png: opens IN as the program does and writes it,
// brought in by Fit when it does not open as it is, as an indexed PNG. A
// process of its own, so that the bench can measure its peak memory.
#include <cstdio>
#include <memory>
#include <variant>

#include "device/file_io.h"
#include "imaging/import.h"
#include "imaging/png_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: caption_bring_in IN OUT.png\n", stderr);
        return 2;
    }
    auto bytes = read_file(argv[1], picture_limits::MAX_FILE_BYTES);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.problem().message().c_str());
        return 1;
    }
    GraphicsLibrary library;
    auto opened = open_picture(library, argv[1], *bytes);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.problem().message().c_str());
        return 1;
    }
    IndexedPicture picture;
    if (const auto* foreign = std::get_if<ForeignPicture>(&*opened)) {
        auto brought = bring_in(library, *foreign, Framing::fit);
        if (!brought) {
            std::fprintf(stderr, "%s\n", brought.problem().message().c_str());
            return 1;
        }
        picture = *brought;
    } else {
        picture = std::get<IndexedPicture>(*opened);
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(argv[2], "wb"),
                                                              std::fclose);
    if (!out || !write_png(out.get(), picture)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
}
