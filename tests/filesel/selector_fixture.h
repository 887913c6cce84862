// Fixture for the file selector: the headless screen with what start-up
// provides (built-in resource and trees, fonts 0 to 2), an empty save stack
// and selector state, and a temporary directory that is removed afterwards.
// The working directory is put back after every test.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog/frame.h"
#include "dialog/tree.h"
#include "filesel/file_selector.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/headless.h"

class SelectorTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        reset_fonts();
        reset_save_stack();
        reset_resource();
        use_builtin_resource(builtin_resource);
        get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &selector_tree);
        get_resource_address(RES_TREE, TREE_ALERT, &alert_tree);
        get_resource_address(RES_TREE, TREE_INPUT, &input_tree);
        for (int n = 0; n < 3; ++n)
            add_font(current_handle, builtin_font_image(n), builtin_font_size(n));
        select_font(current_handle, 0);
        reset_file_selector();

        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home = cwd;
        char pattern[] = "/tmp/filesel_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp = pattern;
        dir[0] = name[0] = 0;
    }

    void TearDown() override {
        ASSERT_EQ(chdir(home.c_str()), 0);
        // Directories made unreadable by a test must be opened up to be removed.
        for (const auto& p : std::filesystem::recursive_directory_iterator(
                 tmp, std::filesystem::directory_options::skip_permission_denied))
            if (p.is_directory() && !p.is_symlink()) chmod(p.path().c_str(), 0755);
        std::filesystem::remove_all(tmp);
        reset_file_selector();
        reset_save_stack();
        HeadlessTest::TearDown();
    }

    std::string path(const std::string& rel) const { return tmp + "/" + rel; }

    void make_files(const std::vector<std::string>& names) const {
        for (const auto& n : names) {
            FILE* f = std::fopen(path(n).c_str(), "w");
            ASSERT_NE(f, nullptr) << n;
            std::fclose(f);
        }
    }
    void make_dirs(const std::vector<std::string>& names) const {
        for (const auto& n : names) ASSERT_EQ(mkdir(path(n).c_str(), 0755), 0) << n;
    }

    // Lists tmp (or a directory below it) under pattern, as select_file would.
    void list(const char* pattern, const std::string& rel = "") {
        std::snprintf(dir, sizeof dir, "%s/%s", tmp.c_str(), rel.c_str());
        dir_path = dir;
        file_name = name;
        std::snprintf(file_pattern, sizeof file_pattern, "%s", pattern);
        scan_directory(0);
        fill_rows(0);
    }

    static std::string row_text(int r) {
        return selector_tree[selector_node::first_row + r].spec.string;
    }
    static int row_colour(int r) { return selector_tree[selector_node::first_row + r].colours; }
    static bool disabled(int16_t node) { return selector_tree[node].flags & flag_disabled; }
    // The shown names, in display order.
    static std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int i = 0; i < visible_count; ++i) out.push_back(dir_entries[visible[i]].full_name);
        return out;
    }
    static std::string working_directory() {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }

    std::string home;
    std::string tmp;
    char dir[PATH_BUFFER_SIZE];
    char name[PATH_BUFFER_SIZE];
};
