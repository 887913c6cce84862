// Resources: object trees, their text records and strings in one block whose
// references are stored as offsets from the start of the body. Installing a
// resource builds in-memory trees from the stored nodes (references here are
// 64 bits wide, the stored ones 32); strings stay in the body, which remains
// writable because dialogs use its placeholder strings as buffers.
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjectNode;
struct TextFieldInfo;

// The 14-byte header of the stored form, little-endian.
struct ResourceHeader {
    uint16_t body_size = 0;
    uint16_t text_info_start = 0;
    uint16_t node_start = 0;
    uint16_t tree_index_start = 0;
    int16_t text_info_count = 0;
    int16_t node_count = 0;
    int16_t tree_count = 0;
};
constexpr int RESOURCE_HEADER_SIZE = 14;
constexpr int STORED_NODE_SIZE = 24;
constexpr int STORED_TEXT_INFO_SIZE = 12;

constexpr int RES_TREE = 0, RES_NODE = 1, RES_TEXT_INFO = 2;

// The compiled-in resource: file selector, alert and input trees.
constexpr size_t BUILTIN_RESOURCE_SIZE = 2556;
extern uint8_t builtin_resource[BUILTIN_RESOURCE_SIZE];
constexpr int TREE_FILE_SELECTOR = 0, TREE_ALERT = 1, TREE_INPUT = 2;

// The three trees, looked up once by start-up.
extern ObjectNode* selector_tree;
extern ObjectNode* alert_tree;
extern ObjectNode* input_tree;

int use_builtin_resource(uint8_t* image);
int load_resource_file(const char* path);
// kind RES_TREE: *(ObjectNode**)out = the tree's root; RES_NODE: copies the
// node into *(ObjectNode*)out; RES_TEXT_INFO: copies into *(TextFieldInfo*)out.
// Returns 1, or 0 with nothing written for a bad kind or index.
int get_resource_address(int kind, int index, void* out);
void free_resource();
int relocate_resource();

// Tests: no current resource; the built-in image back to its pristine bytes.
void reset_resource();
