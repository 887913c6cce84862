/*
 * Tests how the file selector reads and shows a folder, through the SelectorTest fixture. list()
 * points dir_path at a folder in the scratch directory, sets file_pattern and calls scan_directory
 * and fill_rows; filter_entries re-filters entries already read. The checks then read
 * selector_state counts, the visible index table, and the row texts, colours and page buttons left
 * in the selector tree. Cases that start over clear tmp first, so counts and rows come from that
 * case only. The later tests cover how make_path_absolute and scan_directory rewrite the directory
 * text in place and move the working directory.
 */
#include <sys/wait.h>

#include <filesystem>

#include "filesel/selector_fixture.h"

using Listing = SelectorTest;

// 3 directories, 30 .txt and 10 .pcx files give 43 entries; under *.pcx, 3 + 10 = 13 stay visible.
// Directories take colour 2 and files colour 1. With 13 rows on one page, both page buttons are
// disabled.
TEST_F(Listing, DirectoriesFirstThenMatchingFilesWithPageButtonsOff) {
    make_dirs({"zeta", "alpha", "mid"});
    std::vector<std::string> files;
    for (int i = 0; i < 30; ++i) files.push_back("other" + std::to_string(i) + ".txt");
    for (int i = 0; i < 10; ++i) files.push_back("pic" + std::to_string(i) + ".pcx");
    make_files(files);

    list("*.pcx");

    EXPECT_EQ(selector_state->entry_count, 43);
    EXPECT_EQ(selector_state->dir_count, 3);
    EXPECT_EQ(selector_state->visible_count, 13);
    EXPECT_EQ(row_text(0), "alpha");
    EXPECT_EQ(row_text(1), "mid");
    EXPECT_EQ(row_text(2), "zeta");
    EXPECT_EQ(row_text(3), "pic0.pcx");
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row_colour(r), 2) << r;
    EXPECT_EQ(row_colour(3), 1);
    // Row 13 is the first row past the last visible entry, so it shows 18 spaces.
    EXPECT_EQ(row_text(13), std::string(18, ' '));
    EXPECT_TRUE(disabled(selector_node::page_back));
    EXPECT_TRUE(disabled(selector_node::page_forward));
    // Scanning leaves the process in the listed folder.
    EXPECT_EQ(working_directory(), tmp);
}

// One paging case: how many files to make, the first_row to show from, and the expected button
// states.
struct PageCase {
    int files;
    int16_t first;
    bool back_disabled, forward_disabled;
    const char* row0;   // text of row 0 at that page
};

// The cases show that a page spans 32 rows. Back is disabled only at first_row 0, and forward is
// disabled once first + 32 reaches the file count: 60 files from 32 disables it, 33 files from 0
// does not.
TEST_F(Listing, PageButtonsFollowTheFirstRow) {
    const PageCase cases[] = {
        {32, 0, true, true, "f00"},   {60, 0, true, false, "f00"}, {60, 16, false, false, "f16"},
        {60, 32, false, true, "f32"}, {33, 0, true, false, "f00"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so the file count is exactly c.files.
        std::filesystem::remove_all(tmp);
        std::filesystem::create_directory(tmp);
        std::vector<std::string> files;
        char n[16];
        for (int i = 0; i < c.files; ++i) {
            // Two-digit names make bytewise order numeric order, so f00 to f59 fall on rows by
            // their number.
            std::snprintf(n, sizeof n, "f%02d", i);
            files.push_back(n);
        }
        make_files(files);
        list("*.*");
        // first_row is set directly and only the rows are redrawn; the folder is not read again.
        selector_state->first_row = c.first;
        fill_rows(0);
        SCOPED_TRACE(testing::Message() << c.files << " entries from " << c.first);
        EXPECT_EQ(disabled(selector_node::page_back), c.back_disabled);
        EXPECT_EQ(disabled(selector_node::page_forward), c.forward_disabled);
        EXPECT_EQ(row_text(0), c.row0);
        // The right column of one page is the left column of the next.
        if (c.first + 16 < c.files) {
            char expected[16];
            // For example, a page from 16 shows "f32" on row 16.
            std::snprintf(expected, sizeof expected, "f%02d", c.first + 16);
            EXPECT_EQ(row_text(16), expected);
        }
    }
}

// The comparison is bytewise, so capitals come first ('B' before 'a'). Name parts are compared
// before extensions, so "a" with an empty extension precedes "a.txt".
TEST_F(Listing, NamesSortBytewiseOnTheNamePartFirst) {
    make_files({"a.txt", "B", "A.txt", "a", "b.c"});
    list("*.*");
    EXPECT_EQ(shown(), (std::vector<std::string>{"A.txt", "B", "a", "a.txt", "b.c"}));
}

// The directory stays visible even though its extension "2001" fails the pattern. "PHOTO.PCX" is
// left out because the pattern matches the extension in its own case.
TEST_F(Listing, DirectoriesAreNeverFiltered) {
    make_dirs({"photos.2001"});
    make_files({"photo.pcx", "PHOTO.PCX", "x.png"});
    list("*.pcx");
    EXPECT_EQ(shown(), (std::vector<std::string>{"photos.2001", "photo.pcx"}));
    EXPECT_EQ(row_text(0), "photos.2001");
    EXPECT_EQ(row_colour(0), 2);
}

struct FilterCase {
    const char* pattern;
    std::vector<std::string> shown;
};

// The pattern's extension is its part after the last dot, so "x.y.pcx" acts as "*.pcx". Cases run
// in turn on one reading of the folder.
TEST_F(Listing, PatternsMatchTheExtension) {
    make_files({"readme", "notes.txt", "a.pcx", "b.png", "c.tar.gz", "d.", "E.PCX"});
    const FilterCase cases[] = {
        {"*.*", {"E.PCX", "a.pcx", "b.png", "c.tar.gz", "d.", "notes.txt", "readme"}},
        // One extension is matched in its case.
        {"*.txt", {"notes.txt"}},
        {"*.p*", {"a.pcx", "b.png"}},
        {"*.PCX", {"E.PCX"}},
        {"*.gz", {"c.tar.gz"}},
        {"x.y.pcx", {"a.pcx"}},
        // Alternatives, as the picture selector lists the kinds it opens, in
        // either case.
        {"*.@(pcx|gz|txt)", {"E.PCX", "a.pcx", "c.tar.gz", "notes.txt"}},
        {"*.@(PNG)", {"b.png"}},
        // The extension is the part after the last dot: empty for readme and d.
        {"*.", {"d.", "readme"}},
        // Without a dot the whole name is matched; an empty pattern shows all.
        {"readme", {"readme"}},
        {"*", {"E.PCX", "a.pcx", "b.png", "c.tar.gz", "d.", "notes.txt", "readme"}},
        {"", {"E.PCX", "a.pcx", "b.png", "c.tar.gz", "d.", "notes.txt", "readme"}},
    };
    // The folder is read once; each case only sets file_pattern and calls filter_entries.
    list("*.*");
    for (const auto& c : cases) {
        std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "%s",
                      c.pattern);
        filter_entries();
        EXPECT_EQ(shown(), c.shown) << "pattern " << c.pattern;
    }
}

struct RowCase {
    std::string file;
    std::string row;
};

// A name longer than 18 characters becomes its first 8, a '~' and its last 9. For example,
// "abcdefghijklmnopq.c" (19 characters) becomes "abcdefgh" + "~" + "klmnopq.c". A name of exactly
// 18 is kept whole, and a '~' already in a name is shown as is.
TEST_F(Listing, RowTextsFitEighteenCharactersKeepingStartAndEnd) {
    const RowCase cases[] = {
        {"abcdefghijklmnop.c", "abcdefghijklmnop.c"},
        {"abcdefghijklmnopq.c", "abcdefgh~klmnopq.c"},
        {"holiday_at_the_seaside.pcx", "holiday_~aside.pcx"},
        {"a_name_without_any_extension", "a_name_w~extension"},
        {"x.abcdefg", "x.abcdefg"},
        {"x.abcdefghijklmnopqrstu", "x.abcdef~mnopqrstu"},
        {std::string(70, 'n') + ".pcx", "nnnnnnnn~nnnnn.pcx"},
        {"caf\xe9~menu.pcx", "caf\xe9~menu.pcx"},
        // UTF-8 names count and show by their characters, in Latin-1.
        {"caf\xc3\xa9_au_bord.pcx", "caf\xe9_au_bord.pcx"},
        {"\xc3\xa9t\xc3\xa9_\xc3\xa0_la_mer_2024.pcx", "\xe9t\xe9_\xe0_la~_2024.pcx"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae\xe6\xb9\x96.png", "????.png"},
        {std::string(255, 'z'), "zzzzzzzz~zzzzzzzzz"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(tmp);
        std::filesystem::create_directory(tmp);
        make_files({c.file});
        list("*.*");
        // If the folder does not yield exactly one entry, the case stops here, because row 0 would
        // then not show c.file.
        ASSERT_EQ(selector_state->visible_count, 1) << c.file;
        EXPECT_EQ(row_text(0), c.row) << c.file;
        // full_name keeps the whole name, while the name and ext fields stay under 64 and 8 bytes.
        EXPECT_EQ(selector_state->dir_entries[0].full_name, c.file);
        EXPECT_LT(std::strlen(selector_state->dir_entries[0].name), 64u);
        EXPECT_LT(std::strlen(selector_state->dir_entries[0].ext), 8u);
    }
}

// Both ten-letter extensions are cut alike in ext, yet the pattern picks only the full one.
// "*.abcdefg", which matches what both cut forms hold, picks neither. The 65-character names sort
// by their last differing character, 0 before 1, which lies past the name field.
TEST_F(Listing, CutNamesKeepTheirRealNameForMatchingAndSorting) {
    make_files({"x.abcdefghij", "x.abcdefgzzz", std::string(64, 'm') + "1.a",
                std::string(64, 'm') + "0.a"});
    list("*.abcdefghij");
    EXPECT_EQ(shown(), (std::vector<std::string>{"x.abcdefghij"}));
    std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "*.abcdefg");
    filter_entries();
    EXPECT_EQ(selector_state->visible_count, 0);
    std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "*.a");
    filter_entries();
    EXPECT_EQ(shown(), (std::vector<std::string>{std::string(64, 'm') + "0.a",
                                                 std::string(64, 'm') + "1.a"}));
}

TEST_F(Listing, NamesDifferingOnlyNearTheEndGetDistinctRows) {
    // The stem is 20 characters, so "CyrAsia-TerminusBold16.psf.gz" shows as "CyrAsia-" + "~" +
    // "16.psf.gz". The 9 kept end characters tell the four font names apart.
    const std::string stem = "CyrAsia-TerminusBold";
    const std::vector<std::string> files = {stem + "16.psf.gz",
                                            stem + "18.psf.gz",
                                            stem + "20.psf.gz",
                                            stem + "16.psf.bz",
                                            std::string(250, 'w') + "1.pcx",
                                            std::string(250, 'w') + "2.pcx"};
    make_files(files);
    list("*");
    ASSERT_EQ(selector_state->visible_count, static_cast<int16_t>(files.size()));
    // The set keeps only distinct row texts, so its size equals the file count only if no two rows
    // collide.
    std::set<std::string> rows;
    for (int r = 0; r < selector_state->visible_count; ++r) {
        EXPECT_EQ(row_text(r).size(), size_t(ROW_CHARS));
        rows.insert(row_text(r));
    }
    EXPECT_EQ(rows.size(), files.size());
    EXPECT_EQ(rows.count("CyrAsia-~16.psf.gz"), 1u);
}

// The names use the letters k, l, q and r, so the vector is already in bytewise order, up to a
// name of NAME_MAX bytes.
TEST_F(Listing, NamesOfEveryLengthTheSystemTakesAreListed) {
    const std::vector<std::string> files = {std::string(127, 'k'), std::string(128, 'l'),
                                            std::string(200, 'q') + ".pcx",
                                            std::string(NAME_MAX, 'r')};
    make_files(files);
    list("*.*");
    EXPECT_EQ(shown(), files);
}

TEST_F(Listing, DanglingLinkIsListedAsFile) {
    make_dirs({"sub"});
    // Symlink targets are relative, so they resolve inside tmp: "broken.pcx" leads nowhere and
    // "linked" leads to sub.
    ASSERT_EQ(symlink("nowhere.pcx", path("broken.pcx").c_str()), 0);
    ASSERT_EQ(symlink("sub", path("linked").c_str()), 0);
    list("*.pcx");
    EXPECT_EQ(selector_state->dir_count, 2);   // a link to a directory counts as one
    // The link to a directory sorts among the directories ("linked" before "sub"). The dangling
    // link is a file, coloured 1, and matches *.pcx.
    EXPECT_EQ(shown(), (std::vector<std::string>{"linked", "sub", "broken.pcx"}));
    EXPECT_EQ(row_colour(2), 1);
}

TEST_F(Listing, HiddenNamesAndTheDotEntriesAreSkipped) {
    // A name starting with a dot is skipped, whether it is a file or a directory.
    make_files({".hidden.pcx", "shown.pcx"});
    make_dirs({".git"});
    list("*.*");
    EXPECT_EQ(shown(), (std::vector<std::string>{"shown.pcx"}));
}

// A folder of many photos among other files: every picture is listed, in
// order, to the last page (a table of 400 entries once left most of them out).
TEST_F(Listing, EveryEntryOfALargeFolderIsListed) {
    std::vector<std::string> files;
    // All the numbers have five digits, so bytewise order runs from p10000.pcx to p11499.pcx.
    for (int i = 0; i < 1500; ++i) files.push_back("p" + std::to_string(10000 + i) + ".pcx");
    for (int i = 0; i < 500; ++i) files.push_back("t" + std::to_string(i) + ".txt");
    make_files(files);
    list("*.pcx");
    EXPECT_EQ(selector_state->entry_count, 2000);
    ASSERT_EQ(selector_state->visible_count, 1500);
    EXPECT_EQ(shown().front(), "p10000.pcx");
    EXPECT_EQ(shown().back(), "p11499.pcx");
    // The first row of the last page; the last entry then sits in row 1500 % LIST_ROWS - 1, and
    // the row after it is blank.
    selector_state->first_row = 1500 - 1500 % LIST_ROWS;
    fill_rows(0);
    EXPECT_TRUE(disabled(selector_node::page_forward));
    EXPECT_EQ(row_text(1500 % LIST_ROWS - 1).substr(0, 10), "p11499.pcx");
    EXPECT_EQ(row_text(1500 % LIST_ROWS), std::string(18, ' '));
    // A smaller folder read next lists only its own.
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directory(tmp);
    // Only one entry may remain after the 2000-entry folder; any left-over entries would show
    // here.
    make_files({"only.pcx"});
    list("*.pcx");
    EXPECT_EQ(shown(), (std::vector<std::string>{"only.pcx"}));
}

// A row keeps its colour only while it holds an entry. Here row 1 goes from a directory (2) to a
// file (1), and a row past the end shows spaces in colour 0x11.
TEST_F(Listing, RowsPastTheEndShowSpacesAndKeepTheirColour) {
    make_dirs({"d1", "d2"});
    list("*.*");
    EXPECT_EQ(row_colour(1), 2);
    // d2 is empty, so remove deletes it; d1 stays on row 0 and "f" takes row 1.
    std::filesystem::remove(path("d2"));
    make_files({"f"});
    list("*.*");
    EXPECT_EQ(row_text(1), "f");
    EXPECT_EQ(row_colour(1), 1);
    EXPECT_EQ(row_text(2), std::string(18, ' '));
    EXPECT_EQ(row_colour(2), 0x11);
}

// scan_directory cuts the text back to the deepest part that is an existing directory, keeps the
// trailing slash and enters it. When nothing matches, the result is "/".
TEST_F(Listing, MissingDirectoriesAreCutBackToAnExistingAncestor) {
    make_dirs({"real"});
    make_files({"real/file"});
    struct Case {
        std::string text, listed;
    };
    const Case cases[] = {
        {tmp + "/real/nowhere/at/all/", tmp + "/real/"},
        {tmp + "/real/file/", tmp + "/real/"},   // a file is no directory
        {tmp + "/real/nowhere", tmp + "/real/"},
        {"/nowhere/at/all/", "/"},
        {"", "/"},
        {"nothing-here/", "/"},   // relative and never found: the root
    };
    for (const auto& c : cases) {
        // scan_directory rewrites the dir buffer in place through dir_path.
        std::snprintf(dir, sizeof dir, "%s", c.text.c_str());
        selector_state->dir_path = dir;
        scan_directory(0);
        EXPECT_STREQ(dir, c.listed.c_str()) << c.text;
        // getcwd gives no trailing slash except for the root, so one is added unless the listing
        // is "/".
        EXPECT_EQ(working_directory() + (c.listed == "/" ? "" : "/"), c.listed) << c.text;
    }
}

// Mode 0711 lets the folder be entered but not read. The listing is then empty, yet the working
// directory still moves into it.
TEST_F(Listing, UnreadableDirectoryListsEmpty) {
    make_dirs({"locked"});
    make_files({"locked/secret.pcx"});
    ASSERT_EQ(chmod(path("locked").c_str(), 0711), 0);
    ASSERT_EQ(chmod(tmp.c_str(), 0755), 0);
    // Root reads every directory: check from a process without that power.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
        list("*.*", "locked/");
        bool ok = selector_state->entry_count == 0 && selector_state->visible_count == 0 &&
                  working_directory() == path("locked") && row_text(0) == std::string(18, ' ');
        // _exit leaves the child without running the test framework's exit handlers or static
        // destructors.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Listing, RelativeDirectoryTextsBecomeAbsolute) {
    make_dirs({"sub"});
    ASSERT_EQ(chdir(tmp.c_str()), 0);
    std::strcpy(dir, "sub/");
    selector_state->dir_path = dir;
    // A relative text gets the working directory put before it. A second call sees an absolute
    // text and leaves it as it is.
    make_path_absolute();
    EXPECT_STREQ(dir, (tmp + "/sub/").c_str());
    make_path_absolute();
    EXPECT_STREQ(dir, (tmp + "/sub/").c_str());
}

TEST_F(Listing, AbsoluteFormsOfAnyLengthTheSystemTakesAreNeverCut) {
    for (size_t length : {size_t{127}, size_t{128}, size_t{255}, size_t{1000}, size_t{4000},
                          size_t{PATH_BUFFER_SIZE - 1}}) {
        SCOPED_TRACE(length);
        // A working directory and a relative text that together make `length` bytes.
        const std::string deep = make_deep_folder(tmp, length - 22);
        ASSERT_EQ(chdir(deep.c_str()), 0);
        // Two bytes are kept for the '/' between the parts and the trailing '/', so deep + "/" +
        // inner + "/" is exactly `length` bytes.
        const std::string inner = std::string(length - deep.size() - 2, 'i');
        std::filesystem::create_directory(inner);
        std::snprintf(dir, sizeof dir, "%s/", inner.c_str());
        selector_state->dir_path = dir;
        make_path_absolute();
        const std::string expected = deep + "/" + inner + "/";
        ASSERT_EQ(expected.size(), length);
        EXPECT_EQ(std::string(dir), expected);
        scan_directory(0);
        EXPECT_EQ(std::string(dir), expected);
        EXPECT_EQ(working_directory() + "/", expected);
        // The test returns home before deleting tmp, because the working directory is inside it.
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::filesystem::remove_all(tmp);
        std::filesystem::create_directory(tmp);
    }
}

// A relative text too long to join to the working directory names the
// folder it leads to, or is refused when that has no name the system takes.
TEST_F(Listing, AbsoluteFormLongerThanTheSystemTakesIsTheFolderItLeadsTo) {
    // deep is left about 30 bytes short of the buffer, so appending a 40-character folder name
    // cannot fit.
    const std::string deep = make_deep_folder(tmp, PATH_BUFFER_SIZE - 30);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    const std::string inner = std::string(40, 'r');
    ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);   // made from inside: no whole path names it
    // up is deep's parent; "../beside/" from deep leads to up/beside, whose whole path is short.
    const std::string up = deep.substr(0, deep.rfind('/'));
    const std::string beside = up + "/beside";
    ASSERT_EQ(mkdir(beside.c_str(), 0755), 0);
    struct Case {
        std::string typed;
        bool named;
        std::string text;   // dir_path afterwards
    };
    // Twenty "./" make the text too long to join, and lead nowhere else.
    std::string here_again;
    for (int i = 0; i < 20; ++i) here_again += "./";
    const Case cases[] = {
        {inner + "/", false, inner + "/"},
        {"missing" + std::string(40, 'm') + "/", false, "missing" + std::string(40, 'm') + "/"},
        {"../beside/" + here_again, true, beside + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::snprintf(dir, sizeof dir, "%s", c.typed.c_str());
        selector_state->dir_path = dir;
        // The return value says whether an absolute name was found. When it is false, the typed
        // text is kept, and in no case is the working directory changed.
        EXPECT_EQ(make_path_absolute(), c.named);
        EXPECT_EQ(std::string(dir), c.text);
        EXPECT_EQ(working_directory(), deep) << "the working directory is left as it was";
    }
}
