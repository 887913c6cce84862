// Alert strings: parsing, layout, drawing and the modal run on the built-in
// alert tree, driven by the input's script; then the same text as a plain
// message.
//
// Input: script, the default button (1 byte), the alert string (to the
// first zero or the end).
#include "dialog/alert.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const auto script = in.script();
    const int default_button = in.byte() % 5;
    const std::string spec = in.string();
    fuzz_begin();
    scripted(script, [&] {
        const int chosen = show_alert(default_button, spec.c_str());
        FUZZ_CHECK(chosen >= 1 && chosen <= 3);
    });
    scripted(script, [&] { show_message(spec.c_str()); });
    return 0;
}
