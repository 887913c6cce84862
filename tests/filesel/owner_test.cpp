// The FileSelector as the owner of the selector's state: made, every member
// is at its start value, whatever its storage held, and the extension
// buttons show its history; gone, they show their own texts again; while one
// lives, making a second stops the program.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "filesel/selector_fixture.h"
#include "support/scribbled.h"

namespace {

class FileSelectorOwner : public SelectorTest {
protected:
    static std::array<char*, HISTORY_SIZE> button_texts() {
        std::array<char*, HISTORY_SIZE> texts{};
        for (int i = 0; i < HISTORY_SIZE; ++i)
            texts[i] =
                resource_state->selector_tree[selector_node::first_extension + i].spec.string;
        return texts;
    }
    static std::vector<std::string> history() {
        std::vector<std::string> out;
        for (char* text : button_texts()) out.emplace_back(text);
        return out;
    }
    const std::vector<std::string> initial_history{"pcx", "png", "gif", "bmp", "jpg"};
};

TEST_F(FileSelectorOwner, MadeOnScribbledStorageEveryMemberIsAtItsStartValue) {
    selector.reset();
    const std::array<char*, HISTORY_SIZE> own = button_texts();
    {
        const Scribbled<FileSelector> fresh;
        ASSERT_NE(selector_state, nullptr);
        EXPECT_TRUE(*selector_state == FileSelectorState{});
        // The start values a reader looks for, spelled out.
        EXPECT_EQ(selector_state->entry_count, 0);
        EXPECT_EQ(selector_state->dir_path, nullptr);
        EXPECT_STREQ(selector_state->file_pattern, "");
        EXPECT_EQ(history(), initial_history);
        EXPECT_EQ(button_texts()[0], selector_state->history[0].data());
    }
    EXPECT_EQ(selector_state, nullptr);
    EXPECT_EQ(button_texts(), own) << "the buttons show their own texts again";
    selector.emplace();
}

TEST_F(FileSelectorOwner, ANewSelectorKeepsNothingOfTheLastOne) {
    make_files({"a.txt", "b.doc"});
    list("*.txt");
    ASSERT_EQ(set_file_extension("txt"), 1);
    ASSERT_EQ(history()[0], "txt");
    selector.reset();
    selector.emplace();
    EXPECT_TRUE(*selector_state == FileSelectorState{});
    EXPECT_EQ(history(), initial_history);
}

using FileSelectorOwnerDeathTest = FileSelectorOwner;

TEST_F(FileSelectorOwnerDeathTest, ASecondWhileOneLivesStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ const FileSelector second; }, "a second FileSelector");
}

}   // namespace
