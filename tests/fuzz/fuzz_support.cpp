/*
 * Sets up the shared headless start. fuzz_begin starts Allegro once per process. Then, for each
 * input, it resets the device and rebuilds the owners in turn: workstation before the display,
 * then dialogs, then resources before their trees are looked up, then the fonts and the selector.
 * Each step is confirmed with FUZZ_CHECK. FuzzInput takes bytes off the front of its span, and
 * MemoryFile gives bytes a path through a memfd.
 */
#include "fuzz_support.h"

#include <allegro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "dialog/events.h"
#include "dialog/frame.h"
#include "filesel/file_selector.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "gfx/palette.h"
#include "gfx/workstation.h"
#include "input/input.h"
#include "resource/resource.h"

namespace {

// The interface layers' state, owned afresh for each input. Never destroyed
// at exit, when the modules' own state may already be gone.
std::optional<Workstation>& workstation = *new std::optional<Workstation>;
std::optional<Dialogs>& dialogs = *new std::optional<Dialogs>;
std::optional<Resources>& resources = *new std::optional<Resources>;
std::optional<FileSelector>& selector = *new std::optional<FileSelector>;

}   // namespace

void fuzz_begin() {
    // Allegro is installed only on the first input; later inputs reuse it.
    static bool allegro_started = false;
    if (!allegro_started) {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            std::fprintf(stderr, "Allegro could not start headless\n");
            std::abort();
        }
        set_color_depth(8);
        allegro_started = true;
    }
    // This destroys the last input's screen, so the display opened below makes a new one.
    fuzz_device::reset();
    // Each input starts from fresh owners, the last input's released first.
    workstation.reset();
    workstation.emplace();
    open_display(-1, 1);
    FUZZ_CHECK(screen != nullptr);
    dialogs.reset();
    dialogs.emplace();
    resources.reset();
    resources.emplace();
    // The resource owner must exist before resource_state is used here.
    FUZZ_CHECK(use_builtin_resource(resource_state->builtin_resource.data()) == 1);
    FUZZ_CHECK(get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &resource_state->selector_tree) ==
               1);
    FUZZ_CHECK(get_resource_address(RES_TREE, TREE_ALERT, &resource_state->alert_tree) == 1);
    FUZZ_CHECK(get_resource_address(RES_TREE, TREE_INPUT, &resource_state->input_tree) == 1);
    // The list is refilled from empty, so built-in font n gets handle n, which the check requires.
    clear_font_list();
    for (int n = 0; n < BUILTIN_FONT_COUNT; ++n)
        FUZZ_CHECK(add_font(gfx->current_handle, builtin_font_image(n), builtin_font_size(n)) == n);
    select_font(gfx->current_handle, 0);
    selector.reset();
    selector.emplace();
}

// emplace on an engaged optional destroys the old Dialogs before it builds a fresh one.
void abandon_dialogs() { dialogs.emplace(); }

uint8_t FuzzInput::byte() {
    auto b = take(1);
    return b.empty() ? 0 : b[0];
}

uint16_t FuzzInput::word() {
    // Taken in its own statement because the order of two byte() calls within one expression is
    // unspecified. For example, 0x34 then 0x12 gives 0x1234; with one byte left, the high byte is
    // 0.
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | byte() << 8);
}

std::span<const uint8_t> FuzzInput::take(size_t count) {
    count = std::min(count, bytes_.size());
    auto taken = bytes_.first(count);
    bytes_ = bytes_.subspan(count);
    return taken;
}

std::string FuzzInput::string() {
    // With no zero byte left, it takes the rest. A leading zero gives an empty string and takes
    // only that byte; take clamps the extra one at the end.
    auto end = std::find(bytes_.begin(), bytes_.end(), 0);
    std::string s(bytes_.begin(), end);
    take(s.size() + 1);
    return s;
}

std::string with_script(const fuzz_device::ScriptWriter& script, const std::string& data) {
    const size_t n = script.bytes.size();
    // The length goes in as two little-endian bytes, which FuzzInput::script reads back with
    // word(); lengths above 65535 lose their high bits.
    std::string out{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF)};
    out.append(script.bytes.begin(), script.bytes.end());
    return out + data;
}

MemoryFile::MemoryFile(std::span<const uint8_t> bytes) {
    fd_ = memfd_create("fuzz-input", 0);
    FUZZ_CHECK(fd_ >= 0);
    // The loop handles partial writes; a failed write aborts through the check.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    // This path works only while fd_ stays open, that is, until the destructor runs.
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile() { close(fd_); }
