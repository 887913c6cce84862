// The command line: what each argument list asks for, the split of a
// picture's path into folder and name, and opening the picture it names.
#include "app/options.h"

#include <allegro.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/alert.h"
#include "editor_fixture.h"
#include "tree/tree.h"
#include "support/fake_device.h"
#include "support/files.h"

namespace {

// One row of the argument table. Rows without --scale expect 0 in scale and rows without a picture
// expect "", so 0 and "" stand for "not given". error_part is compared only on usage_error rows,
// as a substring of the parser's message.
struct ParseCase {
    std::vector<const char*> args;
    Action action;
    int scale;
    bool fullscreen;
    const char* picture;
    const char* error_part;   // a part of the error, for usage errors
};

// Only run rows have their scale, fullscreen and picture columns checked. On help, version and
// usage_error rows those columns are filler: the picture "lake.pcx" in the version row is never
// compared.
const ParseCase parse_cases[] = {
    {{}, Action::run, 0, false, "", ""},
    {{"lake.pcx"}, Action::run, 0, false, "lake.pcx", ""},
    {{"--scale", "3", "pics/lake.pcx"}, Action::run, 3, false, "pics/lake.pcx", ""},
    {{"--scale=1"}, Action::run, 1, false, "", ""},
    {{"--fullscreen", "lake.pcx"}, Action::run, 0, true, "lake.pcx", ""},
    // "--" lets a picture's name start with a dash.
    {{"--", "--odd.pcx"}, Action::run, 0, false, "--odd.pcx", ""},
    {{"-"}, Action::run, 0, false, "-", ""},
    // Help and version win over anything after them, mistakes included.
    {{"--help"}, Action::help, 0, false, "", ""},
    {{"-h", "--bogus"}, Action::help, 0, false, "", ""},
    {{"lake.pcx", "--version", "--scale"}, Action::version, 0, false, "lake.pcx", ""},
    {{"--bogus"}, Action::usage_error, 0, false, "", "unknown option '--bogus'"},
    {{"-x", "--help"}, Action::usage_error, 0, false, "", "unknown option '-x'"},
    {{"--scale"}, Action::usage_error, 0, false, "", "--scale needs a number"},
    {{"--scale", "0"}, Action::usage_error, 0, false, "", "not '0'"},
    {{"--scale", "9"}, Action::usage_error, 0, false, "", "from 1 to 8"},
    {{"--scale=2x"}, Action::usage_error, 0, false, "", "not '2x'"},
    {{"--scale", ""}, Action::usage_error, 0, false, "", "not ''"},
    {{"a.pcx", "b.pcx"}, Action::usage_error, 0, false, "", "one picture at most: 'b.pcx'"},
};

TEST(OptionsTest, ArgumentsToWhatTheyAskFor) {
    for (const ParseCase& c : parse_cases) {
        std::string shown;
        // Each argument is shown in brackets, so an empty argument appears as "[]" in the trace
        // rather than vanishing.
        for (const char* a : c.args) shown += std::string("[") + a + "]";
        SCOPED_TRACE(shown);
        const Options o = parse_options(c.args);
        EXPECT_EQ(o.action, c.action);
        // A usage error is judged by its message alone; the other fields of the result are left
        // unchecked.
        if (c.action == Action::usage_error) {
            EXPECT_NE(o.error.find(c.error_part), std::string::npos) << o.error;
            continue;
        }
        // Help and version stop here, because what else the parser filled in does not matter once
        // one of them wins.
        if (c.action != Action::run) continue;
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.picture, c.picture);
    }
}

TEST(OptionsTest, VerboseAsksForThePictureLibrarysWarnings) {
    const char* const verbose[] = {"--verbose", "lake.pcx"};
    const Options o = parse_options(verbose);
    EXPECT_EQ(o.action, Action::run);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.picture, "lake.pcx");
    // With no arguments at all, verbose is off.
    EXPECT_FALSE(parse_options({}).verbose);
}

TEST(OptionsTest, UsageNamesEveryOptionAndVersionTheProgram) {
    for (const char* option :
         {"--scale N", "--fullscreen", "--verbose", "--help", "--version", "PICTURE"})
        EXPECT_NE(std::strstr(usage_text(), option), nullptr) << option;
    // rfind with a start of 0 matches only at the beginning, so this checks that the version text
    // starts with "caption ".
    EXPECT_EQ(std::string(version_text()).rfind("caption ", 0), 0u);
}

// fits is whether split_picture_path is expected to accept the path. On a relative path the
// expected folder is the working directory followed by dir, which therefore begins with "/".
struct SplitCase {
    const char* path;
    bool fits;
    const char* dir;   // after the working directory's path when relative
    const char* name;
};

TEST(OptionsTest, PicturePathSplitsIntoAbsoluteFolderAndName) {
    ScratchDirectory scratch("options");
    // Relative paths in the cases resolve against the scratch folder, which is "here" below.
    ASSERT_EQ(chdir(scratch.path().c_str()), 0);
    const std::string here = scratch.path();
    // Names and folders of every length the system takes are split whole;
    // longer ones are refused, never cut.
    const std::string long_name(PATH_BUFFER_SIZE, 'n');
    // long_name is PATH_BUFFER_SIZE bytes with no slash, and long_dir has a folder component of
    // that length. Neither leaves room for the terminating byte, so both must be refused.
    const std::string long_dir = "/" + std::string(PATH_BUFFER_SIZE, 'd') + "/a.pcx";
    // dir_1000 is "/" plus 998 bytes plus "/", which is 1000 bytes, so path_1000 is 1255. dir_4000
    // is 4000 bytes, so path_4000 is 4008. dir_300 is 292 bytes, so path_300 is exactly 300.
    const std::string name_255(255, 'n'), dir_1000 = "/" + std::string(998, 'd') + "/",
                                          dir_4000 = "/" + std::string(3998, 'd') + "/";
    const std::string dir_300 = "/" + std::string(290, 'p') + "/", path_300 = dir_300 + "lake.pcx";
    const std::string path_4000 = dir_4000 + "lake.pcx";
    const std::string path_1000 = dir_1000 + name_255;
    const SplitCase cases[] = {
        {"/pics/lake.pcx", true, "/pics/", "lake.pcx"},
        {"/lake.pcx", true, "/", "lake.pcx"},
        {"lake.pcx", true, "/", "lake.pcx"},
        {"pics/lake.pcx", true, "/pics/", "lake.pcx"},
        {"pics/", false, "", ""},
        {"", false, "", ""},
        {path_300.c_str(), true, dir_300.c_str(), "lake.pcx"},
        {path_1000.c_str(), true, dir_1000.c_str(), name_255.c_str()},
        {path_4000.c_str(), true, dir_4000.c_str(), "lake.pcx"},
        {long_name.c_str(), false, "", ""},
        {long_dir.c_str(), false, "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Both buffers are preset, so a refused split can be seen to leave them untouched.
        PathBuffer dir = "before", name = "before";
        ASSERT_EQ(split_picture_path(c.path, dir, name), c.fits);
        if (!c.fits) {
            EXPECT_STREQ(dir, "before");
            EXPECT_STREQ(name, "before");
            continue;
        }
        // For example, "pics/lake.pcx" expects here + "/pics/", while "/pics/lake.pcx" expects
        // "/pics/" as written.
        const std::string expected_dir = c.path[0] == '/' ? c.dir : here + c.dir;
        EXPECT_EQ(std::string(dir), expected_dir);
        EXPECT_STREQ(name, c.name);
    }
}

// Opening the picture named on the command line, in the editor's setting.
class NamedPictureTest : public EditorFixture {
protected:
    // A picture file of the fixture's pattern at path, with the header of a
    // 320x200 picture of one 8-bit plane as the PCX format lays it out.
    void write_picture_file(const std::string& path) {
        // Bytes 8 and 9 hold the last column, low byte first. Only byte 10 of the last row is
        // written, so its high byte stays 0 from the fill, which holds for a last row such as 199.
        // Bytes 66 and 67 hold the bytes of one line.
        editor.picture.header.fill(0);
        editor.picture.header[0] = PCX_MAKER;
        editor.picture.header[2] = 1;   // run-length coded
        editor.picture.header[3] = 8;   // bits a pixel
        editor.picture.header[8] = (PICTURE_WIDTH - 1) & 0xFF;
        editor.picture.header[9] = (PICTURE_WIDTH - 1) >> 8;
        editor.picture.header[10] = PICTURE_HEIGHT - 1;
        editor.picture.header[65] = 1;   // planes
        editor.picture.header[66] = PICTURE_WIDTH & 0xFF;
        editor.picture.header[67] = PICTURE_WIDTH >> 8;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The fixture's pattern is written to disk. The caller then clears the pixels, so matching
        // original afterwards proves the pixels came back from the file.
        write_picture(editor.picture, file);
        std::fclose(file);
    }
};

TEST_F(NamedPictureTest, PictureInAnotherFolderOpensAndItsFolderBecomesThePictureFolder) {
    const std::string folder = tmp + "/pics";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_picture_file(folder + "/lake.pcx");
    editor.picture.pixels.fill(0);
    // The path below is relative, so it resolves under tmp.
    ASSERT_EQ(chdir(tmp.c_str()), 0);
    // No alert may come: one would poll past this script and fail the test.
    fake_device::run_script({fake_device::nothing()});

    ASSERT_TRUE(open_named_picture(editor, "pics/lake.pcx"));
    EXPECT_EQ(std::string(editor.folders.picture_dir), folder + "/");
    EXPECT_STREQ(editor.folders.picture_name, "lake.pcx");
    // Opening the picture moves the working directory into the picture's folder. The stored folder
    // keeps a trailing "/" and the working directory does not.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), folder);
    EXPECT_EQ(editor.picture.pixels, original);
    EXPECT_STREQ(fake_device::title(), "caption - lake.pcx");
}

TEST_F(NamedPictureTest, PicturesOfAnyPathLengthTheSystemTakesOpenWhole) {
    // Beside each picture, a file named by its path cut one byte short:
    // a cut path would open that.
    for (size_t length :
         {size_t{127}, size_t{128}, size_t{255}, size_t{300}, size_t{1000}, size_t{4000}}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(20, 'p') + ".pcx";
        // The folder length is chosen so that folder, "/" and the 24-byte name add up to exactly
        // length. For 127 that is a folder of 102 bytes, plus 1, plus 24.
        const std::string folder =
            make_deep_folder(tmp + "/" + std::to_string(length), length - 1 - name.size());
        ASSERT_FALSE(folder.empty());
        const std::string path = folder + "/" + name;
        ASSERT_EQ(path.size(), length);
        write_picture_file(path);
        // The neighbour is the path minus its last byte, ending in ".pc". If the path were cut
        // short, that file would be opened instead and the pixel check would fail.
        std::FILE* neighbour = std::fopen(path.substr(0, path.size() - 1).c_str(), "w");
        if (neighbour) std::fclose(neighbour);
        editor.picture.pixels.fill(0);
        fake_device::run_script({fake_device::nothing()});
        ASSERT_TRUE(open_named_picture(editor, path.c_str()));
        EXPECT_EQ(std::string(editor.folders.picture_dir) + editor.folders.picture_name, path);
        EXPECT_EQ(editor.picture.pixels, original);
        // The previous open moved the working directory, so it is reset before the next, deeper
        // folder.
        ASSERT_EQ(chdir(tmp.c_str()), 0);
    }
}

TEST_F(NamedPictureTest, APathLongerThanTheSystemTakesIsNamedAndNothingOpened) {
    // The name alone is longer than PATH_BUFFER_SIZE, so the whole path cannot fit the buffer.
    const std::string path = tmp + "/" + std::string(PATH_BUFFER_SIZE, 'q') + ".pcx";
    std::vector<std::string> alert;
    // The first step collects every visible string in alert objects 2 to 6. The second step
    // presses Enter to dismiss the alert.
    fake_device::run_script({[&alert] {
                                 for (int16_t i = 2; i <= 6; ++i)
                                     if (!(resource_state->alert_tree[i].flags & flag_hidden))
                                         alert.emplace_back(
                                             resource_state->alert_tree[i].spec.string);
                             },
                             fake_device::key(KEY_ENTER, 13)});
    EXPECT_FALSE(open_named_picture(editor, path.c_str()));
    EXPECT_TRUE(fake_device::script_done()) << "no alert was shown";
    ASSERT_GE(alert.size(), 3u);
    // The second line is the path, shortened with "..." to exactly a full alert line while keeping
    // its ".pcx" ending. The third line is the system's text for a name that is too long.
    EXPECT_EQ(alert[1].size(), ALERT_LINE_LENGTH);
    EXPECT_NE(alert[1].find("..."), std::string::npos);
    EXPECT_EQ(alert[1].substr(alert[1].size() - 4), ".pcx");
    EXPECT_EQ(alert[2], std::strerror(ENAMETOOLONG));
    EXPECT_STREQ(fake_device::title(), "caption");
}

TEST_F(NamedPictureTest, PictureThatCannotBeOpenedBringsTheAlertAndTheSelectorsFolder) {
    struct Case {
        const char* path;
        std::string folder;   // where the selector then starts; empty: the working directory
    };
    // For "missing.pcx" the folder exists, so the selector starts in tmp with a trailing "/". For
    // "gone/lake.pcx" the folder does not exist, so picture_dir is left empty.
    for (const Case& c : {Case{"missing.pcx", tmp + "/"}, Case{"gone/lake.pcx", ""}}) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(chdir(tmp.c_str()), 0);
        // The alert's only button is the default: Enter dismisses it.
        fake_device::run_script({fake_device::key(KEY_ENTER, 13)});
        EXPECT_FALSE(open_named_picture(editor, c.path));
        // If the script is done, the alert appeared and used up the Enter.
        EXPECT_TRUE(fake_device::script_done()) << "no alert was shown";
        EXPECT_EQ(std::string(editor.folders.picture_dir), c.folder);
        EXPECT_STREQ(fake_device::title(), "caption");
    }
}

}   // namespace
