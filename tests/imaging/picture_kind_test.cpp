#include "imaging/picture_kind.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The desktop entry offers the program for the kinds the table opens, no
// more and no fewer: it is checked against the table, not kept by hand.
TEST(PictureKinds, TheDesktopEntryListsTheTablesMimeTypes) {
    const std::string desktop = CAPTION_SOURCE_DIR "/data/caption.desktop";
    std::ifstream in(desktop);
    ASSERT_TRUE(in) << desktop;
    std::string line, listed;
    while (std::getline(in, line))
        if (line.rfind("MimeType=", 0) == 0) listed = line.substr(9);
    EXPECT_EQ(listed, picture_mime_types());
}

TEST(PictureKinds, PatternsAndSavedKindsComeFromTheTable) {
    EXPECT_EQ(picture_pattern(false), "*.@(pcx|png|gif|bmp|jp*g|tif*|webp)");
    EXPECT_EQ(picture_pattern(true), "*.@(pcx|png)");
    const struct {
        const char* name;
        std::optional<PictureKind> kind;
    } names[] = {
        {"a.pcx", PictureKind::pcx}, {"a.PCX", PictureKind::pcx}, {"a.b.png", PictureKind::png},
        {"a.Png", PictureKind::png}, {"a.jpg", std::nullopt},     {"png", std::nullopt},
        {"a.pcxx", std::nullopt},    {".png", PictureKind::png},
    };
    for (const auto& n : names) EXPECT_EQ(saved_kind(n.name), n.kind) << n.name;
    for (const PictureKindEntry& entry : picture_kinds())
        EXPECT_EQ(picture_kind_name(entry.kind), std::string(entry.name));
}

}   // namespace
