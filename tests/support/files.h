// Whole files as bytes, for tests that make or check files on disk.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes the bytes as the whole file (made or emptied); a failure fails the test.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);
// The file's bytes as text; empty when it cannot be read.
std::string text_of(const std::string& path);
// Makes the folder base (if it is not there) and folders nested under it
// until the path is exactly length bytes long, and returns that path; ""
// when a folder cannot be made. length - base's length must not be 1.
std::string make_deep_folder(std::string base, size_t length);

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};
