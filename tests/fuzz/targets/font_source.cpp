// Any font file through the font maker's whole conversion, FreeType's
// formats included: listing its faces and making a font at a size, range,
// face, hinting and spacing the input chooses. What is made must be a font
// the editor's font list takes, draws and holds on its caption line; a
// refusal must say why. Run by
// tools/fuzz.sh with a one-second time-out: no input may take longer.
//
// Input: size, first code, last code, face and hinting (low 3 bits the
// hinting, the rest the face), spacing (signed); then the font file.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "fontmaker/convert.h"
#include "fontmaker/font_sizes.h"
#include "fuzz_support.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"

namespace {

constexpr std::array<Hinting, 5> HINTINGS = {Hinting::by_size, Hinting::auto_hinter, Hinting::font,
                                             Hinting::light, Hinting::none};
constexpr int OPTION_BYTES = 5;

void draw_made_font(const std::vector<uint8_t>& bytes) {
    FUZZ_CHECK(bytes.size() <= LARGEST_FONT_FILE);
    // Load Font's reader takes every font the font maker makes.
    FUZZ_CHECK(font_image_of(bytes, "made").ok());
    std::unique_ptr<uint8_t[]> image(new uint8_t[bytes.size()]);
    std::memcpy(image.get(), bytes.data(), bytes.size());
    const int16_t n = add_font(gfx->current_handle, image.get(), bytes.size());
    FUZZ_CHECK(n >= 0);
    // And the editor's caption line holds it: the font maker shares that rule.
    FUZZ_CHECK(listed_font(n).strike_rows() <= TALLEST_FONT_ROWS);
    select_font(gfx->current_handle, n);
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    draw_text(gfx->current_handle, 0, 40, all.c_str());
    clear_font_list();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    ConvertOptions options;
    options.size = input.byte();
    options.size_given = options.size != 0;
    if (!options.size_given) options.size = DEFAULT_SIZE;
    options.first = input.byte();
    options.last = input.byte();
    if (options.last < options.first) std::swap(options.first, options.last);
    const uint8_t choice = input.byte();
    options.hinting = HINTINGS[(choice & 7) % HINTINGS.size()];
    options.face = (choice >> 3) == 0 ? ANY_FACE : (choice >> 3) - 1;
    options.spacing = std::clamp(static_cast<int>(static_cast<int8_t>(input.byte())), LEAST_SPACING,
                                 MOST_SPACING);
    options.name = "fuzz";
    if (size < OPTION_BYTES) return 0;

    fuzz_begin();
    MemoryFile file(input.rest());
    options.input = file.path();
    const Result<std::vector<std::string>> lines = list_faces(options.input);
    FUZZ_CHECK(!lines || !lines->empty());
    const Result<MadeFont> made = convert_font(options);
    FUZZ_CHECK(!made || !made->font.empty());
    if (made) draw_made_font(made->font);
    return 0;
}
