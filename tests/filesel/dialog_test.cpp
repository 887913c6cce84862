#include <allegro.h>

#include <filesystem>
#include <utility>

#include "dialog/draw.h"
#include "dialog/frame.h"
#include "filesel/selector_fixture.h"
#include "input/input.h"
#include "support/fake_device.h"

namespace fd = fake_device;

namespace {

// Where a 320x200 dialog lands on the 640x480 screen.
constexpr int16_t ROOT_X = 160, ROOT_Y = 140;

struct Point {
    int x, y;
};

// The middle of an object as do_form measures the pointer: against the top
// save_stack entry, one pixel up and left of the root.
Point centre_of(int16_t node) {
    resource_state->selector_tree[0].x = ROOT_X;
    resource_state->selector_tree[0].y = ROOT_Y;
    int16_t x = 0, y = 0;
    object_offset(resource_state->selector_tree, node, &x, &y);
    return {x - 1 + resource_state->selector_tree[node].w / 2,
            y - 1 + resource_state->selector_tree[node].h / 2};
}

// Buttons up, pointer onto the object, buttons down (seen by do_form) and
// still down at the selector's own read of the buttons.
std::vector<fd::Step> click(int16_t node, int buttons = 1) {
    Point p = centre_of(node);
    return {fd::release(), fd::move(p.x, p.y), fd::press(buttons), fd::nothing()};
}
int16_t row(int r) { return static_cast<int16_t>(selector_node::first_row + r); }

std::vector<fd::Step> typed(const std::string& text) {
    std::vector<fd::Step> steps;
    for (char c : text) steps.push_back(fd::type_char(static_cast<unsigned char>(c)));
    return steps;
}
fd::Step enter() { return fd::key(KEY_ENTER, 13); }
fd::Step escape() { return fd::type_char(27); }

std::vector<fd::Step> operator+(std::vector<fd::Step> a, const std::vector<fd::Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<fd::Step> operator+(std::vector<fd::Step> a, fd::Step b) {
    a.push_back(std::move(b));
    return a;
}

std::vector<std::string> history() {
    std::vector<std::string> out;
    for (int16_t n = selector_node::first_extension; n <= selector_node::last_extension; ++n)
        out.push_back(resource_state->selector_tree[n].spec.string);
    return out;
}

}   // namespace

class Dialog : public SelectorTest {
protected:
    void SetUp() override {
        SelectorTest::SetUp();
        make_dirs({"sub"});
        make_files({"a.pcx", "b.pcx", "notes.doc", "readme", "sub/inner.pcx"});
        std::snprintf(dir, sizeof dir, "%s/", tmp.c_str());
        std::strcpy(name, "*.pcx");
    }

    // Runs the selector to its end on the script; returns ok.
    int16_t run(std::vector<fd::Step> script, const char* title = "Pick a Pcx") {
        fd::run_script(std::move(script));
        int16_t ok = -1;
        EXPECT_EQ(select_file(dir, name, &ok, title), 1);
        EXPECT_TRUE(fd::script_done());
        return ok;
    }
};

TEST_F(Dialog, OpensCentredWithTheListingAndCancelKeepsTheWorkingDirectory) {
    fill_screen(9);
    auto look = [this] {
        // The dialog as do_form sees it: box framed in colour 1 at (160, 140).
        EXPECT_EQ(pixel(160, 140), 1);
        EXPECT_EQ(pixel(479, 339), 1);
        EXPECT_EQ(pixel(170, 150), 0);
        EXPECT_EQ(pixel(158, 138), 9);
        EXPECT_EQ(pixel(481, 341), 9);
        // Row 0 holds the directory sub in red, row 1 a.pcx in colour 1.
        EXPECT_GT(count_colour(168, 188, 311, 195, 2), 0);
        EXPECT_GT(count_colour(168, 196, 311, 203, 1), 0);
        EXPECT_EQ(row_text(0), "sub");
        EXPECT_EQ(row_text(1), "a.pcx");
        EXPECT_EQ(row_text(2), "b.pcx");
        EXPECT_EQ(selector_state->visible_count, 3);
    };
    int16_t ok = run(std::vector<fd::Step>{look} + click(selector_node::cancel));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(working_directory(), home);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_EQ(count_colour(0, 0, 639, 479, 9), 640 * 480);   // the screen is back
    EXPECT_STREQ(name, "*.pcx");
}

TEST_F(Dialog, TheCloseButtonCancelsAndLeavesTheRequestForTheProgram) {
    EXPECT_EQ(run({fd::close_window()}), 0);
    EXPECT_TRUE(take_close_request());
    EXPECT_EQ(working_directory(), home);
    EXPECT_EQ(dialog_state->save_stack.depth, -1);
    EXPECT_STREQ(name, "*.pcx");
}

TEST_F(Dialog, TitleIsCentredOverTheBox) {
    run(click(selector_node::cancel), "Ten chars!");
    EXPECT_EQ(resource_state->selector_tree[selector_node::title].w, 80);
    EXPECT_EQ(resource_state->selector_tree[selector_node::title].x, 120);
}

// The title and the callers' buffers are the tree's only while the selector
// is open: afterwards it holds the resource's own texts and sizes again, and a
// redraw of it reads nothing that is gone (the sanitizer build watches).
TEST_F(Dialog, AfterwardsTheTreeHoldsTheResourcesTexts) {
    ObjectNode& title = resource_state->selector_tree[selector_node::title];
    TextFieldInfo& dir_field = *resource_state->selector_tree[selector_node::dir_field].spec.field;
    TextFieldInfo& name_field =
        *resource_state->selector_tree[selector_node::name_field].spec.field;
    const TextFieldInfo own_dir = dir_field, own_name = name_field;
    char* const own_title = title.spec.string;
    {
        const std::string caller_title = "A title of the caller's";
        run(click(selector_node::cancel), caller_title.c_str());
    }
    EXPECT_EQ(title.spec.string, own_title);
    EXPECT_EQ(dir_field.text, own_dir.text);
    EXPECT_EQ(dir_field.length, own_dir.length);
    EXPECT_EQ(name_field.text, own_name.text);
    EXPECT_EQ(name_field.length, own_name.length);
    redraw_object(resource_state->selector_tree, 0, 8, 0, 0, 0, 0);
}

TEST_F(Dialog, EmptyDirectoryStartsInTheWorkingDirectory) {
    ASSERT_EQ(chdir(tmp.c_str()), 0);
    dir[0] = 0;
    run(click(selector_node::cancel));
    EXPECT_EQ(std::string(dir), tmp + "/");
    EXPECT_EQ(history(), (std::vector<std::string>{"pcx", "png", "gif", "bmp", "jpg"}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"sub", "a.pcx", "b.pcx"}));
    EXPECT_EQ(working_directory(), tmp);
}

TEST_F(Dialog, FirstPressFillsTheNameSecondPressTakesTheFile) {
    // The name field's pixels: on screen at (220, 172), 192 by 8.
    auto field_pixels = [] {
        std::vector<int> out;
        for (int y = 172; y < 180; ++y)
            for (int x = 220; x < 412; ++x) out.push_back(pixel(x, y));
        return out;
    };
    std::vector<int> before;
    bool checked = false;
    auto remember = [&] { before = field_pixels(); };
    auto after_first = [&] {
        EXPECT_STREQ(name, "b.pcx");
        EXPECT_NE(field_pixels(), before);   // the field shows the new name
        checked = true;
    };
    int16_t ok = run(std::vector<fd::Step>{remember} + click(row(2)) + after_first + click(row(2)));
    EXPECT_TRUE(checked);
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "b.pcx");
    EXPECT_EQ(std::string(dir), tmp + "/");
}

TEST_F(Dialog, APressJustOutsideTheBoxActsOnNothing) {
    // Over OK, or over a row, then out past the box's edge by a pixel: a
    // press there takes no file and leaves the name as it was.
    for (int16_t node : {selector_node::select, row(1)}) {
        SCOPED_TRACE(node);
        std::strcpy(name, "*.pcx");
        const Point p = centre_of(node);
        const int16_t left_of_box = ROOT_X - 4;
        const std::vector<fd::Step> out = {
            fd::release(), fd::move(p.x, p.y), fd::move(left_of_box, p.y),
            fd::press(1),  fd::nothing(),      fd::release()};
        int16_t ok = run(out + click(selector_node::cancel));
        EXPECT_EQ(ok, 0);
        EXPECT_STREQ(name, "*.pcx");
    }
}

TEST_F(Dialog, PressesOnTwoDifferentRowsTakeNothing) {
    int16_t ok = run(click(row(1)) + click(row(2)) + click(row(1)) + click(row(1)));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "a.pcx");
}

TEST_F(Dialog, RightPressTakesTheFileAtOnce) {
    int16_t ok = run(click(row(1), 2));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "a.pcx");
}

TEST_F(Dialog, EmptyRowsDoNothing) {
    int16_t ok = run(click(row(5)) + click(row(5), 2) + click(selector_node::cancel));
    EXPECT_EQ(ok, 0);
    EXPECT_STREQ(name, "*.pcx");
}

TEST_F(Dialog, SamePressAfterPagingTakesTheFileNowInThatRow) {
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "p%02d.pcx", i);
        files.push_back(n);
    }
    make_files(files);
    // Rows: sub, a.pcx, b.pcx, p00 .. p37 on the first page; row 20 is p17.
    int16_t ok = run(click(row(20)) + click(selector_node::page_forward) + click(row(20)));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "p33.pcx");
    EXPECT_EQ(selector_state->first_row, 16);
}

TEST_F(Dialog, PagingBackAndForth) {
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i) files.push_back("q" + std::to_string(100 + i) + ".pcx");
    make_files(files);
    auto at = [](int16_t expected) {
        return [expected] { EXPECT_EQ(selector_state->first_row, expected); };
    };
    // 63 entries: forward is open from 0 and 16, closed at 32.
    run(click(selector_node::page_forward) + at(16) + click(selector_node::page_back) + at(0) +
        click(selector_node::page_back) + at(0) + click(selector_node::page_forward) +
        click(selector_node::page_forward) + at(32) + click(selector_node::page_forward) + at(32) +
        click(selector_node::cancel));
    EXPECT_TRUE(resource_state->selector_tree[selector_node::page_forward].flags & flag_disabled);
}

TEST_F(Dialog, PagingBackAfterTheWheelStopsAtTheFirstEntry) {
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i) files.push_back("q" + std::to_string(100 + i) + ".pcx");
    make_files(files);
    auto at = [](int16_t expected) {
        return [expected] { EXPECT_EQ(selector_state->first_row, expected); };
    };
    // The wheel leaves the list 3 rows down, less than half a page.
    const std::vector<fd::Step> one_notch{fd::wheel(-1), at(3)};
    int16_t ok = run(one_notch + click(selector_node::page_back) + at(0) + click(row(1), 2));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "a.pcx");
    EXPECT_TRUE(disabled(selector_node::page_back));
}

TEST_F(Dialog, AllFilesButtonShowsEveryFileAndKeepsTheHistory) {
    auto check = [this] {
        EXPECT_STREQ(name, "*.*");
        EXPECT_EQ(shown(),
                  (std::vector<std::string>{"sub", "a.pcx", "b.pcx", "notes.doc", "readme"}));
    };
    run(click(selector_node::all_files) + check + click(selector_node::cancel));
    EXPECT_EQ(history(), (std::vector<std::string>{"pcx", "png", "gif", "bmp", "jpg"}));
}

TEST_F(Dialog, ExtensionButtonsStartWithThePictureKinds) {
    make_files({"x.jpg", "y.gif", "z.GIF"});
    auto jpg = [this] {
        EXPECT_STREQ(name, "*.jpg");
        EXPECT_EQ(shown(), (std::vector<std::string>{"sub", "x.jpg"}));
        EXPECT_EQ(history(), (std::vector<std::string>{"jpg", "pcx", "png", "gif", "bmp"}));
    };
    auto gif = [this] {
        EXPECT_STREQ(name, "*.gif");
        EXPECT_EQ(shown(), (std::vector<std::string>{"sub", "y.gif"}));
        EXPECT_EQ(history(), (std::vector<std::string>{"gif", "jpg", "pcx", "png", "bmp"}));
    };
    // After "*.pcx" the history reads pcx, png, gif, bmp, jpg: jpg is the fifth button.
    run(click(selector_node::last_extension) + jpg + click(selector_node::first_extension + 3) +
        gif + click(selector_node::cancel));
}

TEST_F(Dialog, TypedNameIsAppliedByTheFirstEnterAndTakenByTheSecond) {
    make_files({"old.txt"});
    auto applied = [this] {
        EXPECT_EQ(shown(), (std::vector<std::string>{"sub", "old.txt"}));
        // A name on its way to being chosen is no pattern to remember.
        EXPECT_EQ(history(), (std::vector<std::string>{"pcx", "png", "gif", "bmp", "jpg"}));
        EXPECT_STREQ(selector_state->file_pattern, "notes.txt");
    };
    int16_t ok = run(std::vector<fd::Step>{escape()} + typed("notes.txt") + enter() +
                     fd::nothing() + applied + enter());
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "notes.txt");
    EXPECT_EQ(working_directory(), home);
}

TEST_F(Dialog, TypingOverThePatternStartsAName) {
    const std::vector<std::string> untouched = {"pcx", "png", "gif", "bmp", "jpg"};
    struct Case {
        std::vector<fd::Step> keys;
        std::string name;
        std::vector<std::string> history;
    };
    const Case cases[] = {
        {typed("lake2"), "lake2", untouched},
        // Backspace edits the pattern itself, which is then a pattern to remember.
        {std::vector<fd::Step>{fd::key(KEY_BACKSPACE, 8)} + typed("f"),
         "*.pcf",
         {"pcf", "pcx", "png", "gif", "bmp"}},
        {std::vector<fd::Step>{escape()} + typed("ab"), "ab", untouched},
        // Brackets are common in names, and make no pattern to remember.
        {std::vector<fd::Step>{escape()} + typed("[1] a.gif"), "[1] a.gif", untouched},
        // After a pattern button the line holds a pattern again.
        {typed("q") + click(selector_node::all_files) + typed("lake2"), "lake2", untouched},
    };
    for (const Case& c : cases) {
        selector.emplace();
        std::strcpy(name, "*.pcx");
        int16_t ok = run(c.keys + enter() + fd::nothing() + click(selector_node::cancel));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(std::string(name), c.name);
        EXPECT_EQ(history(), c.history) << c.name;
    }
}

TEST_F(Dialog, KeysTypedAheadWhileAPassEndsAreKept) {
    // The second Enter arrives before the selector has acted on the first,
    // as when the machine is busy: it waits its turn.
    int16_t ok = run(std::vector<fd::Step>{escape()} + typed("notes.txt") + enter() + enter());
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "notes.txt");
}

TEST_F(Dialog, DirectoryRowDescendsAndTheParentButtonGoesBack) {
    auto inside = [this] {
        EXPECT_EQ(std::string(dir), tmp + "/sub/");
        EXPECT_EQ(shown(), (std::vector<std::string>{"inner.pcx"}));
    };
    auto back = [this] {
        EXPECT_EQ(std::string(dir), tmp + "/");
        EXPECT_EQ(selector_state->visible_count, 3);
    };
    int16_t ok = run(click(row(0)) + inside + click(selector_node::parent) + back + click(row(0)) +
                     click(row(0), 2));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "inner.pcx");
    EXPECT_EQ(std::string(dir), tmp + "/sub/");
    EXPECT_EQ(working_directory(), home);
}

TEST_F(Dialog, ParentOfTheRootIsTheRoot) {
    std::strcpy(dir, "/");
    run(click(selector_node::parent) + click(selector_node::parent) + click(selector_node::cancel));
    EXPECT_STREQ(dir, "/");
}

TEST_F(Dialog, TypedMissingDirectoryListsItsNearestAncestor) {
    std::string typed_dir = tmp + "/sub/no/such/";
    int16_t ok = run(click(selector_node::dir_field) + escape() + typed(typed_dir) + enter() +
                     fd::nothing() + click(selector_node::cancel));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std::string(dir), tmp + "/sub/");
    EXPECT_EQ(shown(), (std::vector<std::string>{"inner.pcx"}));
}

TEST_F(Dialog, TypedDirectoryWithoutSlashStillDescendsIntoIt) {
    int16_t ok = run(click(selector_node::dir_field) + escape() + typed(tmp) + enter() +
                     fd::nothing() + click(row(0)) + click(row(0), 2));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::string(dir), tmp + "/sub/");
    EXPECT_STREQ(name, "inner.pcx");
}

TEST_F(Dialog, FieldsTakePathsAsLongAsTheSystemTakesAndNoMore) {
    auto limits = [] {
        EXPECT_EQ(resource_state->selector_tree[selector_node::dir_field].spec.field->length,
                  PATH_BUFFER_SIZE);
        EXPECT_EQ(resource_state->selector_tree[selector_node::name_field].spec.field->length,
                  PATH_BUFFER_SIZE);
    };
    std::vector<fd::Step> steps{limits};
    // Typed past every old limit, and then past the buffer's end.
    size_t typed_so_far = 0;
    for (size_t length : {size_t{127}, size_t{128}, size_t{255}, size_t{1000}, size_t{4000}}) {
        steps = steps + typed(std::string(length - std::exchange(typed_so_far, length), 'n'));
        steps.push_back([this, length] { EXPECT_EQ(std::strlen(name), length); });
    }
    steps = steps + typed(std::string(PATH_BUFFER_SIZE, 'm'));
    steps.push_back([this] { EXPECT_EQ(std::strlen(name), size_t(PATH_BUFFER_SIZE - 1)); });
    int16_t ok = run(std::vector<fd::Step>{escape()} + steps + click(selector_node::cancel));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std::strlen(name), size_t(PATH_BUFFER_SIZE - 1));
}

// The lines of the alert on screen, taken when it opens over the selector.
fd::Step alert_read(std::vector<std::string>& lines) {
    return [&lines] {
        if (dialog_state->save_stack.depth != 1) return;
        for (int16_t i = 2; i <= 6; ++i) {
            const ObjectNode& o = resource_state->alert_tree[i];
            if (!(o.flags & flag_hidden) && o.spec.string && o.spec.string[0])
                lines.emplace_back(o.spec.string);
        }
    };
}

// A folder the selector cannot go to is named, with the reason.
void expect_path_too_long(const std::vector<std::string>& lines, const std::string& ending) {
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CANNOT_OPEN_FOLDER);
    EXPECT_TRUE(lines[1].ends_with(ending)) << lines[1];
    EXPECT_EQ(lines[2] + " " + lines[3], PATH_TOO_LONG);
}

TEST_F(Dialog, DescentThatWouldPassTheSystemsLimitIsRefusedAndSaid) {
    const std::string deep = make_deep_folder(tmp, PATH_BUFFER_SIZE - 40);
    ASSERT_FALSE(deep.empty());
    // Made from inside: its whole path is too long to name.
    ASSERT_EQ(chdir(deep.c_str()), 0);
    ASSERT_EQ(mkdir(std::string(60, 'a').c_str(), 0755), 0);
    ASSERT_EQ(mkdir("ok", 0755), 0);
    ASSERT_EQ(chdir(home.c_str()), 0);
    std::snprintf(dir, sizeof dir, "%s/", deep.c_str());
    std::vector<std::string> alert;
    // The alert over the selector takes Enter for its OK.
    int16_t ok = run(click(row(0)) + alert_read(alert) + enter() + fd::nothing() + click(row(1)) +
                     click(selector_node::cancel));
    expect_path_too_long(alert, std::string(10, 'a'));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std::string(dir), deep + "/ok/");
}

// A folder typed relative to a deep one: the folder listed is the folder
// handed back, even where the joined text would pass the system's limit.
TEST_F(Dialog, ARelativeFolderTypedOverALongPathIsListedAndUsedAlike) {
    const std::string deep = make_deep_folder(tmp, PATH_BUFFER_SIZE - 30);
    ASSERT_FALSE(deep.empty());
    const std::string far = std::string(40, 'f');
    // Made from inside: no whole path names it. The same name where the
    // selector started, where a text left relative would lead the caller.
    ASSERT_EQ(chdir(deep.c_str()), 0);
    ASSERT_EQ(mkdir(far.c_str(), 0755), 0);
    ASSERT_EQ(chdir(tmp.c_str()), 0);
    ASSERT_EQ(mkdir(far.c_str(), 0755), 0);
    const std::string up = deep.substr(0, deep.rfind('/'));
    ASSERT_EQ(mkdir((up + "/beside").c_str(), 0755), 0);
    std::fclose(std::fopen((up + "/beside/there.pcx").c_str(), "w"));
    std::string here_again;   // makes the text too long to join, leads nowhere else
    for (int i = 0; i < 20; ++i) here_again += "./";

    const auto typed_folder = [](const std::string& text) {
        return click(selector_node::dir_field) + escape() + typed(text) + enter() + fd::nothing();
    };
    std::snprintf(dir, sizeof dir, "%s/", deep.c_str());
    std::vector<std::string> alert;
    auto deep_listed = [&] { EXPECT_EQ(std::string(dir), deep + "/"); };
    int16_t ok =
        run(typed_folder(far + "/") + alert_read(alert) + enter() + fd::nothing() + deep_listed +
            typed_folder("../beside/" + here_again) + click(row(0)) + click(row(0), 2));
    // A folder the caller could not use is refused and said.
    expect_path_too_long(alert, "ffff/");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::string(dir), up + "/beside/");
    EXPECT_STREQ(name, "there.pcx");
    EXPECT_EQ(working_directory(), tmp);
}

TEST_F(Dialog, WorkingDirectoriesOfAnyLengthAreListedWhole) {
    for (size_t length : {size_t{127}, size_t{128}, size_t{255}, size_t{1000}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string deep = make_deep_folder(tmp, length);
        ASSERT_EQ(deep.size(), length);
        ASSERT_EQ(chdir(deep.c_str()), 0);
        dir[0] = 0;
        int16_t ok = run(click(selector_node::cancel));
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(std::string(dir), deep + "/");
        EXPECT_EQ(working_directory(), deep);
        ASSERT_EQ(chdir(home.c_str()), 0);
        std::filesystem::remove_all(deep.substr(0, deep.find('/', tmp.size() + 1)));
    }
}

TEST_F(Dialog, NoNameTakesThePatternFromTheDirectoryText) {
    struct Case {
        std::string dir, pattern, listed;
    };
    make_dirs({"pics.d"});
    const Case cases[] = {
        {tmp + "/a.pcx", "*.pcx", tmp},
        {tmp + "/", "*.*", tmp + "/"},
        // Neither: the text is a directory, every file is shown.
        {tmp + "/sub", "*.*", tmp + "/sub"},
        // A closing '/' makes the text a directory whatever dots it holds.
        {tmp + "/pics.d/", "*.*", tmp + "/pics.d/"},
        // Without one, the last dot anywhere after the first character
        // starts the pattern, and the text is cut at the '/' before it.
        {tmp + "/pics.d/sub", "*.d/sub", tmp},
    };
    for (const auto& c : cases) {
        std::snprintf(dir, sizeof dir, "%s", c.dir.c_str());
        name[0] = 0;
        run(click(selector_node::cancel));
        EXPECT_STREQ(selector_state->file_pattern, c.pattern.c_str()) << c.dir;
        EXPECT_EQ(std::string(dir), c.listed) << c.dir;
    }
}

struct HistoryStep {
    const char* pattern;
    int result;
    std::vector<std::string> history;
};

TEST_F(Dialog, ExtensionHistory) {
    const HistoryStep steps[] = {
        {"*.pcx", 1, {"pcx", "png", "gif", "bmp", "jpg"}},
        {"*.TXT", 1, {"TXT", "pcx", "png", "gif", "bmp"}},
        {"*.TXT", 1, {"TXT", "pcx", "png", "gif", "bmp"}},
        {"photo.jpeg", 1, {"jp*", "TXT", "pcx", "png", "gif"}},
        {"*.DOC", 1, {"DOC", "jp*", "TXT", "pcx", "png"}},
        {"*.*", 0, {"DOC", "jp*", "TXT", "pcx", "png"}},
        {"readme", 0, {"DOC", "jp*", "TXT", "pcx", "png"}},
        {"*.@(pcx|png)", 0, {"DOC", "jp*", "TXT", "pcx", "png"}},
        // An empty extension is remembered like any other.
        {"name.", 1, {"", "DOC", "jp*", "TXT", "pcx"}},
        {"*.p*", 1, {"p*", "", "DOC", "jp*", "TXT"}},
        {"a.b.C  ", 1, {"C  ", "p*", "", "DOC", "jp*"}},
        {"other.", 1, {"", "C  ", "p*", "DOC", "jp*"}},
    };
    for (const auto& s : steps) {
        std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "%s",
                      s.pattern);
        EXPECT_EQ(remember_extension(), s.result) << s.pattern;
        EXPECT_EQ(history(), s.history) << s.pattern;
    }
    EXPECT_EQ(set_file_extension("gif"), 1);
    EXPECT_STREQ(selector_state->file_pattern, "*.gif");
    EXPECT_EQ(history()[0], "gif");
    EXPECT_EQ(resource_state->selector_tree[selector_node::all_files].spec.string,
              std::string("*"));
}

TEST_F(Dialog, ChosenFilesKeepTheirRealNames) {
    const std::string long_name = std::string(70, 'n') + ".pcx";
    make_files({"caf\xe9~x.pcx", long_name, "trailing."});
    // Under *.*: sub, a.pcx, b.pcx, caf\xe9~x.pcx, n...n.pcx, notes.doc, readme, trailing.
    const std::pair<int, std::string> cases[] = {
        {3, "caf\xe9~x.pcx"}, {4, long_name}, {7, "trailing."}};
    for (const auto& [r, expected] : cases) {
        std::strcpy(name, "*.*");
        EXPECT_EQ(run(click(row(r), 2)), 1);
        EXPECT_EQ(name, expected) << "row " << r;
    }
}

TEST_F(Dialog, WheelScrollsTheListThreeRowsANotchBetweenItsEnds) {
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i) files.push_back("q" + std::to_string(100 + i) + ".pcx");
    make_files(files);
    auto at = [](int16_t expected) {
        return [expected] { EXPECT_EQ(selector_state->first_row, expected); };
    };
    // 63 entries: the last full page starts at entry 31.
    const std::vector<fd::Step> turns{fd::wheel(-1),  at(3),  fd::wheel(-2), at(9),
                                      fd::wheel(1),   at(6),  fd::wheel(5),  at(0),
                                      fd::wheel(-20), at(31), fd::wheel(-1), at(31)};
    int16_t ok = run(turns + click(row(0), 2));
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(name, "q128.pcx") << "a press picks the row the list now shows there";
    EXPECT_FALSE(disabled(selector_node::page_back));
}

TEST_F(Dialog, EachLaneKeepsItsOwnHistoryOfItsOwnKinds) {
    make_files({"face.ttf", "photo.jpg"});
    SelectorLane pictures("*.@(pcx|png|gif|bmp|jp*g|tif*|webp)");
    SelectorLane saves("*.@(pcx|png)");
    SelectorLane fonts("*.@(ttf|otf|fnt|pcf|gz|bdf)");
    const auto lane_history = [](const SelectorLane& lane) {
        std::vector<std::string> out;
        for (const auto& text : lane.history) out.emplace_back(text.data());
        return out;
    };
    EXPECT_EQ(lane_history(pictures),
              (std::vector<std::string>{"pcx", "png", "gif", "bmp", "jp*"}));
    EXPECT_EQ(lane_history(fonts), (std::vector<std::string>{"ttf", "otf", "fnt", "pcf", "gz"}));

    const auto take = [this](SelectorLane& lane, const std::string& file, const fd::Step& look) {
        std::strcpy(name, lane.pattern().c_str());
        fd::run_script(click(selector_node::all_files) + fd::Step{look} + typed(file) + enter() +
                       fd::nothing() + click(selector_node::cancel));
        int16_t ok = -1;
        select_file(dir, name, &ok, "Lane", lane);
        EXPECT_TRUE(fd::script_done());
    };
    // A font kind listed: it heads the fonts' history, and no other.
    take(fonts, "*.otf", [] {});
    EXPECT_EQ(lane_history(fonts), (std::vector<std::string>{"otf", "ttf", "fnt", "pcf", "gz"}));
    take(pictures, "*.jpg", [] {});
    EXPECT_EQ(lane_history(pictures),
              (std::vector<std::string>{"jpg", "pcx", "png", "gif", "bmp"}));
    // Save shows only what it writes; the buttons beyond cannot be pressed,
    // and a pattern of another kind used there is not remembered.
    const fd::Step save_buttons = [] {
        EXPECT_EQ(history(), (std::vector<std::string>{"pcx", "png", "", "", ""}));
        EXPECT_FALSE(disabled(selector_node::first_extension + 1));
        EXPECT_TRUE(disabled(selector_node::first_extension + 2));
        EXPECT_TRUE(disabled(selector_node::last_extension));
    };
    take(saves, "*.jpg", save_buttons);
    EXPECT_EQ(lane_history(saves), (std::vector<std::string>{"pcx", "png", "", "", ""}));
    // The shared history, and the buttons' states, are as they were.
    EXPECT_EQ(history(), (std::vector<std::string>{"pcx", "png", "gif", "bmp", "jpg"}));
    EXPECT_FALSE(disabled(selector_node::last_extension));
}
