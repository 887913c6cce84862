// The file module's writer failing at any one of its steps, with any of the
// errors a full, read-only, over-quota or failing disk gives, through each
// of its users: the picture save, the settings file and caption-font's
// outputs (and caption-stamp's one sync that ends its batch). Each time the user is told the
// system's reason and the file's name, no temporary file is left, and the old file is there byte
// for byte (but after the last step, syncing the folder, which comes after the new file took the
// old one's place: then the new file is whole). Run with save_fault_shim preloaded (see
// CMakeLists.txt), which injects the faults.
#include <allegro.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/panels.h"
#include "app/pcx.h"
#include "app/settings.h"
#include "app/user_files.h"
#include "device/file_io.h"
#include "dialog/alert.h"
#include "fontmaker/fixtures.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/files.h"
#include "support/started.h"
#include "tree/tree.h"

namespace {

const int errors[] = {EIO, ENOSPC, EACCES, EDQUOT};
// Steps called once in a write, in the writer's order; writes are counted separately.
const char* const single_steps[] = {"folder", "create", "owner",  "mode",      "flush",
                                    "sync",   "close",  "rename", "foldersync"};

int faults_injected() {
    using Count = int (*)();
    auto count = reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "caption_faults_injected"));
    return count ? count() : -1;
}

void reset_fault_counts() {
    using Reset = void (*)();
    if (auto reset = reinterpret_cast<Reset>(dlsym(RTLD_DEFAULT, "caption_fault_reset"))) reset();
}

int created_mode() {
    using Mode = int (*)();
    auto mode = reinterpret_cast<Mode>(dlsym(RTLD_DEFAULT, "caption_fault_created_mode"));
    return mode ? mode() : -1;
}

std::string fault(const std::string& step, int nth, int error) {
    return step + ":" + std::to_string(nth) + ":" + std::to_string(error);
}

// The strings of the alert tree's objects, joined by newlines, while an alert is up.
std::string alert_text() {
    std::string text;
    const int16_t size = tree_size(resource_state->alert_tree);
    for (int16_t i = 0; i < size; ++i) {
        const ObjectNode& o = resource_state->alert_tree[i];
        if ((o.type == type_string || o.type == type_string_alt) && o.spec.string)
            text += std::string(o.spec.string) + "\n";
    }
    return text;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A write through one user of the writer: whether it reported success, what
// the user was told, and the error number its Problem carried where the user
// hands one on (-1 where it only tells).
struct Attempt {
    bool ok = false;
    std::string told;
    int code = -1;
};

// One user of the writer: the file it writes (in the scratch directory),
// how the old file is made, and a write with a fault ("" for none).
struct User {
    std::string target;
    std::function<void()> make_old;
    std::function<Attempt(const std::string& fault)> write;
};

class WriteFaultTest : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        ASSERT_GE(faults_injected(), 0) << "run with save_fault_shim preloaded";
        choose_font(editor, 1);
        ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    }
    void TearDown() override {
        unsetenv("CAPTION_SAVE_FAULT");
        clear_font_list();
        StartedTest::TearDown();
    }

    std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every step failing with every error, then every write(2) of the
    // temporary file failing in turn.
    void expect_every_fault_handled(const User& user) {
        user.make_old();
        const std::vector<uint8_t> old_file = read_file(user.target);
        ASSERT_FALSE(old_file.empty());
        const std::vector<std::string> names = listing();
        auto expect_handled = [&](const std::string& step, int nth, int error) {
            SCOPED_TRACE(step + " " + std::to_string(nth) + " failing with " +
                         std::strerror(error));
            const Attempt attempt = user.write(fault(step, nth, error));
            EXPECT_FALSE(attempt.ok);
            EXPECT_NE(attempt.told.find(std::strerror(error)), std::string::npos) << attempt.told;
            EXPECT_NE(attempt.told.find(user.target), std::string::npos) << attempt.told;
            if (attempt.code >= 0) {
                EXPECT_EQ(attempt.code, error);
            }
            EXPECT_EQ(listing(), names) << "a temporary file is left";
            if (step == "foldersync") {
                const std::vector<uint8_t> now = read_file(user.target);
                EXPECT_NE(now, old_file) << "the new file took the old one's place";
                EXPECT_FALSE(now.empty());
                write_file(user.target, old_file);
            } else {
                EXPECT_EQ(read_file(user.target), old_file);
            }
        };
        for (const char* step : single_steps)
            for (int error : errors) expect_handled(step, 1, error);

        int writes = 0;
        for (int nth = 1;; ++nth) {
            if (user.write(fault("write", nth, EIO)).ok) break;
            writes = nth;
            ASSERT_LT(nth, 1000) << "the write keeps writing";
        }
        ASSERT_GE(writes, 1);
        // The write above went through; the old file back for the rest.
        write_file(user.target, old_file);
        for (int nth = 1; nth <= writes; ++nth)
            for (int error : errors) expect_handled("write", nth, error);
    }

    // Saves the picture with the fault; the alert, if one comes, is read
    // while it is up (its lines live in the alert's own buffers only until
    // it closes), then closed with Return.
    Attempt save_with_fault(const std::string& fault) {
        setenv("CAPTION_SAVE_FAULT", fault.c_str(), 1);
        reset_fault_counts();
        Attempt attempt;
        fake_device::run_script(
            {[&] { attempt.told = alert_text(); }, fake_device::key(KEY_ENTER, 13)});
        attempt.ok = save_picture(editor);
        unsetenv("CAPTION_SAVE_FAULT");
        fake_device::run_script({});
        return attempt;
    }

    // caption-font with the arguments, the fault set for it alone.
    Attempt run_caption_font(const std::string& fault, const std::string& arguments) {
#ifdef CAPTION_FONT
        const std::string command = "cd '" + scratch.path() + "' && CAPTION_SAVE_FAULT='" + fault +
                                    "' '" CAPTION_FONT "' " + arguments + " >/dev/null 2>err.txt";
        const int status = std::system(command.c_str());
        Attempt attempt{WIFEXITED(status) && WEXITSTATUS(status) == 0, slurp(scratch / "err.txt")};
        std::filesystem::remove(scratch / "err.txt");
        return attempt;
#else
        ADD_FAILURE() << "built without caption-font " << fault << arguments;
        return {};
#endif
    }

    Editor editor;
    ScratchDirectory scratch{"save_fault"};
};

TEST_F(WriteFaultTest, PictureSave) {
    // The PNG's pixels are noise, so that its file is larger than the
    // stream's buffer and is written while the picture is being encoded.
    for (const char* name : {"old.pcx", "old.png"}) {
        SCOPED_TRACE(name);
        const bool noise = std::string(name) == "old.png";
        Picture& picture = editor.picture;
        std::snprintf(editor.folders.picture_name, sizeof editor.folders.picture_name, "%s", name);
        std::array<uint8_t, PICTURE_WIDTH * PICTURE_HEIGHT> editor_picture{};
        std::array<uint8_t, PCX_PALETTE_SIZE> editor_palette{};
        User user;
        user.target = name;
        user.make_old = [&] {
            // The file on disk: a picture saved earlier.
            for (size_t i = 0; i < picture.pixels.size(); ++i)
                picture.pixels[i] = static_cast<uint8_t>(16 + i % 200);
            ASSERT_TRUE(save_picture(editor));
            // The picture in the editor since then.
            uint64_t random = 1;
            for (size_t i = 0; i < picture.pixels.size(); ++i) {
                random = random * 6364136223846793005u + 1442695040888963407u;
                picture.pixels[i] =
                    static_cast<uint8_t>(16 + (noise ? (random >> 33) % 240 : i * 7 % 240));
            }
            picture.palette[5] = 42;
            picture.changed = true;
            editor_picture = picture.pixels;
            editor_palette = picture.palette;
        };
        user.write = [&](const std::string& fault) {
            const int before = faults_injected();
            const Attempt attempt = save_with_fault(fault);
            if (!attempt.ok) {
                EXPECT_EQ(faults_injected(), before + 1);
                // The editor is as it was: the picture still unsaved.
                EXPECT_EQ(picture.pixels, editor_picture);
                EXPECT_EQ(picture.palette, editor_palette);
                EXPECT_TRUE(picture.changed);
                EXPECT_STREQ(editor.folders.picture_name, name);
            }
            picture.changed = true;
            return attempt;
        };
        expect_every_fault_handled(user);
    }
}

TEST_F(WriteFaultTest, AFolderThatRefusesWritingIsNamedAsTheReason) {
    std::snprintf(editor.folders.picture_name, sizeof editor.folders.picture_name, "%s", "old.pcx");
    ASSERT_TRUE(save_picture(editor));
    // The folder marked read-only refuses the temporary file; a folder open
    // to writing leaves the file's name and the reason.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0555), 0);
    const Attempt refused = save_with_fault(fault("create", 1, EACCES));
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    EXPECT_FALSE(refused.ok);
    char folder[ALERT_LINE_LENGTH];
    alert_line_for(scratch.path().c_str(), folder, sizeof folder);
    EXPECT_NE(refused.told.find("cannot write in\n" + std::string(folder) + ":\n"),
              std::string::npos)
        << refused.told;
    EXPECT_NE(refused.told.find(std::strerror(EACCES)), std::string::npos) << refused.told;

    const Attempt failed = save_with_fault(fault("create", 1, EACCES));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.told.find("cannot write in"), std::string::npos) << failed.told;
}

TEST_F(WriteFaultTest, SettingsFile) {
    const std::string path = scratch / "settings";
    User user;
    user.target = "settings";
    user.make_old = [&] { ASSERT_TRUE(add_remembered_font(path, {"/f/old.fnt"})); };
    user.write = [&](const std::string& fault) {
        setenv("CAPTION_SAVE_FAULT", fault.c_str(), 1);
        reset_fault_counts();
        const Result<void> added = add_remembered_font(path, {"/f/new.fnt"});
        unsetenv("CAPTION_SAVE_FAULT");
        return added ? Attempt{true, "", 0}
                     : Attempt{false, added.problem().message(), added.problem().code.value()};
    };
    expect_every_fault_handled(user);
}

TEST_F(WriteFaultTest, FontMakerFont) {
#ifndef CAPTION_FONT
    GTEST_SKIP() << "caption-font is not built";
#endif
    fixtures::write(scratch / "source.bdf", fixtures::bdf_text());
    User user;
    user.target = "old.fnt";
    user.make_old = [&] { ASSERT_TRUE(run_caption_font("", "source.bdf old.fnt").ok); };
    user.write = [&](const std::string& fault) {
        return run_caption_font(fault, "--last 90 source.bdf old.fnt");
    };
    expect_every_fault_handled(user);
}

TEST_F(WriteFaultTest, FontMakerPreview) {
#ifndef CAPTION_FONT
    GTEST_SKIP() << "caption-font is not built";
#endif
    fixtures::write(scratch / "source.bdf", fixtures::bdf_text());
    ASSERT_TRUE(run_caption_font("", "source.bdf font.fnt").ok);
    User user;
    user.target = "old.png";
    user.make_old = [&] { ASSERT_TRUE(run_caption_font("", "--preview font.fnt old.png").ok); };
    user.write = [&](const std::string& fault) {
        return run_caption_font(fault, "--preview font.fnt old.png 'Another line'");
    };
    expect_every_fault_handled(user);
}

// caption-stamp writes its outputs unsynced and syncs their file system once,
// after the last of them is in place. A sync that fails leaves no picture
// counted as stamped: the exit status says none, the last line counts 0, and
// the output folder and the reason are named.
TEST_F(WriteFaultTest, StampSyncsItsOutputsOnceAtTheEndAndTellsAFailedSync) {
    std::filesystem::create_directory(scratch / "in");
    editor.picture.pixels.fill(FIRST_PICTURE_COLOUR);
    for (const char* name : {"in/a.png", "in/b.png"}) {
        std::strcpy(editor.folders.picture_name, name);
        ASSERT_TRUE(save_picture(editor));
    }
    const std::string out = scratch / "out";
    struct Run {
        int status = -1;
        std::string last_line, told;
        std::vector<std::string> steps;   // the renames and syncs, in order
    };
    const auto stamp = [&](const std::string& fault) {
        const std::string command = "cd '" + scratch.path() + "' && CAPTION_SAVE_FAULT='" + fault +
                                    "' CAPTION_FAULT_LOG=steps.txt '" CAPTION_STAMP
                                    "' --text Hi --force -j 2 --out '" +
                                    out + "' in >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        Run run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(slurp(scratch / "stdout.txt"));
        for (std::string line; std::getline(lines, line);) run.last_line = line;
        run.told = slurp(scratch / "stderr.txt");
        std::istringstream steps(slurp(scratch / "steps.txt"));
        for (std::string step; std::getline(steps, step);) run.steps.push_back(step);
        for (const char* file : {"stdout.txt", "stderr.txt", "steps.txt"})
            std::filesystem::remove(scratch / file);
        return run;
    };

    const Run synced = stamp("");
    EXPECT_EQ(synced.status, 0) << synced.told;
    EXPECT_EQ(synced.last_line, "stamped 2 of 2 pictures");
    EXPECT_EQ(synced.steps, (std::vector<std::string>{"rename", "rename", "syncfs"}));

    for (const int error : errors) {
        SCOPED_TRACE(std::strerror(error));
        const Run failed = stamp(fault("syncfs", 1, error));
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(failed.last_line, "stamped 0 of 2 pictures");
        EXPECT_NE(failed.told.find(out), std::string::npos) << failed.told;
        EXPECT_NE(failed.told.find(std::strerror(error)), std::string::npos) << failed.told;
    }
}

// The writer itself, where what it promises is seen only from inside a
// write: what the temporary file is made with, and a list that fails to
// be set on it.
class WriterFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(faults_injected(), 0) << "run with save_fault_shim preloaded";
        reset_fault_counts();
    }
    void TearDown() override { unsetenv("CAPTION_SAVE_FAULT"); }

    Result<void> write_new(const std::string& path) {
        return write_file(path, [](std::FILE* file) {
            std::fputs("new", file);
            return Result<void>{};
        });
    }
    ScratchDirectory scratch{"writer_fault"};
};

// Made private when it replaces a file, so that no one opens it before it
// takes the old file's mode; a new file is made as any program makes one.
TEST_F(WriterFaultTest, AReplacementIsPrivateUntilItTakesTheOldFilesMode) {
    // A fault that never comes arms the shim, which then watches the write.
    setenv("CAPTION_SAVE_FAULT", fault("rename", 99, EIO).c_str(), 1);
    const std::string path = scratch / "picture.pcx";
    ASSERT_TRUE(write_new(path));
    EXPECT_EQ(created_mode(), 0666);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    reset_fault_counts();
    ASSERT_TRUE(write_new(path));
    EXPECT_EQ(created_mode(), S_IRUSR | S_IWUSR);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0644u) << "the replacement takes the old file's mode";
}

// Without its access list the replacement would give the group the list's
// widest rights through the mode: the write fails and the old file stays.
TEST_F(WriterFaultTest, AnAccessListThatCannotBeKeptFailsTheWrite) {
    const std::string path = scratch / "listed";
    std::ofstream(path) << "old";
    if (std::system(("setfacl -m u:65534:rw- '" + path + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the scratch folder's file system takes no access lists (setfacl: acl)";
    for (int error : {EOPNOTSUPP, EPERM, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        reset_fault_counts();
        setenv("CAPTION_SAVE_FAULT", fault("acl", 1, error).c_str(), 1);
        const Result<void> written = write_new(path);
        ASSERT_EQ(faults_injected() > 0, true);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.problem().code, std::error_code(error, std::generic_category()));
        EXPECT_EQ(slurp(path), "old");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"listed"}) << "a temporary file was left";
    }
}

}   // namespace
