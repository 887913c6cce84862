// Directory listing of the file selector: reading the directory into the
// table, sorting, filtering by extension and filling the list rows.
#include "filesel/file_selector.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/utf8.h"
#include "dialog/draw.h"
#include "tree/tree.h"
#include "gfx/cursor.h"
#include "resource/resource.h"

FileSelectorState* selector_state = nullptr;

namespace {

// Copies at most count bytes of src and terminates the copy.
void copy_cut(char* dst, const char* src, size_t count) {
    size_t n = strnlen(src, count);
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

void read_entry(const char* full, DirEntry& e) {
    struct stat st;
    // A name that cannot be examined (a dangling link) is listed as a file.
    e.is_dir = stat(full, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
    const char* dot = std::strrchr(full, '.');
    size_t name_len = dot ? static_cast<size_t>(dot - full) : std::strlen(full);
    copy_cut(e.name, full, std::min(name_len, sizeof e.name - 1));
    copy_cut(e.ext, dot ? dot + 1 : "", sizeof e.ext - 1);
    copy_cut(e.full_name, full, sizeof e.full_name - 1);
}

// Enters selector_state->dir_path, or failing that its nearest ancestor that can be entered,
// cutting selector_state->dir_path to match. A text that cannot be cut further (empty, or
// relative and used up) falls back to the root.
void enter_directory() {
    FileSelectorState& s = *selector_state;
    while (chdir(s.dir_path) != 0) {
        if (!cut_last_component(s.dir_path)) {
            std::strcpy(s.dir_path, "/");
            if (chdir(s.dir_path) != 0) return;
            break;
        }
    }
}

void read_directory() {
    FileSelectorState& s = *selector_state;
    s.first_row = 0;
    s.entry_count = 0;
    s.dir_entries.clear();
    DIR* dir = opendir("./");
    // A directory that can be entered but not read lists as empty.
    if (!dir) return;
    while (const dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.') continue;
        read_entry(d->d_name, s.dir_entries.emplace_back());
        if (++s.entry_count == LISTING_LIMIT) break;
    }
    closedir(dir);
}

void sort_entries() {
    FileSelectorState& s = *selector_state;
    s.dir_count = 0;
    // An empty folder's table has no storage to hand qsort.
    if (s.entry_count == 0) return;
    std::qsort(s.dir_entries.data(), s.entry_count, sizeof(DirEntry), compare_dir_first);
    while (s.dir_count < s.entry_count && s.dir_entries[s.dir_count].is_dir) ++s.dir_count;
    if (s.dir_count > 0)
        std::qsort(s.dir_entries.data(), s.dir_count, sizeof(DirEntry), compare_names);
    if (s.entry_count > s.dir_count)
        std::qsort(s.dir_entries.data() + s.dir_count, s.entry_count - s.dir_count,
                   sizeof(DirEntry), compare_names);
}

// An empty pattern shows every file; one without a '.' is matched against
// the whole name; otherwise its part after the last '.' is matched against
// the real extension (the stored one may be cut), in its case. A list of
// alternatives, "*.@(pcx|png)", as the picture and font selectors give, is
// matched in either case: it names kinds of files, and BIG.PCX is one, while
// the list stays short enough to read on the name line.
bool pattern_matches(const DirEntry& e) {
    FileSelectorState& s = *selector_state;
    if (s.file_pattern[0] == 0) return true;
    const char* dot = std::strrchr(s.file_pattern, '.');
    if (!dot) return fnmatch(s.file_pattern, e.full_name, FNM_EXTMATCH) == 0;
    const char* ext = std::strrchr(e.full_name, '.');
    const int flags =
        std::strncmp(dot + 1, "@(", 2) == 0 ? FNM_EXTMATCH | FNM_CASEFOLD : FNM_EXTMATCH;
    return fnmatch(dot + 1, ext ? ext + 1 : "", flags) == 0;
}

}   // namespace

void redraw_selector_node(int16_t node, int16_t depth) {
    FileSelectorState& s = *selector_state;
    redraw_object(resource_state->selector_tree, node, depth, s.dialog_rect[0], s.dialog_rect[1],
                  s.dialog_rect[2], s.dialog_rect[3]);
}

int cut_last_component(char* path) {
    int i = static_cast<int>(std::strlen(path)) - 2;
    if (i < 0) return 0;
    while (i > 0 && path[i] != '/') --i;
    path[i + 1] = 0;
    return 1;
}

void scan_directory(int redraw) {
    set_cursor(CURSOR_BUSY);
    enter_directory();
    read_directory();
    sort_entries();
    filter_entries();
    if (redraw) {
        edit_cursor(0);
        redraw_selector_node(selector_node::dir_field, 1);
    }
    set_cursor(CURSOR_ARROW);
}

bool make_path_absolute() {
    FileSelectorState& s = *selector_state;
    if (s.dir_path[0] == '/') return true;
    char cwd[PATH_MAX];
    // No working directory to name: the text is taken from the root.
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    const size_t cwd_length = std::strlen(cwd), length = std::strlen(s.dir_path);
    if (cwd_length + 1 + length < PATH_BUFFER_SIZE) {
        std::memmove(s.dir_path + cwd_length + 1, s.dir_path, length + 1);
        std::memcpy(s.dir_path, cwd, cwd_length);
        s.dir_path[cwd_length] = '/';
        return true;
    }
    // Too long to join ("../x" from a deep folder may still lead somewhere
    // short): the folder it leads to, by the name the system gives it.
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) return false;
    const bool named = chdir(s.dir_path) == 0 && getcwd(cwd, sizeof cwd);
    // Back where it was: should it have gone, there is nowhere better.
    [[maybe_unused]] const int back = fchdir(here);
    close(here);
    if (!named) return false;
    // The closing '/' only when it fits, as the other texts have it.
    const size_t named_length = std::strlen(cwd);
    std::memcpy(s.dir_path, cwd, named_length + 1);
    if (named_length + 1 < PATH_BUFFER_SIZE) {
        s.dir_path[named_length] = '/';
        s.dir_path[named_length + 1] = 0;
    }
    return true;
}

void filter_entries() {
    FileSelectorState& s = *selector_state;
    s.visible.resize(static_cast<size_t>(s.entry_count));
    s.visible_count = 0;
    for (int16_t k = 0; k < s.dir_count; ++k) s.visible[s.visible_count++] = k;
    for (int16_t k = s.dir_count; k < s.entry_count; ++k)
        if (pattern_matches(s.dir_entries[k])) s.visible[s.visible_count++] = k;
}

void fill_rows(int redraw) {
    FileSelectorState& s = *selector_state;
    set_flag(resource_state->selector_tree[selector_node::page_back], flag_disabled,
             s.first_row == 0);
    set_flag(resource_state->selector_tree[selector_node::page_forward], flag_disabled,
             !(s.first_row < s.visible_count - LIST_ROWS));
    int16_t i = s.first_row;
    for (int16_t r = 0; r < LIST_ROWS; ++r) {
        std::memset(resource_state->selector_tree[selector_node::first_row + r].spec.string, ' ',
                    ROW_CHARS);
        if (i < s.visible_count) format_row(i++, r);
    }
    if (redraw) {
        redraw_selector_node(selector_node::list_box, 2);
        redraw_selector_node(selector_node::page_back, 2);
        redraw_selector_node(selector_node::page_forward, 2);
    }
}

void format_row(int16_t i, int16_t row) {
    FileSelectorState& s = *selector_state;
    if (i < 0 || i >= s.visible_count || row < 0 || row >= LIST_ROWS) return;
    int16_t k = s.visible[i];
    if (k < 0 || k >= s.entry_count) return;
    const DirEntry& e = s.dir_entries[k];
    ObjectNode& node = resource_state->selector_tree[selector_node::first_row + row];
    node.colours = static_cast<uint8_t>(e.is_dir + 1);
    char* text = node.spec.string;
    // Measured and cut by the characters shown, not the bytes of a UTF-8
    // name; choosing the row still takes the name itself.
    const std::string shown =
        latin1_for_screen({e.full_name, strnlen(e.full_name, sizeof e.full_name)});
    const size_t length = shown.size();
    if (length <= ROW_CHARS) {
        copy_cut(text, shown.c_str(), length);
        return;
    }
    // Names that differ only in their middle are rare; ones that differ near
    // the end (a number, a size, the extension) are common, so the middle
    // gives way to a '~'.
    constexpr size_t tail = ROW_CHARS - 1 - ROW_HEAD_CHARS;
    std::memcpy(text, shown.data(), ROW_HEAD_CHARS);
    text[ROW_HEAD_CHARS] = '~';
    copy_cut(text + ROW_HEAD_CHARS + 1, shown.c_str() + length - tail, tail);
}

int compare_dir_first(const void* a, const void* b) {
    return static_cast<const DirEntry*>(b)->is_dir - static_cast<const DirEntry*>(a)->is_dir;
}

int compare_names(const void* a, const void* b) {
    const auto* x = static_cast<const DirEntry*>(a);
    const auto* y = static_cast<const DirEntry*>(b);
    if (int c = std::strcmp(x->name, y->name)) return c;
    if (int c = std::strcmp(x->ext, y->ext)) return c;
    // Names that agree in their kept parts still get a fixed order.
    return std::strcmp(x->full_name, y->full_name);
}
