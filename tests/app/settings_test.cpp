// The settings file: where it is, the font list written and read back, and
// the fonts it lists loaded again, those that have gone skipped.
#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/panels.h"
#include "editor_fixture.h"
#include "support/files.h"

namespace {

using Fonts = std::vector<std::string>;

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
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
        SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        ScopedEnv config("XDG_CONFIG_HOME", c.config), home("HOME", c.home);
        EXPECT_EQ(settings_path(), c.path);
    }
}

TEST(SettingsTest, FontsWrittenAreReadBackOnceEachOldestFirst) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "deep/caption/settings";
    EXPECT_EQ(read_remembered_fonts(path), Fonts{}) << "no file yet";

    ASSERT_TRUE(add_remembered_font(path, "/f/a.fnt"));
    ASSERT_TRUE(add_remembered_font(path, "/f/b.fnt"));
    ASSERT_TRUE(add_remembered_font(path, "/f/a.fnt"));
    EXPECT_EQ(read_remembered_fonts(path), (Fonts{"/f/a.fnt", "/f/b.fnt"}));
    EXPECT_FALSE(add_remembered_font(path, "/f/two\nlines.fnt"));
    EXPECT_EQ(read_remembered_fonts(path).size(), 2u);
}

TEST(SettingsTest, OtherLinesStayAndTheOldestFontMakesRoom) {
    ScratchDirectory scratch("settings");
    const std::string path = scratch / "settings";
    const std::string own = "# mine\nx=1\n";
    write_file(path, std::vector<uint8_t>(own.begin(), own.end()));
    Fonts expected;
    for (size_t i = 0; i < REMEMBERED_FONTS + 2; ++i) {
        const std::string font = "/f/" + std::to_string(i) + ".fnt";
        ASSERT_TRUE(add_remembered_font(path, font));
        expected.push_back(font);
    }
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(read_remembered_fonts(path), expected);
    const std::string text = text_of(path);
    EXPECT_EQ(text.rfind(own, 0), 0u) << text;
}

TEST(SettingsTest, FileThatIsNotARegularFileIsNotRead) {
    ScratchDirectory scratch("settings");
    const std::string fifo = scratch / "settings";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Reading a FIFO without a writer would wait for ever.
    EXPECT_EQ(read_remembered_fonts(fifo), Fonts{});
    EXPECT_EQ(read_remembered_fonts(scratch.path()), Fonts{});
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
        EXPECT_FALSE(add_remembered_font(path, "/f/new.fnt"));
    }
    EXPECT_EQ(read_file(large_path), large);
    struct stat info {};
    EXPECT_TRUE(stat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_EQ(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

TEST(SettingsTest, ALinkedFileIsWrittenWhereTheLinkLeads) {
    ScratchDirectory scratch("settings");
    const std::string kept = scratch / "dotfiles/settings", link = scratch / "config/caption/settings";
    const std::string own = "# mine\n";
    std::filesystem::create_directories(scratch / "dotfiles");
    write_file(kept, std::vector<uint8_t>(own.begin(), own.end()));
    std::filesystem::create_directories(scratch / "config/caption");
    std::filesystem::create_symlink(kept, link);
    ASSERT_TRUE(add_remembered_font(link, "/f/a.fnt"));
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

TEST_F(RememberedFontsTest, FontsComeBackAndOnesThatHaveGoneOrNoLongerLoadAreSkipped) {
    for (const char* name : {"wide.fnt", "gone.fnt", "spoilt.fnt", "narrow.fnt"}) {
        write_font(name, 4);
        remember_font(name);
    }
    EXPECT_NE(text_of(tmp + "/config/caption/settings").find("font=" + tmp + "/wide.fnt\n"),
              std::string::npos)
        << "fonts are remembered by their absolute paths";
    ASSERT_EQ(unlink("gone.fnt"), 0);
    write_file(tmp + "/spoilt.fnt", std::vector<uint8_t>(10, 0));
    // The next start works elsewhere.
    ASSERT_EQ(chdir("/"), 0);

    const int16_t before = editor.panels.font_count;
    const auto add = [this](const char* name) { return add_font_file(editor, name).ok(); };
    EXPECT_EQ(restore_remembered_fonts(add), 2);
    EXPECT_EQ(editor.panels.font_count, before + 2);
}

TEST_F(RememberedFontsTest, NoSettingsFileRestoresNothing) {
    const int16_t before = editor.panels.font_count;
    const auto add = [this](const char* name) { return add_font_file(editor, name).ok(); };
    EXPECT_EQ(restore_remembered_fonts(add), 0);
    EXPECT_EQ(editor.panels.font_count, before);
}

}  // namespace
