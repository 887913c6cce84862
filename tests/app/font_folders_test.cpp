// Where Load Font first opens: the start folder when it lists a font, else
// the ready fonts, else the system's fonts.
#include "app/font_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/panels.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

// What a folder holds: names of files, and of folders when they end in '/'.
using Holding = std::vector<std::string>;

void fill(const fs::path& folder, const Holding& names) {
    fs::create_directories(folder);
    for (const std::string& name : names) {
        if (name.back() == '/')
            fs::create_directories(folder / name);
        else
            write_file(folder / name, {1, 2, 3});
    }
}

enum class Opens { start, ready, system };

struct FolderCase {
    const char* name;
    Holding start, ready;
    bool ready_there, system_there;
    Opens opens;
};

const FolderCase folder_cases[] = {
    {"a font in the start folder", {"lake.pcx", "sans.ttf"}, {"big.fnt"}, true, true, Opens::start},
    {"a font's extension in capitals", {"SANS.TTF"}, {"big.fnt"}, true, true, Opens::start},
    {"no font to start with", {"lake.pcx", "notes.txt"}, {"big.fnt"}, true, true, Opens::ready},
    {"only a folder or a hidden file named as a font",
     {"fonts.ttf/", ".hidden.fnt"},
     {"big.fnt"},
     true,
     true,
     Opens::ready},
    {"ready fonts not installed", {"lake.pcx"}, {}, false, true, Opens::system},
    {"a ready folder without fonts", {"lake.pcx"}, {"README"}, true, true, Opens::system},
    {"no fonts anywhere", {"lake.pcx"}, {}, false, false, Opens::start},
};

TEST(FirstFontFolder, IsTheFirstOfStartReadyAndSystemFontsThatHasFonts) {
    char pattern[] = "/tmp/font_folders_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const SelectorLane lane(FONT_PATTERN);
    for (const FolderCase& c : folder_cases) {
        SCOPED_TRACE(c.name);
        const fs::path at = root / c.name;
        fill(at / "start", c.start);
        if (c.ready_there) fill(at / "ready", c.ready);
        // The system's fonts lie in subfolders.
        if (c.system_there) fill(at / "system", {"truetype/"});
        const MachineFontFolders machine{at / "ready", at / "system"};
        const std::string expected = c.opens == Opens::start   ? (at / "start").string()
                                     : c.opens == Opens::ready ? machine.ready
                                                               : machine.system;
        EXPECT_EQ(first_font_folder(at / "start", lane, machine), expected);
    }
    // A link is taken for what it leads to: to a font file it is one, a
    // dangling one is not.
    const fs::path links = root / "links";
    fill(links / "ready", {"big.fnt"});
    fill(links / "start", {});
    fs::create_symlink(links / "gone.ttf", links / "start" / "gone.ttf");
    const MachineFontFolders machine{links / "ready", links / "none"};
    EXPECT_EQ(first_font_folder(links / "start", lane, machine), machine.ready);
    fs::create_symlink(links / "ready" / "big.fnt", links / "start" / "big.fnt");
    EXPECT_EQ(first_font_folder(links / "start", lane, machine), (links / "start").string());
    fs::remove_all(root);
}

}   // namespace
