// A save that fails at any one of its steps, with any of the errors a full,
// read-only, over-quota or failing disk gives, leaves everything as it was:
// the old picture file byte for byte, no temporary file beside it, the
// editor's picture and state; and the alert names the system's reason.
// Run with save_fault_shim preloaded (see CMakeLists.txt), which injects
// the faults.
#include <allegro.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/user_files.h"
#include "dialog/alert.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/files.h"
#include "support/started.h"
#include "tree/tree.h"

namespace {

const int errors[] = {EIO, ENOSPC, EACCES, EDQUOT};
// Steps called once in a save; writes are counted separately.
const char* const single_steps[] = {"create", "mode", "flush", "sync", "close", "rename"};

int faults_injected() {
    using Count = int (*)();
    auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "caption_faults_injected"));
    return count ? count() : -1;
}

// The strings of the alert tree's objects, joined by newlines, while an alert is up.
std::string alert_text() {
    std::string text;
    const int16_t size = tree_size(alert_tree);
    for (int16_t i = 0; i < size; ++i) {
        const ObjectNode& o = alert_tree[i];
        if ((o.type == type_string || o.type == type_string_alt) && o.spec.string)
            text += std::string(o.spec.string) + "\n";
    }
    return text;
}

class SaveFaultTest : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        ASSERT_GE(faults_injected(), 0) << "run with save_fault_shim preloaded";
        choose_font(editor, 1);
        ASSERT_EQ(chdir(scratch.path().c_str()), 0);
        std::snprintf(editor.folders.picture_name, sizeof editor.folders.picture_name, "%s",
                      "old.pcx");
        // The file on disk: a picture saved earlier.
        for (size_t i = 0; i < editor.picture.pixels.size(); ++i)
            editor.picture.pixels[i] = static_cast<uint8_t>(16 + i % 200);
        ASSERT_TRUE(save_picture(editor));
        old_file = read_file("old.pcx");
        // The picture in the editor since then.
        for (size_t i = 0; i < editor.picture.pixels.size(); ++i)
            editor.picture.pixels[i] = static_cast<uint8_t>(16 + i * 7 % 240);
        editor.picture.palette[5] = 42;
        editor.picture.changed = true;
        editor_picture = editor.picture.pixels;
        editor_palette = editor.picture.palette;
    }
    void TearDown() override {
        unsetenv("CAPTION_SAVE_FAULT");
        clear_font_list();
        StartedTest::TearDown();
    }

    // Saves with the fault; returns whether the save reported success.
    bool save_with_fault(const std::string& step, int nth, int error) {
        const std::string spec = step + ":" + std::to_string(nth) + ":" + std::to_string(error);
        setenv("CAPTION_SAVE_FAULT", spec.c_str(), 1);
        // The alert, if one comes, is read while it is up (its lines live in
        // the alert's own buffers only until it closes), then closed with Return.
        shown_alert.clear();
        fake_device::run_script({[this] { shown_alert = alert_text(); }, fake_device::key(KEY_ENTER, 13)});
        const bool saved = save_picture(editor);
        unsetenv("CAPTION_SAVE_FAULT");
        return saved;
    }

    // Everything the failed save must have left alone, and the alert it showed.
    void expect_unchanged(int error) {
        EXPECT_EQ(read_file("old.pcx"), old_file);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"old.pcx"}) << "a temporary file is left";
        EXPECT_EQ(editor.picture.pixels, editor_picture);
        EXPECT_EQ(editor.picture.palette, editor_palette);
        EXPECT_TRUE(editor.picture.changed);
        EXPECT_STREQ(editor.folders.picture_name, "old.pcx");
        EXPECT_NE(shown_alert.find(std::strerror(error)), std::string::npos)
            << "alert:\n" << shown_alert << "expected: " << std::strerror(error);
        EXPECT_NE(shown_alert.find("old.pcx"), std::string::npos);
    }

    Editor editor;
    ScratchDirectory scratch{"save_fault"};
    std::vector<uint8_t> old_file;
    std::string shown_alert;
    std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> editor_picture{};
    std::array<uint8_t, 768> editor_palette{};
};

TEST_F(SaveFaultTest, EachSingleStepFailingLeavesEverythingAsItWas) {
    for (const char* step : single_steps)
        for (int error : errors) {
            SCOPED_TRACE(std::string(step) + " failing with " + std::strerror(error));
            const int before = faults_injected();
            EXPECT_FALSE(save_with_fault(step, 1, error));
            EXPECT_EQ(faults_injected(), before + 1) << "the step was never reached";
            expect_unchanged(error);
        }
}

TEST_F(SaveFaultTest, EveryWriteFailingLeavesEverythingAsItWas) {
    int writes = 0;
    for (int nth = 1;; ++nth) {
        const int before = faults_injected();
        if (save_with_fault("write", nth, EIO) && faults_injected() == before) break;
        writes = nth;
        ASSERT_LT(nth, 1000) << "the save keeps writing";
    }
    ASSERT_GE(writes, 2) << "a picture takes more than one write";
    // The save above wrote the editor.picture.pixels; put the old file back for the rest.
    write_file("old.pcx", old_file);
    editor.picture.changed = true;
    for (int nth = 1; nth <= writes; ++nth)
        for (int error : errors) {
            SCOPED_TRACE("write " + std::to_string(nth) + " failing with " + std::strerror(error));
            EXPECT_FALSE(save_with_fault("write", nth, error));
            expect_unchanged(error);
        }
}

TEST_F(SaveFaultTest, AFolderThatRefusesWritingIsNamedAsTheReason) {
    // The folder marked read-only refuses the temporary file; a folder open
    // to writing leaves the file's name and the reason, as above.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0555), 0);
    EXPECT_FALSE(save_with_fault("create", 1, EACCES));
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    expect_unchanged(EACCES);
    char folder[ALERT_LINE_LENGTH];
    alert_line_for(scratch.path().c_str(), folder, sizeof folder);
    EXPECT_NE(shown_alert.find("cannot write in\n" + std::string(folder) + ":\n"),
              std::string::npos)
        << shown_alert;

    EXPECT_FALSE(save_with_fault("create", 1, EACCES));
    EXPECT_EQ(shown_alert.find("cannot write in"), std::string::npos) << shown_alert;
}

}  // namespace
