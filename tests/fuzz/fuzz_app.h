// For the targets that go through the editor: what start-up provides and a
// fresh editor, the caption font 1.
#pragma once
#include <memory>

#include "app/editor.h"

std::unique_ptr<Editor> fuzz_begin_editor();
