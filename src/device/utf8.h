// UTF-8, read and written in one place: text given on a command line, the
// caption recipe's text, PSF fonts' Unicode tables and the file names the
// screen shows are read here, and Latin-1 characters written here.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character at text[at], moving at past it; nullopt, at unmoved, where
// the bytes there are not UTF-8: a lone continuation byte, a sequence cut
// short or broken, an overlong form or a code beyond U+10FFFF.
std::optional<char32_t> next_utf8(std::string_view text, size_t& at);

// Appends a Latin-1 character (code 0 to 255) as UTF-8.
void append_utf8(std::string& out, unsigned char latin1);

// The characters the screen's fonts hold: printable Latin-1.
constexpr bool is_printable_latin1(char32_t code) {
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}
// What the screen shows in place of a character its fonts lack.
constexpr char STAND_IN = '?';

// UTF-8 text, such as a file name, as the screen shows it: one Latin-1 byte
// a character, STAND_IN for each character that is not printable Latin-1; a
// byte that is not UTF-8 is taken as a Latin-1 character of its own.
// Measure what it returns, not the bytes given.
std::string latin1_for_screen(std::string_view utf8);
