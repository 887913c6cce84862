// Pictures of every kind: the kind told from the first bytes, the library's
// decoding with its limits, the survey that opens a picture as it is or
// describes it, bringing it in both ways, and the PNG writer, whose file
// must open again as exactly the picture written.
//
// Input: the picture file itself.
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <vector>

#include "fuzz_support.h"
#include "imaging/import.h"
#include "imaging/png_writer.h"

namespace {

// Opened once for the whole run, as the program opens it once.
GraphicsLibrary& library() {
    static GraphicsLibrary opened;
    return opened;
}

void check_well_formed(const IndexedPicture& picture) {
    FUZZ_CHECK(picture.colours >= 1 && picture.colours <= INDEXED_COLOURS);
    for (uint8_t p : picture.pixels) FUZZ_CHECK(p < picture.colours);
}

void check_png_round_trip(const IndexedPicture& picture) {
    char* written = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&written, &length);
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(write_png(out, picture).ok());
    FUZZ_CHECK(std::fclose(out) == 0);
    const std::vector<uint8_t> bytes(written, written + length);
    std::free(written);
    auto again = open_picture(library(), "written.png", bytes);
    FUZZ_CHECK(again.ok() && std::holds_alternative<IndexedPicture>(*again));
    const auto& read = std::get<IndexedPicture>(*again);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            FUZZ_CHECK(read.palette[3 * read.pixels[i] + c] ==
                       picture.palette[3 * picture.pixels[i] + c]);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto opened = open_picture(library(), "fuzz", {data, size});
    if (!opened) {
        FUZZ_CHECK(opened.problem().what == "cannot open" && opened.problem().file == "fuzz");
        return 0;
    }
    if (const auto* picture = std::get_if<IndexedPicture>(&*opened)) {
        check_well_formed(*picture);
        check_png_round_trip(*picture);
        return 0;
    }
    const auto& foreign = std::get<ForeignPicture>(*opened);
    FUZZ_CHECK(!describe_picture(foreign.facts()).empty());
    for (Framing framing : {Framing::fit, Framing::fill}) {
        auto brought = bring_in(library(), foreign, framing);
        if (!brought) continue;
        check_well_formed(*brought);
        if (framing == Framing::fit) check_png_round_trip(*brought);
    }
    return 0;
}
