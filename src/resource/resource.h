// Resources: object trees, their text records and strings in one block whose
// references are stored as offsets from the start of the body. Installing a
// resource builds in-memory trees from the stored nodes (references here are
// 64 bits wide, the stored ones 32); strings stay in the body, which remains
// writable because dialogs use its placeholder strings as buffers.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tree/tree.h"

// The 14-byte header of the stored form, little-endian.
struct ResourceHeader {
    uint16_t body_size = 0;
    uint16_t text_info_start = 0;
    uint16_t node_start = 0;
    uint16_t tree_index_start = 0;
    int16_t text_info_count = 0;
    int16_t node_count = 0;
    int16_t tree_count = 0;
    bool operator==(const ResourceHeader&) const = default;
};
constexpr int RESOURCE_HEADER_SIZE = 14;
// A resource file holds the header and a body of at most 65535 bytes (its
// size is a 16-bit word); a larger file is not one.
constexpr size_t LARGEST_RESOURCE_FILE = RESOURCE_HEADER_SIZE + UINT16_MAX;
constexpr int STORED_NODE_SIZE = 24;
constexpr int STORED_TEXT_INFO_SIZE = 12;
constexpr int STORED_TREE_ENTRY_SIZE = 4;   // the body offset of the tree's root node

// Byte offsets of the fields of the stored header, node and text record,
// shared by the loader and the writer of the built-in image. Words are 16
// bits, the object spec and the text record's two offsets 32.
namespace stored_header {
constexpr int body_size = 0, text_info_start = 2, node_start = 4, tree_index_start = 6,
              text_info_count = 8, node_count = 10, tree_count = 12;
}
namespace stored_node {
constexpr int next = 0, first_child = 2, last_child = 4, type = 6, flags = 7, colours = 8, font = 9,
              border = 10, fill = 11, spec = 12, x = 16, y = 18, w = 20, h = 22;
}
namespace stored_text_info {
constexpr int text = 0, templ = 4, validation = 8, length = 10;
}

constexpr int RES_TREE = 0, RES_NODE = 1, RES_TEXT_INFO = 2;

// The compiled-in resource: file selector, alert and input trees. The
// Resources hold a writable copy (builtin_resource): its placeholder strings
// are the dialogs' text buffers.
constexpr size_t BUILTIN_RESOURCE_SIZE = 2556;
using BuiltinResourceImage = std::array<uint8_t, BUILTIN_RESOURCE_SIZE>;
// The image's bytes as compiled.
const BuiltinResourceImage& builtin_resource_as_compiled();
constexpr int TREE_FILE_SELECTOR = 0, TREE_ALERT = 1, TREE_INPUT = 2;

// Called with the path of a resource file that cannot be opened. Start-up
// points it at an alert; none is called while it is null.
using ResourceOpenFailureHandler = void (*)(const char* path);

// One installed resource. The vectors' element addresses are what trees and
// node specs refer to, so a Resource may be moved but its vectors never grown.
struct Resource {
    ResourceHeader header;
    uint8_t* body = nullptr;   // none: no resource installed
    int is_builtin = 0;
    std::unique_ptr<uint8_t[]> owned_body;   // a body read from a file
    std::vector<TextFieldInfo> text_infos;
    std::vector<ObjectNode> nodes;
    std::vector<ObjectNode*> trees;
};

// The resource layer's state, every member at its start value. A Resources
// holds the one ResourceState and points resource_state at it while it
// lives.
struct ResourceState {
    Resource current_resource;
    // Resources (or record sets) replaced while callers may still hold
    // trees that point into them; released only when their owner goes.
    std::vector<Resource> retired_resources;
    ResourceOpenFailureHandler open_failure_handler = nullptr;
    // The built-in image, which use_builtin_resource is given at start-up.
    BuiltinResourceImage builtin_resource = builtin_resource_as_compiled();
    // The three trees, looked up once by start-up.
    ObjectNode* selector_tree = nullptr;
    ObjectNode* alert_tree = nullptr;
    ObjectNode* input_tree = nullptr;
};
// The state of the living Resources; null while none lives.
extern ResourceState* resource_state;

// Installs an image (header, then body_size bytes of body) compiled into the
// program. Returns 1, or 0 with nothing installed when its areas, offsets,
// tree links or text buffers (as far as editing writes) reach outside the body.
int use_builtin_resource(uint8_t* image);
// Reads and installs a resource file. Returns 1, or 0 with nothing installed
// when the file is short or malformed, or its body cannot be allocated. A file
// that cannot be opened (or is not a regular file, or is larger than
// LARGEST_RESOURCE_FILE) is handed to the open-failure handler first.
int load_resource_file(const char* path);
void set_resource_open_failure_handler(ResourceOpenFailureHandler handler);
// kind RES_TREE: *(ObjectNode**)out = the tree's root; RES_NODE: copies the
// node into *(ObjectNode*)out; RES_TEXT_INFO: copies into *(TextFieldInfo*)out.
// Returns 1, or 0 with nothing written for a bad kind or index.
int get_resource_address(int kind, int index, void* out);
// Releases the current resource if it was read from a file (trees looked up
// from it are then gone); the built-in one stays.
void free_resource();
// Builds the in-memory records of the current resource from its stored bytes,
// which it leaves as they are. Returns 1, or 0 when there is no current
// resource or its stored form reaches outside the body.
int relocate_resource();

// The owner of the resource layer's state (ResourceState), which it points
// resource_state at while it lives: made, there is no current resource and
// the built-in image holds its bytes as compiled; gone, everything read is
// released. The program keeps one from start-up to shut-down; each test
// makes a fresh one. Making a second while one lives is a programmer's
// error, stopped at once.
class Resources {
public:
    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

private:
    ResourceState state_;
};
