/*
 * Gives tests whole-file reads and writes, scoped changes to environment variables, and a way to
 * make a nested folder path of an exact length.
 */
#include "support/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The check comes after close, so a file that could not be opened, written or flushed fails
    // the test.
    EXPECT_TRUE(out) << "cannot write " << path;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied at once because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

std::string make_deep_folder(std::string base, size_t length) {
    constexpr size_t PART = 200;
    // A base folder that already exists is accepted; only the nested folders must be new.
    if (mkdir(base.c_str(), 0755) != 0 && errno != EEXIST) return "";
    while (base.size() < length) {
        const size_t left = length - base.size() - 1;
        // A remainder of one byte could not be a '/' and a name.
        size_t part = std::min(left, PART);
        // With 201 bytes left, a 200-byte name would leave one byte; the name is cut to 199,
        // leaving 2 for a final "/" and a one-letter name.
        if (left - part == 1) --part;
        base += "/" + std::string(part, 'd');
        if (mkdir(base.c_str(), 0755) != 0) return "";
    }
    return base;
}
