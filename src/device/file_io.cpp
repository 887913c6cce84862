#include "device/file_io.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// Links followed from the name given to the file written: as many as the
// kernel follows in one path.
constexpr int MOST_LINKS = 40;
// The temporary name: "." + the target's name (cut to fit) + "." + letters.
constexpr std::string_view TEMPORARY_LETTERS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t RANDOM_LETTERS = 6;
constexpr size_t TEMPORARY_EXTRA = 2 + RANDOM_LETTERS;   // the two dots and the letters
// Names tried before giving up when every one is taken.
constexpr int TEMPORARY_TRIES = 100;
constexpr size_t READ_CHUNK = 64 * 1024;
// How often a lock held by another is tried again.
constexpr std::chrono::milliseconds LOCK_RETRY{10};
constexpr const char* CHANGED_MEANWHILE = "it was changed by another program while being written";
// The extended attribute that holds a file's access list (ACL).
constexpr const char* ACCESS_LIST = "system.posix_acl_access";
// Times an attribute list that grows while it is read is read again.
constexpr int ATTRIBUTE_TRIES = 4;

std::string system_reason(int error) { return std::strerror(error); }

// A failed step's Problem with the system's error (0 for the writer's own
// refusals), for callers that tell errors apart by it.
Problem step_failed(int error, std::string why) {
    return Problem{"", "", std::move(why), error ? system_error_code(error) : std::error_code{}};
}
Problem step_failed(int error) { return step_failed(error, system_reason(error)); }

// A descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// What a node that is not a regular file is, for the reason it is refused.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Where a write goes: a name in an open folder, and the regular file it
// replaces, if any.
struct Target {
    Descriptor folder;
    std::string folder_path;   // as reached from the path given
    std::string name;
    std::optional<struct stat> replaced;
};

struct Split {
    std::string folder, name;
};
Split split(const std::string& path) {
    const std::filesystem::path parts(path);
    const std::string folder = parts.parent_path();
    return {folder.empty() ? "." : folder, parts.filename()};
}

// Whether a link in the open folder may be followed. In a folder that
// everyone may write to but only owners delete from (/tmp), anyone can
// plant a link to another user's file; the kernel (fs.protected_symlinks)
// follows such a link only for its owner or the folder's owner, and so does
// the writer, which follows links itself.
bool may_follow(int folder, const struct stat& link) {
    struct stat shared {};
    if (fstat(folder, &shared) != 0) return false;
    if ((shared.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// Follows links from path to the name a write replaces or creates, each
// step looked at through its open folder; refuses what may not be written.
Result<Target> find_target(const std::string& path) {
    auto refused = [&](std::string why, int error) {
        Problem problem = step_failed(error, std::move(why));
        problem.what = CANNOT_WRITE;
        problem.file = path;
        return problem;
    };
    if (path.empty()) return refused(system_reason(ENOENT), ENOENT);
    std::string current = path;
    for (int links = 0;; ++links) {
        Split step = split(current);
        if (step.name.empty() || step.name == "." || step.name == "..")
            return refused(std::string(NOT_A_REGULAR_FILE) + " (a folder)", 0);
        // The folder is opened for reading so that it can be synced.
        Descriptor folder(open(step.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0) {
            if (links > 0 && (errno == ENOENT || errno == ENOTDIR))
                return refused("the link leads into a missing folder: " + step.folder, errno);
            return refused(system_reason(errno), errno);
        }
        struct stat node {};
        if (fstatat(folder.get(), step.name.c_str(), &node, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return refused(system_reason(errno), errno);
            return Target{std::move(folder), step.folder, step.name, std::nullopt};
        }
        if (S_ISREG(node.st_mode)) return Target{std::move(folder), step.folder, step.name, node};
        if (!S_ISLNK(node.st_mode))
            return refused(std::string(NOT_A_REGULAR_FILE) + " (" + (links ? "a link to " : "") +
                               kind_of(node.st_mode) + ")",
                           0);
        // The links under /proc name what a process has open (a terminal, a
        // pipe, a file by a name it may no longer have): not a place for a file.
        struct statfs mounted {};
        if (fstatfs(folder.get(), &mounted) == 0 && mounted.f_type == PROC_SUPER_MAGIC)
            return refused(std::string(NOT_A_REGULAR_FILE) + " (a /proc link to an open file)", 0);
        if (links == MOST_LINKS) return refused(system_reason(ELOOP), ELOOP);
        if (!may_follow(folder.get(), node))
            return refused(links ? std::string(PLANTED_LINK) + ": " + current : PLANTED_LINK,
                           EACCES);
        std::array<char, PATH_MAX> text{};
        const ssize_t length =
            readlinkat(folder.get(), step.name.c_str(), text.data(), text.size());
        if (length < 0) return refused(system_reason(errno), errno);
        if (static_cast<size_t>(length) == text.size())
            return refused(system_reason(ENAMETOOLONG), ENAMETOOLONG);
        const std::string leads_to(text.data(), static_cast<size_t>(length));
        // A relative link is read from the folder it lies in.
        const bool as_is = leads_to[0] == '/' || step.folder == ".";
        current = as_is ? leads_to : step.folder + "/" + leads_to;
    }
}

// A name for the temporary file that no file has yet and that fits in the
// folder's longest name: "." + the target's name, cut short enough, + "." + letters.
std::string temporary_name(const std::string& name, long longest, int attempt) {
    std::array<uint8_t, RANDOM_LETTERS> random{};
    if (getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(random.size())) {
        // Without the kernel's random bytes the clock and the attempt make do: a
        // taken name is only tried again.
        const auto seed = static_cast<uint64_t>(std::time(nullptr)) ^
                          static_cast<uint64_t>(getpid()) << 16 ^
                          static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15u;
        for (size_t i = 0; i < random.size(); ++i)
            random[i] = static_cast<uint8_t>(seed >> (8 * i));
    }
    const size_t room = longest > static_cast<long>(TEMPORARY_EXTRA)
                            ? static_cast<size_t>(longest) - TEMPORARY_EXTRA
                            : NAME_MAX - TEMPORARY_EXTRA;
    std::string temporary = "." + name.substr(0, room) + ".";
    for (uint8_t byte : random) temporary += TEMPORARY_LETTERS[byte % TEMPORARY_LETTERS.size()];
    return temporary;
}

// Makes the temporary file beside the target, owned by nobody else.
Result<std::pair<Descriptor, std::string>> create_temporary(const Target& target) {
    long longest = fpathconf(target.folder.get(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    // A new file gets what any program's new file gets (the umask, a
    // folder's default ACL); one that replaces a file gets that file's mode
    // once it is made, and stays private until then.
    const mode_t mode = target.replaced ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
        std::string name = temporary_name(target.name, longest, attempt);
        const int fd = openat(target.folder.get(), name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) return std::pair{Descriptor(fd), std::move(name)};
        if (errno != EEXIST) return step_failed(errno);
    }
    return step_failed(EEXIST);
}

// The replaced file's owner (where the system lets this process give it)
// and mode.
Result<void> take_owner_and_mode(int fd, const struct stat& replaced) {
    if (fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        if (errno != EPERM) return step_failed(errno);
        // Not allowed to give the file away: its group, if this process may.
        if (fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0 && errno != EPERM)
            return step_failed(errno);
    }
    if (fchmod(fd, replaced.st_mode & 07777) != 0) return step_failed(errno);
    return {};
}

// What a file system without extended attributes, or without this one, says.
bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// Bytes of a size the system tells first and that may grow meanwhile:
// read(buffer, size) answers with the length, or with 0 and a size of 0
// to tell the size.
Result<std::vector<char>> read_sized(const std::function<ssize_t(char*, size_t)>& read) {
    std::vector<char> bytes;
    for (int tries = 0; tries < ATTRIBUTE_TRIES; ++tries) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return step_failed(errno);
        bytes.resize(static_cast<size_t>(size));
        const ssize_t length = read(bytes.data(), bytes.size());
        if (length >= 0) {
            bytes.resize(static_cast<size_t>(length));
            return bytes;
        }
        if (errno != ERANGE) return step_failed(errno);
    }
    return step_failed(ERANGE);
}

// The replaced file's extended attributes, its access list among them, on
// the temporary file, before anything is written into it. The temporary
// file loses the access list a folder's default list gave it when the
// replaced file had none. Attributes that only the system may give (some
// "security." and "trusted." ones) are left to the system.
Result<void> take_attributes(const Target& target, int fd) {
    // The replaced file's attributes are read through a descriptor of its
    // own; a file the user may write but not read is reached through its
    // descriptor's name under /proc.
    Descriptor source(openat(target.folder.get(), target.name.c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    const bool by_name = source.get() < 0;
    if (by_name)
        source = Descriptor(
            openat(target.folder.get(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat now {};
    if (source.get() < 0 || fstat(source.get(), &now) != 0) return step_failed(errno);
    if (now.st_dev != target.replaced->st_dev || now.st_ino != target.replaced->st_ino)
        return step_failed(0, CHANGED_MEANWHILE);
    const std::string name_of_source = "/proc/self/fd/" + std::to_string(source.get());
    const auto list = [&](char* names, size_t size) {
        return by_name ? listxattr(name_of_source.c_str(), names, size)
                       : flistxattr(source.get(), names, size);
    };
    const auto get = [&](const char* name, char* value, size_t size) {
        return by_name ? getxattr(name_of_source.c_str(), name, value, size)
                       : fgetxattr(source.get(), name, value, size);
    };
    Result<std::vector<char>> names = read_sized(list);
    if (!names)
        return unsupported(names.problem().code.value()) ? Result<void>{}
                                                         : std::move(names).problem();
    bool had_access_list = false;
    for (size_t at = 0; at < names->size(); at += std::strlen(names->data() + at) + 1) {
        const char* name = names->data() + at;
        const bool access_list = std::strcmp(name, ACCESS_LIST) == 0;
        had_access_list |= access_list;
        Result<std::vector<char>> value =
            read_sized([&](char* bytes, size_t size) { return get(name, bytes, size); });
        if (value && fsetxattr(fd, name, value->data(), value->size(), 0) == 0) continue;
        const int error = errno;
        if (error == ENODATA) continue;   // removed meanwhile
        if (access_list || !(unsupported(error) || error == EPERM || error == EACCES))
            return step_failed(error, system_reason(error) + " keeping its " +
                                          (access_list ? "access list" : "attribute ") +
                                          (access_list ? "" : name));
    }
    if (!had_access_list && fremovexattr(fd, ACCESS_LIST) != 0 && errno != ENODATA &&
        !unsupported(errno))
        return step_failed(errno);
    return {};
}

// Fills, flushes, syncs and closes the temporary file.
Result<void> fill(Descriptor fd, const FileWriter& write, Durability durability) {
    const int raw = fd.get();
    std::FILE* file = fdopen(raw, "wb");
    if (!file) return step_failed(errno);
    fd.release();
    errno = 0;
    Result<void> filled = write(file);
    // A write error seen by ferror alone leaves errno as the failed call set it.
    if (filled && std::ferror(file)) filled = step_failed(errno ? errno : EIO);
    if (filled && std::fflush(file) != 0) filled = step_failed(errno);
    if (filled && durability == Durability::synced && fsync(raw) != 0) filled = step_failed(errno);
    if (std::fclose(file) != 0 && filled) return step_failed(errno);
    return filled;
}

// True while the target's name still holds what it held when it was chosen
// (the same file, or nothing), so that the rename replaces only that.
bool unchanged(const Target& target) {
    struct stat now {};
    if (fstatat(target.folder.get(), target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && !target.replaced;
    return target.replaced && S_ISREG(now.st_mode) && now.st_dev == target.replaced->st_dev &&
           now.st_ino == target.replaced->st_ino;
}

// The steps after the target is found, up to the rename; a Problem leaves
// no temporary file.
Result<void> replace(const Target& target, const FileWriter& write, Durability durability) {
    Result<std::pair<Descriptor, std::string>> created = create_temporary(target);
    if (!created) return std::move(created).problem();
    auto [fd, temporary] = std::move(created).value();
    Result<void> done =
        target.replaced ? take_owner_and_mode(fd.get(), *target.replaced) : Result<void>{};
    if (done && target.replaced) done = take_attributes(target, fd.get());
    if (done) done = fill(std::move(fd), write, durability);
    if (done && !unchanged(target)) done = step_failed(0, CHANGED_MEANWHILE);
    if (done && renameat(target.folder.get(), temporary.c_str(), target.folder.get(),
                         target.name.c_str()) != 0)
        done = step_failed(errno);
    if (!done) unlinkat(target.folder.get(), temporary.c_str(), 0);
    return done;
}

// A Problem from a writer's step, or from the caller's own writer, as the
// writer reports it.
Problem as_written(Problem problem, const std::string& path) {
    if (problem.what.empty()) {
        problem.what = CANNOT_WRITE;
        problem.file = path;
    }
    return problem;
}

}   // namespace

Result<File> open_for_reading(const std::string& path, size_t limit) {
    auto refused = [&](std::string why, int error) {
        Problem problem = step_failed(error, std::move(why));
        problem.what = "cannot open";
        problem.file = path;
        return problem;
    };
    // Without O_NONBLOCK opening a FIFO waits for a writer, for good.
    Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return refused(system_reason(errno), errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return refused(system_reason(errno), errno);
    if (!S_ISREG(info.st_mode)) return refused(NOT_A_REGULAR_FILE, 0);
    if (static_cast<uintmax_t>(info.st_size) > limit)
        return refused("too large: more than " + std::to_string(limit) + " bytes", 0);
    std::FILE* file = fdopen(fd.get(), "rb");
    if (!file) return refused(system_reason(errno), errno);
    fd.release();
    return File(file);
}

Result<std::vector<uint8_t>> read_file(const std::string& path, size_t limit) {
    Result<File> opened = open_for_reading(path, limit);
    if (!opened) return std::move(opened).problem();
    std::FILE* file = opened->get();
    std::vector<uint8_t> bytes;
    // Room for the size it has now and the chunk that finds its end, so
    // that a large file is not copied each time the buffer grows.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0)
        bytes.reserve(std::min(static_cast<size_t>(info.st_size), limit) + READ_CHUNK);
    // One byte past the limit tells a file that grew since it was opened.
    while (bytes.size() <= limit && !std::feof(file)) {
        const size_t before = bytes.size();
        // Bytes the limit still allows, and one more (which ANY_SIZE cannot take).
        const size_t room = limit - before;
        bytes.resize(before + (room < READ_CHUNK ? room + 1 : READ_CHUNK));
        const size_t got = std::fread(bytes.data() + before, 1, bytes.size() - before, file);
        bytes.resize(before + got);
        if (std::ferror(file)) return system_problem("cannot read", path, errno ? errno : EIO);
        if (got == 0) break;
    }
    if (bytes.size() > limit)
        return Problem{"cannot read", path,
                       "too large: more than " + std::to_string(limit) + " bytes"};
    return bytes;
}

Result<void> write_file(const std::string& path, const FileWriter& write, Durability durability) {
    Result<Target> target = find_target(path);
    if (!target) return std::move(target).problem();
    Result<void> replaced = replace(*target, write, durability);
    if (!replaced) return as_written(std::move(replaced).problem(), path);
    if (durability == Durability::batched) return {};
    // The rename is on the disk once the folder is; a folder that cannot be
    // synced (some file systems cannot) costs nothing more.
    if (fsync(target->folder.get()) != 0 && errno != EINVAL)
        return as_written(step_failed(errno, system_reason(errno) + " syncing its folder"), path);
    return {};
}

Result<void> sync_file_system(const std::string& path) {
    const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || syncfs(fd.get()) != 0) return system_problem("cannot sync", path, errno);
    return {};
}

std::string folder_written(const std::string& path) {
    const Result<Target> target = find_target(path);
    return target ? target->folder_path : split(path).folder;
}

Result<void> write_stream(std::FILE* stream, const std::string& name, const FileWriter& write) {
    errno = 0;
    Result<void> written = write(stream);
    if (written && std::ferror(stream)) written = step_failed(errno ? errno : EIO);
    if (written && std::fflush(stream) != 0) written = step_failed(errno);
    if (!written) return as_written(std::move(written).problem(), name);
    return {};
}

FileLock::~FileLock() {
    if (fd_ >= 0) close(fd_);   // closing lets go of the lock
}

Result<FileLock> lock_file(const std::string& path, std::chrono::milliseconds wait) {
    auto refused = [&](std::string why, int error) {
        Problem problem = step_failed(error, std::move(why));
        problem.what = "cannot lock";
        problem.file = path;
        return problem;
    };
    // A FIFO in the way must not block the open; a link is not followed.
    Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0) return refused(system_reason(errno), errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return refused(system_reason(errno), errno);
    if (!S_ISREG(info.st_mode)) return refused(NOT_A_REGULAR_FILE, 0);
    // A holder lets go by closing the file: the watch wakes the waiter then,
    // before the holder can take the lock again. Without a watch (or for a
    // holder that unlocks without closing) the lock is tried every LOCK_RETRY.
    Descriptor watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch.get() >= 0 && inotify_add_watch(watch.get(), path.c_str(), IN_CLOSE) < 0)
        watch = Descriptor();
    const auto give_up = std::chrono::steady_clock::now() + wait;
    while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return refused(system_reason(errno), errno);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return refused(
                "another program has held it for " + std::to_string(wait.count()) + " ms", 0);
        const int pause = static_cast<int>(std::min(left, LOCK_RETRY).count());
        pollfd woken{watch.get(), POLLIN, 0};
        if (poll(&woken, 1, pause) > 0) {
            std::array<char, 4096> events{};
            while (read(watch.get(), events.data(), events.size()) > 0) {}
        }
    }
    return FileLock(fd.release());
}
