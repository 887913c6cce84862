// Dialog placement, the stack of saved screen areas behind open dialogs, and
// the open, run and close sequence every modal dialog goes through.
#pragma once
#include <cstdint>

#include "dialog/dialog_state.h"
#include "dialog/form.h"

struct ObjectNode;

int centre_form(ObjectNode* tree, int16_t* out_x, int16_t* out_y, int16_t* out_w, int16_t* out_h);
// Frame modes: up to 1 saves the area behind the box, above 1 restores it.
constexpr int FRAME_SAVE = 0;
constexpr int FRAME_RESTORE = 3;
// A save that gets no pixels (no memory, an empty area) still pushes an entry,
// and one made with all entries in use is counted in overflow, so that the
// matching restore pops it without touching the screen. A restore on an empty
// stack does nothing.
int form_frame(int mode, int a, int b, int c, int d, int16_t x, int16_t y, int16_t w, int16_t h);

// A modal dialog while it is open: the tree centred on the screen, the area
// behind it saved and the tree drawn; the area is put back when it closes.
class OpenDialog {
public:
    explicit OpenDialog(ObjectNode* tree);
    ~OpenDialog();
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

    int16_t x = 0, y = 0, w = 0, h = 0;   // the tree's root on the screen
};

// A slot of a shared tree (a text pointer, a buffer size) set for one call
// and given its own value back when the call ends, so that a later redraw or
// edit of the tree reaches nothing that is gone.
template <typename T>
class Lent {
public:
    Lent(T& borrowed, T value) : slot(borrowed), own(borrowed) { slot = value; }
    ~Lent() { slot = own; }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

private:
    T& slot;
    T own;
};

// Opens the tree as a modal dialog, runs it as a form from the edit field
// start (with the fill, if one is given), and closes it. Returns the object
// that ended the form, deselected.
int16_t run_dialog(ObjectNode* tree, int16_t start, const FormFill& fill = {});

// The owner of the dialog layer's state (DialogState: the save stack behind
// open dialogs, the edit cursor, the form's wheel routine and close target,
// the installed menu bar and the screen saved under it), which it points
// dialog_state at while it lives: made, the stack is empty and no bar is
// installed; gone, every saved buffer is freed. The program keeps one from
// start-up to shut-down; each test makes a fresh one. Making a second while
// one lives is a programmer's error, stopped at once.
class Dialogs {
public:
    Dialogs();
    ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

private:
    DialogState state_;
};
