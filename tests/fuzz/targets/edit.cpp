// Edit fields under scripted keys and presses: the input dialog with any
// prompt, initial text and length, and a form whose edit field (plain or
// scrolling) has any template, text, validation and buffer length, set up as
// a caller must (a buffer of `length` bytes, or one byte per placeholder and
// the zero when there is no length). Buffers are allocated at their exact
// size, so the sanitizers see any write past them.
//
// Input: script, then a kind byte (bit 0: scrolling field), max_len,
// validation and length bytes, then zero-separated prompt, initial text,
// title, field text and template.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dialog/draw.h"
#include "dialog/form.h"
#include "dialog/input_dialog.h"
#include "fuzz_support.h"
#include "tree/tree.h"

namespace {

constexpr uint8_t validations[] = {'9', 'A', 'X', 0};

// Root box, the field, an exit button.
void run_field_form(std::span<const uint8_t> script, bool scrolling, int16_t validation, int length,
                    const std::string& text, const std::string& templ) {
    const size_t placeholders = static_cast<size_t>(std::count(templ.begin(), templ.end(), '_'));
    const size_t buffer_size = length > 0 ? static_cast<size_t>(length) : placeholders + 1;
    std::unique_ptr<char[]> buffer(new char[buffer_size]);
    // A caller's text fills the buffer; with a length it may lack its zero.
    const size_t copied = std::min(text.size(), length > 0 ? buffer_size : buffer_size - 1);
    std::memset(buffer.get(), 0, buffer_size);
    std::memcpy(buffer.get(), text.data(), copied);
    std::unique_ptr<char[]> templ_copy(new char[templ.size() + 1]);
    std::memcpy(templ_copy.get(), templ.c_str(), templ.size() + 1);

    TextFieldInfo info{buffer.get(), templ_copy.get(), validation, static_cast<int16_t>(length)};
    char ok[] = "OK";
    ObjectNode tree[3];
    tree[0] = ObjectNode{-1, 1, 2, type_box, 0, 0x11, 0, 1, 0, {}, 100, 100, 400, 60};
    tree[1] =
        ObjectNode{2,   -1,   -1, static_cast<uint8_t>(scrolling ? type_scroll_edit : type_edit),
                   0,   0x01, 0,  0,
                   0,   {},   8,  8,
                   384, 8};
    tree[1].spec.field = &info;
    tree[2] = ObjectNode{0,    -1, -1, type_string, flag_exit | flag_default | flag_last,
                         0x11, 0,  1,  0,           {},
                         160,  40, 64, 12};
    tree[2].spec.string = ok;
    redraw_object(tree, 0, 8, 0, 0, 0, 0);
    scripted(script, [&] {
        const int16_t result = do_form(tree, 0);
        FUZZ_CHECK(result >= 0 && result <= 2);
    });
    FUZZ_CHECK(info.text == buffer.get() && info.templ == templ_copy.get());
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const auto script = in.script();
    const uint8_t kind = in.byte();
    const int max_len = in.byte();
    const int16_t validation = validations[in.byte() % std::size(validations)];
    const int length = in.byte();
    const std::string prompt = in.string(), initial = in.string(), title = in.string();
    const std::string text = in.string(), templ = in.string();
    fuzz_begin();

    scripted(script, [&] {
        char* result = input_string(max_len, prompt.c_str(), initial.c_str(), title.c_str());
        if (result) FUZZ_CHECK(std::strlen(result) < static_cast<size_t>(std::max(max_len, 1)));
        std::free(result);
    });
    scripted(script, [&] {
        input_number(max_len % 12, prompt.c_str(), static_cast<int>(kind) - 128, title.c_str());
    });
    run_field_form(script, kind & 1, validation, length, text, templ);
    return 0;
}
