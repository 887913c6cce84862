// Whole files as bytes, for tests that make or check files on disk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes the bytes as the whole file (made or emptied); a failure fails the test.
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);
