// UTF-8, read and written in one place: text given on a command line, the
// caption recipe's text and PSF fonts' Unicode tables are read here, and
// Latin-1 characters written here.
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
