// The palette: start contents, storing, matching with allocation, reading
// back, the used-entry count and what reaches the hardware.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "gfx/display.h"
#include "gfx/palette.h"
#include "support/fake_device.h"
#include "support/headless.h"

namespace {

class PaletteTest : public HeadlessTest {};

RGB hardware_entry(int index) {
    // Allegro's palette components are 6-bit, 0 to 63.
    PALETTE hardware;
    get_palette(hardware);
    return hardware[index];
}

Rgb8 entry(int index) {
    // Stored colours read back as their 6-bit value times four, for example 10, 20, 30 as 8, 20,
    // 28.
    Rgb8 c;
    get_colour(index, c.data());
    return c;
}

// 240 picture colours: entries 16 to 255 all hold this colour.
void fill_picture_colours(Rgb8 c) {
    std::vector<uint8_t> table;
    for (int i = 0; i < 240; ++i) table.insert(table.end(), c.begin(), c.end());
    // Fills entries 16 to 255, which raises the used count to 256.
    set_colours(16, 240, table.data());
}

TEST_F(PaletteTest, StartsWithTheSystemColoursAndNothingUsed) {
    workstation.emplace();
    // Nothing counts as used until the display or a test sets the count; HeadlessTest's own start
    // has 16 used, as the later tests show.
    EXPECT_EQ(colours_used(), 0);
    EXPECT_EQ(entry(0), (Rgb8{252, 252, 252}));
    EXPECT_EQ(entry(2), (Rgb8{252, 0, 0}));
    EXPECT_EQ(entry(8), (Rgb8{124, 124, 124}));
    EXPECT_EQ(entry(9), (Rgb8{64, 64, 64}));
    EXPECT_EQ(entry(15), (Rgb8{252, 124, 252}));
    EXPECT_EQ(entry(16), (Rgb8{0, 0, 0}));
    EXPECT_EQ(entry(255), (Rgb8{0, 0, 0}));
    EXPECT_EQ(gfx->system_colours[12], (Rgb8{127, 127, 255}));
    EXPECT_EQ(set_colours_used(256), 0) << "no reset value before the display opens";
}

struct MatchCase {
    const char* name;
    Rgb8 colour;
    int32_t index;
    int32_t used_after;
};

// In 640x480 with the 16 system colours in use.
const MatchCase match_cases[] = {
    {"white skips entry 0 and gets a new entry", {255, 255, 255}, 16, 17},
    {"exact red", {252, 0, 0}, 2, 16},
    {"red within the share distance", {255, 2, 1}, 2, 16},
    {"red at the share distance", {252, 4, 4}, 2, 16},   // 6-bit (62, 1, 1)
    {"red just past the share distance", {252, 8, 0}, 16, 17},
    {"black is entry 1", {3, 3, 3}, 1, 16},
    {"distance 9 from red gets a new entry", {255, 0, 12}, 16, 17},
};

TEST_F(PaletteTest, MatchingFindsOrAllocates) {
    for (const MatchCase& c : match_cases) {
        SCOPED_TRACE(c.name);
        // Resetting the count to 16 before every case makes each allocation land on entry 16.
        set_colours_used(16);
        EXPECT_EQ(set_colour(256, c.colour.data()), c.index);
        EXPECT_EQ(colours_used(), c.used_after);
    }
}

TEST_F(PaletteTest, AllocatedEntryIsFoundAgainButNotSentToTheHardware) {
    const Rgb8 white{255, 255, 255};
    const RGB before = hardware_entry(16);
    // The second call finds the entry the first allocated instead of allocating entry 17.
    EXPECT_EQ(set_colour(256, white.data()), 16);
    EXPECT_EQ(set_colour(256, white.data()), 16);
    EXPECT_EQ(colours_used(), 17);
    EXPECT_EQ(entry(16), (Rgb8{252, 252, 252}));
    // Allocating stores the entry but leaves the hardware alone until apply_palette sends it; 63
    // is white's 6-bit red.
    EXPECT_EQ(hardware_entry(16).r, before.r);
    apply_palette();
    EXPECT_EQ(hardware_entry(16).r, 63);
}

TEST_F(PaletteTest, FirstEntryWithinTheShareDistanceWinsOverANearerOne) {
    const Rgb8 near{44, 44, 40}, exact{40, 40, 40};   // 6-bit (11, 11, 10) and (10, 10, 10)
    set_colour(16, near.data());
    set_colour(17, exact.data());
    // The scan takes the first entry within the share distance, not the nearest one.
    EXPECT_EQ(set_colour(256, exact.data()), 16);
}

TEST_F(PaletteTest, FullPaletteReturnsTheNearestEntry) {
    fill_picture_colours({0, 0, 0});
    EXPECT_EQ(colours_used(), 256);
    const Rgb8 reddish{255, 0, 12};
    // With no free entry left, nothing is allocated and the nearest entry is returned instead.
    EXPECT_EQ(set_colour(256, reddish.data()), 2);
    EXPECT_EQ(colours_used(), 256);

    const Rgb8 nearer{252, 0, 20};   // 6-bit (63, 0, 5): distance 4 from (63, 0, 3)
    set_colour(100, nearer.data());
    set_colour(200, nearer.data());
    EXPECT_EQ(set_colour(256, reddish.data()), 100) << "lowest of two equally near entries";
}

TEST_F(PaletteTest, StoringRaisesTheUsedCount) {
    const Rgb8 c{10, 20, 30};
    // The used count becomes one past the highest stored index, and storing below it does not
    // lower it.
    EXPECT_EQ(set_colour(40, c.data()), 40);
    EXPECT_EQ(colours_used(), 41);
    EXPECT_EQ(set_colour(5, c.data()), 5);
    EXPECT_EQ(colours_used(), 41);
    EXPECT_EQ(entry(40), (Rgb8{8, 20, 28}));
}

TEST_F(PaletteTest, SetColoursStopsAtTheLastEntryAndApplies) {
    std::vector<uint8_t> table;
    for (int i = 0; i < 10; ++i) table.insert(table.end(), {uint8_t(100 + i * 4), 0, 0});
    // Only entries 250 to 255 are written, six of the ten colours. The count reaches 256 and the
    // hardware gets 120 >> 2 = 30.
    set_colours(250, 10, table.data());
    EXPECT_EQ(colours_used(), 256);
    EXPECT_EQ(entry(250), (Rgb8{100, 0, 0}));
    EXPECT_EQ(entry(255), (Rgb8{120, 0, 0}));
    EXPECT_EQ(hardware_entry(255).r, 120 >> 2);
}

// Allegro's palette holds each component's nearest 6-bit value, never one
// lower by dropping bits; the display is given the 8-bit colours as they
// are, to show where it can, and the palette goes again when only they change.
TEST_F(PaletteTest, TheHardwareGetsTheNearestSixBitsAndTheDisplayTheColoursAsGiven) {
    struct Rounding {
        uint8_t given, six_bit;
    };
    const Rounding roundings[] = {{0, 0},    {1, 0},    {2, 0},    {3, 1},    {4, 1},
                                  {129, 32}, {131, 32}, {133, 33}, {250, 62}, {251, 62},
                                  {252, 62}, {253, 63}, {255, 63}};
    for (const Rounding& r : roundings) {
        SCOPED_TRACE(int{r.given});
        const Rgb8 c{r.given, r.given, 0};
        set_colours(16, 1, c.data());
        EXPECT_EQ(hardware_entry(16).r, r.six_bit);
        EXPECT_EQ(fake_device::exact_colour(16), c);
    }
    const Rgb8 bright{255, 255, 255}, nearly{254, 254, 254};   // both 6-bit 63
    set_colours(20, 1, bright.data());
    set_colours(20, 1, nearly.data());
    EXPECT_EQ(fake_device::exact_colour(20), nearly);
}

TEST_F(PaletteTest, IndicesBelowZeroAreRefused) {
    const Rgb8 c{40, 40, 40};
    // A negative index is refused with -1 and stores nothing.
    EXPECT_EQ(set_colour(-1, c.data()), -1);
    EXPECT_EQ(colours_used(), 16);

    const uint8_t table[] = {1, 1, 1, 2, 2, 2, 200, 0, 0, 0, 200, 0};
    // Starting at -2 skips the first two table colours, so entry 0 gets 200, 0, 0 (read back as
    // 196) and entry 1 gets 0, 200, 0.
    set_colours(-2, 4, table);
    EXPECT_EQ(entry(0), (Rgb8{196, 0, 0}));
    EXPECT_EQ(entry(1), (Rgb8{0, 196, 0}));

    Rgb8 out{9, 9, 9};
    // Reading outside 0 to 255 writes zeros.
    get_colour(-1, out.data());
    EXPECT_EQ(out, (Rgb8{0, 0, 0}));
    get_colour(256, out.data());
    EXPECT_EQ(out, (Rgb8{0, 0, 0}));
}

TEST_F(PaletteTest, MatchColoursFillsAllButTheFirst) {
    const uint8_t table[] = {255, 255, 255, 252, 0, 0, 255, 255, 255, 1, 2, 3};
    uint8_t out[4] = {99, 99, 99, 99};
    // Each colour from table entry 1 on is matched: red gives 2, white allocates 16 and 1, 2, 3
    // matches black at 1. out[0] is never written. The call returns the count, or 1 when the count
    // is 0 or negative.
    EXPECT_EQ(match_colours(4, out, table), 4);
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 16);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(match_colours(0, out, table), 1);
    EXPECT_EQ(match_colours(-5, out, table), 1);
}

TEST_F(PaletteTest, GetColoursReturnsTheUsedEntries) {
    // Only 3 bytes per used entry are written, 48 for 16 entries, so byte 48 keeps its 77.
    std::vector<uint8_t> out(3 * 256 + 3, 77);
    EXPECT_EQ(get_colours(out.data()), 16);
    EXPECT_EQ(out[0], 252);
    EXPECT_EQ(out[3 * 15], 252);
    EXPECT_EQ(out[3 * 15 + 1], 124);
    EXPECT_EQ(out[3 * 16], 77);
}

TEST_F(PaletteTest, UsedCountIsSetOrResetAndStaysInRange) {
    EXPECT_EQ(set_colours_used(20), 20);
    // 256 restores the reset value, 16 here; other values are clamped to 0 to 256.
    EXPECT_EQ(set_colours_used(256), 16);
    EXPECT_EQ(set_colours_used(300), 256);
    EXPECT_EQ(set_colours_used(-3), 0);
    // With an empty palette, matching allocates entry 0 rather than reusing white there.
    EXPECT_EQ(set_colour(256, Rgb8{255, 255, 255}.data()), 0)
        << "an empty palette allocates entry 0";
}

TEST_F(PaletteTest, ResetSystemColoursRestoresEntriesZeroToFifteen) {
    fill_picture_colours({30, 30, 30});
    const Rgb8 grey{90, 90, 90};
    set_colour(2, grey.data());
    reset_system_colours();
    EXPECT_EQ(entry(2), (Rgb8{252, 0, 0}));
    EXPECT_EQ(entry(0), (Rgb8{252, 252, 252}));
    EXPECT_EQ(hardware_entry(2).r, 63);
    EXPECT_EQ(colours_used(), 16);
    // Picture entries above 15 keep their colours, but the used count falls back to 16.
    EXPECT_EQ(entry(16), (Rgb8{28, 28, 28})) << "picture entries stay";
}

TEST_F(PaletteTest, ModeZeroSwapsBlackAndWhite) {
    open_display(-1, 0);
    EXPECT_EQ(entry(0), (Rgb8{0, 0, 0}));
    EXPECT_EQ(entry(1), (Rgb8{252, 252, 252}));
    reset_system_colours();
    EXPECT_EQ(entry(0), (Rgb8{0, 0, 0})) << "the table follows the mode";
    // Black is not shared with entry 0.
    EXPECT_EQ(set_colour(256, gfx->system_colours[0].data()), 16);
}

}   // namespace
