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
//     so a link stays a link;
//   - the bytes go to a unique temporary file beside the target, which takes
//     the replaced file's mode (and owner where it can), is synced with its
//     folder, and is renamed over the target once whole; a failed step
//     removes the temporary file and keeps the old file byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/files.h"
#include "device/problem.h"

// Opens path for reading when it is a regular file of at most limit bytes.
// Problems: what "cannot open", the path, and the system's reason, "not a
// regular file" or "too large" (the caller may name its own limit).
Result<File> open_for_reading(const std::string& path, size_t limit);

// The whole file, as open_for_reading refuses or reads it.
Result<std::vector<uint8_t>> read_file(const std::string& path, size_t limit);

// Fills the temporary file; a Problem it returns (or a stream error) fails
// the write.
using FileWriter = std::function<Result<void>(std::FILE*)>;

// Writes path anew through write, atomically, as promised above. Problems:
// what "cannot write", the path as given, and the reason.
Result<void> write_file(const std::string& path, const FileWriter& write);

// Writes through write straight to an open stream (standard output for a
// "-" operand), flushing it; no temporary file, nothing to rename.
Result<void> write_stream(std::FILE* stream, const std::string& name, const FileWriter& write);
