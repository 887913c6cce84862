// Looks into PCX pictures with the editor's own row decoder, for the
// end-to-end tests and for checking pictures made by other programs.
//
//   pcx_check info FILE
//       the header fields the editor relies on (it does not check them):
//       "bits 8 planes 1 width 320 height 200 palette yes" for a picture the
//       editor shows correctly
//   pcx_check diff BEFORE AFTER
//       compares the pixels of two pictures: "changed X1 Y1 X2 Y2 COUNT" (the
//       box around the changed pixels) or "changed none", then whether the
//       headers and palette entries 0 to 239 are the same
//
// Exit status 0, or 2 when a file cannot be read.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/pcx.h"
#include "device/file_io.h"
#include "device/files.h"
#include "imaging/graphics_library.h"
#include "imaging/pcx_coder.h"

namespace {

struct Picture {
    std::array<uint8_t, 128> header{};
    std::vector<uint8_t> pixels = std::vector<uint8_t>(PICTURE_WIDTH * PICTURE_HEIGHT);
    std::array<uint8_t, 768> palette{};
    bool has_palette = false;   // a 12 stands 769 bytes before the end
};

bool decode_file(const char* path, Picture& out) {
    const Result<std::vector<uint8_t>> read = read_file(path, picture_limits::MAX_FILE_BYTES);
    if (!read || read->size() < out.header.size()) return false;
    const std::vector<uint8_t>& bytes = *read;
    std::copy_n(bytes.begin(), out.header.size(), out.header.begin());
    size_t at = out.header.size();
    // The coder's pixels are file indices; the editor shows index k as colour k + 16.
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        uint8_t* row = out.pixels.data() + y * PICTURE_WIDTH;
        decode_pcx_row(bytes, at, row);
        for (int x = 0; x < PICTURE_WIDTH; ++x) row[x] = static_cast<uint8_t>(row[x] + 16);
    }
    if (bytes.size() >= 769 && bytes[bytes.size() - 769] == 12) {
        std::copy(bytes.end() - 768, bytes.end(), out.palette.begin());
        out.has_palette = true;
    }
    return true;
}

int word(const Picture& p, int offset) { return read_le16(p.header.data() + offset); }

int info(const char* path) {
    Picture p;
    if (!decode_file(path, p)) {
        std::fprintf(stderr, "pcx_check: cannot read %s\n", path);
        return 2;
    }
    std::printf("bits %d planes %d width %d height %d palette %s\n", p.header[3], p.header[65],
                word(p, 8) - word(p, 4) + 1, word(p, 10) - word(p, 6) + 1,
                p.has_palette ? "yes" : "no");
    return 0;
}

int diff(const char* before_path, const char* after_path) {
    Picture before, after;
    for (auto [path, p] : {std::pair{before_path, &before}, std::pair{after_path, &after}})
        if (!decode_file(path, *p)) {
            std::fprintf(stderr, "pcx_check: cannot read %s\n", path);
            return 2;
        }
    int x1 = PICTURE_WIDTH, y1 = PICTURE_HEIGHT, x2 = -1, y2 = -1, count = 0;
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            const int i = y * PICTURE_WIDTH + x;
            if (before.pixels[i] == after.pixels[i]) continue;
            ++count;
            if (x < x1) x1 = x;
            if (x > x2) x2 = x;
            if (y < y1) y1 = y;
            if (y > y2) y2 = y;
        }
    if (count)
        std::printf("changed %d %d %d %d %d\n", x1, y1, x2, y2, count);
    else
        std::printf("changed none\n");
    std::printf("header %s\n", before.header == after.header ? "same" : "differs");
    std::printf("palette %s\n", std::memcmp(before.palette.data(), after.palette.data(), 720) == 0
                                    ? "same"
                                    : "differs");
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "info") == 0) return info(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "diff") == 0) return diff(argv[2], argv[3]);
    std::fprintf(stderr, "usage: pcx_check info FILE | pcx_check diff BEFORE AFTER\n");
    return 2;
}
