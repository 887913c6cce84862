// Pictures of other kinds in the editor: the question that asks how to
// bring in one that does not fit as it is, and the PNG form a save writes.
#pragma once
#include <optional>

#include "app/pcx.h"
#include "imaging/import.h"

struct Editor;

// The alert that says what bringing the picture in changes and offers Fit,
// Fill and Cancel: none when the user cancelled.
std::optional<Framing> ask_framing(Editor& editor, const char* name, const ForeignPicture& foreign);

// The editor's picture as the imaging layer holds it, for the PNG writer.
IndexedPicture indexed_of(const Picture& picture);
