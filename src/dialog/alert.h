// Alert boxes built from a spec string "[icon][line|line][button|button]".
#pragma once

// Returns the number (1 to 3) of the button chosen.
int show_alert(int default_button, const char* spec);
int show_error_code(int code);
int show_message(const char* text);
