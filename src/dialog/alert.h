// Alert boxes built from a spec string "[icon][line|line][button|button]".
#pragma once
#include <cstddef>

// Characters of one alert line; longer lines are cut to it.
constexpr size_t ALERT_LINE_LENGTH = 32;   // the line buffers of the alert tree hold 33 bytes
constexpr size_t ALERT_MAX_LINES = 5;      // lines of one alert; more are dropped

// Returns the number (1 to 3) of the button chosen. Escape chooses the
// alert's Cancel: its last button when that is labelled "Cancel" or
// "Close", or its only button; other alerts wait for a button.
int show_alert(int default_button, const char* spec);
// The same under a title that says what the alert is about, in place of the
// icon's word; up to ALERT_TITLE_LENGTH characters are shown.
constexpr size_t ALERT_TITLE_LENGTH = 24;
int show_alert(int default_button, const char* spec, const char* title);
int show_error_code(int code);
int show_message(const char* text);
