// The file selector dialog: opening over the caller's two buffers, the pass
// loop on do_form's result, and the history of extensions kept in the
// texts of the five extension buttons.
#include "filesel/file_selector.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "dialog/draw.h"
#include "dialog/form.h"
#include "dialog/frame.h"
#include "dialog/problem_alert.h"
#include "tree/tree.h"
#include "gfx/display.h"
#include "input/input.h"
#include "resource/resource.h"

namespace {

char* node_text(int16_t node) { return resource_state->selector_tree[node].spec.string; }

ObjectNode& extension_button(int i) {
    return resource_state->selector_tree[selector_node::first_extension + i];
}

void redraw_name_field() {
    edit_cursor(0);
    redraw_selector_node(selector_node::name_field, 1);
}

void copy_text(char* dst, const char* src) { std::snprintf(dst, PATH_BUFFER_SIZE, "%s", src); }

// A notch of the mouse wheel moves the list this many rows, no further up
// than the first entry and no further down than a full last page.
constexpr int WHEEL_ROWS = 3;

void scroll_list(int notches) {
    FileSelectorState& s = *selector_state;
    const int last_top = s.visible_count > LIST_ROWS ? s.visible_count - LIST_ROWS : 0;
    int top = s.first_row - notches * WHEEL_ROWS;
    top = std::max(std::min(top, std::max(last_top, int{s.first_row})), 0);
    if (top == s.first_row) return;
    s.first_row = static_cast<int16_t>(top);
    fill_rows(1);
}

// The working directory at entry, held open so that it can be re-entered
// whatever the length of its name.
struct HomeDirectory {
    int fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ~HomeDirectory() {
        if (fd < 0) return;
        // Should the directory have gone, there is nowhere better to go back to.
        [[maybe_unused]] int gone = fchdir(fd);
        close(fd);
    }
};

// A caller that gave no name. A text not ending in '/' with a '.' after its
// first character is taken as a file: the pattern is "*" and the text from
// its last '.', and dir is cut at the '/' before that '.' (even when the '.'
// lies in a directory's name). Any other text is listed whole with every
// file shown.
void pattern_from_directory(char* dir) {
    FileSelectorState& s = *selector_state;
    size_t len = std::strlen(dir);
    char* dot = std::strrchr(dir, '.');
    if (len > 0 && dir[len - 1] != '/' && dot && dot > dir) {
        std::snprintf(s.file_pattern, sizeof s.file_pattern, "*%s", dot);
        char* slash = dot;
        while (slash > dir && *slash != '/') --slash;
        if (*slash == '/') *slash = 0;
        return;
    }
    std::strcpy(s.file_pattern, "*.*");
}

void descend(char* dir, const DirEntry& e) {
    size_t len = std::strlen(dir);
    // A typed directory text may lack the closing '/'.
    const char* separator = len > 0 && dir[len - 1] == '/' ? "" : "/";
    // Refused whole, and said so, when the longer text would not fit the
    // caller's buffer: the system would refuse that path too.
    if (len + std::strlen(separator) + std::strlen(e.full_name) + 1 >= PATH_BUFFER_SIZE) {
        show_problem(CANNOT_OPEN_FOLDER,
                     Problem{"", std::string(dir) + separator + e.full_name, PATH_TOO_LONG});
        return;
    }
    std::strcat(dir, separator);
    std::strcat(dir, e.full_name);
    std::strcat(dir, "/");
    scan_directory(1);
    fill_rows(1);
}

enum class Outcome { open, confirmed, cancelled };

// One open selector: the caller's buffers, the lane whose history the
// buttons show (none for the shared one) and what a pass leaves for the next.
struct Selection {
    char* dir;
    char* name;
    const SelectorLane* lane = nullptr;
    int16_t last_file_row = -1;
    PathBuffer dir_before{};
    PathBuffer name_before{};
};

// A lane's buttons without an extension stand for none: they cannot be pressed.
void disable_unused_buttons(const Selection& s) {
    if (!s.lane) return;
    for (int16_t n = selector_node::first_extension; n <= selector_node::last_extension; ++n)
        set_flag(resource_state->selector_tree[n], flag_disabled, node_text(n)[0] == '\0');
}

// The pattern's extension into the history shown, where the lane takes its kind.
void remember_pattern(const Selection& s) {
    if (s.lane && !s.lane->takes(selector_state->file_pattern)) return;
    if (!update_extension_buttons()) return;
    disable_unused_buttons(s);
}

void apply_pattern_change(const Selection& s) {
    FileSelectorState& list = *selector_state;
    // Only a pattern the user finished reaches the history; a name typed and
    // applied on the way to choosing it does not.
    if (is_pattern(list.file_pattern)) remember_pattern(s);
    filter_entries();
    if (list.first_row >= list.visible_count) list.first_row = 0;
    fill_rows(1);
}

// The title centred over the dialog's middle column.
constexpr int TITLE_CENTRE = 160;

void place_title(ObjectNode& title_node) {
    title_node.w = static_cast<int16_t>(LAYOUT_CHAR_WIDTH * std::strlen(title_node.spec.string));
    title_node.x = static_cast<int16_t>(TITLE_CENTRE - title_node.w / 2);
}

// An empty directory text starts at the working directory; the text is made
// absolute, and without a name the pattern comes from it.
void start_directory(char* dir) {
    // A working directory without a name the system can give starts the
    // selector at the root.
    // A relative text that leads nowhere the caller could go starts there too.
    if (dir[0] != 0 && !make_path_absolute()) dir[0] = 0;
    if (dir[0] == 0 && getcwd(dir, PATH_BUFFER_SIZE)) {
        // The closing '/' only when it fits; the listing takes the text without it too.
        const size_t n = std::strlen(dir);
        if (n + 1 < PATH_BUFFER_SIZE && dir[n - 1] != '/') {
            dir[n] = '/';
            dir[n + 1] = 0;
        }
    }
    make_path_absolute();
    if (selector_state->file_pattern[0] == 0) pattern_from_directory(dir);
}

// A press on list row r: a directory is entered; a file's name is taken,
// and a second press on the same row, or a right click, confirms it.
Outcome press_row(Selection& s, int16_t r, int16_t buttons) {
    int16_t k = static_cast<int16_t>(selector_state->first_row + r - selector_node::first_row);
    if (k < 0 || k >= selector_state->visible_count) return Outcome::open;
    const DirEntry& e = selector_state->dir_entries[selector_state->visible[k]];
    if (k < selector_state->dir_count) {
        descend(s.dir, e);
        return Outcome::open;
    }
    copy_text(s.name, e.full_name);
    copy_text(selector_state->file_pattern, s.name);
    remember_pattern(s);
    if (r == s.last_file_row || buttons == 2) return Outcome::confirmed;
    redraw_name_field();
    s.last_file_row = r;
    return Outcome::open;
}

// "OK" confirms when neither text changed in the pass. A changed directory
// is listed (a name changed with it stays as typed, for the next "OK"); a
// changed name alone becomes the pattern.
Outcome press_select(Selection& s) {
    bool dir_same = std::strcmp(s.dir, s.dir_before) == 0;
    bool name_same = std::strcmp(s.name, s.name_before) == 0;
    if (dir_same && name_same) return Outcome::confirmed;
    if (!dir_same) {
        // A text that leads nowhere the caller could go: the folder shown stays.
        if (!make_path_absolute()) {
            show_problem(CANNOT_OPEN_FOLDER, Problem{"", s.dir, PATH_TOO_LONG});
            copy_text(s.dir, s.dir_before);
        }
        scan_directory(1);
        fill_rows(1);
    } else {
        copy_text(selector_state->file_pattern, s.name);
        apply_pattern_change(s);
    }
    return Outcome::open;
}

Outcome press(Selection& s, int16_t r, int16_t buttons) {
    FileSelectorState& list = *selector_state;
    if (r >= selector_node::first_row && r <= selector_node::last_row)
        return press_row(s, r, buttons);
    if (r == selector_node::select) return press_select(s);
    if (r == selector_node::cancel) return Outcome::cancelled;
    if (r == selector_node::page_back) {
        // The wheel can leave the list less than half a page down.
        if (list.first_row != 0) {
            list.first_row = static_cast<int16_t>(std::max(0, list.first_row - LIST_ROWS / 2));
            fill_rows(1);
        }
    } else if (r == selector_node::page_forward) {
        list.first_row = static_cast<int16_t>(list.first_row + LIST_ROWS / 2);
        fill_rows(1);
    } else if (r == selector_node::parent) {
        if (cut_last_component(s.dir)) {
            scan_directory(1);
            fill_rows(1);
        }
    } else if (r >= selector_node::all_files && r <= selector_node::last_extension) {
        std::snprintf(list.file_pattern, sizeof list.file_pattern, "*.%s", node_text(r));
        copy_text(s.name, list.file_pattern);
        redraw_name_field();
        apply_pattern_change(s);
    }
    return Outcome::open;
}

// Runs the form pass after pass until a file is confirmed or the selector
// cancelled; returns whether a file was confirmed.
bool run_passes(Selection& s) {
    for (;;) {
        copy_text(s.dir_before, s.dir);
        copy_text(s.name_before, s.name);
        // Typing over a pattern starts a name.
        int16_t r = do_form(resource_state->selector_tree, selector_node::name_field,
                            FormFill{selector_node::name_field, is_pattern});
        if (r < 0 || r > selector_node::page_forward) continue;
        set_flag(resource_state->selector_tree[r], flag_selected, false);
        int16_t buttons, px, py;
        mouse_state(gfx->current_handle, &buttons, &px, &py);
        const Outcome outcome = press(s, r, buttons);
        if (outcome != Outcome::open) return outcome == Outcome::confirmed;
    }
}

// The key the history keeps for an extension: itself when it has at most
// three characters, else its first two and '*' (jpeg gives "jp*").
std::array<char, HISTORY_TEXT_SIZE> history_key(const char* extension) {
    std::array<char, HISTORY_TEXT_SIZE> key{};
    if (std::strlen(extension) < HISTORY_TEXT_SIZE)
        std::strcpy(key.data(), extension);
    else
        std::snprintf(key.data(), key.size(), "%c%c*", extension[0], extension[1]);
    return key;
}

// The extension buttons show and edit a lane's texts while its selector is
// open; afterwards they have their own texts and states again.
class LentHistory {
public:
    explicit LentHistory(SelectorLane& lane) {
        for (int i = 0; i < HISTORY_SIZE; ++i) {
            own_texts[i] = extension_button(i).spec.string;
            own_flags[i] = extension_button(i).flags;
            extension_button(i).spec.string = lane.history[i].data();
        }
    }
    ~LentHistory() {
        for (int i = 0; i < HISTORY_SIZE; ++i) {
            extension_button(i).spec.string = own_texts[i];
            extension_button(i).flags = own_flags[i];
        }
    }
    LentHistory(const LentHistory&) = delete;
    LentHistory& operator=(const LentHistory&) = delete;

private:
    std::array<char*, HISTORY_SIZE> own_texts{};
    std::array<uint8_t, HISTORY_SIZE> own_flags{};
};

int run_selector(PathBuffer& dir, PathBuffer& name, int16_t* ok, const char* title,
                 const SelectorLane* lane) {
    FileSelectorState& s = *selector_state;
    ObjectNode* tree = resource_state->selector_tree;
    // The tree shows and edits the caller's texts only while the selector is open.
    const Lent<char*> lent_title(tree[selector_node::title].spec.string, const_cast<char*>(title));
    place_title(tree[selector_node::title]);

    Selection selection{dir, name, lane};
    std::snprintf(s.file_pattern, sizeof s.file_pattern, "%s", name);
    if (!lane || lane->takes(s.file_pattern)) remember_extension();
    disable_unused_buttons(selection);

    // The fields edit the callers' buffers, so they may hold no more.
    TextFieldInfo& dir_field = *tree[selector_node::dir_field].spec.field;
    TextFieldInfo& name_field = *tree[selector_node::name_field].spec.field;
    const Lent<char*> dir_text(dir_field.text, dir);
    const Lent<int16_t> dir_length(dir_field.length, int16_t{PATH_BUFFER_SIZE});
    const Lent<char*> name_text(name_field.text, name);
    const Lent<int16_t> name_length(name_field.length, int16_t{PATH_BUFFER_SIZE});
    s.dir_path = dir;
    s.file_name = name;

    HomeDirectory home;
    FormWheel wheel(scroll_list);
    const FormClose close_cancels(tree, selector_node::cancel);
    start_directory(dir);
    scan_directory(0);
    fill_rows(0);

    const OpenDialog shown(tree);
    s.dialog_rect = {shown.x, shown.y, shown.w, shown.h};
    *ok = run_passes(selection) ? 1 : 0;
    return 1;
}

}   // namespace

bool is_pattern(const char* text) { return text[0] == '\0' || std::strpbrk(text, "*?") != nullptr; }

int select_file(PathBuffer& dir, PathBuffer& name, int16_t* ok, const char* title) {
    return run_selector(dir, name, ok, title, nullptr);
}

int select_file(PathBuffer& dir, PathBuffer& name, int16_t* ok, const char* title,
                SelectorLane& lane) {
    const LentHistory lent(lane);
    return run_selector(dir, name, ok, title, &lane);
}

SelectorLane::SelectorLane(std::string pattern) : pattern_(std::move(pattern)) {
    const char* dot = std::strrchr(pattern_.c_str(), '.');
    kinds_ = dot ? dot + 1 : "";
    // The extensions between "@(" and ")", in order, up to the history's size.
    if (kinds_.size() < 3 || kinds_.compare(0, 2, "@(") != 0 || kinds_.back() != ')') return;
    const std::string list = kinds_.substr(2, kinds_.size() - 3);
    size_t at = 0;
    for (auto& text : history) {
        if (at > list.size()) break;
        const size_t end = std::min(list.find('|', at), list.size());
        text = history_key(list.substr(at, end - at).c_str());
        at = end + 1;
    }
}

bool SelectorLane::takes(const char* text) const {
    const char* dot = std::strrchr(text, '.');
    return dot && fnmatch(kinds_.c_str(), dot + 1, FNM_EXTMATCH | FNM_CASEFOLD) == 0;
}

bool SelectorLane::finds_file_in(const std::string& folder) const {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (int seen = 0;
         !error && entries != std::filesystem::directory_iterator() && seen < LISTING_LIMIT;
         entries.increment(error), ++seen) {
        const std::string name = entries->path().filename().string();
        std::error_code kind_error;
        if (name[0] != '.' && takes(name.c_str()) && entries->is_regular_file(kind_error))
            return true;
    }
    return false;
}

int select_file_default(PathBuffer& dir, PathBuffer& name, int16_t* ok) {
    return select_file(dir, name, ok, "Select a file");
}

int remember_extension() {
    const char* dot = std::strrchr(selector_state->file_pattern, '.');
    if (!dot) return 0;
    const char* e = dot + 1;
    // A list of alternatives is no one extension to remember.
    if (e[0] == '*' || std::strchr(e, '(')) return 0;
    const std::array<char, HISTORY_TEXT_SIZE> key = history_key(e);

    int place = HISTORY_SIZE + 1;
    for (int i = 1; i <= HISTORY_SIZE; ++i)
        if (std::strcmp(node_text(static_cast<int16_t>(selector_node::all_files + i)),
                        key.data()) == 0) {
            place = i;
            break;
        }
    int moved = place > HISTORY_SIZE ? HISTORY_SIZE : place;
    for (int j = moved; j >= 2; --j)
        std::memcpy(node_text(static_cast<int16_t>(selector_node::all_files + j)),
                    node_text(static_cast<int16_t>(selector_node::all_files + j - 1)),
                    HISTORY_TEXT_SIZE);
    std::memcpy(node_text(selector_node::first_extension), key.data(), HISTORY_TEXT_SIZE);
    return 1;
}

int update_extension_buttons() {
    int remembered = remember_extension();
    if (remembered)
        for (int16_t n = selector_node::first_extension; n <= selector_node::last_extension; ++n)
            redraw_selector_node(n, 1);
    return remembered;
}

int set_file_extension(const char* ext) {
    std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "*.%s", ext);
    return remember_extension();
}

FileSelector::FileSelector() {
    assert(selector_state == nullptr && "a second FileSelector while one lives");
    selector_state = &state_;
    if (!resource_state || !resource_state->selector_tree) return;
    for (int i = 0; i < HISTORY_SIZE; ++i)
        own_texts_[i] = std::exchange(extension_button(i).spec.string, state_.history[i].data());
}

FileSelector::~FileSelector() {
    if (resource_state && resource_state->selector_tree)
        for (int i = 0; i < HISTORY_SIZE; ++i)
            if (extension_button(i).spec.string == state_.history[i].data())
                extension_button(i).spec.string = own_texts_[i];
    selector_state = nullptr;
}
