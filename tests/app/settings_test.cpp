// The settings file: where it is, the font list written and read back, and
// the fonts it lists loaded again, those that have gone skipped.
#include "app/settings.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/file_io.h"

#include "app/panels.h"
#include "editor_fixture.h"
#include "support/files.h"

namespace {

using Fonts = std::vector<std::string>;

Fonts paths_of(const std::vector<RememberedFont>& fonts) {
    Fonts paths;
    for (const RememberedFont& font : fonts) paths.push_back(font.path);
    return paths;
}

TEST(SettingsTest, FileLivesUnderTheConfigurationFolder) {
    struct Case {
        const char* config;
        const char* home;
        const char* path;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/caption/settings"},
        {nullptr, "/home/u", "/home/u/.config/caption/settings"},
        {"", "/home/u", "/home/u/.config/caption/settings"},
        // A relative folder is not a configuration folder.
        {"cfg", "/home/u", "/home/u/.config/caption/settings"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " +
                     (c.home ? c.home : "(unset)"));
        ScopedEnv config("XDG_CONFIG_HOME", c.config), home("HOME", c.home);
        EXPECT_EQ(settings_path(), c.path);
    }
}

TEST(SettingsTest, FontsWrittenAreReadBackOnceEachOldestFirst) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "deep/caption/settings";
    EXPECT_EQ(paths_of(read_remembered_fonts(path)), Fonts{}) << "no file yet";

    ASSERT_TRUE(add_remembered_font(path, {"/f/a.fnt"}));
    ASSERT_TRUE(add_remembered_font(path, {"/f/b.fnt"}));
    ASSERT_TRUE(add_remembered_font(path, {"/f/a.fnt"}));
    EXPECT_EQ(paths_of(read_remembered_fonts(path)), (Fonts{"/f/a.fnt", "/f/b.fnt"}));
    const Result<void> broken = add_remembered_font(path, {"/f/two\nlines.fnt"});
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.problem().why, "its name holds a line break");
    EXPECT_EQ(paths_of(read_remembered_fonts(path)).size(), 2u);
}

TEST(SettingsTest, CommentsStayLinesNotUnderstoodGoAndTheOldestFontMakesRoom) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "settings";
    const std::string comments = "# mine\n\n# more\n";
    const std::string own = "# mine\n\nx=1\nfont=relative.fnt\nfont=\nfo\n# more\n";
    write_file(path, std::vector<uint8_t>(own.begin(), own.end()));
    EXPECT_EQ(paths_of(read_remembered_fonts(path)), Fonts{}) << "no line names a font";
    Fonts expected;
    for (size_t i = 0; i < REMEMBERED_FONTS + 2; ++i) {
        const std::string font = "/f/" + std::to_string(i) + ".fnt";
        ASSERT_TRUE(add_remembered_font(path, {font}));
        expected.push_back(font);
    }
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(paths_of(read_remembered_fonts(path)), expected);
    std::string fonts;
    for (const std::string& font : expected) fonts += "font=" + font + "\n";
    EXPECT_EQ(text_of(path), comments + fonts);
    EXPECT_FALSE(add_remembered_font(path, {"relative.fnt"}));
}

// A font made from another kind of font file is remembered with the size it
// was made at; a line without one is a GEM font, as older files list them.
TEST(SettingsTest, AMadeFontsSizeIsKeptBesideItsPath) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "settings";
    const std::string own =
        "font=/f/old.fnt\nfont=/f/a.ttf\t20\nfont=/f/b.ttf\t0\nfont=/f/c.ttf\t256\n"
        "font=/f/d.ttf\tx\nfont=/f/e.ttf\t\nfont=/f/f.ttf\t12x\nfont=g.ttf\t12\n";
    write_file(path, std::vector<uint8_t>(own.begin(), own.end()));
    using Listed = std::vector<RememberedFont>;
    EXPECT_EQ(read_remembered_fonts(path), (Listed{{"/f/old.fnt", 0}, {"/f/a.ttf", 20}}));

    ASSERT_TRUE(add_remembered_font(path, {"/f/a.ttf", 24}));
    ASSERT_TRUE(add_remembered_font(path, {"/f/a.ttf", 20}));
    EXPECT_EQ(read_remembered_fonts(path),
              (Listed{{"/f/old.fnt", 0}, {"/f/a.ttf", 20}, {"/f/a.ttf", 24}}))
        << "one file at two sizes is two fonts";
    EXPECT_EQ(text_of(path), "font=/f/old.fnt\nfont=/f/a.ttf\t20\nfont=/f/a.ttf\t24\n");
    const Result<void> tab = add_remembered_font(path, {"/f/tab\t12", 0});
    ASSERT_FALSE(tab);
    EXPECT_EQ(tab.problem().why, "its name holds a tab");

    // Lines name fonts by path and size: a size written "016" is size 16,
    // and remembering that font again adds no second line.
    const std::string padded = "font=/f/b.ttf\t016\n";
    write_file(path, std::vector<uint8_t>(padded.begin(), padded.end()));
    EXPECT_EQ(read_remembered_fonts(path), (Listed{{"/f/b.ttf", 16}}));
    ASSERT_TRUE(add_remembered_font(path, {"/f/b.ttf", 16}));
    EXPECT_EQ(text_of(path), padded);
    // And forgetting it takes that line away, the other size staying.
    const std::string two = padded + "font=/f/b.ttf\t12\n";
    write_file(path, std::vector<uint8_t>(two.begin(), two.end()));
    ASSERT_TRUE(forget_remembered_font(path, {"/f/b.ttf", 16}));
    EXPECT_EQ(text_of(path), "font=/f/b.ttf\t12\n");
}

TEST(SettingsTest, FileThatIsNotARegularFileIsNotRead) {
    ScratchDirectory scratch("settings");
    const std::string fifo = scratch / "settings";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Reading a FIFO without a writer would wait for ever.
    EXPECT_EQ(paths_of(read_remembered_fonts(fifo)), Fonts{});
    EXPECT_EQ(paths_of(read_remembered_fonts(scratch.path())), Fonts{});
}

// A settings folder that cannot be made is named as what failed, not the
// lock file inside it that could then not be made either.
TEST(SettingsTest, ASettingsFolderThatCannotBeMadeIsNamed) {
    ScratchDirectory scratch("settings");
    const std::string blocker = scratch / "file";
    std::ofstream(blocker) << "a file where the folder would go";
    const std::string folder = blocker + "/caption";
    const Result<void> added = add_remembered_font(folder + "/settings", {"/b.ttf", 16});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.problem().what, "cannot make");
    EXPECT_EQ(added.problem().file, folder);
    EXPECT_EQ(added.problem().code, std::errc::not_a_directory);
}

TEST(SettingsTest, WhatCannotBeReadWholeIsNotWrittenOver) {
    ScratchDirectory scratch("settings");
    const std::string own = "# mine\nfont=/f/old.fnt\n";
    std::vector<uint8_t> large(own.begin(), own.end());
    large.resize(64 * 1024 + 1, '#');
    const std::string large_path = scratch / "large", fifo = scratch / "fifo",
                      folder = scratch / "folder";
    write_file(large_path, large);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {large_path, fifo, folder}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(add_remembered_font(path, {"/f/new.fnt"}));
    }
    EXPECT_EQ(read_file(large_path), large);
    struct stat info {};
    EXPECT_TRUE(stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_EQ(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

TEST(SettingsTest, ALeftoverTemporaryFolderDoesNotBlockAndAHeldLockIsReportedInTime) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "settings";
    // Where an earlier writer put its temporary file.
    ASSERT_EQ(mkdir((path + ".new").c_str(), 0700), 0);
    ASSERT_TRUE(add_remembered_font(path, {"/f/a.fnt"}));
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(add_remembered_font(path, {"/f/b.fnt"}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file's mode is kept";

    // Another program that holds the lock and never lets go.
    const Result<FileLock> held = lock_file(path + ".lock", std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    const std::string before = text_of(path);
    const Result<void> added = add_remembered_font(path, {"/f/c.fnt"});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.problem().file, path + ".lock");
    EXPECT_NE(added.problem().why.find("another program has held it"), std::string::npos);
    EXPECT_EQ(text_of(path), before);
}

// The lines of a settings file, each one checked to be one the program writes.
::testing::AssertionResult well_formed(const std::string& text) {
    static const std::regex line("(# caption settings: .*|font=/[ab]/[0-9]+\\.fnt)");
    if (!text.empty() && text.back() != '\n')
        return ::testing::AssertionFailure() << "cut off: " << text;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
        if (!std::regex_match(l, line))
            return ::testing::AssertionFailure() << "malformed line: " << l;
    return ::testing::AssertionSuccess();
}

// Adds ADDS fonts "/WHO/N.fnt" one after another while another program
// does the same, and after each add reads the file back. An add is lost when
// a writer works from a list read before the other's write: then a font
// leaves the list out of turn (the list is first in, first out), or the
// font just added is missing though the other program cannot have pushed
// it out. Returns what went wrong, or "".
std::string add_alongside_another(const std::string& path, char who, int adds) {
    const char other = who == 'a' ? 'b' : 'a';
    Fonts previous;
    for (int i = 0; i < adds; ++i) {
        const std::string font = std::string("/") + who + "/" + std::to_string(i) + ".fnt";
        const Result<void> added = add_remembered_font(path, {font});
        if (!added) return font + ": " + added.problem().message();
        // One reading, both checked for its lines and read for its fonts.
        const std::string text = text_of(path);
        if (const auto formed = well_formed(text); !formed) return formed.message();
        Fonts now;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.starts_with("font=")) now.push_back(l.substr(5));
        const bool listed = std::find(now.begin(), now.end(), font) != now.end();
        const bool pushed_out = now.size() == REMEMBERED_FONTS &&
                                std::all_of(now.begin(), now.end(),
                                            [&](const std::string& f) { return f[1] == other; });
        if (!listed && !pushed_out) return font + " is lost:\n" + text;
        // now is the newest of what previous held and what came since.
        Fonts since = previous;
        for (const std::string& f : now)
            if (std::find(previous.begin(), previous.end(), f) == previous.end())
                since.push_back(f);
        const size_t kept = std::min(since.size(), REMEMBERED_FONTS);
        if (!std::equal(now.begin(), now.end(), since.end() - static_cast<long>(kept),
                        since.end()) ||
            now.size() != kept)
            return "a font left out of turn before " + font + ":\n" + text;
        previous = now;
    }
    return {};
}

// Two programs adding fonts at once, each in a process of its own.
TEST(SettingsTest, TwoProgramsAddingAtOnceLoseNoFontAndWriteNoMalformedLine) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "caption/settings";
    constexpr int ADDS = 200;
    struct Adder {
        pid_t pid = -1;
        std::string report;
    };
    std::array<Adder, 2> adders;
    for (size_t n = 0; n < adders.size(); ++n) {
        const std::string report = scratch / ("report" + std::to_string(n));
        adders[n].report = report;
        adders[n].pid = fork();
        ASSERT_GE(adders[n].pid, 0);
        if (adders[n].pid == 0) {
            const std::string failure = add_alongside_another(path, n == 0 ? 'a' : 'b', ADDS);
            std::ofstream(report) << failure;
            _exit(failure.empty() ? 0 : 1);
        }
    }
    for (const Adder& adder : adders) {
        int status = 0;
        ASSERT_EQ(waitpid(adder.pid, &status, 0), adder.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text_of(adder.report);
    }
    const Fonts last = paths_of(read_remembered_fonts(path));
    EXPECT_EQ(last.size(), REMEMBERED_FONTS);
    EXPECT_TRUE(well_formed(text_of(path)));
    // The last add of all is the newest font.
    const std::string last_number = "/" + std::to_string(ADDS - 1) + ".fnt";
    EXPECT_TRUE(last.back() == "/a" + last_number || last.back() == "/b" + last_number)
        << last.back();
}

// How many of this process's descriptors have the file open.
int times_open(const std::string& path) {
    const std::filesystem::path file = std::filesystem::canonical(path);
    int open = 0;
    std::error_code gone;   // a descriptor closed while the folder is listed
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        if (std::filesystem::read_symlink(fd.path(), gone) == file) ++open;
    return open;
}

// An add reads the file once it holds the lock, not before: what another
// program writes while this one waits for the lock is kept.
TEST(SettingsTest, AnAddWaitingForTheLockReadsTheFileOnlyOnceItHasIt) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "settings", lock = path + ".lock";
    ASSERT_TRUE(add_remembered_font(path, {"/f/first.fnt"}));
    Result<void> added;
    std::jthread adder;
    {
        // Another program holds the lock: the add waits with the lock file open.
        const Result<FileLock> held = lock_file(lock, std::chrono::milliseconds(0));
        ASSERT_TRUE(held);
        adder = std::jthread([&] { added = add_remembered_font(path, {"/f/waiting.fnt"}); });
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (times_open(lock) < 2 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(times_open(lock), 2) << "the add never came to the lock";
        // The other program's own add, then it lets go.
        const std::string theirs = text_of(path) + "font=/f/theirs.fnt\n";
        write_file(path, std::vector<uint8_t>(theirs.begin(), theirs.end()));
    }
    adder.join();
    EXPECT_TRUE(added) << added.problem().message();
    EXPECT_EQ(paths_of(read_remembered_fonts(path)),
              (Fonts{"/f/first.fnt", "/f/theirs.fnt", "/f/waiting.fnt"}));
}

TEST(SettingsTest, ALinkedFileIsWrittenWhereTheLinkLeads) {
    ScratchDirectory scratch("settings");
    const std::string kept = scratch / "dotfiles/settings",
                      link = scratch / "config/caption/settings";
    const std::string own = "# mine\n";
    std::filesystem::create_directories(scratch / "dotfiles");
    write_file(kept, std::vector<uint8_t>(own.begin(), own.end()));
    std::filesystem::create_directories(scratch / "config/caption");
    std::filesystem::create_symlink(kept, link);
    ASSERT_TRUE(add_remembered_font(link, {"/f/a.fnt"}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(text_of(kept), own + "font=/f/a.fnt\n");
}

// Load Font's fonts, remembered and loaded again at the next start.
class RememberedFontsTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        config.emplace("XDG_CONFIG_HOME", (tmp + "/config").c_str());
    }
    void TearDown() override {
        config.reset();
        EditorFixture::TearDown();
    }

    void write_font(const std::string& name, int width) {
        const std::vector<uint8_t> image = block_font(width, 8, 6);
        write_file(tmp + "/" + name, image);
    }

    std::optional<ScopedEnv> config;
};

// What add_font_file gives, as restore_remembered_fonts takes it.
Result<void> added(const Result<int16_t>& font) {
    return font ? Result<void>{} : Result<void>{font.problem()};
}

// Fonts that have gone or no longer load are forgotten, so that they are not
// tried again at every start, and the first of them is told.
TEST_F(RememberedFontsTest, FontsComeBackAndOnesThatHaveGoneOrNoLongerLoadAreForgotten) {
    for (const char* name : {"wide.fnt", "gone.fnt", "spoilt.fnt", "narrow.fnt"}) {
        write_font(name, 4);
        ASSERT_TRUE(remember_font(name));
    }
    EXPECT_NE(text_of(tmp + "/config/caption/settings").find("font=" + tmp + "/wide.fnt\n"),
              std::string::npos)
        << "fonts are remembered by their absolute paths";
    ASSERT_EQ(unlink("gone.fnt"), 0);
    write_file(tmp + "/spoilt.fnt", std::vector<uint8_t>(10, 0));
    // The next start works elsewhere.
    ASSERT_EQ(chdir("/"), 0);

    const int16_t before = editor.panels.font_count;
    const auto add = [this](const RememberedFont& font) {
        return added(add_font_file(editor, font.path.c_str(), font.size));
    };
    const RestoredFonts restored = restore_remembered_fonts(add);
    EXPECT_EQ(restored.added, 2);
    EXPECT_EQ(editor.panels.font_count, before + 2);
    ASSERT_TRUE(restored.forgotten);
    EXPECT_EQ(restored.forgotten->file, tmp + "/gone.fnt");
    EXPECT_EQ(restored.forgotten->why, std::strerror(ENOENT));
    EXPECT_EQ(restored.forgotten->code, std::errc::no_such_file_or_directory);
    EXPECT_EQ(paths_of(read_remembered_fonts(tmp + "/config/caption/settings")),
              (Fonts{tmp + "/wide.fnt", tmp + "/narrow.fnt"}));
    // A font whose making the user cancels is kept for the next start.
    const RestoredFonts kept = restore_remembered_fonts([](const RememberedFont&) {
        return Result<void>{Problem{"", "", WORK_CANCELLED}};
    });
    EXPECT_EQ(kept.added, 0);
    EXPECT_FALSE(kept.forgotten);
    EXPECT_EQ(paths_of(read_remembered_fonts(tmp + "/config/caption/settings")).size(), 2u);
}

TEST_F(RememberedFontsTest, FontPathsOfAnyLengthTheSystemTakesComeBackWhole) {
    std::vector<std::string> paths;
    for (size_t length : {size_t{127}, size_t{128}, size_t{255}, size_t{1000}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(20, 'n') + ".fnt";
        const std::string folder =
            make_deep_folder(tmp + "/" + std::to_string(length), length - 1 - name.size());
        ASSERT_FALSE(folder.empty());
        paths.push_back(folder + "/" + name);
        ASSERT_EQ(paths.back().size(), length);
        write_file(paths.back(), block_font(4, 8, 6));
        // Remembered from the font's folder, as Load Font leaves it.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        ASSERT_TRUE(remember_font(name.c_str()));
    }
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(paths_of(read_remembered_fonts(tmp + "/config/caption/settings")), paths);
    std::vector<std::string> restored;
    EXPECT_EQ(restore_remembered_fonts([this, &restored](const RememberedFont& font) {
                  restored.push_back(font.path);
                  return added(add_font_file(editor, font.path.c_str(), font.size));
              }).added,
              static_cast<int>(paths.size()));
    EXPECT_EQ(restored, paths);
}

TEST_F(RememberedFontsTest, NoSettingsFileRestoresNothing) {
    const int16_t before = editor.panels.font_count;
    const auto add = [this](const RememberedFont& font) {
        return added(add_font_file(editor, font.path.c_str(), font.size));
    };
    EXPECT_EQ(restore_remembered_fonts(add).added, 0);
    EXPECT_EQ(editor.panels.font_count, before);
}

}   // namespace
