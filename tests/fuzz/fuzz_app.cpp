/*
 * Starts each input afresh and returns an editor using font 1.
 */
#include "fuzz_app.h"

#include "fuzz_support.h"

std::unique_ptr<Editor> fuzz_begin_editor() {
    fuzz_begin();
    auto editor = std::make_unique<Editor>();
    choose_font(*editor, 1);
    return editor;
}
