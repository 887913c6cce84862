// The current resource: its stored header and body, and the in-memory records
// relocation builds from them (nodes and text records whose references point
// into the body). The stored bytes are never rewritten by relocation, so the
// built-in image can be installed again after a reset.
#include "resource/resource.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "tree/tree.h"
#include "device/file_io.h"
#include "device/files.h"

ResourceState* resource_state = nullptr;

namespace {

int16_t read_s16(const uint8_t* p) { return static_cast<int16_t>(read_le16(p)); }

ResourceHeader read_header(const uint8_t* p) {
    using namespace stored_header;
    ResourceHeader h;
    h.body_size = read_le16(p + body_size);
    h.text_info_start = read_le16(p + text_info_start);
    h.node_start = read_le16(p + node_start);
    h.tree_index_start = read_le16(p + tree_index_start);
    h.text_info_count = read_s16(p + text_info_count);
    h.node_count = read_s16(p + node_count);
    h.tree_count = read_s16(p + tree_count);
    return h;
}

// A count of 0 or less holds nothing.
size_t records_of(int16_t count) { return count > 0 ? static_cast<size_t>(count) : 0; }

bool area_inside(uint32_t start, size_t count, size_t record_size, uint32_t body_size) {
    return start <= body_size && count * record_size <= body_size - start;
}

// The string at offset, if it starts and ends (with its zero) inside the body.
char* string_at(uint8_t* body, uint32_t body_size, uint32_t offset) {
    if (offset >= body_size || !std::memchr(body + offset, 0, body_size - offset)) return nullptr;
    return reinterpret_cast<char*>(body + offset);
}

// Bytes that editing may write into a record's text buffer: its length, or
// without one a character for every placeholder of the template; either way
// at most the characters editing works with, and the terminating zero.
size_t edit_buffer_size(const TextFieldInfo& info) {
    constexpr size_t max_text = MAX_TEXT_LENGTH;
    if (info.length > 0) return std::min(static_cast<size_t>(info.length), max_text + 1);
    const size_t placeholders = static_cast<size_t>(
        std::count(info.templ, info.templ + strnlen(info.templ, max_text), '_'));
    return placeholders + 1;
}

// Index of the record of the given size that starts exactly at offset, or -1.
long record_at(uint32_t offset, uint32_t area_start, size_t count, size_t record_size) {
    if (offset < area_start || (offset - area_start) % record_size != 0) return -1;
    const size_t index = (offset - area_start) / record_size;
    return index < count ? static_cast<long>(index) : -1;
}

// A tree runs from its root to the first node carrying flag_last, and the
// tree walks know nothing of its size: every link must stay inside that run,
// and every chain of children must lead back to its parent without meeting a
// node twice (so each node has one parent and every walk ends).
bool tree_is_sound(const std::vector<ObjectNode>& nodes, size_t root) {
    size_t last = root;
    while (last < nodes.size() && !(nodes[last].flags & flag_last)) ++last;
    if (last == nodes.size()) return false;
    const ObjectNode* tree = &nodes[root];
    const int size = static_cast<int>(last - root + 1);
    auto inside = [size](int16_t link) { return link >= -1 && link < size; };
    for (int i = 0; i < size; ++i)
        if (!inside(tree[i].next) || !inside(tree[i].first_child) || !inside(tree[i].last_child))
            return false;

    std::vector<bool> seen(static_cast<size_t>(size), false);
    seen[0] = true;
    std::vector<int16_t> parents{0};
    while (!parents.empty()) {
        const int16_t p = parents.back();
        parents.pop_back();
        if (tree[p].first_child == -1) continue;
        for (int16_t c = tree[p].first_child; c != p; c = tree[c].next) {
            if (c < 0 || seen[static_cast<size_t>(c)]) return false;
            seen[static_cast<size_t>(c)] = true;
            parents.push_back(c);
        }
    }
    return true;
}

// Builds r's in-memory records from its stored header and body. Refuses
// (false, r untouched) any area, offset or link that reaches outside.
bool build_records(Resource& r) {
    const ResourceHeader& h = r.header;
    uint8_t* body = r.body;
    const size_t text_count = records_of(h.text_info_count);
    const size_t node_count = records_of(h.node_count);
    const size_t tree_count = records_of(h.tree_count);
    if (!area_inside(h.text_info_start, text_count, STORED_TEXT_INFO_SIZE, h.body_size) ||
        !area_inside(h.node_start, node_count, STORED_NODE_SIZE, h.body_size) ||
        !area_inside(h.tree_index_start, tree_count, STORED_TREE_ENTRY_SIZE, h.body_size))
        return false;

    std::vector<TextFieldInfo> text_infos(text_count);
    for (size_t i = 0; i < text_count; ++i) {
        const uint8_t* stored = body + h.text_info_start + STORED_TEXT_INFO_SIZE * i;
        TextFieldInfo& info = text_infos[i];
        info.text = string_at(body, h.body_size, read_le32(stored + stored_text_info::text));
        info.templ = string_at(body, h.body_size, read_le32(stored + stored_text_info::templ));
        if (!info.text || !info.templ) return false;
        info.validation = read_s16(stored + stored_text_info::validation);
        info.length = read_s16(stored + stored_text_info::length);
        const size_t text_offset =
            static_cast<size_t>(reinterpret_cast<uint8_t*>(info.text) - body);
        if (edit_buffer_size(info) > h.body_size - text_offset) return false;
        // Editing counts a field's placeholders again each time it becomes
        // active, and typing into a buffer that shares bytes with the template
        // adds to them; and a scrolling field edits as far as its length says:
        // a file's field keeps the buffer size checked here. (The built-in
        // input field is given the input dialog's own buffer and template,
        // which the template alone sizes.)
        if (!r.is_builtin) info.length = static_cast<int16_t>(edit_buffer_size(info));
    }

    std::vector<ObjectNode> nodes(node_count);
    for (size_t i = 0; i < node_count; ++i) {
        const uint8_t* stored = body + h.node_start + STORED_NODE_SIZE * i;
        ObjectNode& n = nodes[i];
        namespace field = stored_node;
        n.next = read_s16(stored + field::next);
        n.first_child = read_s16(stored + field::first_child);
        n.last_child = read_s16(stored + field::last_child);
        n.type = stored[field::type];
        n.flags = stored[field::flags];
        n.colours = stored[field::colours];
        n.font = stored[field::font];
        n.border = stored[field::border];
        n.fill = stored[field::fill];
        n.x = read_s16(stored + field::x);
        n.y = read_s16(stored + field::y);
        n.w = read_s16(stored + field::w);
        n.h = read_s16(stored + field::h);
        const uint32_t spec_offset = read_le32(stored + field::spec);
        if (n.type == type_formatted || n.type == type_edit || n.type == type_scroll_edit) {
            const long index =
                record_at(spec_offset, h.text_info_start, text_count, STORED_TEXT_INFO_SIZE);
            if (index < 0) return false;
            n.spec.field = &text_infos[static_cast<size_t>(index)];
        } else if (n.type > type_char_box) {
            n.spec.string = string_at(body, h.body_size, spec_offset);
            if (!n.spec.string) return false;
        } else {
            // Types up to 27 keep their four stored bytes (inline characters).
            std::memcpy(n.spec.chars, stored + field::spec, sizeof n.spec.chars);
        }
    }

    std::vector<ObjectNode*> trees(tree_count);
    for (size_t i = 0; i < tree_count; ++i) {
        const long root =
            record_at(read_le32(body + h.tree_index_start + STORED_TREE_ENTRY_SIZE * i),
                      h.node_start, node_count, STORED_NODE_SIZE);
        if (root < 0 || !tree_is_sound(nodes, static_cast<size_t>(root))) return false;
        trees[i] = &nodes[static_cast<size_t>(root)];
    }

    r.text_infos = std::move(text_infos);
    r.nodes = std::move(nodes);
    r.trees = std::move(trees);
    return true;
}

// Makes candidate the current resource once its records are built; the one
// it replaces is kept, as trees looked up from it may still be in use.
int install(Resource candidate) {
    std::swap(resource_state->current_resource, candidate);
    if (!relocate_resource()) {
        std::swap(resource_state->current_resource, candidate);
        return 0;
    }
    if (candidate.body) resource_state->retired_resources.push_back(std::move(candidate));
    return 1;
}

}   // namespace

int relocate_resource() {
    Resource& current = resource_state->current_resource;
    if (!current.body) return 0;
    Resource rebuilt;
    rebuilt.header = current.header;
    rebuilt.body = current.body;
    rebuilt.is_builtin = current.is_builtin;
    if (!build_records(rebuilt)) return 0;
    if (!current.nodes.empty() || !current.text_infos.empty()) {
        Resource old_records;
        std::swap(old_records.text_infos, current.text_infos);
        std::swap(old_records.nodes, current.nodes);
        resource_state->retired_resources.push_back(std::move(old_records));
    }
    current.text_infos = std::move(rebuilt.text_infos);
    current.nodes = std::move(rebuilt.nodes);
    current.trees = std::move(rebuilt.trees);
    return 1;
}

int use_builtin_resource(uint8_t* image) {
    Resource candidate;
    candidate.header = read_header(image);
    candidate.body = image + RESOURCE_HEADER_SIZE;
    candidate.is_builtin = 1;
    return install(std::move(candidate));
}

int load_resource_file(const char* path) {
    Result<File> opened = open_for_reading(path, LARGEST_RESOURCE_FILE);
    if (!opened) {
        if (resource_state->open_failure_handler) resource_state->open_failure_handler(path);
        return 0;
    }
    File file = std::move(opened).value();
    uint8_t stored_header[RESOURCE_HEADER_SIZE];
    if (std::fread(stored_header, 1, sizeof stored_header, file.get()) != sizeof stored_header)
        return 0;
    Resource candidate;
    candidate.header = read_header(stored_header);
    candidate.owned_body.reset(new (std::nothrow) uint8_t[candidate.header.body_size]);
    if (!candidate.owned_body) return 0;
    candidate.body = candidate.owned_body.get();
    if (std::fread(candidate.body, 1, candidate.header.body_size, file.get()) !=
        candidate.header.body_size)
        return 0;
    file.reset();
    return install(std::move(candidate));
}

int get_resource_address(int kind, int index, void* out) {
    Resource& current = resource_state->current_resource;
    if (index < 0) return 0;
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
    case RES_TREE:
        if (i >= current.trees.size()) return 0;
        *static_cast<ObjectNode**>(out) = current.trees[i];
        return 1;
    case RES_NODE:
        if (i >= current.nodes.size()) return 0;
        *static_cast<ObjectNode*>(out) = current.nodes[i];
        return 1;
    case RES_TEXT_INFO:
        if (i >= current.text_infos.size()) return 0;
        *static_cast<TextFieldInfo*>(out) = current.text_infos[i];
        return 1;
    default: return 0;
    }
}

void free_resource() {
    Resource& current = resource_state->current_resource;
    if (!current.body || current.is_builtin) return;
    current = Resource{};
}

void set_resource_open_failure_handler(ResourceOpenFailureHandler handler) {
    resource_state->open_failure_handler = handler;
}

Resources::Resources() {
    assert(resource_state == nullptr && "a second Resources while one lives");
    resource_state = &state_;
}

Resources::~Resources() { resource_state = nullptr; }
