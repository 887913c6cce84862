// Modal input of one line of text or of a number, in the built-in input tree.
#pragma once

// Returns a newly allocated copy of the text entered (free it with free).
char* input_string(int max_len, const char* prompt, const char* initial, const char* title);
int input_number(int max_len, const char* prompt, int value, const char* title);

// How the text a dialog opens with is taken: kept, the cursor after it for
// the user to add to; or offered, like a selected text, so that the first
// character typed replaces it whole (Backspace, Escape and the arrows edit
// it instead). An offered size of 16 answered by typing 24 is 24.
enum class Initial { kept, offered };
char* input_string(int max_len, const char* prompt, const char* initial, const char* title,
                   Initial how);
int input_number(int max_len, const char* prompt, int value, const char* title, Initial how);
