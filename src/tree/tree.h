// Object trees: flat arrays of ObjectNode in which object 0 is the root and
// the links are 16-bit indices; the type codes and flag bits the system acts
// on; and the three walks everything else uses (absolute position, hit test,
// hit test in screen coordinates).
#pragma once
#include <cstdint>

// Drawing and editing work on texts and templates of at most this many
// characters; longer ones are cut to it.
constexpr int MAX_TEXT_LENGTH = 255;

// An edit field or formatted text: the text in a buffer owned by whoever set
// the field up, and its display template ('_' is one placeholder).
struct TextFieldInfo {
    char* text = nullptr;
    char* templ = nullptr;    // `template` in the stored form
    int16_t validation = 0;   // '9' digits, 'A' hex digits, else anything
    int16_t length = 0;       // size of the text buffer in bytes
};

// What an object shows, by its type. The stored form holds 4 bytes here: an
// offset for types above 27, the characters themselves for type 27.
union ObjectSpec {
    char* string;           // types 28 and 32 (and any code above 31)
    TextFieldInfo* field;   // types 29, 30, 31
    char chars[4];          // type 27: up to three characters, then 0
};

struct ObjectNode {
    int16_t next = -1;   // next sibling; the last child holds its parent
    int16_t first_child = -1;
    int16_t last_child = -1;
    uint8_t type = 0;
    uint8_t flags = 0;
    uint8_t colours = 0;   // low nibble text colour, high nibble frame colour
    uint8_t font = 0;
    uint8_t border = 0;   // 1: frame on the object's own edge; 0xFF in the root widens hits
    uint8_t fill = 0;
    ObjectSpec spec{};
    int16_t x = 0, y = 0, w = 0, h = 0;
};

constexpr uint8_t type_box = 20;   // any code without a meaning of its own
constexpr uint8_t type_open_box = 25;
constexpr uint8_t type_char_box = 27;
constexpr uint8_t type_string = 28;
constexpr uint8_t type_formatted = 29;
constexpr uint8_t type_edit = 30;
constexpr uint8_t type_scroll_edit = 31;
constexpr uint8_t type_string_alt = 32;   // drawn exactly as type_string

constexpr uint8_t flag_default = 0x01, flag_exit = 0x02, flag_check_mark = 0x04, flag_last = 0x08,
                  flag_hidden = 0x10, flag_selected = 0x20, flag_disabled = 0x40,
                  flag_framed = 0x80;

inline void set_flag(ObjectNode& o, uint8_t flag, bool on) {
    if (on)
        o.flags |= flag;
    else
        o.flags &= static_cast<uint8_t>(~flag);
}

inline bool is_edit_field(const ObjectNode& o) {
    return o.type == type_edit || o.type == type_scroll_edit;
}

// Number of objects in the array: up to and including the first one that
// carries flag_last. Every walk checks the links it follows against it.
int16_t tree_size(const ObjectNode* tree);

// A walk over a tree that may come from a file: every link is checked
// against the array size before it is followed, and at most as many objects
// are visited as the array holds (each object of a sound tree is visited at
// most once), so that a damaged tree can neither send a walk outside the
// array nor keep it going round a cycle.
struct TreeWalk {
    const ObjectNode* tree;
    int size;
    int visits_left;

    explicit TreeWalk(const ObjectNode* walked)
        : tree(walked), size(tree_size(walked)), visits_left(size) {}
    bool holds(int index) const { return index >= 0 && index < size; }
    bool visit() { return visits_left-- > 0; }
};

// Returns 1 and writes the absolute position when the object is reached
// from the root, 0 (outputs untouched) otherwise.
int object_offset(const ObjectNode* tree, int16_t index, int16_t* out_x, int16_t* out_y);
// (x, y) relative to object *index; *index becomes the deepest object holding
// the point, or -1.
void hit_test(const ObjectNode* tree, int16_t* index, int16_t x, int16_t y);
// Screen coordinates; the deepest object under the point within start's subtree, or -1.
int16_t find_object(const ObjectNode* tree, int16_t start, int16_t depth, int16_t x, int16_t y);
