#include "app/pcx.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/caption_line.h"
#include "app/editor.h"
#include "app/layout.h"
#include "app/other_pictures.h"
#include "app/panels.h"
#include "app/user_files.h"
#include "imaging/open_for_caption.h"
#include "imaging/picture_kind.h"
#include "imaging/png_writer.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "device/file_io.h"
#include "device/files.h"

namespace {

FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino, true}; }

// Screen index to file index and back.
uint8_t to_file(uint8_t pixel) { return static_cast<uint8_t>(pixel - FIRST_PICTURE_COLOUR); }
uint8_t to_screen(uint8_t index) { return static_cast<uint8_t>(index + FIRST_PICTURE_COLOUR); }

void show_picture(Editor& editor) {
    set_cursor(CURSOR_HIDE);
    copy_raster(gfx->current_handle, COPY_REPLACE, PICTURE_COPY, editor.picture.form,
                gfx->screen_form);
    for (int16_t c = FIRST_PICTURE_COLOUR; c < PALETTE_SIZE; ++c) draw_swatch(c);
    select_font(gfx->current_handle, SMALL_FONT);
    set_text_colour(gfx->current_handle, INTERFACE_TEXT_COLOUR);
    draw_text(gfx->current_handle, 6, 232, "B");
    draw_edge_mark(editor);
    choose_font(editor, LABEL_FONT);
    set_cursor(CURSOR_SHOW);
}

// Writes the picture through the file module's writer: into a fresh file
// beside the target, renamed over it only once every byte is on the disk,
// so a failed save never leaves a cut-off picture where a good one was. A
// name ending in .png gets a PNG file, any other a PCX file.
Result<void> write_picture_file(const Picture& picture, const char* name) {
    return write_file(name,
                      [&picture, png = saved_kind(name) == PictureKind::png](std::FILE* file) {
                          if (png)
                              return write_png(file, indexed_of(picture), system_colours_past());
                          write_picture(picture, file);
                          return Result<void>{};
                      });
}

// The whole of an open picture file, up to the largest the picture library takes.
Result<std::vector<uint8_t>> read_whole(std::FILE* file, const char* name) {
    std::vector<uint8_t> bytes;
    // Room for the size it has now, so that a large picture is not copied
    // each time the buffer grows.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0)
        bytes.reserve(std::min(static_cast<size_t>(info.st_size), picture_limits::MAX_FILE_BYTES));
    std::array<uint8_t, 65536> block;
    while (size_t got = std::fread(block.data(), 1, block.size(), file)) {
        if (bytes.size() + got > picture_limits::MAX_FILE_BYTES)
            return Problem{"cannot read", name, "too large"};
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
    }
    if (std::ferror(file)) return system_problem("cannot read", name, errno ? errno : EIO);
    return bytes;
}

// The opened picture into the editor's buffers, at the picture's screen
// colours; a picture without a palette keeps the one it had.
void take_picture(Picture& into, const CaptionPicture& picture) {
    into.header = picture.header;
    std::transform(picture.pixels.begin(), picture.pixels.end(), into.pixels.begin(), to_screen);
    if (picture.has_palette)
        std::copy(picture.palette.begin(), picture.palette.end(), into.palette.begin());
}

}   // namespace

Result<void> read_picture(Picture& picture, std::span<const uint8_t> bytes) {
    Result<PcxPicture> read = decode_pcx(bytes);
    if (!read) return read.problem();
    CaptionPicture taken;
    taken.header = read->header;
    taken.pixels = read->pixels;
    taken.palette = read->palette;
    taken.has_palette = read->has_palette;
    take_picture(picture, taken);
    return {};
}

void write_picture(const Picture& picture, std::FILE* file) {
    std::array<uint8_t, PCX_WIDTH * PCX_HEIGHT> pixels;
    std::transform(picture.pixels.begin(), picture.pixels.end(), pixels.begin(), to_file);
    const std::vector<uint8_t> bytes =
        encode_pcx(picture.header, pixels,
                   std::span<const uint8_t, PCX_KEPT_PALETTE_SIZE>(picture.palette.data(),
                                                                   PCX_KEPT_PALETTE_SIZE));
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

bool load_picture(Editor& editor) {
    const char* name = editor.folders.picture_name;
    Picture& picture = editor.picture;
    Result<File> opened_file = open_user_file(name);
    if (!opened_file) {
        report_problem(CANNOT_OPEN_PICTURE, opened_file.problem());
        return false;
    }
    File file = std::move(opened_file).value();
    Result<std::vector<uint8_t>> bytes = read_whole(file.get(), name);
    if (!bytes) {
        report_problem(CANNOT_OPEN_PICTURE, bytes.problem());
        return false;
    }
    struct stat info {};
    const FileIdentity source =
        fstat(fileno(file.get()), &info) == 0 ? identity_of(info) : FileIdentity{};
    file.reset();

    // Decoding a photo and bringing it in take seconds: the busy pointer shows
    // meanwhile (a PCX opens in milliseconds, too soon to be seen).
    const auto opened = [&] {
        const BusyPointer busy;
        return open_for_caption(editor.pictures, name, *bytes,
                                [&editor, name](const ForeignPicture& foreign) {
                                    return ask_framing(editor, name, foreign);
                                });
    }();
    if (!opened) {
        report_problem(CANNOT_OPEN_PICTURE, Problem{"", name, opened.problem().why});
        return false;
    }
    if (!*opened) return false;
    take_picture(picture, **opened);
    picture.file = (*opened)->keeps_source ? source : FileIdentity{};
    if (const std::optional<PictureFacts>& facts = (*opened)->brought_from)
        picture.brought_from = BroughtFrom{std::filesystem::path(name).filename().string(), *facts};
    else
        picture.brought_from.reset();
    picture.changed = picture.brought_from.has_value();

    editor.panels.first_colour = editor.panels.last_colour = FIRST_PICTURE_COLOUR;
    forget_undo(editor.caption);
    set_colours(FIRST_PICTURE_COLOUR, PICTURE_COLOUR_COUNT, picture.palette.data());
    show_picture(editor);
    set_display_title(name);
    return true;
}

bool save_picture(Editor& editor) {
    const char* name = editor.folders.picture_name;
    Picture& picture = editor.picture;
    const Result<void> written = write_picture_file(picture, name);
    if (written) {
        struct stat info {};
        picture.file = stat(name, &info) == 0 ? identity_of(info) : FileIdentity{};
        picture.changed = false;
        picture.brought_from.reset();
        // The picture is now this file.
        set_display_title(name);
        return true;
    }
    report_problem(CANNOT_SAVE_PICTURE, written.problem());
    return false;
}

bool is_picture_file(const Picture& picture, const char* name) {
    struct stat info {};
    return picture.file.known && stat(name, &info) == 0 && info.st_dev == picture.file.device &&
           info.st_ino == picture.file.inode;
}
