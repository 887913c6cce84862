// Fixture for the file selector: what start-up provides, the selector state
// at its start values, and a scratch directory (the working directory is put
// back after every test).
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tree/tree.h"
#include "filesel/file_selector.h"
#include "resource/resource.h"
#include "support/files.h"
#include "support/started.h"

class SelectorTest : public StartedTest {
protected:
    void SetUp() override {
        StartedTest::SetUp();
        selector.emplace();
        dir[0] = name[0] = 0;
    }

    void TearDown() override {
        selector.reset();
        StartedTest::TearDown();
    }

    // Fresh for every test, and again where a case starts over.
    std::optional<FileSelector> selector;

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
        selector_state->dir_path = dir;
        selector_state->file_name = name;
        std::snprintf(selector_state->file_pattern, sizeof selector_state->file_pattern, "%s",
                      pattern);
        scan_directory(0);
        fill_rows(0);
    }

    static std::string row_text(int r) {
        return resource_state->selector_tree[selector_node::first_row + r].spec.string;
    }
    static int row_colour(int r) {
        return resource_state->selector_tree[selector_node::first_row + r].colours;
    }
    static bool disabled(int16_t node) {
        return resource_state->selector_tree[node].flags & flag_disabled;
    }
    // The shown names, in display order.
    static std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int i = 0; i < selector_state->visible_count; ++i)
            out.push_back(selector_state->dir_entries[selector_state->visible[i]].full_name);
        return out;
    }
    static std::string working_directory() {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? cwd : "";
    }

    ScratchDirectory scratch{"filesel"};
    const std::string home = scratch.home();
    const std::string tmp = scratch.path();
    char dir[PATH_BUFFER_SIZE];
    char name[PATH_BUFFER_SIZE];
};
