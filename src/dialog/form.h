// The modal loop of every dialog: edit fields from the keyboard, Tab between
// them, the text beam over them, Enter for the default object and a button
// press on an exit object to end.
#pragma once
#include <cstdint>

struct ObjectNode;

// start: the edit field to activate first, or 0 for the tree's first one.
// Returns the index of the object that ended the form (left selected).
int16_t do_form(ObjectNode* tree, int16_t start);
// A text the dialog put in a field for the user (a pattern, say) rather than
// one the user is writing: while `field` is active and holds such a text
// (is_fill says which), the first character typed replaces it whole; any
// other key (Backspace, Escape, an arrow) edits it as usual, and after it
// the field is edited as usual. Ctrl+A makes any field's whole text such a
// text again, as a select-all would.
struct FormFill {
    int16_t field = -1;
    bool (*is_fill)(const char* text) = nullptr;
    // The object Escape ends the form with while no field is edited (an
    // alert's Cancel), or -1: Escape then does nothing there.
    int16_t escape = -1;
};
int16_t do_form(ObjectNode* tree, int16_t start, const FormFill& fill);
// While one is held, do_form hands every turn of the mouse wheel to its
// routine (notches, away from the user positive): a dialog with a list to
// scroll holds one while it runs. The previous routine comes back after.
class FormWheel {
public:
    explicit FormWheel(void (*scroll)(int notches));
    ~FormWheel();
    FormWheel(const FormWheel&) = delete;
    FormWheel& operator=(const FormWheel&) = delete;

private:
    void (*outer)(int);
};

// While one is held, a press of the window's close button ends do_form over
// `tree` as a press on `object` would (a dialog's Cancel); the request stays
// waiting for the program to take. Other forms run on until they are answered.
class FormClose {
public:
    FormClose(ObjectNode* tree, int16_t object);
    ~FormClose();
    FormClose(const FormClose&) = delete;
    FormClose& operator=(const FormClose&) = delete;

private:
    ObjectNode* outer_tree;
    int16_t outer_object;
};

// Makes field the active field; writes its maximum text length.
char* begin_edit(ObjectNode* field, int16_t* out_max);
