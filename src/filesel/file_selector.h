// The file selector: a directory read into a table, sorted with the
// directories first, filtered by extension and paged into the 32 list rows
// of the file selector tree; and the modal dialog with its extension history.
#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// The entries of a folder listed: as many as the 16-bit counts and indices
// take, so that a folder of thousands of photos is listed whole.
constexpr int LISTING_LIMIT = INT16_MAX;
constexpr int LIST_ROWS = 32;
// The callers' directory and file name buffers: a path as long as the system
// takes, with its terminator. Nothing the selector hands back is ever cut to
// fit; a text that would not fit is refused whole.
constexpr int PATH_BUFFER_SIZE = PATH_MAX;
using PathBuffer = char[PATH_BUFFER_SIZE];
constexpr int ROW_CHARS = 18;   // a list row's text; its buffer holds 19 bytes
// A shortened row keeps this many leading characters, then '~', then the
// name's end (with its extension) in the rest of the row.
constexpr int ROW_HEAD_CHARS = 8;

// Objects of the file selector tree that the selector acts on.
namespace selector_node {
constexpr int16_t title = 1, dir_field = 2, parent = 3, name_field = 4, list_box = 5, first_row = 6,
                  last_row = 37, select = 38, cancel = 39, all_files = 40, first_extension = 41,
                  last_extension = 45, page_back = 46, page_forward = 47;
}

struct DirEntry {
    char name[64];   // up to the last '.', or the whole name (cut to 63)
    char ext[8];     // after the last '.', or empty (cut to 7)
    int16_t is_dir;
    // The real name as the directory holds it: name and ext may be cut, and
    // a name ending in '.' cannot be rebuilt from them. Descending, choosing,
    // matching and the rows use this.
    char full_name[NAME_MAX + 1];
    bool operator==(const DirEntry&) const = default;
};

void scan_directory(int redraw);
// Puts the working directory in front of a relative dir_path, so that the
// folder listed is the one the caller is given. A text that would then be
// longer than the system takes is replaced by the name of the folder it
// leads to; false, with the text left as it is, when that folder is missing
// or has no name the system takes (the caller could not use it).
bool make_path_absolute();
// Said (show_problem) of a folder whose path would be longer than the
// system takes.
constexpr const char* CANNOT_OPEN_FOLDER = "Can't open folder!";
constexpr const char* PATH_TOO_LONG = "its path would be longer than the system takes";
void filter_entries();
void fill_rows(int redraw);
// Redraws an object of the open selector, to the given depth.
void redraw_selector_node(int16_t node, int16_t depth);
// row: 0..31, the list row (node 6 + row) to write.
void format_row(int16_t i, int16_t row);
int compare_dir_first(const void* a, const void* b);
int compare_names(const void* a, const void* b);
// Ends path just after the '/' before its last component ("/a/b/" and
// "/a/b" both become "/a/"). Returns 0, leaving it alone, when path has
// fewer than two characters.
int cut_last_component(char* path);

// Whether a name-line text is a pattern rather than a file's name: empty
// (every file listed) or holding one of the wildcards '*' and '?' that the
// selector's patterns have. Brackets are common in file names
// ("[2024] trip.png") and make no pattern.
bool is_pattern(const char* text);

// The extension history: five texts of the extension buttons, each of at
// most three characters and the terminator.
constexpr int HISTORY_SIZE = 5;
constexpr int HISTORY_TEXT_SIZE = 4;
using HistoryTexts = std::array<std::array<char, HISTORY_TEXT_SIZE>, HISTORY_SIZE>;
constexpr HistoryTexts INITIAL_HISTORY{{{"pcx"}, {"png"}, {"gif"}, {"bmp"}, {"jpg"}}};

// The selector's state, every member at its start value. A FileSelector
// holds the one FileSelectorState and points selector_state at it while it
// lives.
struct FileSelectorState {
    // The listing of the last folder read.
    std::vector<DirEntry> dir_entries;
    int16_t entry_count = 0, dir_count = 0;
    std::vector<int16_t> visible;   // indices into dir_entries, in display order
    int16_t visible_count = 0, first_row = 0;
    // The caller's buffers while a selector is open.
    char* dir_path = nullptr;
    char* file_name = nullptr;
    PathBuffer file_pattern = "";
    std::array<int16_t, 4> dialog_rect{};   // x, y, w, h
    // The history every selector without a lane of its own shares: the
    // extension buttons show and edit these texts while the owner lives.
    HistoryTexts history = INITIAL_HISTORY;

    bool operator==(const FileSelectorState&) const = default;
};
// The state of the living FileSelector; null while none lives.
extern FileSelectorState* selector_state;

// One kind of selector, such as the pictures to open, to save, or the fonts:
// the pattern it opens with, a list of the extensions of every kind it takes
// ("*.@(pcx|png)"), and an extension history of its own. The history starts
// with the first five of those extensions (as remembered, "jp*g" as "jp*";
// buttons beyond them are left empty and cannot be pressed) and only ever
// takes an extension of those kinds, so that what one kind of selector was
// used for never shows in another.
class SelectorLane {
public:
    explicit SelectorLane(std::string pattern);
    const std::string& pattern() const { return pattern_; }
    // Whether the extension of text (after its last '.') is one of the kinds.
    bool takes(const char* text) const;
    // Whether the folder lists a file of the kinds, as the selector would
    // list it (hidden names left out, a link taken for what it leads to);
    // false for a folder that cannot be read. Looks at as many entries as a
    // listing holds.
    bool finds_file_in(const std::string& folder) const;
    HistoryTexts history{};

private:
    std::string pattern_;
    std::string kinds_;   // the pattern's list, "@(pcx|png)"
};

// Returns 1; *ok is 1 when a file was confirmed, 0 on "Cancel". The
// extension buttons show and remember the lane's history, when one is given,
// in place of the history every selector without one shares.
int select_file(PathBuffer& dir, PathBuffer& name, int16_t* ok, const char* title);
int select_file(PathBuffer& dir, PathBuffer& name, int16_t* ok, const char* title,
                SelectorLane& lane);
int select_file_default(PathBuffer& dir, PathBuffer& name, int16_t* ok);
int remember_extension();
int update_extension_buttons();
int set_file_extension(const char* ext);

// The owner of the selector's state: made, the listing is empty and the
// extension buttons show its history, which holds the built-in patterns;
// gone, the buttons have their own texts again. The trees must have been
// looked up first. The program keeps one from start-up to shut-down; each
// test makes a fresh one. Making a second while one lives is a programmer's
// error, stopped at once.
class FileSelector {
public:
    FileSelector();
    ~FileSelector();
    FileSelector(const FileSelector&) = delete;
    FileSelector& operator=(const FileSelector&) = delete;

private:
    FileSelectorState state_;
    std::array<char*, HISTORY_SIZE> own_texts_{};   // the buttons' own, while they show state_'s
};
