// Stored data below every layer: little-endian words and long words in byte
// images (resource files, font images, picture headers), a FILE that is
// closed when it goes out of scope, and blocks of the C heap that are freed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

constexpr uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
constexpr uint32_t read_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The low 16 (32) bits of value.
constexpr void write_le16(uint8_t* p, int value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
constexpr void write_le32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// For blocks from malloc: the design's interface hands such blocks over and
// frees them with free().
struct FreeMemory {
    void operator()(void* block) const { std::free(block); }
};
