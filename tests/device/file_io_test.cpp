// The file module: what the writer replaces, follows and refuses, what it
// keeps of the file it replaces, that a failed write leaves the old file and
// no temporary one; what the reader refuses; the lock's bounded wait.
#include "device/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/files.h"
#include "support/started.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Every write in these tests puts this text in place, so reading it back shows that a write went
// through, and OLD_BYTES read back shows the old file survived.
const std::string NEW_TEXT = "new bytes\n";
// Four bytes, so the reader cases below can set a limit of exactly 4 to accept the file and 3 to
// refuse it as "more than 3 bytes".
const Bytes OLD_BYTES = {'o', 'l', 'd', '\n'};

// The callback gets the open stream and answers with an empty Result for success; whatever
// write_file decides (replace, follow, refuse) comes back unchanged for the tests to check.
Result<void> write_new(const std::string& path) {
    return write_file(path, [](std::FILE* file) {
        std::fputs(NEW_TEXT.c_str(), file);
        return Result<void>{};
    });
}

// Every name under the folder, links and all, sorted.
std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    // directory_iterator never yields "." or "..", and it promises no order, hence the sort below.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        names.push_back(name);
        // Links are names, not folders to go into (some lead nowhere or round).
        if (fs::is_directory(fs::symlink_status(entry.path())))
            for (const std::string& inside : listing(entry.path()))
                names.push_back(name + "/" + inside);
    }
    // Sorted lists can be compared whole, both with a snapshot taken earlier and with a literal
    // such as {"fresh", "private"}.
    std::sort(names.begin(), names.end());
    return names;
}

// True when no name under the folder is a writer's temporary file (".NAME.XXXXXX").
bool no_temporary_file(const std::string& folder) {
    // The listing holds nested names as "kept/.x", so taking the last part below also catches a
    // temporary file left in a subfolder.
    const std::vector<std::string> names = listing(folder);
    return std::none_of(names.begin(), names.end(), [](const std::string& name) {
        // Any dot-led name counts, and none of the names the cases lay out begins with a dot, so a
        // hit can only be left by the writer.
        return fs::path(name).filename().string()[0] == '.';
    });
}

// Removes everything in the working folder.
void empty_working_folder() {
    // Relies on SetUp's chdir, so "." is the scratch folder; remove_all removes a link itself, not
    // what it leads to, so links out to /dev/null are harmless here.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

// lstat, not stat, so a link reports S_IFLNK rather than its target's type; a missing name gives
// 0, which equals no node type.
mode_t node_type(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A socket node bound at path, for as long as the descriptor is open.
int bind_socket(const std::string& path) {
    // The node stays in the folder after the descriptor closes; the table's next case starts by
    // emptying the folder.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Either a failed socket() or a failed bind() gives -1, which the socket case asserts against.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd;
}

class FileWriterTest : public ::testing::Test {
protected:
    // Every test uses relative names, so moving into the fresh scratch folder keeps all of their
    // files there; the member is built before SetUp runs.
    void SetUp() override { ASSERT_EQ(chdir(scratch.path().c_str()), 0); }
    ScratchDirectory scratch{"file_io"};
};

// Each case lays out nodes in the scratch folder, writes "target", and
// checks the outcome and what is left.
TEST_F(FileWriterTest, WritesRegularFilesAndNewNamesAndRefusesEveryOtherNode) {
    // Decides below whether a real device node can be made.
    const bool root = geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> lay_out;
        // Searched for as a part of the Problem's why, so "a device)" matches both ways the device
        // case may be laid out.
        const char* refused;   // a part of the reason, or null when the write goes through
        std::function<void()> check;
    };
    // The socket's node and the /proc/self/fd entry both rely on a descriptor that outlives
    // lay_out, so they are kept here and closed after each check.
    int socket_fd = -1;
    int open_fd = -1;
    // Cases run in order, each from an empty folder; the refusals include links to devices, FIFOs,
    // sockets, folders, /proc links and a loop.
    const Case cases[] = {
        {"a regular file", [] { write_file("target", OLD_BYTES); }, nullptr,
         [] { EXPECT_EQ(text_of("target"), NEW_TEXT); }},
        {"a new name", [] {}, nullptr, [] { EXPECT_EQ(text_of("target"), NEW_TEXT); }},
        {"a link to a file, through a link",
         [] {
             // Two hops: target leads to kept/link, which leads to ../kept/file, relative to kept.
             fs::create_directory("kept");
             write_file("kept/file", OLD_BYTES);
             fs::create_symlink("../kept/file", "kept/link");
             fs::create_symlink("kept/link", "target");
         },
         nullptr,
         [] {
             // Both links must still be links after the write, so only the file at the end of the
             // chain was replaced.
             EXPECT_EQ(node_type("target"), S_IFLNK);
             EXPECT_EQ(node_type("kept/link"), S_IFLNK);
             EXPECT_EQ(text_of("kept/file"), NEW_TEXT);
         }},
        {"a dangling link whose folder exists",
         [] {
             fs::create_directory("made");
             // The link's target is missing but its folder exists, so the writer is expected to
             // create made/file through the link.
             fs::create_symlink("made/file", "target");
         },
         nullptr,
         [] {
             // The link stays a link and the new file appears where it pointed.
             EXPECT_EQ(node_type("target"), S_IFLNK);
             EXPECT_EQ(text_of("made/file"), NEW_TEXT);
         }},
        {"a dangling link into a missing folder",
         [] { fs::create_symlink("missing/file", "target"); },
         "the link leads into a missing folder: missing",
         [] { EXPECT_EQ(node_type("target"), S_IFLNK); }},
        {"a link to /dev/null", [] { fs::create_symlink("/dev/null", "target"); },
         "not a regular file (a link to a device)",
         [] { EXPECT_EQ(node_type("target"), S_IFLNK); }},
        {"a device node",
         [root] {
             // Only root makes device nodes; others get a second link to /dev/null.
             if (!root || mknod("target", S_IFCHR | 0666, makedev(1, 3)) != 0)
                 fs::create_symlink("/dev/null", "target");
         },
         "a device)", [] { EXPECT_NE(node_type("target"), S_IFREG); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("target", 0600), 0); }, "not a regular file (a FIFO)",
         [] { EXPECT_EQ(node_type("target"), S_IFIFO); }},
        {"a link to a FIFO",
         [] {
             // The FIFO is reached only through the link, so the writer must look at the node the
             // link leads to before refusing.
             ASSERT_EQ(mkfifo("fifo", 0600), 0);
             fs::create_symlink("fifo", "target");
         },
         "not a regular file (a link to a FIFO)", [] { EXPECT_EQ(node_type("fifo"), S_IFIFO); }},
        {"a socket", [&] { ASSERT_GE(socket_fd = bind_socket("target"), 0); },
         "not a regular file (a socket)", [] { EXPECT_EQ(node_type("target"), S_IFSOCK); }},
        {"a folder",
         [] {
             // A file inside lets the check show that the refusal neither removed nor replaced the
             // folder's contents.
             fs::create_directory("target");
             write_file("target/inside", OLD_BYTES);
         },
         "not a regular file (a folder)", [] { EXPECT_EQ(read_file("target/inside"), OLD_BYTES); }},
        {"a link to a /proc/self/fd link to an open file",
         [&] {
             // The chain is target, then /proc/self/fd/N, then the file "open"; the refused case
             // must leave that file's bytes as they were.
             write_file("open", OLD_BYTES);
             ASSERT_GE(open_fd = open("open", O_RDONLY), 0);
             fs::create_symlink("/proc/self/fd/" + std::to_string(open_fd), "target");
         },
         "(a /proc link to an open file)", [] { EXPECT_EQ(read_file("open"), OLD_BYTES); }},
        {"a link that leads to itself", [] { fs::create_symlink("target", "target"); },
         std::strerror(ELOOP), [] { EXPECT_EQ(node_type("target"), S_IFLNK); }},
    };
    // Each round: empty the folder, lay out, snapshot, write, then compare the outcome and what is
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_working_folder();
        c.lay_out();
        // A refused write must leave exactly these names: nothing made, such as a temporary file,
        // and nothing removed.
        const std::vector<std::string> before = listing(".");
        const Result<void> written = write_new("target");
        // Every refusal carries "cannot write" as its what and the name as given, not where a link
        // led.
        if (c.refused) {
            ASSERT_FALSE(written);
            EXPECT_EQ(written.problem().what, "cannot write");
            EXPECT_EQ(written.problem().file, "target");
            EXPECT_NE(written.problem().why.find(c.refused), std::string::npos)
                << written.problem().why;
            EXPECT_EQ(listing("."), before) << "something was made or removed";
        } else {
            EXPECT_TRUE(written) << written.problem().message();
            // Checked recursively, so a temporary file left inside kept/ or made/ would also fail
            // this.
            EXPECT_TRUE(no_temporary_file("."));
        }
        c.check();
        // std::exchange closes the descriptor and resets it to -1 at once, so a later case does
        // not close it again.
        if (socket_fd >= 0) close(std::exchange(socket_fd, -1));
        if (open_fd >= 0) close(std::exchange(open_fd, -1));
    }
    // Several cases led to /dev/null; this confirms none of their refusals replaced the device.
    EXPECT_EQ(node_type("/dev/null"), S_IFCHR) << "/dev/null was replaced";
    // The descriptor links themselves, and a name that names a folder.
    for (const char* path : {"/proc/self/fd/1", "/dev/stdout", "."}) {
        // Names which of the three paths failed.
        SCOPED_TRACE(path);
        EXPECT_FALSE(write_new(path));
    }
    // Checked again after the direct attempts on the descriptor links.
    EXPECT_EQ(node_type("/dev/null"), S_IFCHR);
}

TEST_F(FileWriterTest, KeepsModeAndOwnerAndLeavesNoTemporaryFile) {
    // The mode is set after the first write so the replacement below must carry it over.
    write_file("private", OLD_BYTES);
    ASSERT_EQ(chmod("private", 0640), 0);
    const bool root = geteuid() == 0;
    // Giving a file to other ids takes root, so the owner check runs only there.
    if (root) {
        ASSERT_EQ(chown("private", 1234, 4321), 0);
    }
    // Replaces the file whose mode and owner were just set.
    ASSERT_TRUE(write_new("private"));
    struct stat info {};
    ASSERT_EQ(stat("private", &info), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 4321u);
    }
    EXPECT_EQ(text_of("private"), NEW_TEXT);

    // A new file gets what any program's new file gets.
    const mode_t mask = umask(027);
    // Expected 0640 is 0666 with the umask's 027 bits cleared, as any file made with fopen gets.
    ASSERT_TRUE(write_new("fresh"));
    // The old umask is put back so later tests are not affected.
    umask(mask);
    ASSERT_EQ(stat("fresh", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Exactly these two names: neither write left a temporary file behind.
    EXPECT_EQ(listing("."), (std::vector<std::string>{"fresh", "private"}));
}

// A sticky folder everyone may write to, as /tmp is: a link planted there
// by another user is followed only where the kernel's fs.protected_symlinks
// would follow it, whether it leads to a file or nowhere.
TEST_F(FileWriterTest, LinksPlantedInSharedFoldersAreNotFollowed) {
    // chown and lchown to another user's id need root.
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
    // Stands for whichever party is not the user running the test.
    constexpr uid_t OTHER = 65534;   // nobody
    // Owner of the folder or link in some cases, so a link of the user's own can be tried.
    const uid_t me = geteuid();
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t folder_owner, link_owner;
        bool dangling;
        bool followed;
    };
    // Followed only where the folder is not sticky and world-writable, or the link belongs to the
    // user or to the folder's owner.
    const Case cases[] = {
        {"another's link to a file", 01777, me, OTHER, false, false},
        {"another's dangling link", 01777, me, OTHER, true, false},
        {"the user's own link", 01777, OTHER, me, false, true},
        {"a link of the folder's owner", 01777, OTHER, OTHER, true, true},
        {"another's link in a folder not sticky", 0777, me, OTHER, false, true},
        {"another's link in a sticky folder others may not write", 01775, me, OTHER, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the folders from nothing.
        empty_working_folder();
        fs::create_directory("victim");
        // Dangling cases leave the target missing, so a refusal can also be checked to create
        // nothing there.
        if (!c.dangling) write_file("victim/file", OLD_BYTES);
        fs::create_directory("shared");
        // The mode decides the case: 01777 is sticky and world-writable like /tmp, 0777 is not
        // sticky, 01775 is not writable by others.
        ASSERT_EQ(chmod("shared", c.folder_mode), 0);
        ASSERT_EQ(chown("shared", c.folder_owner, c.folder_owner), 0);
        // An absolute target, so the link resolves the same whether reached in shared/ or through
        // mine.
        fs::create_symlink(scratch / "victim/file", "shared/planted");
        // lchown changes the link's own owner, which is what the rule looks at, not the owner of
        // the file it leads to.
        ASSERT_EQ(lchown("shared/planted", c.link_owner, c.link_owner), 0);
        // Reached straight, and through a link of the user's own elsewhere.
        fs::create_symlink("shared/planted", "mine");
        // Both routes must give the same outcome: a link of the user's own does not make the
        // planted one acceptable.
        for (const char* path : {"shared/planted", "mine"}) {
            const Result<void> written = write_new(path);
            // Followed: the victim file is written and the refusal checks are skipped.
            if (c.followed) {
                EXPECT_TRUE(written) << written.problem().message();
                EXPECT_EQ(text_of("victim/file"), NEW_TEXT);
                continue;
            }
            ASSERT_FALSE(written);
            // The refusal carries permission_denied as its code.
            EXPECT_EQ(written.problem().code, std::errc::permission_denied);
            // Reached through mine, the message also names the planted link: "cannot write mine: "
            // + PLANTED_LINK + ": shared/planted".
            const std::string link_named =
                std::string(path) == "mine" ? std::string(": shared/planted") : "";
            EXPECT_EQ(written.problem().message(),
                      std::string("cannot write ") + path + ": " + PLANTED_LINK + link_named);
            EXPECT_EQ(node_type("shared/planted"), S_IFLNK);
            // A refusal must not create the missing target, nor change an existing one.
            if (c.dangling)
                EXPECT_FALSE(fs::exists("victim/file"));
            else
                EXPECT_EQ(read_file("victim/file"), OLD_BYTES);
            // Only the link is in the shared folder: no temporary file was made beside it.
            EXPECT_EQ(listing("shared"), std::vector<std::string>{"planted"});
        }
    }
}

// The file system of the scratch folder, if it takes user attributes and
// access lists; tests that need them are skipped elsewhere.
bool attributes_and_lists_work(const std::string& probe) {
    // Tries one attribute and one list entry on a real file; && makes the shell's status 0 only
    // when both tools exist and both succeed.
    write_file(probe, OLD_BYTES);
    const std::string command = "setfattr -n user.probe -v 1 '" + probe + "' 2>/dev/null && " +
                                "setfacl -m u:65534:r '" + probe + "' 2>/dev/null";
    const bool work = std::system(command.c_str()) == 0;
    // The probe is removed so it appears in no listing.
    fs::remove(probe);
    return work;
}

// What getfacl and getfattr say of the file, its name left out.
std::string lists_and_attributes(const std::string& path) {
    // cd lets both tools name the file bare; 2>&1 puts an error into the text so it shows as a
    // difference; grep drops only getfattr's "#" header lines, since the pipe binds tighter than
    // &&.
    const std::string command = "cd '" + fs::path(path).parent_path().string() +
                                "' && getfacl -c '" + fs::path(path).filename().string() +
                                "' 2>&1 && getfattr -d '" + fs::path(path).filename().string() +
                                "' 2>&1 | grep -v '^#'";
    std::string said;
    // A failed popen leaves the answer empty.
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> line{};
        while (std::fgets(line.data(), line.size(), pipe)) said += line.data();
        pclose(pipe);
    }
    return said;
}

// Follows links, and answers 0 for a missing name.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A replaced file keeps its access list (ACL) and extended attributes, and
// its mode: the list's mask in the group bits does not become the group's
// rights. A file without a list gets none from its folder's default list.
TEST_F(FileWriterTest, AReplacedFileKeepsItsAccessListAndAttributes) {
    if (!attributes_and_lists_work(scratch / "probe"))
        GTEST_SKIP() << "the scratch folder's file system takes no user attributes or access "
                        "lists (setfattr and setfacl: packages attr and acl)";
    // Before the list and attributes are added.
    write_file("listed", OLD_BYTES);
    // A named user entry makes setfacl set a mask; one attribute has a value, the other is empty.
    ASSERT_EQ(std::system("setfacl -m u::rw-,g::r--,o::---,u:65534:rw- listed && "
                          "setfattr -n user.origin -v camera listed && "
                          "setfattr -n user.empty listed"),
              0);
    const std::string before = lists_and_attributes(scratch / "listed");
    // The group's own entry is r--, while the mask below is rw-; stat's group bits then show the
    // mask.
    ASSERT_NE(before.find("group::r--"), std::string::npos) << before;
    ASSERT_NE(before.find("mask::rw-"), std::string::npos) << before;
    // Recorded so the replacement's mode can be compared: it must still show the mask.
    const mode_t mode = mode_of("listed");
    ASSERT_TRUE(write_new("listed"));
    EXPECT_EQ(text_of("listed"), NEW_TEXT);
    // Whole text equal: every list entry, the mask and both attributes, with nothing added.
    EXPECT_EQ(lists_and_attributes(scratch / "listed"), before);
    EXPECT_EQ(mode_of("listed"), mode);

    // A folder whose default list a new file inside would inherit.
    fs::create_directory("defaults");
    write_file("defaults/plain", OLD_BYTES);
    // The file exists before the default list is set, so it has no list of its own.
    ASSERT_EQ(chmod("defaults/plain", 0640), 0);
    ASSERT_EQ(std::system("setfacl -d -m u:65534:rwx defaults"), 0);
    const std::string plain = lists_and_attributes(scratch / "defaults/plain");
    // The replacement must not take on the inherited entries.
    ASSERT_TRUE(write_new("defaults/plain"));
    EXPECT_EQ(lists_and_attributes(scratch / "defaults/plain"), plain);
    EXPECT_EQ(mode_of("defaults/plain"), 0640u);
    // Checked recursively, so a temporary file left in defaults/ fails it.
    EXPECT_TRUE(no_temporary_file("."));
}

TEST_F(FileWriterTest, NamesAsLongAsTheSystemAllows) {
    // A ".NAME.XXXXXX" name built on this one would be NAME_MAX + 8 characters, so the writer must
    // cope with names at the system's limit.
    const std::string longest(NAME_MAX, 'n');
    ASSERT_TRUE(write_new(longest)) << "a new name";
    ASSERT_TRUE(write_new(longest)) << "replacing the file of that name";
    EXPECT_EQ(text_of(longest), NEW_TEXT);
    // One name only: the replacement left no temporary file.
    EXPECT_EQ(listing("."), std::vector<std::string>{longest});
    // One character past NAME_MAX: refused, with the system's own ENAMETOOLONG text as the reason.
    const Result<void> too_long = write_new(longest + "n");
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.problem().why, std::strerror(ENAMETOOLONG));
}

TEST_F(FileWriterTest, AFailedWriteKeepsTheOldFile) {
    struct Case {
        const char* name;
        FileWriter write;
        // Expected what; an empty what from the writer is filled in as "cannot write".
        const char* what;   // the Problem's
        const char* why;
        Bytes left;   // the file there afterwards
    };
    const Case cases[] = {
        {"the writer's own Problem, half-way",
         [](std::FILE* file) -> Result<void> {
             // Bytes written before the failure must not reach "old".
             std::fputs("half", file);
             // Kept whole: what, file and why are the writer's own.
             return Problem{"cannot draw", "font.fnt", "no glyphs"};
         },
         "cannot draw", "no glyphs", OLD_BYTES},
        {"a reason alone, completed as the writer's",
         [](std::FILE*) -> Result<void> {
             // Only a reason: what and file are completed by write_file, as the expected "cannot
             // write" shows.
             return Problem{"", "", "png says no"};
         },
         "cannot write", "png says no", OLD_BYTES},
        {"the target replaced by another program meanwhile",
         [](std::FILE* file) -> Result<void> {
             // Writing "theirs" and renaming it over "old" while the writer still has its file
             // open stands for another program replacing the target.
             std::fputs("mine", file);
             write_file("theirs", Bytes{'t'});
             std::rename("theirs", "old");
             return {};
         },
         "cannot write",
         "changed by another program",
         {'t'}},
    };
    // Both durabilities run the same three cases; failing keeps the old file either way.
    for (const Durability durability : {Durability::synced, Durability::batched}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (durability == Durability::batched ? ", batched" : ""));
            // Restored each round, since the third case leaves "old" holding {'t'}.
            write_file("old", OLD_BYTES);
            const Result<void> written = write_file("old", c.write, durability);
            ASSERT_FALSE(written);
            EXPECT_EQ(written.problem().what, c.what);
            EXPECT_NE(written.problem().why.find(c.why), std::string::npos)
                << written.problem().why;
            EXPECT_EQ(read_file("old"), c.left);
            // Only "old": no temporary file, and "theirs" was consumed by the rename.
            EXPECT_EQ(listing("."), std::vector<std::string>{"old"});
        }
    }
}

// A batch's files are written whole without a sync each, then synced at once.
TEST_F(FileWriterTest, ABatchIsWrittenWholeAndSyncedAtItsEnd) {
    // One name to replace and one to create, both batched.
    write_file("old", OLD_BYTES);
    for (const char* name : {"old", "new"})
        ASSERT_TRUE(write_file(
            name,
            [](std::FILE* file) {
                std::fputs(NEW_TEXT.c_str(), file);
                return Result<void>{};
            },
            Durability::batched));
    // read_file returns bytes, so the expected text is turned into bytes.
    const Bytes new_bytes(NEW_TEXT.begin(), NEW_TEXT.end());
    EXPECT_EQ(read_file("old"), new_bytes);
    EXPECT_EQ(read_file("new"), new_bytes);
    EXPECT_EQ(listing("."), (std::vector<std::string>{"new", "old"}));
    // The batch's single sync, asked for the working folder, succeeds.
    EXPECT_TRUE(sync_file_system("."));
    // A missing folder fails with ENOENT, named "cannot sync".
    const Result<void> missing = sync_file_system("missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.problem().code, std::errc::no_such_file_or_directory);
    EXPECT_EQ(missing.problem().message(),
              std::string("cannot sync missing: ") + std::strerror(ENOENT));
}

TEST_F(FileWriterTest, TheFolderWrittenIsWhereLinksLeadAndTheCodeTellsTheError) {
    // A dangling link into kept/deeper, a link to a device, and a FIFO for the code cases below.
    fs::create_directories("kept/deeper");
    fs::create_symlink("kept/deeper/file", "link");
    fs::create_symlink("/dev/null", "device");
    ASSERT_EQ(mkfifo("kept/fifo", 0600), 0);
    // A bare name is written in the working folder.
    EXPECT_EQ(folder_written("plain"), ".");
    EXPECT_EQ(folder_written("kept/new"), "kept");
    // Follows the link even though kept/deeper/file does not exist yet.
    EXPECT_EQ(folder_written("link"), "kept/deeper");
    // The link to a device is refused, so the folder given is the link's own.
    EXPECT_EQ(folder_written("device"), ".") << "refused: the name's own folder";

    // The code: the system's error for a failed step, none for the writer's
    // own refusals, whatever errno a call left behind; a Problem of the
    // caller's writer keeps its own.
    struct Case {
        const char* name;
        std::function<Result<void>()> write;
        // Empty when the failure has no system error.
        std::error_code code;
        std::string message;
    };
    // errno is set to EIO before each case, so a code can be told apart from what a call left
    // behind.
    const Case cases[] = {
        {"a missing folder", [] { return write_new("missing/file"); },
         std::make_error_code(std::errc::no_such_file_or_directory),
         std::string("cannot write missing/file: ") + std::strerror(ENOENT)},
        {"a FIFO",
         [] { return write_new("kept/fifo"); },
         {},
         std::string("cannot write kept/fifo: ") + NOT_A_REGULAR_FILE + " (a FIFO)"},
        {"the writer's Problem after a failed call",
         [] {
             // errno is set just before a plain Problem; the code must stay empty all the same.
             return write_file("kept/new", [](std::FILE*) -> Result<void> {
                 errno = EIO;
                 return Problem{"", "", "no"};
             });
         },
         {},
         "cannot write kept/new: no"},
        {"the writer's Problem with its code",
         [] {
             return write_file("kept/new", [](std::FILE*) -> Result<void> {
                 // system_problem carries ENOSPC, and write_file keeps it as the code.
                 return system_problem("", "", ENOSPC);
             });
         },
         std::make_error_code(std::errc::no_space_on_device),
         std::string("cannot write kept/new: ") + std::strerror(ENOSPC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stale errno that must not leak into a code expected empty.
        errno = EIO;
        const Result<void> written = c.write();
        ASSERT_FALSE(written);
        EXPECT_EQ(written.problem().code, c.code);
        EXPECT_EQ(written.problem().message(), c.message);
    }
    // Root ignores permission bits, so the read-only folder check runs only for others.
    if (geteuid() != 0) {
        // Without write permission on the folder, creating kept/new fails with permission_denied.
        ASSERT_EQ(chmod("kept", 0555), 0);
        const Result<void> written = write_new("kept/new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.problem().code, std::errc::permission_denied);
        // Restored so the folder is writable again.
        ASSERT_EQ(chmod("kept", 0755), 0);
    }
}

TEST_F(FileWriterTest, StreamsAreWrittenStraightAndTheirFailuresNamed) {
    // An unnamed file that vanishes on fclose, so the listing at the end stays empty.
    std::FILE* stream = std::tmpfile();
    ASSERT_TRUE(stream);
    // Writes straight into the given stream; the name is used only in messages.
    ASSERT_TRUE(write_stream(stream, "standard output", [](std::FILE* file) {
        std::fputs(NEW_TEXT.c_str(), file);
        return Result<void>{};
    }));
    // Back to the start to read what was written.
    std::rewind(stream);
    char line[32] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, stream));
    EXPECT_EQ(line, NEW_TEXT);
    const Result<void> failed =
        write_stream(stream, "standard output", [](std::FILE*) -> Result<void> {
            return Problem{"", "", "no room"};
        });
    // A writer's failure is reported with the stream's name: "cannot write standard output: no
    // room".
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.problem().message(), "cannot write standard output: no room");
    std::fclose(stream);
    // A stream the system refuses to take the bytes of (standard output on a
    // full disk): the bytes wait in the stream's buffer until it is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    // /dev/full opens for writing but fails every write with ENOSPC.
    ASSERT_TRUE(full);
    // fputs only fills the buffer; as fclose comes after the call, the ENOSPC expected here must
    // come from write_stream pushing the bytes out itself.
    const Result<void> refused = write_stream(full, "standard output", [](std::FILE* file) {
        std::fputs(NEW_TEXT.c_str(), file);
        return Result<void>{};
    });
    std::fclose(full);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.problem().code, std::errc::no_space_on_device);
    EXPECT_EQ(refused.problem().message(),
              std::string("cannot write standard output: ") + std::strerror(ENOSPC));
    // None of the stream writes made anything in the working folder.
    EXPECT_EQ(listing("."), std::vector<std::string>{});
}

TEST_F(FileWriterTest, ReaderTakesRegularFilesUpToTheLimitAndNeverWaits) {
    write_file("file", OLD_BYTES);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    struct Case {
        const char* path;
        size_t limit;
        const char* refused;   // the reason, or null for a file that is read
        int error;             // the Problem's code after a refusal, 0 for none
    };
    // For the limit of 3 the refusal names that limit: "too large: more than 3 bytes".
    const std::string too_large =
        "too large: more than " + std::to_string(OLD_BYTES.size() - 1) + " bytes";
    const std::string missing = std::strerror(ENOENT);
    // A limit equal to the file's size accepts it, one less refuses it; a missing file keeps
    // ENOENT as its code, a node that is not a regular file has none.
    const Case cases[] = {
        {"file", OLD_BYTES.size(), nullptr, 0},
        {"file", ANY_SIZE, nullptr, 0},
        {"file", OLD_BYTES.size() - 1, too_large.c_str(), 0},
        {"missing", ANY_SIZE, missing.c_str(), ENOENT},
        {"fifo", ANY_SIZE, NOT_A_REGULAR_FILE, 0},
        {"folder", ANY_SIZE, NOT_A_REGULAR_FILE, 0},
        {"/dev/null", ANY_SIZE, NOT_A_REGULAR_FILE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result<Bytes> read = ::read_file(c.path, c.limit);
        if (!c.refused) {
            ASSERT_TRUE(read) << read.problem().message();
            EXPECT_EQ(*read, OLD_BYTES);
            continue;
        }
        ASSERT_FALSE(read);
        // value() of an empty error_code is 0, matching the cases with no code.
        EXPECT_EQ(read.problem().code.value(), c.error);
        // All these refusals happen while opening, hence "cannot open".
        EXPECT_EQ(read.problem().message(),
                  std::string("cannot open ") + c.path + ": " + c.refused);
    }
    // A file that holds more than it said when it was opened is not taken
    // past the limit: /proc's files say they are empty.
    const Result<Bytes> grown = ::read_file("/proc/self/status", OLD_BYTES.size());
    // The file says it is empty when opened but yields more than 4 bytes, so the limit is enforced
    // while reading and the message says "cannot read".
    ASSERT_FALSE(grown);
    EXPECT_EQ(grown.problem().message(), "cannot read /proc/self/status: too large: more than " +
                                             std::to_string(OLD_BYTES.size()) + " bytes");
    // Gives the open stream through get(); its first byte is the file's first.
    const Result<File> opened = open_for_reading("file", ANY_SIZE);
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::fgetc(opened->get()), 'o');
}

TEST_F(FileWriterTest, ALockHeldElsewhereIsWaitedForOnlySoLong) {
    const std::string path = scratch / "settings.lock";
    {
        // A wait of 0 tries once; the lock is held until the end of this block.
        const Result<FileLock> first = lock_file(path, std::chrono::milliseconds(0));
        ASSERT_TRUE(first);
        // A second taker, as another program would be: its own open file.
        const Result<FileLock> second = lock_file(path, std::chrono::milliseconds(50));
        ASSERT_FALSE(second);
        EXPECT_EQ(second.problem().message(),
                  "cannot lock " + path + ": another program has held it for 50 ms");
    }
    // The first lock was let go when its block ended, so taking it again succeeds at once.
    EXPECT_TRUE(lock_file(path, std::chrono::milliseconds(0))) << "let go with the first";
    ASSERT_EQ(mkfifo((scratch / "fifo.lock").c_str(), 0600), 0);
    // A FIFO is refused as a lock file, with NOT_A_REGULAR_FILE as the reason.
    const Result<FileLock> fifo = lock_file(scratch / "fifo.lock", std::chrono::milliseconds(0));
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.problem().why, NOT_A_REGULAR_FILE);
}

}   // namespace
