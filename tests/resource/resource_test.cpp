// The built-in resource against the layout of its three trees, node by node,
// lookups by kind and index, and resource files: sound ones load, malformed
// ones are refused without touching the current resource.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "dialog/frame.h"
#include "tree/tree.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "resource/resource.h"
#include "support/fake_device.h"
#include "support/files.h"
#include "support/headless.h"
#include "support/started.h"

namespace {

// Reads a little-endian 16-bit value, low byte first; the bytes 0xEE 0x09 give 2542.
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Every test gets its own Resources, which sets resource_state for the resource functions;
// TearDown destroys it so the next test starts from the compiled image.
class ResourceTest : public ::testing::Test {
protected:
    // emplace on an engaged optional destroys the old Resources before constructing the new one,
    // so tests that call emplace again never have two alive at once.
    void SetUp() override { resources.emplace(); }
    void TearDown() override { resources.reset(); }

    // Fresh for every test, and again where a test starts over.
    std::optional<Resources> resources;
};

// Returns the root pointer the resource holds, not a copy. A failed lookup is recorded as a test
// failure but still returns, leaving nullptr.
ObjectNode* tree(int index) {
    ObjectNode* t = nullptr;
    EXPECT_EQ(get_resource_address(RES_TREE, index, &t), 1) << "tree " << index;
    return t;
}

// The seven header words are, as the other tests use them: body size, text-record area, node area,
// tree index, and the text-record, node and tree counts. They tile the body exactly. Text records
// take 1006 to 1006 + 3 * 12 = 1042, nodes 1042 to 1042 + 62 * 24 = 2530, and the index 2530 to
// 2530 + 3 * 4 = 2542, the body size. Strings fill 0 to 1006.
TEST_F(ResourceTest, BuiltinHeaderHoldsTheFixedFigures) {
    const uint8_t* h = resource_state->builtin_resource.data();
    EXPECT_EQ(u16_at(h + 0), 2542);
    EXPECT_EQ(u16_at(h + 2), 1006);
    EXPECT_EQ(u16_at(h + 4), 1042);
    EXPECT_EQ(u16_at(h + 6), 2530);
    EXPECT_EQ(u16_at(h + 8), 3);
    EXPECT_EQ(u16_at(h + 10), 62);
    EXPECT_EQ(u16_at(h + 12), 3);
}

uint32_t u32_at(const uint8_t* p) {
    return static_cast<uint32_t>(u16_at(p)) | static_cast<uint32_t>(u16_at(p + 2)) << 16;
}

// The stored form read byte by byte, without the loader: offsets count from
// the body, little-endian, and type 27 keeps its character inline.
TEST_F(ResourceTest, BuiltinImageIsStoredLittleEndianWithBodyOffsets) {
    // The tree index holds one 4-byte root offset per tree. Offset 1042 is node 0, 1042 + 48 * 24
    // is node 48 and 1042 + 58 * 24 is node 58. The selector tree therefore spans nodes 0 to 47,
    // the alert tree 48 to 57, and the input tree 58 to 61.
    const uint8_t* body = resource_state->builtin_resource.data() + RESOURCE_HEADER_SIZE;
    EXPECT_EQ(u32_at(body + 2530), 1042u);
    EXPECT_EQ(u32_at(body + 2534), 1042u + 48 * 24);
    EXPECT_EQ(u32_at(body + 2538), 1042u + 58 * 24);

    // Node 3 starts 3 * 24 bytes into the node area. Byte 6 is the type, bytes 12 to 15 the spec,
    // bytes 16 and 17 x, and bytes 0 and 1 next. For this node the spec is the character itself,
    // not an offset.
    const uint8_t* parent_button = body + 1042 + 3 * 24;
    EXPECT_EQ(parent_button[6], 27);
    const uint8_t inline_char[4] = {1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(parent_button + 12, inline_char, 4), 0);
    EXPECT_EQ(u16_at(parent_button + 16), 12);   // x
    EXPECT_EQ(u16_at(parent_button + 0), 4);     // next

    // The input tree's edit field (node 59) stores in its spec the body offset of text record 2,
    // at 1006 + 24. In the record, bytes 4 to 7 are the template's body offset and bytes 8 and 9
    // the validation.
    const uint8_t* edit_field = body + 1042 + 59 * 24;
    EXPECT_EQ(u32_at(edit_field + 12), 1006u + 2 * 12);
    const uint8_t* record = body + 1006 + 2 * 12;
    EXPECT_STREQ(reinterpret_cast<const char*>(body + u32_at(record + 4)), "Input: ___");
    EXPECT_EQ(u16_at(record + 8), 120);

    const uint8_t* root = body + 1042;
    // 0xFFFF is -1 read as a signed 16-bit link, so the root has no next.
    EXPECT_EQ(u16_at(root), 0xFFFF);   // next -1
}

// One node as the layout tables give it.
enum class Kind { none, string, record, character };
// Expected mirrors the ObjectNode fields, with link values counted within the tree. kind decides
// how the spec is checked.
struct Expected {
    int next, first, last, type, flags, colours, font, border, fill;
    Kind kind;
    const char* string;   // Kind::string
    int value;            // record index or character code
    int x, y, w, h;
};

// 48 rows: 6 leading nodes, the 32 name slots, and a tail of 10.
std::vector<Expected> expected_selector_tree() {
    const char* x18 = "xxxxxxxxxxxxxxxxxx";
    std::vector<Expected> rows = {
        {-1, 1, 47, 20, 0x80, 0x10, 0, 1, 0, Kind::none, nullptr, 0, 2, 30, 320, 200},
        {2, -1, -1, 28, 0x00, 0x13, 0, 0, 0, Kind::string, "Select a file", 0, 101, 2, 104, 8},
        {3, -1, -1, 31, 0x00, 0x01, 0, 0, 0, Kind::record, nullptr, 0, 8, 12, 304, 8},
        {4, -1, -1, 27, 0x82, 0x11, 0, 1, 0, Kind::character, nullptr, 1, 12, 24, 24, 16},
        {5, -1, -1, 31, 0x00, 0x01, 0, 0, 0, Kind::record, nullptr, 1, 60, 32, 192, 8},
        {38, 6, 37, 25, 0x80, 0x10, 0, 1, 0, Kind::none, nullptr, 0, 0, 44, 320, 136},
    };
    // Name slots are nodes 6 to 37, laid out in two columns of 16 at x 8 and 168, with y 4 + 8 *
    // (r % 16). Each slot links to the next node. The last, node 37, links back to node 5, its
    // parent, which ends the child chain there.
    for (int r = 0; r < 32; ++r)
        rows.push_back({r == 31 ? 5 : 7 + r, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, x18, 0,
                        r < 16 ? 8 : 168, 4 + 8 * (r % 16), 144, 8});
    // Nodes 38 to 47. Node 47 links to 0, the root, since it closes the root's child chain begun
    // at node 1.
    const std::vector<Expected> tail = {
        {39, -1, -1, 28, 0x83, 0x11, 0, 1, 3, Kind::string, "Select", 0, 76, 184, 66, 12},
        {40, -1, -1, 28, 0x82, 0x11, 0, 1, 2, Kind::string, "Cancel", 0, 184, 184, 66, 12},
        {41, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "*", 0, 60, 22, 24, 8},
        {42, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "pcx", 0, 92, 22, 24, 8},
        {43, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "png", 0, 124, 22, 24, 8},
        {44, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "gif", 0, 156, 22, 24, 8},
        {45, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "bmp", 0, 188, 22, 24, 8},
        {46, -1, -1, 28, 0x02, 0x11, 0, 0, 0, Kind::string, "jpg", 0, 220, 22, 24, 8},
        {47, -1, -1, 27, 0x82, 0x11, 0, 1, 0, Kind::character, nullptr, 4, 8, 184, 16, 12},
        {0, -1, -1, 27, 0x8A, 0x11, 0, 1, 0, Kind::character, nullptr, 3, 296, 184, 16, 12},
    };
    rows.insert(rows.end(), tail.begin(), tail.end());
    return rows;
}

// Ten nodes with links local to this tree (0 to 9), even though the alert tree sits at nodes 48 to
// 57 of the node area.
std::vector<Expected> expected_alert_tree() {
    const char* x32 = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    std::vector<Expected> rows = {
        {-1, 1, 9, 20, 0x80, 0x10, 0, 1, 0, Kind::none, nullptr, 0, 2, 30, 272, 104},
        {2, -1, -1, 28, 0x00, 0x12, 1, 0, 0, Kind::string, "Which", 0, 112, 4, 40, 16},
    };
    // Five placeholder lines of 32 characters, 12 pixels apart from y 24, at local nodes 2 to 6,
    // each linking to the next.
    for (int k = 0; k < 5; ++k)
        rows.push_back(
            {3 + k, -1, -1, 28, 0x00, 0x11, 0, 0, 0, Kind::string, x32, 0, 8, 24 + 12 * k, 256, 8});
    rows.push_back({8, -1, -1, 28, 0x83, 0x11, 0, 1, 0, Kind::string, "BUTTON", 0, 8, 88, 66, 12});
    rows.push_back(
        {9, -1, -1, 28, 0x82, 0x11, 0, 1, 0, Kind::string, "BUTTON", 0, 104, 88, 66, 12});
    rows.push_back(
        {0, -1, -1, 28, 0x8A, 0x11, 0, 1, 0, Kind::string, "BUTTON", 0, 192, 88, 66, 12});
    return rows;
}

// Four nodes. Node 1 is the edit field on text record 2, and node 3 closes the chain back to the
// root.
std::vector<Expected> expected_input_tree() {
    return {
        {-1, 1, 3, 20, 0x80, 0x20, 0, 1, 3, Kind::none, nullptr, 0, 2, 30, 108, 68},
        {2, -1, -1, 30, 0x00, 0x01, 0, 0, 3, Kind::record, nullptr, 2, 16, 32, 80, 8},
        {3, -1, -1, 28, 0x83, 0x11, 0, 1, 0, Kind::string, "Return", 0, 16, 48, 66, 12},
        {0, -1, -1, 28, 0x08, 0x02, 1, 0, 3, Kind::string, "Input", 0, 28, 6, 48, 16},
    };
}

// Compares t[i] for consecutive i, which relies on a tree's nodes lying contiguously from its
// root. A record spec is compared by the pointers a record lookup returns, and a none spec must
// hold four zero bytes.
void expect_tree(int index, const std::vector<Expected>& rows) {
    ObjectNode* t = tree(index);
    ASSERT_NE(t, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("tree " + std::to_string(index) + " node " + std::to_string(i));
        const Expected& e = rows[i];
        const ObjectNode& n = t[i];
        EXPECT_EQ(n.next, e.next);
        EXPECT_EQ(n.first_child, e.first);
        EXPECT_EQ(n.last_child, e.last);
        EXPECT_EQ(n.type, e.type);
        EXPECT_EQ(n.flags, e.flags);
        EXPECT_EQ(n.colours, e.colours);
        EXPECT_EQ(n.font, e.font);
        EXPECT_EQ(n.border, e.border);
        EXPECT_EQ(n.fill, e.fill);
        EXPECT_EQ(n.x, e.x);
        EXPECT_EQ(n.y, e.y);
        EXPECT_EQ(n.w, e.w);
        EXPECT_EQ(n.h, e.h);
        switch (e.kind) {
        case Kind::none: EXPECT_EQ(std::memcmp(n.spec.chars, "\0\0\0\0", 4), 0); break;
        case Kind::string: EXPECT_STREQ(n.spec.string, e.string); break;
        case Kind::character: {
            const char chars[4] = {static_cast<char>(e.value), 0, 0, 0};
            EXPECT_EQ(std::memcmp(n.spec.chars, chars, 4), 0);
            break;
        }
        case Kind::record: {
            TextFieldInfo info;
            ASSERT_EQ(get_resource_address(RES_TEXT_INFO, e.value, &info), 1);
            EXPECT_EQ(n.spec.field->text, info.text);
            EXPECT_EQ(n.spec.field->templ, info.templ);
            break;
        }
        }
        // Only the last node of each tree carries flag_last.
        EXPECT_EQ((n.flags & flag_last) != 0, i + 1 == rows.size());
    }
}

// Lookups need a current resource, so the built-in image is installed first.
TEST_F(ResourceTest, EveryBuiltinNodeMatchesItsTable) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    expect_tree(TREE_FILE_SELECTOR, expected_selector_tree());
    expect_tree(TREE_ALERT, expected_alert_tree());
    expect_tree(TREE_INPUT, expected_input_tree());
}

// A RES_NODE index counts from the start of the node area across all trees, so node 48 is the
// alert root. Tree roots are pointers into that one node array.
TEST_F(ResourceTest, TreesFollowOneAnotherInTheNodeArea) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode first;
    ASSERT_EQ(get_resource_address(RES_NODE, 48, &first), 1);
    EXPECT_EQ(first.w, tree(TREE_ALERT)->w);
    EXPECT_EQ(tree(TREE_ALERT), tree(TREE_FILE_SELECTOR) + 48);
    EXPECT_EQ(tree(TREE_INPUT), tree(TREE_FILE_SELECTOR) + 58);
}

// Records 0 and 1 are 38 and 24 underscores with lengths 256 and 128. Record 2 has length 0, and
// its text is the three placeholders of its template.
TEST_F(ResourceTest, TextRecordsHoldTheirPlaceholdersAndTemplates) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    struct Row {
        int index;
        const char* text;
        const char* templ;
        int validation, length;
    };
    const std::string u38(38, '_'), u24(24, '_');
    const Row rows[] = {
        {0, u38.c_str(), u38.c_str(), 88, 256},
        {1, u24.c_str(), u24.c_str(), 88, 128},
        {2, "___", "Input: ___", 120, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        TextFieldInfo info;
        ASSERT_EQ(get_resource_address(RES_TEXT_INFO, r.index, &info), 1);
        EXPECT_STREQ(info.text, r.text);
        EXPECT_STREQ(info.templ, r.templ);
        EXPECT_EQ(info.validation, r.validation);
        EXPECT_EQ(info.length, r.length);
        // Text and template are separate buffers.
        EXPECT_NE(info.text, info.templ);
    }
}

// Every string the records and nodes refer to is a buffer of its own, and
// together they fill the string area exactly.
TEST_F(ResourceTest, StringsTileTheStringArea) {
    // owner counts, for each byte of the string area (body 0 to 1006), how many strings cover it,
    // each string including its terminating zero.
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    const char* body = reinterpret_cast<const char*>(resource_state->builtin_resource.data() +
                                                     RESOURCE_HEADER_SIZE);
    std::vector<int> owner(1006, 0);
    auto claim = [&](const char* s) {
        const long start = s - body;
        const long size = static_cast<long>(std::strlen(s)) + 1;
        ASSERT_GE(start, 0);
        ASSERT_LE(start + size, 1006);
        for (long i = start; i < start + size; ++i) ++owner[static_cast<size_t>(i)];
    };
    for (int i = 0; i < 3; ++i) {
        TextFieldInfo info;
        ASSERT_EQ(get_resource_address(RES_TEXT_INFO, i, &info), 1);
        claim(info.text);
        claim(info.templ);
    }
    // Only string-type nodes refer into the string area; character specs are inline and record
    // specs point at text records.
    for (int i = 0; i < 62; ++i) {
        ObjectNode n;
        ASSERT_EQ(get_resource_address(RES_NODE, i, &n), 1);
        if (n.type == type_string) claim(n.spec.string);
    }
    // A count of 1 everywhere means no two strings overlap and no byte is left over.
    for (int i = 0; i < 1006; ++i) EXPECT_EQ(owner[static_cast<size_t>(i)], 1) << "byte " << i;
}

// Each refused lookup returns 0 and leaves the output unchanged. Kinds 3 and -1, tree 3, node 62
// and record 3 are all outside what the built-in image holds. The 0x1234 pointer is only compared,
// never followed.
TEST_F(ResourceTest, LookupsRefuseBadKindsAndIndices) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode* untouched_tree = reinterpret_cast<ObjectNode*>(0x1234);
    ObjectNode* t = untouched_tree;
    EXPECT_EQ(get_resource_address(RES_TREE, 3, &t), 0);
    EXPECT_EQ(get_resource_address(RES_TREE, -1, &t), 0);
    EXPECT_EQ(get_resource_address(3, 0, &t), 0);
    EXPECT_EQ(get_resource_address(-1, 0, &t), 0);
    EXPECT_EQ(t, untouched_tree);

    ObjectNode node;
    node.x = 777;
    EXPECT_EQ(get_resource_address(RES_NODE, 62, &node), 0);
    EXPECT_EQ(get_resource_address(RES_NODE, -1, &node), 0);
    EXPECT_EQ(node.x, 777);

    TextFieldInfo info;
    info.length = 777;
    EXPECT_EQ(get_resource_address(RES_TEXT_INFO, 3, &info), 0);
    EXPECT_EQ(get_resource_address(RES_TEXT_INFO, -5, &info), 0);
    EXPECT_EQ(info.length, 777);
}

// Node 61 is the last node of the last tree, so its flags are exactly flag_last.
TEST_F(ResourceTest, NodeLookupCountsOverAllTrees) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode title;
    ASSERT_EQ(get_resource_address(RES_NODE, 61, &title), 1);
    EXPECT_STREQ(title.spec.string, "Input");
    EXPECT_EQ(title.flags, flag_last);
    EXPECT_EQ(title.font, 1);

    ObjectNode parent;
    ASSERT_EQ(get_resource_address(RES_NODE, 3, &parent), 1);
    EXPECT_EQ(parent.type, type_char_box);
    EXPECT_EQ(parent.spec.chars[0], 1);
    EXPECT_EQ(parent.spec.chars[1], 0);
}

// RES_NODE and RES_TEXT_INFO copy into the caller's storage, while RES_TREE hands out the live
// nodes. A change through the tree shows in a later copy, but a change to a copy reaches nothing.
TEST_F(ResourceTest, NodesAndTextRecordsAreCopiesButTreesAreShared) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode copy;
    ASSERT_EQ(get_resource_address(RES_NODE, 58, &copy), 1);
    copy.w = 5;
    EXPECT_EQ(tree(TREE_INPUT)->w, 108);

    tree(TREE_INPUT)->w = 200;
    ASSERT_EQ(get_resource_address(RES_NODE, 58, &copy), 1);
    EXPECT_EQ(copy.w, 200);

    TextFieldInfo info;
    ASSERT_EQ(get_resource_address(RES_TEXT_INFO, 2, &info), 1);
    info.validation = 57;
    EXPECT_EQ(tree(TREE_INPUT)[1].spec.field->validation, 120);
}

// Placeholder strings are buffers inside the writable image; a reset puts
// the compiled bytes back, and installing again finds the same texts.
TEST_F(ResourceTest, PlaceholdersAreWritableAndResetRestoresThem) {
    // The placeholder lies inside builtin_resource itself.
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    char* line = tree(TREE_ALERT)[2].spec.string;
    std::strcpy(line, "changed");
    EXPECT_TRUE(line >= reinterpret_cast<char*>(resource_state->builtin_resource.data()) &&
                line < reinterpret_cast<char*>(resource_state->builtin_resource.data()) +
                           BUILTIN_RESOURCE_SIZE);
    // A new Resources restores the compiled bytes and has no current resource until something is
    // installed again.
    resources.emplace();
    ObjectNode* none = nullptr;
    EXPECT_EQ(get_resource_address(RES_TREE, 0, &none), 0);
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    EXPECT_STREQ(tree(TREE_ALERT)[2].spec.string, std::string(32, 'x').c_str());
}

// A second install still finds the strings, so relocation reads the stored offsets, not pointers
// written by the first install.
TEST_F(ResourceTest, InstallingTwiceRelocatesFromTheStoredOffsetsAgain) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode* before = tree(TREE_FILE_SELECTOR);
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    EXPECT_STREQ(tree(TREE_FILE_SELECTOR)[1].spec.string, "Select a file");
    // Trees looked up earlier stay usable.
    EXPECT_STREQ(before[1].spec.string, "Select a file");
    EXPECT_EQ(relocate_resource(), 1);
    EXPECT_STREQ(tree(TREE_ALERT)[1].spec.string, "Which");
}

// The image is a header plus 4 body bytes: the body size 4 sits in bytes 0 and 1, and the three
// counts in bytes 8, 10 and 12. For -32768 the two bytes are 0x00 then 0x80. The install succeeds,
// yet every kind of lookup then fails.
TEST_F(ResourceTest, CountsOfZeroOrLessHoldNothing) {
    for (int16_t count : {0, -1, -32768}) {
        SCOPED_TRACE(count);
        resources.emplace();
        uint8_t image[RESOURCE_HEADER_SIZE + 4] = {4, 0};
        for (int field = 8; field <= 12; field += 2) {
            image[field] = static_cast<uint8_t>(count & 0xFF);
            image[field + 1] = static_cast<uint8_t>((count >> 8) & 0xFF);
        }
        ASSERT_EQ(use_builtin_resource(image), 1);
        ObjectNode* t = nullptr;
        ObjectNode n;
        TextFieldInfo info;
        EXPECT_EQ(get_resource_address(RES_TREE, 0, &t), 0);
        EXPECT_EQ(get_resource_address(RES_NODE, 0, &n), 0);
        EXPECT_EQ(get_resource_address(RES_TEXT_INFO, 0, &info), 0);
    }
}

// Resource files.

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

// Copies the whole compiled image, header and body, as a resource file would hold it.
std::vector<uint8_t> builtin_bytes() {
    return std::vector<uint8_t>(resource_state->builtin_resource.data(),
                                resource_state->builtin_resource.data() + BUILTIN_RESOURCE_SIZE);
}

// Writes the low byte first, matching u16_at. -2 becomes 0xFE 0xFF.
void put16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Offsets within the built-in body, as stored in the file.
size_t body(size_t offset) { return RESOURCE_HEADER_SIZE + offset; }
// File positions of a node (counted over all trees) and of a text record in the built-in layout.
size_t node(int index) { return body(1042 + 24 * static_cast<size_t>(index)); }
size_t text_record(int index) { return body(1006 + 12 * static_cast<size_t>(index)); }

// The loaded file has its own nodes, separate from the built-in ones. After free_resource there is
// no current resource.
TEST_F(ResourceTest, ASoundFileLoadsAndCanBeFreed) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ObjectNode* builtin_alert = tree(TREE_ALERT);
    std::vector<uint8_t> bytes = builtin_bytes();
    bytes.push_back(0xEE);   // data past the body is not read
    const std::string path = temp_path("sound.rsc");
    write_file(path, bytes);

    ASSERT_EQ(load_resource_file(path.c_str()), 1);
    ObjectNode* file_alert = tree(TREE_ALERT);
    EXPECT_NE(file_alert, builtin_alert);
    EXPECT_STREQ(file_alert[7].spec.string, "BUTTON");
    // The built-in tree looked up before is still there to use.
    EXPECT_STREQ(builtin_alert[1].spec.string, "Which");

    free_resource();
    ObjectNode* t = nullptr;
    EXPECT_EQ(get_resource_address(RES_TREE, 0, &t), 0);
    std::remove(path.c_str());
}

// A text buffer that reaches exactly to the end of the body is sound.
TEST_F(ResourceTest, TextBuffersMayEndWithTheBody) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    std::vector<uint8_t> bytes = builtin_bytes();
    // 2542 - 256 = 2286, so a 256-byte buffer ends exactly at the body's end.
    put32(bytes, text_record(0), 2542 - 256);   // length 256
    // A record with length 0 gets one byte more than the template's three placeholders, so 2538 +
    // 4 = 2542. The buffer overlaps the tree index, yet the file is accepted.
    put32(bytes, text_record(2), 2538);         // three placeholders and the zero
    const std::string path = temp_path("edge.rsc");
    write_file(path, bytes);
    EXPECT_EQ(load_resource_file(path.c_str()), 1);
    std::remove(path.c_str());
}

// The built-in image stays current after free_resource.
TEST_F(ResourceTest, FreeingTheBuiltinResourceDoesNothing) {
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    free_resource();
    EXPECT_STREQ(tree(TREE_INPUT)[3].spec.string, "Input");
}

// name labels the case in the trace; damage edits a copy of the built-in bytes into a bad file.
struct Malformed {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
};

// Numbers against the 2542-byte body and 14-byte header, as the short files show. Text records at
// 2510 would end at 2546, and 63 nodes end at 2554. An index at 2540, or a fourth tree, runs past
// 2542. A text at 2542 leaves no room for its zero, and 2287 + 256 overruns by one. 1007 falls
// inside a record, and 1006 + 36 is record 3 of 3. A next of 4 passes the input tree's four nodes.
// At node 61, a next of 1 loops back instead of reaching the root.
const Malformed malformed_files[] = {
    {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
    {"header cut short", [](std::vector<uint8_t>& b) { b.resize(13); }},
    {"header without its body", [](std::vector<uint8_t>& b) { b.resize(14); }},
    {"body one byte short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
    {"body size beyond the file", [](std::vector<uint8_t>& b) { put16(b, 0, 2543); }},
    {"text records past the body", [](std::vector<uint8_t>& b) { put16(b, 2, 2510); }},
    {"text record count past the body", [](std::vector<uint8_t>& b) { put16(b, 8, 200); }},
    {"node area start past the body", [](std::vector<uint8_t>& b) { put16(b, 4, 60000); }},
    {"one node too many", [](std::vector<uint8_t>& b) { put16(b, 10, 63); }},
    {"tree index past the body", [](std::vector<uint8_t>& b) { put16(b, 6, 2540); }},
    {"one tree too many", [](std::vector<uint8_t>& b) { put16(b, 12, 4); }},
    {"text offset past the body", [](std::vector<uint8_t>& b) { put32(b, text_record(0), 2542); }},
    {"template offset far outside",
     [](std::vector<uint8_t>& b) { put32(b, text_record(2) + 4, 0xFFFFFFF0u); }},
    {"string running off the end of the body",
     [](std::vector<uint8_t>& b) {
         // Makes the body's last byte non-zero, so a string starting there has no terminating zero
         // inside the body.
         b[body(2541)] = 'x';
         put32(b, node(49) + 12, 2541);
     }},
    {"node string offset outside", [](std::vector<uint8_t>& b) { put32(b, node(1) + 12, 9999); }},
    // Editing writes up to length bytes (without a length, one more than the
    // template's placeholders) into the text buffer: all of them in the body.
    {"edit buffer running off the end of the body",
     [](std::vector<uint8_t>& b) { put32(b, text_record(2), 2541); }},
    {"text length running off the end of the body",
     [](std::vector<uint8_t>& b) { put32(b, text_record(0), 2287); }},
    {"edit field not on a text record",
     [](std::vector<uint8_t>& b) { put32(b, node(59) + 12, 1007); }},
    {"edit field on a record past the count",
     [](std::vector<uint8_t>& b) { put32(b, node(59) + 12, 1006 + 36); }},
    {"tree root inside a node", [](std::vector<uint8_t>& b) { put32(b, body(2530), 1043); }},
    {"tree root in the tree index", [](std::vector<uint8_t>& b) { put32(b, body(2534), 2530); }},
    {"tree root before the node area", [](std::vector<uint8_t>& b) { put32(b, body(2538), 1006); }},
    {"tree without a last node", [](std::vector<uint8_t>& b) { b[node(61) + 7] = 0x00; }},
    {"link past the tree's last node", [](std::vector<uint8_t>& b) { put16(b, node(59), 4); }},
    {"link below -1", [](std::vector<uint8_t>& b) { put16(b, node(58) + 2, -2); }},
    {"child chain cut by -1", [](std::vector<uint8_t>& b) { put16(b, node(60), -1); }},
    {"child chain going round a cycle", [](std::vector<uint8_t>& b) { put16(b, node(61), 1); }},
};

// Each case starts from a fresh Resources with the built-in image installed. A refused load must
// leave the same input tree current, with its strings intact.
TEST_F(ResourceTest, MalformedFilesAreRefusedAndTheCurrentResourceStays) {
    const std::string path = temp_path("malformed.rsc");
    for (const Malformed& m : malformed_files) {
        SCOPED_TRACE(m.name);
        resources.emplace();
        ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
        ObjectNode* before = tree(TREE_INPUT);
        std::vector<uint8_t> bytes = builtin_bytes();
        m.damage(bytes);
        write_file(path, bytes);
        EXPECT_EQ(load_resource_file(path.c_str()), 0);
        EXPECT_EQ(tree(TREE_INPUT), before);
        EXPECT_STREQ(tree(TREE_INPUT)[2].spec.string, "Return");
    }
    std::remove(path.c_str());
}

// Random damage to the built-in image never makes installation (or the tree
// walks over what it accepts) reach outside the image; each damaged image is
// held in a buffer of exactly its header and body_size bytes, so the
// sanitizer build catches any read past it.
TEST_F(ResourceTest, RandomlyDamagedImagesInstallOrAreRefusedSafely) {
    // The fixed seed makes every run damage the same bytes.
    std::mt19937 rng(1234);
    const std::vector<uint8_t> sound = builtin_bytes();
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> damaged = sound;
        const int hits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < hits; ++k) {
            // Mostly the header, text records, nodes and index, where offsets live.
            const size_t at = rng() % 2 ? rng() % 14 : 1020 + rng() % (damaged.size() - 1020);
            damaged[at] = static_cast<uint8_t>(rng());
        }
        // The image is sized from the possibly damaged body size in bytes 0 and 1. A larger size
        // leaves zero bytes past the copied data; a smaller one cuts the copy short.
        std::vector<uint8_t> image(RESOURCE_HEADER_SIZE + u16_at(damaged.data()));
        std::copy_n(damaged.begin(), std::min(image.size(), damaged.size()), image.begin());
        // Only accepted images are walked: object_offset for indices 0 to 63 and one find_object
        // per tree that can be looked up.
        if (use_builtin_resource(image.data()) == 1) {
            ++accepted;
            for (int t = 0; t < 3; ++t) {
                ObjectNode* root = nullptr;
                if (!get_resource_address(RES_TREE, t, &root)) continue;
                for (int16_t i = 0; i < 64; ++i) {
                    int16_t x, y;
                    object_offset(root, i, &x, &y);
                }
                find_object(root, 0, 8, 10, 10);
            }
        }
        // Each round starts again from the compiled image.
        resources.emplace();
    }
    // At least one damaged image must be accepted, or the walks would never have run.
    EXPECT_GT(accepted, 0);
}

std::vector<std::string> unopenable_paths;
void record_unopenable(const char* path) { unopenable_paths.emplace_back(path); }

// The handler gets the exact path it was given. Afterwards no tree is current, and with the
// handler cleared a failing load simply returns 0.
TEST(ResourceOpenFailure, AnUnopenableFileGoesToTheHandlerAndInstallsNothing) {
    const Resources resources;
    unopenable_paths.clear();
    set_resource_open_failure_handler(record_unopenable);
    EXPECT_EQ(load_resource_file("/nonexistent/dir/none.rsc"), 0);
    set_resource_open_failure_handler(nullptr);
    EXPECT_EQ(unopenable_paths, std::vector<std::string>{"/nonexistent/dir/none.rsc"});
    ObjectNode* tree = nullptr;
    EXPECT_EQ(get_resource_address(RES_TREE, 0, &tree), 0);
    EXPECT_EQ(load_resource_file("/nonexistent/dir/none.rsc"), 0) << "no handler: just refused";
}

}   // namespace
