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

}   // namespace
