// The resource compiled into the program: the file selector, alert and input
// trees, their three text records and their strings, assembled at compile
// time into the stored little-endian form that resource files use.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "resource/resource.h"
#include "device/files.h"

namespace {

constexpr int TEXT_INFO_START = 1006;
constexpr int NODE_START = 1042;
constexpr int TREE_INDEX_START = 2530;
constexpr int BODY_SIZE = 2542;
constexpr int TEXT_INFO_COUNT = 3;
constexpr int NODE_COUNT = 62;
constexpr int TREE_COUNT = 3;

// What a node's spec column holds before it is stored.
enum class SpecKind { none, string, text_record, character };
struct Spec {
    SpecKind kind = SpecKind::none;
    const char* string = nullptr;
    int value = 0;
};
constexpr Spec NONE{};
constexpr Spec str(const char* s) { return {SpecKind::string, s, 0}; }
constexpr Spec record(int index) { return {SpecKind::text_record, nullptr, index}; }
constexpr Spec chr(int code) { return {SpecKind::character, nullptr, code}; }

struct NodeRow {
    int16_t next, first, last;
    uint8_t type, flags, colours, font, border, fill;
    Spec spec;
    int16_t x, y, w, h;
};

struct TextRecordRow {
    const char* text;
    const char* templ;
    int16_t validation, length;
};

// Placeholder strings: writable buffers whose contents are replaced at run time.
constexpr const char* X18 = "xxxxxxxxxxxxxxxxxx";
constexpr const char* X32 = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
constexpr const char* U24 = "________________________";
constexpr const char* U38 = "______________________________________";

// clang-format off
constexpr std::array<TextRecordRow, TEXT_INFO_COUNT> text_records{{
    // text   template       validation length
    {U38, U38, 88, 256},          // directory field of the file selector
    {U24, U24, 88, 128},          // file name field of the file selector
    {"___", "Input: ___", 120, 0},  // edit field of the input dialog
}};

// Links count from each tree's own root.
constexpr std::array<NodeRow, 6> selector_head{{
    // next first last type flags colours font border fill spec x y w h
    {-1, 1, 47, 20, 0x80, 0x10, 0, 1, 0, NONE, 2, 30, 320, 200},              // dialog box
    {2, -1, -1, 28, 0x00, 0x13, 0, 0, 0, str("Select a file"), 101, 2, 104, 8},  // title
    {3, -1, -1, 31, 0x00, 0x01, 0, 0, 0, record(0), 8, 12, 304, 8},           // directory field
    {4, -1, -1, 27, 0x82, 0x11, 0, 1, 0, chr(1), 12, 24, 24, 16},             // parent directory
    {5, -1, -1, 31, 0x00, 0x01, 0, 0, 0, record(1), 60, 32, 192, 8},          // file name field
    {38, 6, 37, 25, 0x80, 0x10, 0, 1, 0, NONE, 0, 44, 320, 136},              // list box
}};

constexpr std::array<NodeRow, 10> selector_tail{{
    // next first last type flags colours font border fill spec x y w h
    {39, -1, -1, 28, 0x83, 0x11, 0, 1, 3, str("Select"), 76, 184, 66, 12},   // confirm button
    {40, -1, -1, 28, 0x82, 0x11, 0, 1, 2, str("Cancel"), 184, 184, 66, 12},  // cancel button
    {41, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("*"), 60, 22, 24, 8},          // all-files pattern
    {42, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("pcx"), 92, 22, 24, 8},        // extension 1
    {43, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("png"), 124, 22, 24, 8},       // extension 2
    {44, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("gif"), 156, 22, 24, 8},       // extension 3
    {45, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("bmp"), 188, 22, 24, 8},       // extension 4
    {46, -1, -1, 28, 0x02, 0x11, 0, 0, 0, str("jpg"), 220, 22, 24, 8},       // extension 5
    {47, -1, -1, 27, 0x82, 0x11, 0, 1, 0, chr(4), 8, 184, 16, 12},           // page back
    {0, -1, -1, 27, 0x8A, 0x11, 0, 1, 0, chr(3), 296, 184, 16, 12},          // page forward (last)
}};

// The 32 list rows (nodes 6..37), children of the list box: two columns of
// 16 lines of 18 characters.
constexpr NodeRow list_row(int r) {
    return {static_cast<int16_t>(r == 31 ? 5 : 7 + r), -1, -1, 28, 0x02, 0x11, 0, 0, 0,
            str(X18), static_cast<int16_t>(r < 16 ? 8 : 168),
            static_cast<int16_t>(4 + 8 * (r % 16)), 144, 8};
}

constexpr std::array<NodeRow, 48> make_selector_tree() {
    std::array<NodeRow, 48> rows{};
    std::copy(selector_head.begin(), selector_head.end(), rows.begin());
    for (int r = 0; r < 32; ++r) rows[6 + r] = list_row(r);
    std::copy(selector_tail.begin(), selector_tail.end(), rows.begin() + 38);
    return rows;
}
constexpr std::array<NodeRow, 48> selector_tree_rows = make_selector_tree();

constexpr std::array<NodeRow, 10> alert_tree_rows{{
    // next first last type flags colours font border fill spec x y w h
    {-1, 1, 9, 20, 0x80, 0x10, 0, 1, 0, NONE, 2, 30, 272, 104},            // dialog box
    {2, -1, -1, 28, 0x00, 0x12, 1, 0, 0, str("Which"), 112, 4, 40, 16},     // title
    {3, -1, -1, 28, 0x00, 0x11, 0, 0, 0, str(X32), 8, 24, 256, 8},          // text line 1
    {4, -1, -1, 28, 0x00, 0x11, 0, 0, 0, str(X32), 8, 36, 256, 8},          // text line 2
    {5, -1, -1, 28, 0x00, 0x11, 0, 0, 0, str(X32), 8, 48, 256, 8},          // text line 3
    {6, -1, -1, 28, 0x00, 0x11, 0, 0, 0, str(X32), 8, 60, 256, 8},          // text line 4
    {7, -1, -1, 28, 0x00, 0x11, 0, 0, 0, str(X32), 8, 72, 256, 8},          // text line 5
    {8, -1, -1, 28, 0x83, 0x11, 0, 1, 0, str("BUTTON"), 8, 88, 66, 12},     // button 1
    {9, -1, -1, 28, 0x82, 0x11, 0, 1, 0, str("BUTTON"), 104, 88, 66, 12},   // button 2
    {0, -1, -1, 28, 0x8A, 0x11, 0, 1, 0, str("BUTTON"), 192, 88, 66, 12},   // button 3 (last)
}};

constexpr std::array<NodeRow, 4> input_tree_rows{{
    // next first last type flags colours font border fill spec x y w h
    {-1, 1, 3, 20, 0x80, 0x20, 0, 1, 3, NONE, 2, 30, 108, 68},              // dialog box
    {2, -1, -1, 30, 0x00, 0x01, 0, 0, 3, record(2), 16, 32, 80, 8},         // edit field
    {3, -1, -1, 28, 0x83, 0x11, 0, 1, 0, str("Return"), 16, 48, 66, 12},    // confirm button
    {0, -1, -1, 28, 0x08, 0x02, 1, 0, 3, str("Input"), 28, 6, 48, 16},      // title (last)
}};

// clang-format on

// The stored layout written below: 14-byte header, 12-byte text records,
// 24-byte nodes, 4-byte tree index entries.
static_assert(RESOURCE_HEADER_SIZE == 14 && STORED_TEXT_INFO_SIZE == 12 && STORED_NODE_SIZE == 24 &&
              STORED_TREE_ENTRY_SIZE == 4);
static_assert(selector_tree_rows.size() + alert_tree_rows.size() + input_tree_rows.size() ==
              NODE_COUNT);
static_assert(TEXT_INFO_START + TEXT_INFO_COUNT * STORED_TEXT_INFO_SIZE == NODE_START);
static_assert(NODE_START + NODE_COUNT * STORED_NODE_SIZE == TREE_INDEX_START);
static_assert(TREE_INDEX_START + TREE_COUNT * STORED_TREE_ENTRY_SIZE == BODY_SIZE);
static_assert(RESOURCE_HEADER_SIZE + BODY_SIZE == BUILTIN_RESOURCE_SIZE);

constexpr int string_size(const char* s) {
    int n = 0;
    while (s[n] != '\0') ++n;
    return n + 1;
}

template <size_t N>
constexpr int strings_in(const std::array<NodeRow, N>& rows) {
    int n = 0;
    for (const NodeRow& row : rows)
        if (row.spec.kind == SpecKind::string) n += string_size(row.spec.string);
    return n;
}

constexpr int string_area_size() {
    int n = 0;
    for (const TextRecordRow& r : text_records) n += string_size(r.text) + string_size(r.templ);
    return n + strings_in(selector_tree_rows) + strings_in(alert_tree_rows) +
           strings_in(input_tree_rows);
}
// Every string has its own bytes, so each placeholder is a buffer of its own.
static_assert(string_area_size() == TEXT_INFO_START);

// Writes the stored form; strings are laid out in the order they are met:
// the text records' texts and templates, then the nodes' strings tree by tree.
struct ImageWriter {
    std::array<uint8_t, BUILTIN_RESOURCE_SIZE> image{};
    int string_end = 0;   // body offset of the next string
    int node_count = 0;
    int tree_count = 0;

    constexpr void put16(int offset, int value) { write_le16(image.data() + offset, value); }
    constexpr void put32(int offset, uint32_t value) { write_le32(image.data() + offset, value); }
    // Body offsets are counted from the byte after the header.
    constexpr void body8(int offset, uint8_t value) {
        image[RESOURCE_HEADER_SIZE + offset] = value;
    }
    constexpr void body16(int offset, int value) { put16(RESOURCE_HEADER_SIZE + offset, value); }
    constexpr void body32(int offset, uint32_t value) {
        put32(RESOURCE_HEADER_SIZE + offset, value);
    }
    constexpr uint32_t add_string(const char* s) {
        const int offset = string_end;
        for (int i = 0; i < string_size(s); ++i) image[RESOURCE_HEADER_SIZE + string_end++] = s[i];
        return static_cast<uint32_t>(offset);
    }

    template <size_t N>
    constexpr void add_tree(const std::array<NodeRow, N>& rows) {
        body32(TREE_INDEX_START + STORED_TREE_ENTRY_SIZE * tree_count++,
               static_cast<uint32_t>(NODE_START + STORED_NODE_SIZE * node_count));
        for (const NodeRow& row : rows) add_node(row);
    }

    constexpr uint32_t spec_value(const Spec& spec) {
        switch (spec.kind) {
        case SpecKind::string: return add_string(spec.string);
        case SpecKind::text_record:
            return static_cast<uint32_t>(TEXT_INFO_START + STORED_TEXT_INFO_SIZE * spec.value);
        // The character itself in the lowest byte, then the terminating zeros.
        case SpecKind::character: return static_cast<uint32_t>(spec.value);
        case SpecKind::none: break;
        }
        return 0;
    }

    constexpr void add_node(const NodeRow& row) {
        const int at = NODE_START + STORED_NODE_SIZE * node_count++;
        namespace field = stored_node;
        body16(at + field::next, row.next);
        body16(at + field::first_child, row.first);
        body16(at + field::last_child, row.last);
        body8(at + field::type, row.type);
        body8(at + field::flags, row.flags);
        body8(at + field::colours, row.colours);
        body8(at + field::font, row.font);
        body8(at + field::border, row.border);
        body8(at + field::fill, row.fill);
        body32(at + field::spec, spec_value(row.spec));
        body16(at + field::x, row.x);
        body16(at + field::y, row.y);
        body16(at + field::w, row.w);
        body16(at + field::h, row.h);
    }
};

constexpr std::array<uint8_t, BUILTIN_RESOURCE_SIZE> assemble_image() {
    ImageWriter w;
    namespace header = stored_header;
    w.put16(header::body_size, BODY_SIZE);
    w.put16(header::text_info_start, TEXT_INFO_START);
    w.put16(header::node_start, NODE_START);
    w.put16(header::tree_index_start, TREE_INDEX_START);
    w.put16(header::text_info_count, TEXT_INFO_COUNT);
    w.put16(header::node_count, NODE_COUNT);
    w.put16(header::tree_count, TREE_COUNT);

    std::array<uint32_t, TEXT_INFO_COUNT> text{}, templ{};
    for (int i = 0; i < TEXT_INFO_COUNT; ++i) {
        text[i] = w.add_string(text_records[i].text);
        templ[i] = w.add_string(text_records[i].templ);
    }
    for (int i = 0; i < TEXT_INFO_COUNT; ++i) {
        const int at = TEXT_INFO_START + STORED_TEXT_INFO_SIZE * i;
        namespace field = stored_text_info;
        w.body32(at + field::text, text[i]);
        w.body32(at + field::templ, templ[i]);
        w.body16(at + field::validation, text_records[i].validation);
        w.body16(at + field::length, text_records[i].length);
    }
    w.add_tree(selector_tree_rows);
    w.add_tree(alert_tree_rows);
    w.add_tree(input_tree_rows);
    return w.image;
}

constexpr std::array<uint8_t, BUILTIN_RESOURCE_SIZE> pristine_image = assemble_image();

}   // namespace

const BuiltinResourceImage& builtin_resource_as_compiled() { return pristine_image; }
