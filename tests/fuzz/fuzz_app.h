// For the targets that go through the editor: what start-up provides and the
// editor's modules (panels, picture, caption line, editor) at their start
// values, the caption font 1.
#pragma once

void fuzz_begin_editor();
