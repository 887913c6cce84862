// The file selector's name handling: a scratch directory filled with the
// input's names (files and directories, long ones and more than the table
// holds included) is read, sorted, filtered by the input's pattern and
// paged into the list rows; a directory text is made absolute and listed;
// then the modal selector runs over the scratch directory under the script
// (rows, paging, the parent button, typed directories, Select, Cancel).
//
// Input: script, then zero-separated pattern, directory text and title,
// then names, each led by a byte whose bit 0 makes it a directory.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "filesel/file_selector.h"
#include "fuzz_support.h"
#include "resource/resource.h"
#include "tree/tree.h"

namespace {

// Enough names for many pages of rows.
constexpr int MAX_NAMES = 420;
constexpr size_t LONGEST_NAME = NAME_MAX;

// Made at the first input in TMPDIR (or /tmp), removed at a normal exit;
// libFuzzer may end without one, so tools/fuzz.sh gives it a TMPDIR of its own.
char scratch_path[PATH_MAX];

void remove_scratch() {
    std::error_code error;
    std::filesystem::remove_all(scratch_path, error);
}

const char* scratch() {
    static const bool made = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(scratch_path, sizeof scratch_path, "%s/caption-fuzz-filesel-XXXXXX",
                      tmp && *tmp ? tmp : "/tmp");
        FUZZ_CHECK(mkdtemp(scratch_path) != nullptr);
        std::atexit(remove_scratch);
        return true;
    }();
    return made ? scratch_path : nullptr;
}

void empty_scratch() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratch(), error))
        fs::remove_all(entry.path(), error);
}

void make_entries(FuzzInput& in) {
    for (int made = 0; made < MAX_NAMES && !in.empty();) {
        std::string name = in.string();
        if (name.empty()) continue;
        const bool directory = name[0] & 1;
        name.erase(0, 1);
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.size() > LONGEST_NAME) name.resize(LONGEST_NAME);
        if (name.empty() || name == "." || name == "..") continue;
        const std::string path = std::string(scratch()) + "/" + name;
        if (directory) {
            mkdir(path.c_str(), 0755);
        } else if (std::FILE* f = std::fopen(path.c_str(), "w")) {
            std::fclose(f);
        }
        ++made;
    }
}

void copy_into(PathBuffer& buffer, const std::string& text) {
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
}

// What the listing keeps to: the table's bounds, the directories first, each
// part sorted, and rows within their width.
void check_listing() {
    FUZZ_CHECK(selector_state->entry_count >= 0 && selector_state->entry_count <= LISTING_LIMIT);
    FUZZ_CHECK(selector_state->dir_entries.size() ==
               static_cast<size_t>(selector_state->entry_count));
    FUZZ_CHECK(selector_state->dir_count >= 0 &&
               selector_state->dir_count <= selector_state->entry_count);
    FUZZ_CHECK(selector_state->visible_count >= selector_state->dir_count &&
               selector_state->visible_count <= selector_state->entry_count);
    for (int16_t k = 0; k < selector_state->entry_count; ++k) {
        const DirEntry& e = selector_state->dir_entries[static_cast<size_t>(k)];
        FUZZ_CHECK((k < selector_state->dir_count) == (e.is_dir != 0));
        FUZZ_CHECK(strnlen(e.name, sizeof e.name) < sizeof e.name);
        FUZZ_CHECK(strnlen(e.ext, sizeof e.ext) < sizeof e.ext);
        FUZZ_CHECK(strnlen(e.full_name, sizeof e.full_name) < sizeof e.full_name);
        if (k > 0 && k != selector_state->dir_count)
            FUZZ_CHECK(
                compare_names(&selector_state->dir_entries[static_cast<size_t>(k - 1)], &e) <= 0);
    }
    for (selector_state->first_row = 0; selector_state->first_row == 0 ||
                                        selector_state->first_row < selector_state->visible_count;
         selector_state->first_row += LIST_ROWS) {
        fill_rows(0);
        for (int16_t r = 0; r < LIST_ROWS; ++r)
            FUZZ_CHECK(std::strlen(resource_state->selector_tree[selector_node::first_row + r]
                                       .spec.string) <= ROW_CHARS);
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const auto script = in.script();
    const std::string pattern = in.string(), dir_text = in.string(), title = in.string();
    fuzz_begin();
    // The listing works in the directory it lists; the caller's is put back.
    char cwd[PATH_MAX];
    FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr);
    const std::string home = cwd;
    empty_scratch();
    make_entries(in);
    FUZZ_CHECK(chdir(scratch()) == 0);

    PathBuffer dir, name = "";
    copy_into(dir, std::string(scratch()) + "/");
    selector_state->dir_path = dir;
    selector_state->file_name = name;
    copy_into(selector_state->file_pattern, pattern);
    scan_directory(0);
    check_listing();

    copy_into(dir, dir_text);
    make_path_absolute();
    // Absolute, or left whole where the absolute form would pass the system's limit.
    FUZZ_CHECK(strnlen(dir, sizeof dir) < sizeof dir);
    FUZZ_CHECK(dir[0] == '/' || std::string(dir) == dir_text);
    scan_directory(0);
    check_listing();
    FUZZ_CHECK(chdir(scratch()) == 0);

    copy_into(dir, std::string(scratch()) + "/");
    copy_into(name, pattern);
    int16_t ok = -1;
    scripted(script, [&] {
        FUZZ_CHECK(select_file(dir, name, &ok, title.c_str()) == 1);
        FUZZ_CHECK(ok == 0 || ok == 1);
    });
    FUZZ_CHECK(strnlen(dir, sizeof dir) < sizeof dir && strnlen(name, sizeof name) < sizeof name);
    FUZZ_CHECK(chdir(home.c_str()) == 0);
    return 0;
}
