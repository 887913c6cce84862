// Resources as the owner of the resource layer's state: made, every member
// is at its start value, whatever its storage held (no current resource,
// nothing retired, no handler, no trees, the built-in image as compiled); a
// new one keeps nothing of the last; while one lives, making a second stops
// the program.
#include <gtest/gtest.h>

#include <optional>

#include "resource/resource.h"
#include "support/scribbled.h"

namespace {

void expect_at_start(const ResourceState& s) {
    const Resource& current = s.current_resource;
    EXPECT_TRUE(current.header == ResourceHeader{});
    EXPECT_EQ(current.body, nullptr);
    EXPECT_EQ(current.is_builtin, 0);
    EXPECT_EQ(current.owned_body, nullptr);
    EXPECT_TRUE(current.text_infos.empty());
    EXPECT_TRUE(current.nodes.empty());
    EXPECT_TRUE(current.trees.empty());
    EXPECT_TRUE(s.retired_resources.empty());
    EXPECT_EQ(s.open_failure_handler, nullptr);
    EXPECT_TRUE(s.builtin_resource == builtin_resource_as_compiled());
    EXPECT_EQ(s.selector_tree, nullptr);
    EXPECT_EQ(s.alert_tree, nullptr);
    EXPECT_EQ(s.input_tree, nullptr);
}

void ignore_path(const char*) {}

TEST(ResourcesOwner, MadeOnScribbledStorageEveryMemberIsAtItsStartValue) {
    {
        const Scribbled<Resources> fresh;
        ASSERT_NE(resource_state, nullptr);
        expect_at_start(*resource_state);
    }
    EXPECT_EQ(resource_state, nullptr);
}

TEST(ResourcesOwner, ANewOneKeepsNothingOfTheLastOne) {
    std::optional<Resources> resources;
    resources.emplace();
    ResourceState& s = *resource_state;
    ASSERT_EQ(use_builtin_resource(s.builtin_resource.data()), 1);
    ASSERT_EQ(get_resource_address(RES_TREE, TREE_ALERT, &s.alert_tree), 1);
    // A dialog writes its texts into the image's placeholder strings.
    s.builtin_resource[RESOURCE_HEADER_SIZE] = '!';
    ASSERT_EQ(relocate_resource(), 1);
    ASSERT_FALSE(s.retired_resources.empty());
    set_resource_open_failure_handler(ignore_path);
    resources.reset();
    resources.emplace();
    expect_at_start(*resource_state);
}

TEST(ResourcesOwnerDeathTest, ASecondWhileOneLivesStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Resources first;
    EXPECT_DEATH({ const Resources second; }, "a second Resources");
}

}   // namespace
