// The one UTF-8 reader: what it takes, where it stops, what it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device/utf8.h"

namespace {

TEST(Utf8, ReadsEachLengthAndRefusesWhatIsNotUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<char32_t> character;   // the first one, or a refusal
        size_t length;                       // bytes read: none on a refusal
    };
    const Case cases[] = {
        {"ASCII", "A!", U'A', 1},
        {"two bytes", "\xC3\xA9x", U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"the last character", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"beyond the last character", "\xF4\x90\x80\x80", std::nullopt, 0},
        {"a lone continuation byte", "\x80", std::nullopt, 0},
        {"a lead byte no sequence has", "\xF8\x88\x80\x80\x80", std::nullopt, 0},
        {"cut short", "\xE2\x82", std::nullopt, 0},
        {"broken by ASCII",
         "\xC3"
         "A",
         std::nullopt, 0},
        {"overlong two bytes", "\xC1\xBF", std::nullopt, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", std::nullopt, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt, 0},
        {"nothing", "", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t at = 0;
        EXPECT_EQ(next_utf8(c.bytes, at), c.character);
        EXPECT_EQ(at, c.length);
    }
}

// Every Latin-1 character is written in as few bytes as UTF-8 takes and
// read back as itself.
TEST(Utf8, LatinOneCharactersGoThereAndBack) {
    std::string text;
    for (int code = 0; code <= 255; ++code) append_utf8(text, static_cast<unsigned char>(code));
    EXPECT_EQ(text.size(), 128u + 2 * 128u);
    size_t at = 0;
    for (int code = 0; code <= 255; ++code) EXPECT_EQ(next_utf8(text, at), char32_t(code));
    EXPECT_EQ(at, text.size());
}

// A file name as the screen's Latin-1 fonts show it: a character each, a
// stand-in for what they lack; a byte that is not UTF-8 as Latin-1.
TEST(Utf8, NamesAreShownInLatinOneWithAStandInForTheRest) {
    const struct {
        const char* name;
        std::string utf8, shown;
    } cases[] = {
        {"ASCII", "lake.pcx", "lake.pcx"},
        {"Latin-1 letters", "caf\xC3\xA9 \xC3\x85s.pcx", "caf\xE9 \xC5s.pcx"},
        {"beyond Latin-1", "\xE6\x97\xA5\xE6\x9C\xAC.png", "??.png"},
        {"four bytes", "\xF0\x9F\x98\x80!", "?!"},
        {"control codes", "a\tb\xC2\x85", "a?b?"},
        {"a name in Latin-1", "caf\xE9.pcx", "caf\xE9.pcx"},
        {"cut short at the end", "ab\xE2\x82", "ab\xE2?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(latin1_for_screen(c.utf8), c.shown);
    }
}

}   // namespace
