#include "device/utf8.h"

namespace {

constexpr char32_t LAST_CHARACTER = 0x10FFFF;
constexpr unsigned CONTINUATION_MARK = 0x80, CONTINUATION_MASK = 0xC0, CONTINUATION_BITS = 0x3F;

// Per sequence length 1 to 4: the lead byte's mark, the mask that finds it,
// and the least character the length may hold (a smaller one is overlong).
struct Lead {
    unsigned mark, mask;
    char32_t least;
};
constexpr Lead LEADS[] = {
    {0x00, 0x80, 0}, {0xC0, 0xE0, 0x80}, {0xE0, 0xF0, 0x800}, {0xF0, 0xF8, 0x10000}};

}   // namespace

std::optional<char32_t> next_utf8(std::string_view text, size_t& at) {
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    while (length < std::size(LEADS) && (lead & LEADS[length].mask) != LEADS[length].mark) ++length;
    if (length == std::size(LEADS) || text.size() - at <= length) return std::nullopt;
    char32_t character = lead & ~LEADS[length].mask & 0xFFu;
    for (size_t i = 1; i <= length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & CONTINUATION_MASK) != CONTINUATION_MARK) return std::nullopt;
        character = character << 6 | (next & CONTINUATION_BITS);
    }
    if (character < LEADS[length].least || character > LAST_CHARACTER) return std::nullopt;
    at += length + 1;
    return character;
}

void append_utf8(std::string& out, unsigned char latin1) {
    if (latin1 < CONTINUATION_MARK) {
        out += static_cast<char>(latin1);
        return;
    }
    out += static_cast<char>(LEADS[1].mark | latin1 >> 6);
    out += static_cast<char>(CONTINUATION_MARK | (latin1 & CONTINUATION_BITS));
}

std::string latin1_for_screen(std::string_view utf8) {
    std::string shown;
    for (size_t at = 0; at < utf8.size();) {
        std::optional<char32_t> code = next_utf8(utf8, at);
        // A byte that is not UTF-8 is taken as Latin-1, as names written
        // by older systems are.
        if (!code) code = static_cast<unsigned char>(utf8[at++]);
        shown += is_printable_latin1(*code) ? static_cast<char>(*code) : STAND_IN;
    }
    return shown;
}
