// Pictures of other kinds in the editor: the question that asks how to
// bring in one that does not fit as it is, and the PNG form a save writes.
#pragma once
#include <optional>
#include <string>

#include "app/pcx.h"
#include "imaging/import.h"
#include "imaging/png_writer.h"

struct Editor;

// The alert that says what bringing the picture in changes and offers Fit,
// Fill and Cancel: none when the user cancelled.
std::optional<Framing> ask_framing(Editor& editor, const char* name, const ForeignPicture& foreign);

// That alert's spec: the picture's name as the alert shows it, what it is,
// where room allows what it becomes, and what Fit and Fill do.
std::string bring_in_question(const char* shown_name, const PictureFacts& facts);

// The question a save over the existing file name asks, with Cancel the
// default: "[2][<name>|exists. Replace it?][Replace|Cancel]", and for a
// picture brought in, first what its file was and what the save holds:
// "photo.jpg|is 4000x3000, true colour;|saved as 320x200, 240 colours.|".
// ask_to_replace asks it; true for Replace.
std::string replace_question(const char* name, const std::optional<BroughtFrom>& from);
bool ask_to_replace(const char* name, const std::optional<BroughtFrom>& from);

// The editor's picture as the imaging layer holds it, for the PNG writer: a
// pixel in system colour k (a PCX file may hold such pixels) is index 240 + k.
IndexedPicture indexed_of(const Picture& picture);
// The colours the editor shows at indices 240 to 255 of indexed_of: the
// system colours, as the screen has them now.
ColoursPast system_colours_past();
