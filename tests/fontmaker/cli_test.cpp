// caption-font as a user runs it: exit status, the one line on stderr, and
// which files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "device/file_io.h"
#include "fixtures.h"
#include "fontmaker/gem_font.h"
#include "support/started.h"

namespace {

namespace fs = std::filesystem;

// status stays -1 when the shell did not exit normally; out and err hold what it wrote to each
// stream.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CaptionFont : public ::testing::Test {
protected:
    // Runs caption-font in the scratch directory with the arguments, each
    // given to the shell in single quotes.
    Outcome run(const std::vector<std::string>& args) {
        // CAPTION_FONT is a string literal joined at compile time. The program runs inside the
        // scratch directory, so relative operands and outputs land there.
        std::string command = "cd '" + dir.path() + "' && '" CAPTION_FONT "'";
        for (const std::string& arg : args) command += " '" + arg + "'";
        command += " >out.txt 2>err.txt";
        Outcome result;
        // std::system returns a wait status, so the exit code is taken only when WIFEXITED holds.
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = slurp(dir / "out.txt");
        result.err = slurp(dir / "err.txt");
        return result;
    }
    bool exists(const std::string& name) { return fs::exists(dir / name); }
    size_t size_of(const std::string& name) { return fs::file_size(dir / name); }

    ScratchDirectory dir{"caption_font"};
};

// Every case here must fail. A file or content error exits 1 with exactly one line starting
// "caption-font: ", and a usage error exits 2 and prints the usage. Either way nothing goes to
// standard output and none of the named outputs is made.
TEST_F(CaptionFont, BadInputsSayWhyAndWriteNothing) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    fixtures::write(dir / "notes.txt", std::string("just some words, no font\n"));
    const fixtures::Bytes psf = fixtures::Psf{}.bytes();
    // 900 bytes of the PSF fixture, so its glyph data ends early.
    fixtures::write(dir / "cut.psf", fixtures::Bytes(psf.begin(), psf.begin() + 900));
    {
        // A gzip stream that stops halfway.
        gzFile gz = gzopen((dir / "whole.psf.gz").c_str(), "wb");
        gzwrite(gz, psf.data(), static_cast<unsigned>(psf.size()));
        gzclose(gz);
        const std::string whole = slurp(dir / "whole.psf.gz");
        // Half of a whole gzip file, so the stream stops with no error in the data read so far.
        fixtures::write(dir / "cut.psf.gz", whole.substr(0, whole.size() / 2));
    }
    {
        // Deflate data with a damaged block, and gzip data that unpacks to far
        // more than any font.
        const fixtures::Bytes bytes = fixtures::Psf{}.bytes();
        gzFile gz = gzopen((dir / "whole.psf.gz").c_str(), "wb");
        gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(gz);
        std::string damaged = slurp(dir / "whole.psf.gz");
        // Bytes 20 to 39 are overwritten inside the compressed data, so unpacking reports damage
        // rather than an early end.
        for (size_t i = 20; i < 40; ++i) damaged[i] = static_cast<char>(0xFF);
        fixtures::write(dir / "damaged.psf.gz", damaged);
        // 5 << 20 is 5242880 zero bytes, which level 9 packs small. Unpacked, that is more than
        // the 4194304-byte limit in the expected message.
        const std::string zeros(5u << 20, '\0');
        gz = gzopen((dir / "bomb.ttf.gz").c_str(), "wb9");
        gzwrite(gz, zeros.data(), static_cast<unsigned>(zeros.size()));
        gzclose(gz);
    }
    // A BDF whose encoding is FontSpecific-0, which the font maker refuses to map to Latin-1.
    fixtures::write(dir / "koi8.bdf", fixtures::bdf_text(32, 126, "FontSpecific", "0"));
    // One million bytes, past the 32763 the preview loads.
    fixtures::write(dir / "large.fnt", std::string(1000000, 'x'));
    fs::create_directory(dir / "folder.ttf");
    // Opening a FIFO for reading would wait for a writer for good.
    ASSERT_EQ(mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);
    // Without the type check, these cases would hang the test, not fail it.
    ASSERT_EQ(mkfifo((dir / "fifo.fnt").c_str(), 0600), 0);

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // 32 characters, one more than --name takes.
    const std::string long_name(32, 'n');
    std::vector<Case> cases = {
        {{"missing.ttf", "out.fnt"}, 1, "cannot open missing.ttf: No such file or directory"},
        {{"notes.txt", "out.fnt"},
         1,
         "cannot open notes.txt: not a font (neither FreeType nor the PSF reader knows it)"},
        {{"folder.ttf", "out.fnt"}, 1, "cannot open folder.ttf: not a regular file"},
        {{"fifo.ttf", "out.fnt"}, 1, "cannot open fifo.ttf: not a regular file"},
        {{"--preview", "fifo.fnt", "out.png"}, 1, "cannot open fifo.fnt: not a regular file"},
        {{"cut.psf", "out.fnt"},
         1,
         "cannot open cut.psf: a damaged PSF font: its glyphs are cut short"},
        {{"cut.psf.gz", "out.fnt"}, 1, "cannot open cut.psf.gz: its gzip data ends early"},
        {{"damaged.psf.gz", "out.fnt"},
         1,
         "caption-font: cannot open damaged.psf.gz: its gzip data is damaged: invalid"},
        {{"bomb.ttf.gz", "out.fnt"},
         1,
         "cannot open bomb.ttf.gz: not a font: its gzip data unpacks to more than 4194304 bytes"},
        {{"koi8.bdf", "out.fnt"},
         1,
         "cannot make a font from koi8.bdf: not a Latin-1 font: its characters are in "
         "FontSpecific-0, which the font "
         "maker "
         "cannot map to Latin-1"},
        {{"--size", "0", "fixture.bdf", "out.fnt"},
         1,
         "cannot make a font from fixture.bdf: no such size: --size 0 (sizes run from 1 to 255 "
         "pixels)"},
        {{"--size", "3", "fixture.bdf", "out.fnt"},
         1,
         "cannot make a font from fixture.bdf: no such size: it has no glyphs near 3 pixels (its "
         "sizes: 13)"},
        {{"--face", "1", "fixture.bdf", "out.fnt"},
         1,
         "cannot open fixture.bdf: no such face: it has 1 face (--face 0)"},
        {{"--face", "-1", "fixture.bdf", "out.fnt"}, 2, "--face takes a face number, not '-1'"},
        {{"--spacing", "-65", "fixture.bdf", "out.fnt"}, 2, "--spacing takes -64 to 64 pixels"},
        {{"--spacing", "wide", "fixture.bdf", "out.fnt"},
         2,
         "--spacing takes a number of pixels, not 'wide'"},
        {{"--hinting", "soft", "fixture.bdf", "out.fnt"},
         2,
         "--hinting takes auto, font, light or none, not 'soft'"},
        {{"--list"}, 2, "usage: caption-font"},
        {{"--list", "missing.ttf"}, 1, "cannot open missing.ttf: No such file or directory"},
        {{"--preview", "large.fnt", "out.png"},
         1,
         "cannot load the font large.fnt: 1000000 bytes, more than a font file may have (32763)"},
        {{"--preview", "fixture.bdf", "out.png", "caf\xC3"},
         2,
         "cannot draw the text: it is not UTF-8"},
        {{"--preview", "fixture.bdf", "out.png", "\xC4\x80ngstr\xC3\xB6m"},
         2,
         "cannot draw the text: it holds U+0100 (\xC4\x80), which is not in Latin-1"},
        {{"--size", "20", "fixture.bdf", "out.fnt"},
         1,
         "fixture.bdf: no such size: it has no glyphs near 20 pixels (its sizes: 13)"},
        // A missing no-break space is drawn as a space.
        {{"--last", "200", "fixture.bdf", "out.fnt"},
         1,
         "cannot make a font from fixture.bdf: it has no glyph for code 161 (\xC2\xA1); it has 32 "
         "to 160: try --last 160"},
        {{"--first", "65", "--last", "0xC9", "fixture.bdf", "out.fnt"}, 1, "it has 65 to 160"},
        {{"--first", "300", "fixture.bdf", "out.fnt"},
         2,
         "--first and --last take codes from 0 to 255"},
        {{"--first", "100", "--last", "50", "fixture.bdf", "out.fnt"},
         2,
         "--first and --last take codes from 0 to 255, --first not above --last"},
        {{"--size", "abc", "fixture.bdf", "out.fnt"},
         2,
         "--size takes a number of pixels, not 'abc'"},
        {{"--size"}, 2, "--size needs a number of pixels"},
        {{"--name", long_name, "fixture.bdf", "out.fnt"}, 2, "--name takes at most 31 characters"},
        {{"--bogus", "fixture.bdf", "out.fnt"}, 2, "unknown option --bogus"},
        {{"fixture.bdf"}, 2, "usage: caption-font"},
        {{"fixture.bdf", "out.fnt", "more.fnt"}, 2, "too many operands"},
        {{"fixture.bdf", "no/such/dir/out.fnt"}, 1, "cannot write no/such/dir/out.fnt"},
        {{"--preview", "missing.fnt", "out.png"}, 1, "cannot open missing.fnt"},
        {{"--preview", "notes.txt", "out.png"},
         1,
         "cannot load the font notes.txt: not a GEM font: it is shorter than its header"},
        {{"--preview", "fixture.bdf"}, 2, "usage: caption-font"},
        {{"--gallery", "out.png", "notes.txt"},
         1,
         "cannot load the font notes.txt: not a GEM font"},
    };
    // The superuser reads it all the same.
    fixtures::write(dir / "locked.ttf", std::string("no font\n"));
    // Mode 0 denies reading to anyone but the superuser, so the case is added only for other
    // users.
    ASSERT_EQ(chmod((dir / "locked.ttf").c_str(), 0), 0);
    if (geteuid() != 0)
        cases.push_back(
            {{"locked.ttf", "out.fnt"}, 1, "cannot open locked.ttf: Permission denied"});
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        // The expected message need only appear somewhere in the output, so one entry can check
        // the start or the middle of a line.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("<fd:"), std::string::npos) << r.err;
        // Exit status 1 means one line with the program's prefix; status 2 means the message is
        // followed by the usage.
        if (c.status == 1) {
            EXPECT_EQ(r.err.rfind("caption-font: ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_NE(r.err.find("usage: caption-font"), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.out, "");
        // Failing runs must leave no output behind, even a partial one.
        EXPECT_FALSE(exists("out.fnt"));
        EXPECT_FALSE(exists("out.png"));
        EXPECT_FALSE(exists("more.fnt"));
    }
}

// --help goes to standard output with status 0, and --version prints one line of three dotted
// numbers.
TEST_F(CaptionFont, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: caption-font"), std::string::npos);
    EXPECT_NE(help.out.find("--preview"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("caption-font [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

// With no --name, the font is named after the output's stem, "tiny-12". The name is a
// zero-terminated text at byte 4 of the file.
TEST_F(CaptionFont, MakesAFontNamedAfterItsFile) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    const Outcome r = run({"fixture.bdf", "tiny-12.fnt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("tiny-12.fnt: 95 characters (32 to 126), 13 rows"), std::string::npos)
        << r.out;
    const std::string font = slurp(dir / "tiny-12.fnt");
    // The file must be longer than the 88 bytes that come before its character offset table.
    ASSERT_GT(font.size(), 88u);
    EXPECT_STREQ(font.c_str() + 4, "tiny-12");

    const Outcome named = run(
        {"--name", "Fixture Mono", "--first", "0x41", "--last", "90", "fixture.bdf", "caps.fnt"});
    ASSERT_EQ(named.status, 0) << named.err;
    const std::string caps = slurp(dir / "caps.fnt");
    EXPECT_STREQ(caps.c_str() + 4, "Fixture Mono");
    EXPECT_EQ(static_cast<uint8_t>(caps[36]), 'A');
    EXPECT_EQ(static_cast<uint8_t>(caps[38]), 'Z');
}

// Values as --opt=value or --opt value, options shortened or after the
// operands, and numbers read whole: each form either makes the font it
// names or is refused with the option's own words.
TEST_F(CaptionFont, OptionsTakeTheirValuesInEitherForm) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;   // why, when refused
        int first, last;       // the font's codes when made
    };
    // Numbers must be read whole. "0065" is decimal 65, not octal. 4294967309 is 2^32 + 13, which
    // a 32-bit read would turn into the fixture's own size 13. "--fi" and "--la" are unique
    // prefixes, while "--l" fits two options.
    const Case cases[] = {
        {{"--first=0x41", "--last", "90"}, 0, "", 'A', 'Z'},
        {{"--fi", "65", "--la=0X5A"}, 0, "", 'A', 'Z'},
        {{"--first=65", "--spacing", "-2", "--last=90"}, 0, "", 'A', 'Z'},
        {{"--spacing=-0x2", "--first", "0065", "--last", "90"}, 0, "", 'A', 'Z'},
        {{"--size=13", "--hint=none", "--name=Caps", "--first", "65", "--last", "90"},
         0,
         "",
         'A',
         'Z'},
        {{"--list=yes"}, 2, "--list takes no value", 0, 0},
        {{"--l"}, 2, "ambiguous option --l (--last, --list)", 0, 0},
        {{"-s", "13"}, 2, "unknown option -s", 0, 0},
        {{"--size="}, 2, "--size takes a number of pixels, not ''", 0, 0},
        {{"--size", "13px"}, 2, "--size takes a number of pixels, not '13px'", 0, 0},
        {{"--size", "4294967309"}, 2, "--size takes a number of pixels, not '4294967309'", 0, 0},
        {{"--first", "+65"}, 2, "--first takes a character code, not '+65'", 0, 0},
        {{"--first", "0x"}, 2, "--first takes a character code, not '0x'", 0, 0},
        {{"--spacing", "--2"}, 2, "--spacing takes a number of pixels, not '--2'", 0, 0},
        {{"--spacing", "-0x-2"}, 2, "--spacing takes a number of pixels, not '-0x-2'", 0, 0},
        {{"--last"}, 2, "--last needs a character code", 0, 0},
    };
    for (const Case& c : cases) {
        // The operands come first, so each option is read after them.
        std::vector<std::string> args{"fixture.bdf", "a.fnt"};
        // The operands first: options may follow them.
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            // The one line that says why, then the usage.
            EXPECT_EQ(r.err.rfind("caption-font: " + std::string(c.message) + "\nusage: ", 0), 0u)
                << r.err;
            EXPECT_FALSE(exists("a.fnt"));
            continue;
        }
        const std::string font = slurp(dir / "a.fnt");
        ASSERT_GT(font.size(), 88u);
        EXPECT_EQ(static_cast<uint8_t>(font[36]), c.first);
        EXPECT_EQ(static_cast<uint8_t>(font[38]), c.last);
        // a.fnt is removed after each made font, so a later refused case can check that nothing
        // was written.
        fs::remove(dir / "a.fnt");
    }
}

// An output that is a symlink keeps the link and replaces the file it leads to. An output name
// held by a folder is refused without leaving any temporary file beside it.
TEST_F(CaptionFont, OutputsReplaceWholeFilesAndKeepLinks) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    fs::create_directory(dir / "kept");
    fixtures::write(dir / "kept/old.fnt", std::string("old"));
    fs::create_symlink("kept/old.fnt", dir / "link.fnt");
    ASSERT_EQ(run({"fixture.bdf", "link.fnt"}).status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.fnt"));
    EXPECT_GT(size_of("kept/old.fnt"), 88u) << "the file the link leads to is the new font";
    // Readable by all but for the umask, as a file made by any program.
    EXPECT_EQ(fs::status(dir / "kept/old.fnt").permissions() & fs::perms::others_read,
              fs::perms::others_read);

    // A folder in the way: refused, and nothing is left beside it.
    fs::create_directories(dir / "taken.fnt/inside");
    const Outcome refused = run({"fixture.bdf", "taken.fnt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot write taken.fnt"), std::string::npos) << refused.err;
    std::vector<std::string> names;
    // The folder is listed and sorted to compare it whole; only the shell's err.txt and out.txt
    // are added to what the test made.
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"err.txt", "fixture.bdf", "kept", "link.fnt",
                                               "out.txt", "taken.fnt"}));
}

// Another user's link in a shared sticky folder, as /tmp is, that leads to
// the user's file or to a name where the user's file would be made: the
// font is not written through it (as the kernel's fs.protected_symlinks
// refuses); the user's own link there is followed. The link is planted by
// "nobody", through setpriv.
TEST_F(CaptionFont, LinksAnotherUserPlantsInASharedFolderAreNotFollowed) {
    // Only root can plant a link as uid 65534, and setpriv must exist to do it.
    if (geteuid() != 0) GTEST_SKIP() << "planting a link as another user takes root";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    fs::create_directory(dir / "home");
    fixtures::write(dir / "home/.profile", std::string("# the user's own\n"));
    fs::create_directory(dir / "shared");
    // The way to the shared folder is open to all, as /tmp's is.
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // 01777 is world-writable with the sticky bit, like /tmp.
    ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
    // Makes a symlink owned by uid and gid 65534 in the shared folder, with ln -s run under
    // setpriv.
    const auto plant = [&](const std::string& leads_to, const std::string& name) {
        const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups ln -s '" +
                                    leads_to + "' '" + dir / ("shared/" + name) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    // One link leads to an existing file of the user and one to a name not yet made; both must be
    // refused with PLANTED_LINK.
    plant(dir / "home/.profile", "planted.fnt");
    plant(dir / "home/made.fnt", "dangling.fnt");
    // This link is made by the test process itself, so its owner is the user running the font
    // maker.
    fs::create_symlink(dir / "home/mine.fnt", dir / "shared/mine.fnt");
    for (const char* name : {"planted.fnt", "dangling.fnt"}) {
        SCOPED_TRACE(name);
        const Outcome r = run({"fixture.bdf", std::string("shared/") + name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "caption-font: cannot write shared/" + std::string(name) + ": " +
                             PLANTED_LINK + "\n");
    }
    EXPECT_EQ(slurp(dir / "home/.profile"), "# the user's own\n");
    EXPECT_FALSE(exists("home/made.fnt"));
    EXPECT_EQ(run({"fixture.bdf", "shared/mine.fnt"}).status, 0);
    EXPECT_GT(size_of("home/mine.fnt"), 88u) << "the user's own link is followed";
}

// A font written over a file keeps the file's access list (ACL) and
// extended attributes, and its group gains no rights.
TEST_F(CaptionFont, AFontWrittenOverAFileKeepsItsAccessListAndAttributes) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    fixtures::write(dir / "kept.fnt", std::string("old"));
    const std::string kept = dir / "kept.fnt";
    // The ACL gives uid 65534 read and write, and the attribute is a user.note; the test is
    // skipped where either is refused.
    if (std::system(("setfacl -m u::rw-,g::r--,o::---,u:65534:rw- '" + kept +
                     "' 2>/dev/null && setfattr -n user.note -v mine '" + kept + "' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "the scratch folder's file system takes no access lists or user "
                        "attributes (setfacl, setfattr: packages acl and attr)";
    const auto said = [&] {
        // getfacl -c leaves out its comment header and getfattr -d dumps the attributes, so the
        // two dumps compare as plain text.
        const std::string command = "cd '" + dir.path() +
                                    "' && { getfacl -c kept.fnt; getfattr -d kept.fnt; } "
                                    ">said.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string text = slurp(dir / "said.txt");
        fs::remove(dir / "said.txt");
        return text;
    };
    const std::string before = said();
    // The group entry is r-- before the write; comparing the whole dump afterwards shows it gained
    // nothing.
    ASSERT_NE(before.find("group::r--"), std::string::npos) << before;
    ASSERT_EQ(run({"fixture.bdf", "kept.fnt"}).status, 0);
    EXPECT_GT(size_of("kept.fnt"), 88u);
    EXPECT_EQ(said(), before);
}

// The outputs refuse what is not a regular file or a new name, and leave it
// as it was; "-" is standard output.
TEST_F(CaptionFont, OutputsThatAreNotFilesAreRefusedAndLeftAsTheyWere) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    // a.fnt is the input for the --preview and --gallery cases below.
    ASSERT_EQ(run({"fixture.bdf", "a.fnt"}).status, 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "fifo", dir / "fifo-link");
    fs::create_symlink("/dev/null", dir / "null-link");
    std::vector<std::string> targets{"fifo", "fifo-link", "null-link"};
    // Root makes a device node of its own, so a wrong writer replaces only that.
    if (geteuid() == 0 && mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.push_back("device");
    auto type_of = [](const std::string& path) {
        struct stat info {};
        // lstat looks at the link itself, not what it leads to; a missing path gives 0.
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
    };
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> names = listing();
    // Each target is tried as the output of all three modes. The run must exit 1 with "not a
    // regular file", and the node's type and the folder listing must stay as they were.
    auto expect_refused = [&](const std::string& target, const std::string& path) {
        const unsigned type = type_of(path);
        for (const auto& args :
             std::vector<std::vector<std::string>>{{"fixture.bdf", target},
                                                   {"--preview", "a.fnt", target},
                                                   {"--gallery", target, "a.fnt"}}) {
            std::string shown;
            for (const std::string& a : args) shown += a + " ";
            SCOPED_TRACE(shown);
            const Outcome r = run(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("caption-font: cannot write " + target + ": not a regular file"),
                      std::string::npos)
                << r.err;
            EXPECT_EQ(type_of(path), type) << "the node was changed";
            EXPECT_EQ(listing(), names);
        }
    };
    for (const std::string& target : targets) expect_refused(target, dir / target);
    // /dev/null must still be a character device after the links to it were refused.
    EXPECT_EQ(type_of("/dev/null"), static_cast<unsigned>(S_IFCHR));
    // /dev/null itself, once the link to it is known to be refused.
    if (!HasFailure()) expect_refused("/dev/null", "/dev/null");
    EXPECT_EQ(type_of("/dev/null"), static_cast<unsigned>(S_IFCHR));
}

// "-" sends the font to standard output and the summary to standard error, and the font is then
// named "font".
TEST_F(CaptionFont, DashIsStandardOutput) {
    if (std::system("command -v file >/dev/null") != 0) GTEST_SKIP() << "no file(1): install file";
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    // Piped as a user pipes it; the summary goes to standard error, out of the font's way.
    const Outcome font = run({"fixture.bdf", "-"});
    ASSERT_EQ(font.status, 0) << font.err;
    EXPECT_NE(font.err.find("-: 95 characters"), std::string::npos) << font.err;
    ASSERT_EQ(run({"--name", "font", "fixture.bdf", "a.fnt"}).status, 0);
    // The piped bytes must equal a file made with --name font.
    EXPECT_EQ(font.out, slurp(dir / "a.fnt"))
        << "the same font as written to a file, named \"font\"";
    auto piped_to_file = [&](const std::string& arguments) {
        // file(1) reads the pipe and names the data, so a PNG on standard output is recognised.
        const std::string command =
            "cd '" + dir.path() + "' && '" CAPTION_FONT "' " + arguments + " | file - >piped.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return slurp(dir / "piped.txt");
    };
    EXPECT_NE(piped_to_file("--preview a.fnt -").find("PNG image data"), std::string::npos);
    EXPECT_NE(piped_to_file("--gallery - a.fnt").find("PNG image data"), std::string::npos);
}

// What the limit messages offer does fit, and one step more does not: a
// font too large in bytes, and one too tall for the editor's caption line,
// which is not written (the editor would refuse it).
TEST_F(CaptionFont, TooLargeFontsNameASizeAndARangeThatFit) {
    // The test needs DejaVu Sans and is skipped without it.
    if (!fs::exists(fixtures::DEJAVU_SANS)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const std::string face = fixtures::DEJAVU_SANS;
    struct Case {
        std::vector<std::string> args;
        const char* limit;   // the message's start
        bool range;          // a shorter range is offered
    };
    // The first case exceeds the byte limit with all codes up to 255 at size 50. The second has
    // only ten digits but at size 100 is too tall. Only the first offers a shorter range.
    const Case cases[] = {
        {{"--size", "50", "--last", "255"},
         "the font would be more than the 32763 bytes the editor loads",
         true},
        {{"--size", "100", "--first", "48", "--last", "57"},
         "the font would be 76 rows tall, more than the 71 of the editor's caption line",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {face, "big.fnt"});
        const Outcome big = run(args);
        ASSERT_EQ(big.status, 1);
        EXPECT_FALSE(exists("big.fnt"));
        std::smatch m;
        // m[1] is the size offered, m[2] the whole optional range part and m[3] its last code.
        ASSERT_TRUE(std::regex_search(
            big.err, m,
            std::regex(std::string(c.limit) +
                       ": --size ([0-9]+) fits(, or --first [0-9]+ --last ([0-9]+))?\n")))
            << big.err;
        EXPECT_EQ(m[2].matched, c.range) << big.err;
        const std::string size = m[1], last = m[3];

        // The arguments with another size or last code.
        auto fits = [&](const std::string& option, const std::string& value) {
            std::vector<std::string> tried = c.args;
            *(std::find(tried.begin(), tried.end(), option) + 1) = value;
            tried.insert(tried.end(), {face, "try.fnt"});
            const Outcome r = run(tried);
            const bool made = r.status == 0;
            if (made) {
                const std::string font = slurp(dir / "try.fnt");
                // The file plus 4 bytes may be at most 32767, which means at most 32763 bytes of
                // font.
                EXPECT_LE(font.size() + 4, 32767u);
                EXPECT_LE(font_word(reinterpret_cast<const uint8_t*>(font.data()),
                                    font_field::strike_rows),
                          TALLEST_FONT_ROWS);
            }
            fs::remove(dir / "try.fnt");
            return made;
        };
        // The offered size must fit and one pixel more must not; the same holds for the offered
        // last code.
        EXPECT_TRUE(fits("--size", size));
        EXPECT_FALSE(fits("--size", std::to_string(std::stoi(size) + 1)));
        if (!c.range) continue;
        EXPECT_TRUE(fits("--last", last));
        EXPECT_FALSE(fits("--last", std::to_string(std::stoi(last) + 1)));
    }
}

TEST_F(CaptionFont, PreviewAndGalleryArePictures) {
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    ASSERT_EQ(run({"fixture.bdf", "a.fnt"}).status, 0);
    fixtures::write(dir / "b.psf", fixtures::Psf{}.bytes());
    ASSERT_EQ(run({"b.psf", "b.fnt"}).status, 0);

    // Width and height are read big-endian at bytes 16 and 20, inside the IHDR chunk that follows
    // the 8-byte signature. A file under 24 bytes gives 0 by 0.
    auto png_size = [&](const std::string& name) {
        const std::string png = slurp(dir / name);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        auto be32 = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(png[at + i]);
            return static_cast<int>(v);
        };
        return png.size() < 24 ? std::pair{0, 0} : std::pair{be32(16), be32(20)};
    };
    // "ABC" in the console fixture: three 8-pixel cells, 16 rows, 4 pixels of margin.
    const Outcome preview = run({"--preview", "b.fnt", "b.png", "ABC"});
    ASSERT_EQ(preview.status, 0) << preview.err;
    // Three 8-pixel cells plus 4 pixels each side make the width, and 16 rows plus 8 the height.
    EXPECT_EQ(png_size("b.png"), (std::pair{3 * 8 + 8, 16 + 8}));
    // A character the font lacks takes no room, as in the editor.
    ASSERT_EQ(run({"--preview", "b.fnt", "c.png",
                   "A\x7F"
                   "B"})
                  .status,
              0);
    EXPECT_EQ(png_size("c.png"), (std::pair{2 * 8 + 8, 16 + 8}));

    const Outcome gallery = run({"--gallery", "g.png", "a.fnt", "b.fnt"});
    ASSERT_EQ(gallery.status, 0) << gallery.err;
    const auto [width, height] = png_size("g.png");
    // The gallery is wider than 22 eight-pixel cells. Its height is at least both fonts' rows, 13
    // and 16, plus three 4-pixel gaps.
    EXPECT_GT(width, 22 * 8);
    EXPECT_GE(height, 13 + 16 + 3 * 4);
}

}   // namespace

namespace {

// A PNG's pixels, read with libpng.
struct Png {
    // rgb holds three bytes per pixel, row by row, with width * height pixels.
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // A pixel counts as dark when its red byte is below 128.
    bool dark(int x, int y) const { return rgb[static_cast<size_t>(y * width + x) * 3] < 128; }
};

// On any read error the result is an empty Png, with width 0, so callers check the width.
Png read_png(const std::string& path) {
    Png png;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    // format must be set before PNG_IMAGE_SIZE, which sizes the buffer for it.
    image.format = PNG_FORMAT_RGB;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng pack the rows one after another.
    if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return Png{};
    return png;
}

// Three bitmap faces of 13, 16 and 20 pixels in one .fon file.
TEST_F(CaptionFont, ListsEveryFaceWithItsSizesAndCharacters) {
    fixtures::write(
        dir / "three.fon",
        fixtures::fon_bytes({{8, 13, 9, "Small"}, {8, 16, 12, "Mid"}, {10, 20, 15, "Big"}}));
    fixtures::write(dir / "fixture.bdf", fixtures::bdf_text());
    const Outcome fon = run({"--list", "three.fon"});
    ASSERT_EQ(fon.status, 0) << fon.err;
    EXPECT_EQ(fon.out,
              "three.fon: 3 faces\n"
              "  face 0: Small Regular, bitmap, size 13; CP1252, Latin-1 32-126 160-255\n"
              "  face 1: Mid Regular, bitmap, size 16; CP1252, Latin-1 32-126 160-255\n"
              "  face 2: Big Regular, bitmap, size 20; CP1252, Latin-1 32-126 160-255\n");
    const Outcome bdf = run({"--list", "fixture.bdf"});
    ASSERT_EQ(bdf.status, 0) << bdf.err;
    // The missing no-break space and soft hyphen are drawn as space and hyphen.
    EXPECT_NE(bdf.out.find("bitmap, size 13; Unicode, Latin-1 32-126 160 173\n"), std::string::npos)
        << bdf.out;
    // --size picks the face, and --face any of them.
    const Outcome near = run({"--size", "19", "three.fon", "big.fnt"});
    EXPECT_NE(near.out.find("from three.fon face 2 at 20 pixels"), std::string::npos) << near.out;
    const Outcome chosen = run({"--face", "1", "three.fon", "mid.fnt"});
    EXPECT_NE(chosen.out.find("from three.fon face 1 at 16 pixels"), std::string::npos)
        << chosen.out;
}

// A console font drawn at 2 pixels is made at its own size, asked or not.
TEST_F(CaptionFont, ABitmapFontsOwnSizeIsAlwaysTaken) {
    // A 4 by 2 console font; it is made at its 2 rows whether or not --size asks for 2.
    fixtures::Psf tiny;
    tiny.width = 4;
    tiny.height = 2;
    tiny.feet = 1;
    fixtures::write(dir / "tiny.psf", tiny.bytes());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tiny.psf", "a.fnt"},
          std::vector<std::string>{"--size", "2", "tiny.psf", "b.fnt"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("2 rows"), std::string::npos) << r.out;
    }
}

// UTF-8 text is drawn in Latin-1, every letter of it.
TEST_F(CaptionFont, PreviewDrawsLatinOneText) {
    if (!fs::exists(fixtures::DEJAVU_SANS)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // A 20-pixel font with every code up to 255, so all the Latin-1 letters below are in it.
    ASSERT_EQ(run({"--size", "20", "--last", "255", fixtures::DEJAVU_SANS, "sans.fnt"}).status, 0);
    const std::string font = slurp(dir / "sans.fnt");
    // Reads a little-endian 16-bit word at a byte offset of the font file.
    auto word = [&](size_t at) {
        return static_cast<uint8_t>(font[at]) | static_cast<uint8_t>(font[at + 1]) << 8;
    };
    // The width of a code's cell is the gap between its offset and the next one in the table at
    // byte 88. The index is code - 32 because the font starts at code 32.
    auto cell = [&](int code) {
        const size_t k = static_cast<size_t>(code - 32);
        return word(88 + 2 * (k + 1)) - word(88 + 2 * k);
    };
    const Outcome r =
        run({"--preview", "sans.fnt", "cafe.png", "Caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = read_png(dir / "cafe.png");
    const std::vector<int> codes = {'C', 'a', 'f', 0xE9, ' ',  0xC5, 'n',
                                    'g', 's', 't', 'r',  0xF6, 'm'};
    int width = 0;
    for (int code : codes) width += cell(code);
    // The picture is the sum of the cell widths plus a 4-pixel margin on each side.
    ASSERT_EQ(png.width, width + 2 * 4);
    int x = 4;
    // Each cell is checked over the picture's full height; only the space may be blank.
    for (int code : codes) {
        bool inked = false;
        for (int y = 0; y < png.height; ++y)
            for (int c = x; c < x + cell(code); ++c) inked = inked || png.dark(c, y);
        EXPECT_EQ(inked, code != ' ') << "code " << code;
        x += cell(code);
    }
}

// A long file name is cut in the gallery, and the samples still show.
TEST_F(CaptionFont, GalleryKeepsSamplesBesideLongNames) {
    fixtures::write(dir / "b.psf", fixtures::Psf{}.bytes());
    // A 94-character output name, far past what the gallery shows.
    const std::string long_name = std::string(90, 'n') + ".fnt";
    ASSERT_EQ(run({"b.psf", long_name}).status, 0);
    ASSERT_EQ(run({"--gallery", "g.png", long_name}).status, 0);
    const Png png = read_png(dir / "g.png");
    ASSERT_GT(png.width, 0);
    EXPECT_LE(png.width, 640);
    // The sample stands right of a 24-character name and two spaces.
    const int sample_x = 4 + (24 + 2) * 8;
    int inked = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = sample_x; x < png.width; ++x) inked += png.dark(x, y);
    // More than 100 dark pixels right of the name show that the sample was drawn.
    EXPECT_GT(inked, 100);
}

}   // namespace
