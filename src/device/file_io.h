// The one file module: every file the program and the font maker read or
// write goes through here. Reading opens regular files only, without ever
// blocking (a FIFO or a device named by the user cannot make it wait), up to
// a size the caller gives. Writing goes through one atomic writer with one
// set of promises:
//   - the target is a regular file or a name that does not exist yet; a
//     device, FIFO, socket, folder, a link to one, or a /proc/self/fd link is
//     refused with the reason and left as it was;
//   - a symbolic link is followed to the file it names (a dangling link whose
//     folder exists creates that file; one into a missing folder is refused),
//     so a link stays a link; but as the kernel's fs.protected_symlinks
//     does, a link in a sticky folder that everyone may write to (/tmp) is
//     followed only when it belongs to the user or to the folder's owner,
//     whether it leads to a file or nowhere (PLANTED_LINK);
//   - the bytes go to a unique temporary file beside the target, which takes
//     the replaced file's mode, extended attributes and access list (ACL),
//     and its owner where it can, is synced with its folder, and is renamed
//     over the target once whole; a file system without extended attributes
//     is no error, but an access list that cannot be kept fails the write,
//     since the mode alone would give its group the list's widest rights
//     (nor does it get one a folder's default list would give a new file).
//     A failed step
//     removes the temporary file and keeps the old file byte for byte.
//     The one step after the rename, syncing the folder, cannot give the old
//     file back: its failure is reported with the new file in place.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/problem.h"

// The reason given for a target or a file to read that is not a regular file.
constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";
// The reason given for a link the writer does not follow (named when it is
// not the path given but one that a link led to).
constexpr const char* PLANTED_LINK = "not following another user's link in a shared folder";
// The `what` of the writer's Problems.
constexpr const char* CANNOT_WRITE = "cannot write";
// For readers that bound what they read themselves (a picture is read from
// its start and its end, however long it is).
constexpr size_t ANY_SIZE = SIZE_MAX;

// Opens path for reading when it is a regular file of at most limit bytes.
// Problems: what "cannot open", the path, and the system's reason,
// NOT_A_REGULAR_FILE or "too large: more than LIMIT bytes"; the Problem's
// code is the system's error after a refusal by the system, empty after the
// module's own.
Result<File> open_for_reading(const std::string& path, size_t limit);

// The whole file, as open_for_reading refuses or reads it ("cannot read"
// when reading fails, or when the file grew past limit meanwhile).
Result<std::vector<uint8_t>> read_file(const std::string& path, size_t limit);

// Fills the temporary file; a Problem it returns (or a stream error) fails
// the write. A Problem without a `what` is completed as the writer's own.
using FileWriter = std::function<Result<void>(std::FILE*)>;

// When a write reaches the disk: synced, file and folder, before write_file
// returns; or batched, left to one sync_file_system that ends a batch of
// many files (two syncs a file cost more than making a small picture). A
// batched file is still renamed into place whole, but a crash before the
// batch's sync may leave it short.
enum class Durability { synced, batched };

// Writes path anew through write, atomically, as promised above. Problems:
// what "cannot write", the path as given, and the reason; the code is the
// failed step's system error, empty for the writer's own refusals (a target
// that is not a regular file) and as write gave it for a Problem of write's.
Result<void> write_file(const std::string& path, const FileWriter& write,
                        Durability durability = Durability::synced);

// Syncs the file system that holds path (a batch's folder): the end of a
// batch of writes. Problem: what "cannot sync", the path and the reason.
Result<void> sync_file_system(const std::string& path);

// The folder write_file writes path in: that of the file a link leads to,
// or path's own when the writer would refuse it. Relative where path is.
std::string folder_written(const std::string& path);

// Writes through write straight to an open stream (standard output for a
// "-" operand), flushing it; no temporary file, nothing to rename. name
// stands for the stream in a Problem.
Result<void> write_stream(std::FILE* stream, const std::string& name, const FileWriter& write);

// An advisory lock (flock) on a lock file, held while the object lives.
class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd) {}
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

private:
    int fd_;
};

// Takes the lock on the lock file path (made when missing; anything but a
// regular file is refused), waiting at most `wait` for another holder to let
// go, so that a stuck holder cannot make the caller hang. Problems: what
// "cannot lock", the path, and the reason.
Result<FileLock> lock_file(const std::string& path, std::chrono::milliseconds wait);
