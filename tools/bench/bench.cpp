// Timings of the editor's hot paths on a memory screen: the PCX reader and
// writer beside Allegro's load_pcx and save_pcx on the same editor.picture.pixels, one
// line of text, a caption redraw over a run of 16 colours, and the copy of
// the whole picture to the screen.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor.h"
#include "device/file_io.h"
#include "imaging/graphics_library.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/text.h"
#include "gfx/workstation.h"

namespace {

std::string work_dir;
// The editor the benchmarks share, as the program has one.
Editor editor;

std::string work_file(const char* name) { return work_dir + "/" + name; }

// Allegro without drivers, the 640x480 memory screen, fonts 0 to 2, and the
// sample picture in the buffers and on the screen.
bool set_up() {
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
    set_color_depth(8);
    open_display(-1, 1);
    if (!display_is_open()) return false;
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n));
    select_font(gfx->current_handle, 0);

    const Result<std::vector<uint8_t>> bytes =
        read_file(SAMPLE_PICTURE, picture_limits::MAX_FILE_BYTES);
    if (!bytes || !read_picture(editor.picture, *bytes)) return false;
    copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                gfx->screen_form);
    choose_font(editor, 1);

    char pattern[] = "/tmp/caption_bench_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    work_dir = pattern;
    return true;
}

void PcxDecode(benchmark::State& state) {
    for (auto _ : state) {
        const Result<std::vector<uint8_t>> bytes =
            read_file(SAMPLE_PICTURE, picture_limits::MAX_FILE_BYTES);
        [[maybe_unused]] const Result<void> read = read_picture(editor.picture, *bytes);
        benchmark::DoNotOptimize(editor.picture.pixels.data());
    }
}
BENCHMARK(PcxDecode);

void AllegroLoadPcx(benchmark::State& state) {
    PALETTE pal;
    for (auto _ : state) {
        BITMAP* bmp = load_pcx(SAMPLE_PICTURE, pal);
        benchmark::DoNotOptimize(bmp);
        destroy_bitmap(bmp);
    }
}
BENCHMARK(AllegroLoadPcx);

void PcxEncode(benchmark::State& state) {
    std::string path = work_file("ours.pcx");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        write_picture(editor.picture, file);
        std::fclose(file);
    }
}
BENCHMARK(PcxEncode);

void AllegroSavePcx(benchmark::State& state) {
    std::string path = work_file("allegro.pcx");
    PALETTE pal{};
    BITMAP* bmp = create_bitmap(PICTURE_WIDTH, PICTURE_HEIGHT);
    for (int y = 0; y < PICTURE_HEIGHT; ++y)
        std::memcpy(bmp->line[y], editor.picture.pixels.data() + y * PICTURE_WIDTH, PICTURE_WIDTH);
    for (auto _ : state) save_pcx(path.c_str(), bmp, pal);
    destroy_bitmap(bmp);
}
BENCHMARK(AllegroSavePcx);

// The editor's save: a temporary file, flushed to the disk, renamed over the target.
void SavePicture(benchmark::State& state) {
    std::string path = work_file("saved.pcx");
    std::strcpy(editor.folders.picture_name, path.c_str());
    for (auto _ : state) save_picture(editor);
}
BENCHMARK(SavePicture);

void DrawTextLine(benchmark::State& state) {
    select_font(gfx->current_handle, 1);
    set_text_colour(gfx->current_handle, 1);
    const char* line = "The quick brown fox jumps over a lazy do";   // 40 characters
    for (auto _ : state) draw_text(gfx->current_handle, 0, 300, line);
}
BENCHMARK(DrawTextLine);

void CaptionRedraw(benchmark::State& state) {
    editor.panels.first_colour = 40;
    editor.panels.last_colour = 55;
    std::strcpy(editor.caption.text, "Evening at the lake, 1994");
    select_font(gfx->current_handle, editor.panels.current_font);
    set_text_colour(gfx->current_handle, editor.panels.first_colour);
    editor.caption.width = text_width(editor.panels, editor.caption.text);
    for (auto _ : state) draw_caption(editor);
}
BENCHMARK(CaptionRedraw);

void CopyPictureToScreen(benchmark::State& state) {
    for (auto _ : state)
        copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                    gfx->screen_form);
}
BENCHMARK(CopyPictureToScreen);

}   // namespace

int main(int argc, char** argv) {
    const Workstation workstation;
    benchmark::Initialize(&argc, argv);
    if (!set_up()) {
        std::fprintf(stderr, "caption_bench: could not set up (picture %s)\n", SAMPLE_PICTURE);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(work_dir);
    return 0;
}
