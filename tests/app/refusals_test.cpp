// What the editor refuses, what it asks before work is lost, and what it
// tells the user: pictures it cannot show, files that are not regular files,
// font files, control keys, the caption line's right edge, the status line,
// unsaved stamps, replacing another file, and a save's extension.
#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/editor_fixture.h"
#include "app/layout.h"
#include "app/user_files.h"
#include "dialog/alert.h"
#include "filesel/file_selector.h"
#include "gfx/text.h"
#include "input/input.h"
#include "support/fake_device.h"
#include "support/files.h"
#include "tree/tree.h"

namespace {

// A name as given (UTF-8) and as the screen shows it (Latin-1).
struct ShownName {
    const char* given;
    const char* shown;
};

using fake_device::Step;
using Steps = std::vector<Step>;
using Bytes = std::vector<uint8_t>;

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The header of a picture the editor shows: ZSoft, run-length, 8 bits, one
// plane, 0..319 by 0..199, 320 bytes a line.
Bytes good_header() {
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[8] = 319 & 0xFF;
    h[9] = 319 >> 8;
    h[10] = 199;
    h[65] = 1;
    h[66] = 320 & 0xFF;
    h[67] = 320 >> 8;
    return h;
}

// A whole picture file of one colour: a good header, 200 rows of runs, a palette.
Bytes picture_file(const Bytes& header, uint8_t file_colour = 7) {
    Bytes bytes = header;
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int run = 0; run < 5; ++run) bytes.insert(bytes.end(), {255, file_colour});
    bytes.push_back(12);
    for (int i = 0; i < 768; ++i) bytes.push_back(static_cast<uint8_t>(i * 5));
    return bytes;
}

Bytes with_word(Bytes header, int offset, int value) {
    header[static_cast<size_t>(offset)] = static_cast<uint8_t>(value & 0xFF);
    header[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
    return header;
}

Bytes with_byte(Bytes header, int offset, uint8_t value) {
    header[static_cast<size_t>(offset)] = value;
    return header;
}

// The lines of the alert on screen, as the user reads them.
std::vector<std::string> alert_lines() {
    std::vector<std::string> lines;
    for (int16_t i = 2; i <= 6; ++i) {
        const ObjectNode& o = resource_state->alert_tree[i];
        if (!(o.flags & flag_hidden) && o.spec.string && o.spec.string[0])
            lines.emplace_back(o.spec.string);
    }
    return lines;
}

// The pointer onto (x, y), then the buttons down and up again.
Steps click(int x, int y) {
    return {fake_device::move(x, y), fake_device::press(1), fake_device::release()};
}

// "Quit" pressed: the loop ends, or asks, as the button goes down.
Steps quit_press() { return {fake_device::move(320, 408), fake_device::press(1)}; }

Step enter() { return fake_device::key(KEY_ENTER, 13); }
Steps settle() { return {fake_device::ticks(5), fake_device::ticks(5)}; }

class RefusalTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        alerts.clear();
        titles.clear();
    }

    // A step that notes the alert on screen (its lines), then Enter.
    Steps answer_alert_with_enter() {
        return {[this] { alerts.push_back(alert_lines()); }, enter()};
    }
    // A step that notes the alert, then presses its first button; the alert
    // ends as the button goes down.
    Steps answer_alert_with_first_button() { return answer_alert_with_button(7); }
    // The same with the button at node (7, 8 or 9 for the first to the third).
    Steps answer_alert_with_button(int16_t node) {
        Step aim = [this, node] {
            fake_device::set_buttons(0);
            alerts.push_back(alert_lines());
            titles.push_back(resource_state->alert_tree[1].spec.string);
            int16_t x = 0, y = 0;
            object_offset(resource_state->alert_tree, node, &x, &y);
            fake_device::set_pointer(x + resource_state->alert_tree[node].w / 2,
                                     y + resource_state->alert_tree[node].h / 2);
        };
        return {aim, fake_device::press(1)};
    }

    void run_editor_on(const Steps& steps) {
        fake_device::run_script(steps);
        run_editor(editor);
        EXPECT_TRUE(fake_device::script_done());
        fake_device::run_script({});
        fake_device::set_buttons(0);
        poll_input();
    }

    // Everything a refused load must leave as it was.
    struct EditorState {
        std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> picture;
        std::array<uint8_t, 128> header;
        std::array<uint8_t, 768> palette;
        int16_t first, last;
        size_t undo_steps;
        std::vector<uint8_t> screen_pixels;
        bool operator==(const EditorState&) const = default;
    };
    EditorState state() const {
        EditorState s{editor.picture.pixels,
                      editor.picture.header,
                      editor.picture.palette,
                      editor.panels.first_colour,
                      editor.panels.last_colour,
                      editor.caption.history.undo_steps(),
                      {}};
        for (int y = 0; y < 480; ++y)
            s.screen_pixels.insert(s.screen_pixels.end(), screen->line[y], screen->line[y] + 640);
        return s;
    }

    std::vector<std::vector<std::string>> alerts;
    std::vector<std::string> titles;   // of the alerts answered by a button
};

// ---- pictures ----

struct RefusedPicture {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;
};

void write_bytes(const Bytes& bytes, const std::string& path) { write_file(path, bytes); }

TEST_F(RefusalTest, APictureItCannotShowIsRefusedWithItsNameAndReasonAndNothingChanges) {
    const auto file = [](Bytes bytes) {
        return [bytes](const std::string& path) { write_bytes(bytes, path); };
    };
    const Bytes good = good_header();
    // A PCX header the PCX reader refuses goes to the picture library, which
    // says in its own words what is wrong with the file (any reason will do).
    const char* library_reason = nullptr;
    const char* not_a_picture = "not a picture of a kind this program opens";
    const RefusedPicture cases[] = {
        {"640x480.pcx",
         file(picture_file(with_word(with_word(with_word(good, 8, 639), 10, 479), 66, 640))),
         library_reason},
        {"wider.pcx", file(picture_file(with_word(good, 8, 320))), library_reason},
        {"shifted.pcx", file(picture_file(with_word(with_word(good, 4, 1), 8, 320))),
         library_reason},
        {"taller.pcx", file(picture_file(with_word(good, 10, 200))), library_reason},
        {"lower.pcx", file(picture_file(with_word(with_word(good, 6, 1), 10, 200))),
         library_reason},
        {"padded.pcx", file(picture_file(with_word(good, 66, 322))), library_reason},
        {"24bit.pcx", file(picture_file(with_byte(good, 65, 3))), library_reason},
        {"4planes.pcx", file(picture_file(with_byte(with_byte(good, 3, 1), 65, 4))),
         library_reason},
        {"raw.pcx", file(picture_file(with_byte(good, 2, 0))), library_reason},
        {"notzsoft.pcx", file(picture_file(with_byte(good, 0, 0))), not_a_picture},
        {"png.pcx", file(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}),
         library_reason},
        {"empty.pcx", file({}), not_a_picture},
        {"header_cut.pcx", file(Bytes(good.begin(), good.begin() + 100)), library_reason},
        {"text.pcx", file(Bytes(300, 'a')), not_a_picture},
        {"folder.pcx", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); },
         NOT_A_REGULAR_FILE},
        {"fifo.pcx", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
         NOT_A_REGULAR_FILE},
        {"device.pcx",
         [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
         NOT_A_REGULAR_FILE},
        {"missing.pcx", [](const std::string&) {}, std::strerror(ENOENT)},
    };
    // Something to lose: a loaded picture with a run and a stamp.
    write_file("good.pcx", picture_file(good));
    std::strcpy(editor.folders.picture_name, "good.pcx");
    ASSERT_TRUE(load_picture(editor));
    pick_colour(editor, 40, true);
    pick_colour(editor, 60, false);
    type("Hi");
    editor.x = 10;
    editor.y = 10;
    move_preview(editor);
    stamp_caption(editor);
    ASSERT_EQ(editor.caption.history.undo_steps(), 1u);

    for (const RefusedPicture& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(tmp + "/" + c.name);
        const EditorState before = state();
        std::strcpy(editor.folders.picture_name, c.name);
        alerts.clear();
        fake_device::run_script(answer_alert_with_enter());
        EXPECT_FALSE(load_picture(editor));
        EXPECT_TRUE(fake_device::script_done());
        EXPECT_TRUE(state() == before) << "the editor changed";
        ASSERT_EQ(alerts.size(), 1u);
        std::string reason;
        for (size_t i = 2; i < alerts[0].size(); ++i) reason += (i > 2 ? " " : "") + alerts[0][i];
        EXPECT_EQ(alerts[0].at(0), "Can't open picture!");
        EXPECT_EQ(alerts[0].at(1), c.name);
        if (c.reason)
            EXPECT_EQ(reason, c.reason);
        else
            EXPECT_FALSE(reason.empty());
    }
}

// A 320x200 PCX whose pixels use all 256 palette entries, 16 of which the
// screen keeps for itself: it must be brought in, never opened silently.
Bytes all_entries_picture() {
    Bytes bytes = good_header();
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            const auto entry = static_cast<uint8_t>((x + y) % 256);
            if (entry >= 192) bytes.push_back(193);
            bytes.push_back(entry);
        }
    bytes.push_back(12);
    for (int i = 0; i < 768; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
    return bytes;
}

TEST_F(RefusalTest, APictureThatMustBeBroughtInAsksAndCancelChangesNothing) {
    write_file("good.pcx", picture_file(good_header()));
    std::strcpy(editor.folders.picture_name, "good.pcx");
    ASSERT_TRUE(load_picture(editor));
    write_file("all.pcx", all_entries_picture());
    std::strcpy(editor.folders.picture_name, "all.pcx");
    const EditorState before = state();

    fake_device::run_script(answer_alert_with_button(9));
    EXPECT_FALSE(load_picture(editor));
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_TRUE(state() == before) << "Cancel changed the editor";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], (std::vector<std::string>{
                             "all.pcx", "is 256 colours.", "To 320x200, 240 colours:",
                             "Fit: all of it, black margins;", "Fill: no margins, edges cut."}));
    EXPECT_EQ(titles, std::vector<std::string>{"Bring picture in"});

    // Fit: the picture is brought in, counts as changed, and is no longer
    // its file's own, so that a save over that file asks first.
    fake_device::run_script(answer_alert_with_enter());
    ASSERT_TRUE(load_picture(editor));
    EXPECT_TRUE(fake_device::script_done());
    EXPECT_TRUE(editor.picture.changed);
    EXPECT_FALSE(is_picture_file(editor.picture, "all.pcx"));
    EXPECT_TRUE(std::all_of(editor.picture.pixels.begin(), editor.picture.pixels.end(),
                            [](uint8_t p) { return p >= FIRST_PICTURE_COLOUR; }));
    EXPECT_FALSE(state() == before);
}

TEST_F(RefusalTest, AGoodHeaderWithRowsEndingEarlyStillLoadsWithFifteens) {
    Bytes bytes = good_header();
    bytes.insert(bytes.end(), {255, 7});   // 63 pixels, then the file ends
    write_file("short.pcx", bytes);
    std::strcpy(editor.folders.picture_name, "short.pcx");
    fake_device::run_script({});
    ASSERT_TRUE(load_picture(editor));
    EXPECT_EQ(editor.picture.pixels[0], 7 + 16);
    EXPECT_EQ(editor.picture.pixels[63], 15);
    EXPECT_EQ(editor.picture.pixels[PICTURE_WIDTH * PICTURE_HEIGHT - 1], 15);
}

TEST_F(RefusalTest, TheHeaderIsKeptAndWrittenBackAsRead) {
    Bytes header = good_header();
    for (int i = 12; i < 128; ++i)
        if (i != 65 && i != 66 && i != 67)
            header[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3);
    const Bytes bytes = picture_file(header);
    write_file("kept.pcx", bytes);
    std::strcpy(editor.folders.picture_name, "kept.pcx");
    ASSERT_TRUE(load_picture(editor));
    std::strcpy(editor.folders.picture_name, "copy.pcx");
    ASSERT_TRUE(save_picture(editor));
    const Bytes saved = read_file("copy.pcx");
    ASSERT_GE(saved.size(), 128u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 128), header);
}

TEST(FileNames, AnAlertLineIsShortenedInTheMiddleAndCannotEndItsPart) {
    const ShownName cases[] = {
        {"lake.pcx", "lake.pcx"},
        {"a|b].pcx", "a?b?.pcx"},
        {"[x].pcx", "?x?.pcx"},
        {"exactly_thirty_two_characters.ab", "exactly_thirty_two_characters.ab"},
        {"a_name_that_is_longer_than_any_alert_line.pcx", "a_name_that_is..._alert_line.pcx"},
        // A path keeps its start and the file's own name.
        {"/home/user/pictures/holidays/2024/lake.pcx", "/home/user/pic...s/2024/lake.pcx"},
        // A UTF-8 name in the screen's Latin-1, measured by what is shown.
        {"caf\xC3\xA9.pcx", "caf\xE9.pcx"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.png", "??.png"},
        {"\xC3\xA9t\xC3\xA9_au_bord_du_lac_de_l\xC3\xA0xy.pcx",
         "\xE9t\xE9_au_bord_du_lac_de_l\xE0xy.pcx"},
        {"\xC3\xA9t\xC3\xA9_au_bord_du_lac_de_l\xC3\xA0-bas_\xC3\xA0_midi.pcx",
         "\xE9t\xE9_au_bord_du...-bas_\xE0_midi.pcx"},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_STREQ(alert_line_for(c.given, out, sizeof out), c.shown) << c.given;
    }
}

// ---- fonts ----

// Every failure reaches the user through one alert made from its Problem:
// the file and the reason, or, for a write the system refused for want of
// permission where the folder is what refuses it, the folder.
TEST_F(RefusalTest, AFailureIsToldFromItsProblemAndAFolderThatRefusesAWriteIsNamed) {
    std::filesystem::create_directory("locked");
    std::filesystem::create_directory("open");
    ASSERT_EQ(chmod("locked", 0555), 0);
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    char folder[ALERT_LINE_LENGTH];
    alert_line_for((std::string(cwd) + "/locked").c_str(), folder, sizeof folder);
    const std::string denied = std::strerror(EACCES);
    const std::error_code denied_code = system_error_code(EACCES);
    const std::string long_reason = "making it took more than five seconds, and was given up";
    struct Case {
        const char* name;
        Problem problem;
        std::vector<std::string> lines;
        const char* title;
    };
    const Case cases[] = {
        {"a write the folder refuses",
         Problem{CANNOT_WRITE, "locked/new.pcx", denied, denied_code},
         {"Head", "locked/new.pcx", "cannot write in", std::string(folder) + ":", denied},
         "Folder problem"},
        {"the writer's own refusal there",
         Problem{CANNOT_WRITE, "locked/new.pcx", denied},
         {"Head", "locked/new.pcx", denied},
         "File problem"},
        {"a read refused there",
         Problem{"cannot open", "locked/new.pcx", denied, denied_code},
         {"Head", "locked/new.pcx", denied},
         "File problem"},
        {"a write refused in a folder open to writing",
         Problem{CANNOT_WRITE, "open/new.pcx", denied, denied_code},
         {"Head", "open/new.pcx", denied},
         "File problem"},
        {"a reason on two lines",
         Problem{"", "font.ttf", long_reason},
         {"Head", "font.ttf", "making it took more than five", "seconds, and was given up"},
         "File problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        titles.clear();
        fake_device::run_script(answer_alert_with_first_button());
        report_problem("Head", c.problem);
        EXPECT_TRUE(fake_device::script_done());
        fake_device::run_script({});
        fake_device::set_buttons(0);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], c.lines);
        EXPECT_EQ(titles, std::vector<std::string>{c.title});
    }
    ASSERT_EQ(chmod("locked", 0755), 0);
}

constexpr const char* SHORTER_THAN_HEADER = "not a GEM font: it is shorter than its header";

TEST_F(RefusalTest, AFontFileThatIsRefusedSaysWhyAndChangesNothing) {
    const Bytes font = block_font(4, 8, 6);
    Bytes huge(32800, 0);
    std::copy(font.begin(), font.end(), huge.begin());
    Bytes scrambled = font;
    set_font_word(scrambled.data(), font_field::strike_row_bytes, 30000);
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;   // none: the case does not apply
        int error = 0;        // the system's, where it refused
    } cases[] = {
        {"empty.fnt", [](const std::string& p) { write_file(p, Bytes{}); }, SHORTER_THAN_HEADER},
        {"short.fnt", [](const std::string& p) { write_file(p, Bytes(60, 1)); },
         SHORTER_THAN_HEADER},
        {"scrambled.fnt", [&](const std::string& p) { write_file(p, scrambled); },
         "not a GEM font: its strike runs past its end"},
        {"huge.fnt", [&](const std::string& p) { write_file(p, huge); },
         "32800 bytes, more than a font file may have (32763)"},
        // Its cells would not fit on the caption line's 71 rows.
        {"tall.fnt", [](const std::string& p) { write_file(p, block_font(4, 72, 60)); },
         FONT_TOO_TALL_FOR_CAPTION},
        {"folder.fnt", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
         NOT_A_REGULAR_FILE},
        {"fifo.fnt", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         NOT_A_REGULAR_FILE},
        {"missing.fnt", [](const std::string&) {}, std::strerror(ENOENT), ENOENT},
        // The superuser reads it all the same.
        {"locked.fnt",
         [&](const std::string& p) {
             write_file(p, font);
             ASSERT_EQ(chmod(p.c_str(), geteuid() == 0 ? 0644 : 0), 0);
         },
         geteuid() == 0 ? nullptr : std::strerror(EACCES), EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(tmp + "/" + c.name);
        if (!c.reason) continue;
        const std::vector<uint8_t> screen_before = [] {
            std::vector<uint8_t> s;
            for (int y = 0; y < 480; ++y) s.insert(s.end(), screen->line[y], screen->line[y] + 640);
            return s;
        }();
        const Result<int16_t> added = add_font_file(editor, c.name);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.problem().why, c.reason);
        EXPECT_EQ(added.problem().file, c.name);
        EXPECT_EQ(added.problem().code.value(), c.error);
        EXPECT_EQ(editor.panels.font_count, BUILTIN_FONT_COUNT);
        EXPECT_EQ(font_list_count(), BUILTIN_FONT_COUNT);
        std::vector<uint8_t> screen_after;
        for (int y = 0; y < 480; ++y)
            screen_after.insert(screen_after.end(), screen->line[y], screen->line[y] + 640);
        EXPECT_TRUE(screen_after == screen_before);
    }
}

TEST_F(RefusalTest, LoadFontNamesTheRefusedFileAndAFullListSaysEightIsTheMost) {
    write_file("empty.fnt", Bytes{});
    std::strcpy(editor.folders.font_dir, (tmp + "/").c_str());
    // The selector, given the name, then the alert.
    Steps choose = {fake_device::key(KEY_ESC, 27)};
    for (char ch : std::string("empty.fnt")) choose.push_back(fake_device::type_char(ch));
    choose = choose + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    fake_device::run_script(choose + answer_alert_with_enter());
    load_font(editor);
    EXPECT_TRUE(fake_device::script_done());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              (std::vector<std::string>{"Can't load font!", "empty.fnt",
                                        "not a GEM font: it is shorter", "than its header"}));
    EXPECT_EQ(editor.panels.font_count, BUILTIN_FONT_COUNT);

    const Bytes font = block_font(4, 8, 6);
    write_file("block.fnt", font);
    while (editor.panels.font_count < FONT_LIST_SIZE)
        ASSERT_GE(font_number(add_font_file(editor, "block.fnt")), 0);
    alerts.clear();
    fake_device::run_script(answer_alert_with_enter());
    load_font(editor);
    EXPECT_TRUE(fake_device::script_done()) << "no selector opens for a full list";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0],
              (std::vector<std::string>{"Can't load font!", "the font list is full (8 fonts)"}));
    EXPECT_EQ(editor.panels.font_count, FONT_LIST_SIZE);
}

// ---- keys and the caption line ----

TEST_F(RefusalTest, FontsThatCannotBeRememberedAreToldOnceARun) {
    // A file where the settings folder would be: no settings can be written.
    const char* kept = std::getenv("XDG_CONFIG_HOME");
    const std::string config = kept ? kept : "";
    write_file("config", Bytes{});
    setenv("XDG_CONFIG_HOME", (tmp + "/config").c_str(), 1);
    const Bytes font = block_font(4, 8, 6);
    std::strcpy(editor.folders.font_dir, (tmp + "/").c_str());
    for (const char* name : {"one.fnt", "two.fnt"}) {
        write_file(name, font);
        Steps choose = {fake_device::key(KEY_ESC, 27)};
        for (char ch : std::string(name)) choose.push_back(fake_device::type_char(ch));
        choose = choose + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
        fake_device::run_script(choose + answer_alert_with_enter());
        load_font(editor);
    }
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    EXPECT_EQ(editor.panels.font_count, BUILTIN_FONT_COUNT + 2)
        << "the fonts are loaded all the same";
    ASSERT_EQ(alerts.size(), 1u) << "told once";
    ASSERT_GE(alerts[0].size(), 3u);
    EXPECT_EQ(alerts[0].front(), "Fonts will not be remembered:");
    // The settings folder is named, not the lock file that could not be made in it.
    EXPECT_TRUE(alerts[0][1].ends_with("config/caption")) << alerts[0][1];
    EXPECT_EQ(alerts[0].back(), std::strerror(ENOTDIR));
    EXPECT_FALSE(fake_device::script_done()) << "the second load showed no alert to answer";
    fake_device::run_script({});
}

TEST_F(RefusalTest, ControlCodesAddNothingToTheCaption) {
    for (int code = 1; code < 32; ++code) {
        SCOPED_TRACE(code);
        caption_key(editor, code);
        EXPECT_STREQ(editor.caption.text, "");
        EXPECT_EQ(editor.caption.width, 0);
    }
    type("a");
    caption_key(editor, 19);   // Ctrl+S
    caption_key(editor, KC_TAB);
    type("b");
    EXPECT_STREQ(editor.caption.text, "ab");
    caption_key(editor, KC_BACKSPACE);
    EXPECT_STREQ(editor.caption.text, "a");
}

TEST_F(RefusalTest, DrawnTextIsAsWideAsItsMeasureForEveryCode) {
    use_block_font(3, 8, 6);   // characters 32..126 only
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char text[] = {'a', static_cast<char>(code), 'b', '\0'};
        fill_screen(0);
        set_text_colour(gfx->current_handle, 1);
        draw_text(gfx->current_handle, 0, 100, text);
        int drawn = 0;
        for (int x = 0; x < 640; ++x)
            if (pixel(x, 100 - 6 + 1) == 1) drawn = x + 1;
        EXPECT_EQ(drawn, text_width(editor.panels, text));
    }
}

TEST_F(RefusalTest, AMeasureWiderThanSixteenBitsHoldIsTheWidestThereIs) {
    std::vector<int> widths(95, 1);
    widths['A' - 32] = 2000;
    Bytes wide = build_font(solid_font(widths, 8, 6));
    ASSERT_EQ(add_font(gfx->current_handle, wide.data(), wide.size()), 3);
    choose_font(editor, 3);
    const std::pair<int, int> cases[] = {{1, 2000}, {16, 32000}, {17, INT16_MAX}, {40, INT16_MAX}};
    for (const auto& [count, width] : cases)
        EXPECT_EQ(text_width(editor.panels, std::string(static_cast<size_t>(count), 'A').c_str()),
                  width)
            << count;
}

TEST_F(RefusalTest, ACaptionWiderThanThePictureIsCutAtItsEdgeAndTheLabelStays) {
    type("abcdefghijklmnopqrstuvwxyz0123456789");   // 8x16: 288 pixels
    use_block_font(12, 16, 12);                     // now 432 pixels wide
    const int label_pixels = count_colour(320, 440, 639, 479, INTERFACE_TEXT_COLOUR);
    EXPECT_GT(label_pixels, 0);
    // The block font fills its cells: the caption's ink stops at x 319.
    EXPECT_EQ(count_colour(0, 460, 319, 463, 0), 0);
    // Emptied, the caption line is cleared up to the picture's edge only.
    caption_key(editor, KC_ESCAPE);
    EXPECT_EQ(count_colour(0, 440, 319, 479, 0), 320 * 40);
    EXPECT_EQ(count_colour(320, 440, 639, 479, INTERFACE_TEXT_COLOUR), label_pixels);
}

// ---- the status line ----

// A UTF-8 name on the status line ("Saved NAME") shows in the screen's
// Latin-1 a character each, a stand-in for what Latin-1 lacks.
TEST_F(RefusalTest, TheStatusLineShowsAUtf8NameAsItsCharacters) {
    const auto status_pixels = [] {
        std::vector<int> pixels;
        for (int y = STATUS_TOP; y <= STATUS_BOTTOM; ++y)
            for (int x = 0; x < PICTURE_WIDTH; ++x) pixels.push_back(pixel(x, y));
        return pixels;
    };
    const ShownName cases[] = {
        {"Saved caf\xC3\xA9.pcx", "Saved caf\xE9.pcx"},
        {"Saved \xE6\x97\xA5\xE6\x9C\xAC.png", "Saved ??.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        show_status(editor, c.given);
        const std::vector<int> shown = status_pixels();
        clear_status(editor.caption);
        select_font(gfx->current_handle, SMALL_FONT);
        set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
        draw_text(gfx->current_handle, STATUS_X, STATUS_BASELINE, c.shown);
        EXPECT_EQ(shown, status_pixels());
    }
}

TEST_F(RefusalTest, TheStatusLineIsClearedBeforeEachTextAndWhenThePointerLeaves) {
    show_status(editor, "h 1");
    const int short_ink = count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1);
    show_status(editor, "x 999 y 999 h 104 v 922 and more");
    EXPECT_GT(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), short_ink);
    show_status(editor, "h 1");
    EXPECT_EQ(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), short_ink)
        << "stale characters kept";
    // Nothing drawn past the picture's edge.
    show_status(editor, "a status text that is much too long for the line under the picture");
    EXPECT_EQ(count_colour(320, STATUS_TOP, 639, STATUS_BOTTOM, 1), 0);

    // The editor: a caption over the picture writes the status, leaving clears it.
    type("Hi");
    run_editor_on(Steps{fake_device::move(100, 100)} + settle() +
                  Steps{[] { EXPECT_GT(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), 0); }} +
                  Steps{fake_device::move(500, 300)} + settle() +
                  Steps{[] { EXPECT_EQ(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), 0); }} +
                  quit_press());

    // Leaving the window from over the picture (its position as it left)
    // clears them as leaving the picture does; coming back shows them again.
    const auto status_ink = [] { return count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1); };
    run_editor_on(
        Steps{fake_device::move(3, 4)} + settle() +
        Steps{[&] { EXPECT_GT(status_ink(), 0); }, [] { fake_device::set_pointer_inside(false); }} +
        settle() + Steps{[&] {
            EXPECT_EQ(status_ink(), 0);
            EXPECT_EQ(gfx->cursor_hide_count, 0) << "the pointer given back";
            for (int y = 0; y < PICTURE_HEIGHT; ++y)
                for (int x = 0; x < PICTURE_WIDTH; ++x)
                    ASSERT_EQ(pixel(x, y), editor.picture.pixels[y * PICTURE_WIDTH + x]);
        }} +
        Steps{[] { fake_device::set_pointer_inside(true); }} + settle() + Steps{[&] {
            EXPECT_GT(status_ink(), 0);
            EXPECT_EQ(editor.caption.preview.dest.x1, 3);
        }} +
        quit_press());
}

// ---- work not lost by a slip ----

TEST_F(RefusalTest, QuitWithStampsNotSavedAsksAndCancelKeepsTheEditor) {
    type("Hi");
    const Steps stamp = Steps{fake_device::move(100, 100)} + settle() + click(100, 100);
    // Cancel (the default, Enter), then Quit from the alert.
    run_editor_on(stamp + click(320, 408) + answer_alert_with_enter() + settle() + quit_press() +
                  answer_alert_with_button(8));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0],
              (std::vector<std::string>{"The picture has changes", "that are not saved."}));

    // Saved, or freshly loaded: Quit ends at once.
    std::strcpy(editor.folders.picture_name, "saved.pcx");
    ASSERT_TRUE(save_picture(editor));
    alerts.clear();
    run_editor_on(quit_press());
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(editor.picture.changed);
}

// The question offers Save: the editor goes on to quit only once the save
// is done; a save cancelled keeps the editor. Escape is its Cancel.
TEST_F(RefusalTest, QuitWithStampsNotSavedOffersSaveAndEscapeCancels) {
    type("Hi");
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    const Step aim_at_cancel = [] {
        fake_device::set_buttons(0);
        int16_t x = 0, y = 0;
        object_offset(resource_state->selector_tree, selector_node::cancel, &x, &y);
        fake_device::set_pointer(x + 4, y + 4);
    };
    Steps name_it{fake_device::release(), fake_device::key(KEY_ESC, 27)};
    for (char ch : std::string("kept.pcx")) name_it.push_back(fake_device::type_char(ch));
    name_it = name_it + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    const Steps escape{[this] { alerts.push_back(alert_lines()); }, fake_device::key(KEY_ESC, 27)};
    const Steps stamp = Steps{fake_device::move(100, 100)} + settle() + click(100, 100);
    // Escape: Cancel. Save, the selector cancelled: the editor stays. Save
    // and a name: saved, and the quit goes on.
    run_editor_on(stamp + quit_press() + escape + settle() + quit_press() +
                  answer_alert_with_first_button() +
                  Steps{aim_at_cancel, fake_device::press(1), fake_device::release()} + settle() +
                  quit_press() + answer_alert_with_first_button() + name_it);
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_FALSE(editor.picture.changed);
    EXPECT_GT(read_file("kept.pcx").size(), 128u);
    EXPECT_TRUE(editor.caption.history.undo_steps() > 0) << "a save keeps the history";
}

TEST_F(RefusalTest, TheChangedFlagFollowsThePixelsThroughUndo) {
    type("Hi");
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    const Steps undo = click(380, 380) + settle();
    const Step aim_at_cancel = [] {
        fake_device::set_buttons(0);
        int16_t x = 0, y = 0;
        object_offset(resource_state->selector_tree, selector_node::cancel, &x, &y);
        fake_device::set_pointer(x + 4, y + 4);
    };
    const Steps cancel_selector = {aim_at_cancel, fake_device::press(1), fake_device::release()};
    auto stamp_at = [](int x, int y) {
        return Steps{fake_device::move(x, y)} + settle() + click(x, y) + settle();
    };
    auto save_as = [](const std::string& name) {
        Steps steps = click(560, 360) + Steps{fake_device::key(KEY_ESC, 27)};
        for (char ch : name) steps.push_back(fake_device::type_char(ch));
        return steps + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    };
    struct Case {
        const char* what;
        Steps steps;
        bool asks;
    };
    const Case cases[] = {
        {"the only stamp undone", stamp_at(100, 100) + undo, false},
        {"undone twice", stamp_at(100, 100) + undo + undo, false},
        {"two stamps, one undone", stamp_at(100, 100) + stamp_at(30, 30) + undo, true},
        {"stamped, saved, undone", stamp_at(100, 100) + save_as("kept1.pcx") + settle() + undo,
         true},
        {"saved, stamped, undone",
         stamp_at(100, 100) + save_as("kept2.pcx") + settle() + stamp_at(30, 30) + undo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case stamps the picture as loaded: a stamp over the same
        // stamp would change nothing.
        editor.picture.pixels = original;
        editor.picture.changed = false;
        forget_undo(editor.caption);
        alerts.clear();
        // Quit, and Load Picture before it, ask only when the picture differs
        // from its file; an alert is answered with its Quit.
        Steps script = c.steps + click(400, 360);
        if (c.asks)
            script = script + answer_alert_with_enter() + settle();
        else
            script = script + cancel_selector + settle();
        script = script + quit_press();
        if (c.asks) script = script + answer_alert_with_button(8);
        run_editor_on(script);
        EXPECT_EQ(alerts.size(), c.asks ? 2u : 0u);
    }
}

TEST_F(RefusalTest, TheCloseButtonIsQuitAndCancelsAnOpenSelectorFirst) {
    // Nothing to lose: the loop ends at once.
    run_editor_on({fake_device::close_window(), fake_device::ticks(5)});
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(close_requested());

    // Stamps not saved: it asks, and Cancel keeps the editor. Pressed over
    // the Save Picture selector, it cancels the selector and asks again.
    type("Hi");
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    std::string open_dialog;
    const Step note_selector = [&] {
        open_dialog = resource_state->selector_tree[selector_node::title].spec.string;
    };
    run_editor_on(Steps{fake_device::move(100, 100)} + settle() + click(100, 100) +
                  Steps{fake_device::close_window()} + settle() + answer_alert_with_enter() +
                  settle() + click(560, 360) + Steps{note_selector, fake_device::close_window()} +
                  settle() + answer_alert_with_button(8));
    EXPECT_EQ(open_dialog, "Saving");
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& lines : alerts)
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"The picture has changes", "that are not saved."}));
    EXPECT_TRUE(editor.picture.changed);
    EXPECT_FALSE(close_requested());
}

TEST_F(RefusalTest, LoadPictureAsksFirstWhenStampsAreNotSaved) {
    type("Hi");
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    // Cancel in the alert: no selector opens, the stamp stays.
    run_editor_on(Steps{fake_device::move(100, 100)} + settle() + click(100, 100) +
                  click(400, 360) + answer_alert_with_enter() + settle() + quit_press() +
                  answer_alert_with_button(8));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0],
              (std::vector<std::string>{"The picture has changes", "that are not saved."}));
    EXPECT_TRUE(editor.picture.changed);
    EXPECT_NE(editor.picture.pixels, original);
}

TEST_F(RefusalTest, SavingAsksBeforeReplacingAnotherFileAndAddsTheExtension) {
    write_file("other.pcx", {1, 2, 3});
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    const auto save_as = [](const std::string& name) {
        Steps steps = click(560, 360) + Steps{fake_device::key(KEY_ESC, 27)};
        for (char ch : name) steps.push_back(fake_device::type_char(ch));
        return steps + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    };
    // other.pcx: asked, Cancel keeps it; then asked again and replaced.
    run_editor_on(save_as("other.pcx") + answer_alert_with_enter() + settle() +
                  save_as("other.pcx") + answer_alert_with_first_button() +
                  Steps{fake_device::release()} + settle() + quit_press());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (std::vector<std::string>{"other.pcx", "exists. Replace it?"}));
    EXPECT_GT(read_file("other.pcx").size(), 128u);

    // Its own file now: saved again without a word. A name without an
    // extension gets ".pcx", and the status line says so.
    alerts.clear();
    run_editor_on(save_as("other.pcx") + settle() + save_as("[1] a") + settle() + save_as("fresh") +
                  settle() + Steps{[] {
                      EXPECT_GT(count_colour(STATUS_X, STATUS_TOP, 319, STATUS_BOTTOM, 1), 40);
                  }} +
                  quit_press());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(std::filesystem::exists(tmp + "/fresh.pcx"));
    EXPECT_FALSE(std::filesystem::exists(tmp + "/fresh"));
    EXPECT_TRUE(std::filesystem::exists(tmp + "/[1] a.pcx")) << "brackets make no pattern";
    EXPECT_STREQ(fake_device::title(), "caption - fresh.pcx")
        << "the window names the file saved to";
}

// A picture brought in is more than the file it is saved to: the question
// names its file and what it was, until a save makes the picture a file's
// own or another picture is opened.
TEST_F(RefusalTest, ReplacingAFileNamesWhatABroughtInPictureCameFrom) {
    write_file("other.pcx", {1, 2, 3});
    write_file("good.pcx", picture_file(good_header()));
    write_file("all.pcx", all_entries_picture());
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    std::strcpy(editor.folders.picture_name, "all.pcx");
    fake_device::run_script(answer_alert_with_enter());   // Fit
    ASSERT_TRUE(load_picture(editor));
    EXPECT_TRUE(fake_device::script_done());
    alerts.clear();

    const auto save_as = [](const std::string& name) {
        Steps steps = click(560, 360) + Steps{fake_device::key(KEY_ESC, 27)};
        for (char ch : name) steps.push_back(fake_device::type_char(ch));
        return steps + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    };
    // Asked with the picture's source and cancelled; saved to a new file;
    // asked again as the file saved holds it all.
    run_editor_on(save_as("other.pcx") + answer_alert_with_enter() + settle() +
                  save_as("fresh.pcx") + settle() + save_as("other.pcx") +
                  answer_alert_with_enter() + settle() + quit_press());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (std::vector<std::string>{"all.pcx", "is 320x200, 256 colours;",
                                                   "saved as 320x200, 240 colours.", "other.pcx",
                                                   "exists. Replace it?"}));
    EXPECT_EQ(alerts[1], (std::vector<std::string>{"other.pcx", "exists. Replace it?"}));
    EXPECT_EQ(read_file("other.pcx"), (Bytes{1, 2, 3}));

    // Another picture opened forgets the first one's source.
    std::strcpy(editor.folders.picture_name, "all.pcx");
    fake_device::run_script(answer_alert_with_enter());
    ASSERT_TRUE(load_picture(editor));
    ASSERT_TRUE(editor.picture.brought_from);
    EXPECT_EQ(editor.picture.brought_from->name, "all.pcx");
    std::strcpy(editor.folders.picture_name, "good.pcx");
    ASSERT_TRUE(load_picture(editor));
    EXPECT_FALSE(editor.picture.brought_from);
}

TEST_F(RefusalTest, SaveFoldersAndNamesOfAnyLengthTheSystemTakesAreSavedWhole) {
    const auto save_as = [](const std::string& name) {
        Steps steps = click(560, 360);
        for (char ch : name) steps.push_back(fake_device::type_char(ch));
        return steps + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    };
    // Each folder's path is `length` bytes; each name gets ".pcx" up to the
    // longest file name the system takes.
    const std::pair<size_t, size_t> folders_and_names[] = {
        {127, 124}, {128, 127}, {255, 128}, {1000, NAME_MAX - 4}, {4000, 8}};
    for (const auto& [length, name_length] : folders_and_names) {
        SCOPED_TRACE(length);
        const std::string folder = make_deep_folder(tmp + "/" + std::to_string(length), length);
        ASSERT_EQ(folder.size(), length);
        std::snprintf(editor.folders.picture_dir, sizeof editor.folders.picture_dir, "%s/",
                      folder.c_str());
        editor.folders.save_dir[0] = '\0';
        const std::string name(name_length, 's');
        run_editor_on(save_as(name) + settle() + quit_press());
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name + ".pcx"));
    }
    EXPECT_TRUE(alerts.empty());
    size_t written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp))
        written += entry.is_regular_file();
    EXPECT_EQ(written, std::size(folders_and_names)) << "a save landed elsewhere too";

    // A name that is too long with its ".pcx" is named in the alert, shortened
    // in the middle, with the reason; nothing is written under a cut name.
    std::snprintf(editor.folders.picture_dir, sizeof editor.folders.picture_dir, "%s/",
                  tmp.c_str());
    editor.folders.save_dir[0] = '\0';
    run_editor_on(save_as(std::string(NAME_MAX, 'x')) + answer_alert_with_enter() + settle() +
                  quit_press());
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_EQ(alerts[0].size(), 3u);
    EXPECT_EQ(alerts[0][0], "Can't save picture!");
    EXPECT_EQ(alerts[0][1], "xxxxxxxxxxxxxx...xxxxxxxxxxx.pcx");
    EXPECT_EQ(alerts[0][2], std::strerror(ENAMETOOLONG));
    written = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp))
        written += entry.is_regular_file();
    EXPECT_EQ(written, std::size(folders_and_names));
}

TEST_F(RefusalTest, SavingOverAReadOnlyFileAsksWithCancelTheDefault) {
    write_file("keep.pcx", {1, 2, 3});
    ASSERT_EQ(chmod("keep.pcx", 0444), 0);
    const std::string long_name = std::string(40, 'r') + ".pcx";
    write_file(long_name, {1, 2, 3});
    ASSERT_EQ(chmod(long_name.c_str(), 0444), 0);
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    const auto save_as = [](const std::string& name) {
        Steps steps = click(560, 360);
        for (char ch : name) steps.push_back(fake_device::type_char(ch));
        return steps + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    };
    // Enter is Cancel: nothing written. Then Replace: written, still read-only.
    run_editor_on(save_as("keep.pcx") + answer_alert_with_enter() + settle() + save_as(long_name) +
                  answer_alert_with_enter() + settle() + save_as("keep.pcx") +
                  answer_alert_with_first_button() + Steps{fake_device::release()} + settle() +
                  // Now the picture's own file, but still marked read-only: asked again.
                  save_as("keep.pcx") + answer_alert_with_enter() + settle() + quit_press());
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[0], (std::vector<std::string>{"keep.pcx is read-only.", "Replace it?"}));
    EXPECT_EQ(alerts[1], (std::vector<std::string>{"rrrrrrrrrrrrrr...rrrrrrrrrrr.pcx",
                                                   "is read-only. Replace it?"}));
    EXPECT_EQ(alerts[3], alerts[0]);
    EXPECT_GT(read_file("keep.pcx").size(), 128u);
    EXPECT_EQ(read_file(long_name).size(), 3u);
}

TEST_F(RefusalTest, SavingWithoutANameSaysSoAndWritesNothing) {
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    const Steps open_save = click(560, 360);
    // The pattern taken as it is; a typed pattern, made the list's pattern
    // by the first Enter and taken by the second.
    Steps typed_pattern = open_save + Steps{fake_device::key(KEY_ESC, 27)};
    for (char ch : std::string("b?")) typed_pattern.push_back(fake_device::type_char(ch));
    typed_pattern =
        typed_pattern + Steps{enter(), fake_device::nothing(), enter(), fake_device::nothing()};
    run_editor_on(open_save + Steps{enter(), fake_device::nothing()} + answer_alert_with_enter() +
                  settle() + typed_pattern + answer_alert_with_enter() + settle() + quit_press());
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (std::vector<std::string>{"Can't save picture!", "no name was typed",
                                                   "type a name to save it as"}));
    EXPECT_EQ(alerts[1], (std::vector<std::string>{"Can't save picture!", "b?.pcx",
                                                   "type a name to save it as"}));
    EXPECT_EQ(std::filesystem::directory_iterator(tmp), std::filesystem::directory_iterator())
        << "nothing written";
}

TEST_F(RefusalTest, TheSaveSelectorListsThePicturesASaveWritesInEitherCase) {
    for (const char* name : {"a.pcx", "B.PNG", "c.png", "D.PCX", "e.jpg", "notes.txt"})
        write_file(name, {1});
    std::strcpy(editor.folders.picture_dir, (tmp + "/").c_str());
    std::vector<std::string> listed;
    const Step note_rows_and_cancel = [&] {
        for (int16_t i = 0; i < selector_state->visible_count; ++i)
            listed.push_back(selector_state->dir_entries[selector_state->visible[i]].full_name);
        int16_t x = 0, y = 0;
        object_offset(resource_state->selector_tree, selector_node::cancel, &x, &y);
        fake_device::set_pointer(x + 4, y + 4);
    };
    run_editor_on(click(560, 360) +
                  Steps{note_rows_and_cancel, fake_device::press(1), fake_device::release()} +
                  settle() + quit_press());
    EXPECT_EQ(listed, (std::vector<std::string>{"B.PNG", "D.PCX", "a.pcx", "c.png"}));
}

TEST_F(RefusalTest, ASaveMessageStaysUntilThePointerComesOverThePicture) {
    show_status(editor, "Saved x.pcx");
    run_editor_on(Steps{fake_device::move(500, 300)} + settle() +
                  Steps{[] { EXPECT_GT(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), 0); }} +
                  Steps{fake_device::move(100, 100)} + settle() +
                  Steps{[] { EXPECT_EQ(count_colour(0, STATUS_TOP, 319, STATUS_BOTTOM, 1), 0); }} +
                  quit_press());
}

}   // namespace
