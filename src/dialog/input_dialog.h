// Modal input of one line of text or of a number, in the built-in input tree.
#pragma once

// Returns a newly allocated copy of the text entered (free it with free).
char* input_string(int max_len, const char* prompt, const char* initial, const char* title);
int input_number(int max_len, const char* prompt, int value, const char* title);
