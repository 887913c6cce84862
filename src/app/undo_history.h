// The undo history of the picture: the whole picture as it stood before each
// stamp, with where the last stamp then stood, taken back one step at a time
// and put forward again, and which of those pictures is the one its file
// holds, so that the changed flag follows the pixels through undo and redo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/layout.h"
#include "device/files.h"

struct Picture;

// The steps kept: the oldest goes first when either limit would be passed.
constexpr size_t UNDO_MOST_STEPS = 64;
constexpr size_t UNDO_MOST_BYTES = size_t{16} << 20;
// One step holds the whole picture: simpler than the area a stamp covered,
// whatever the stamp draws, and 64 steps take 4 MB.
constexpr size_t UNDO_STEP_BYTES = size_t{PICTURE_WIDTH} * PICTURE_HEIGHT;
static_assert(UNDO_MOST_STEPS * UNDO_STEP_BYTES <= UNDO_MOST_BYTES);

// Where a stamp put the top left of the caption's first cell.
struct StampPlace {
    int16_t x = 0, y = 0;
};
// Where the last stamp the picture holds went: none before the first, nor
// once every stamp is undone. An undone stamp is not where the last one went.
using LastStamp = std::optional<StampPlace>;

class UndoHistory {
public:
    using Allocate = void* (*)(size_t bytes);

    // Before a stamp: keeps the picture and the last stamp's place as they
    // are and drops whatever could be redone. Without memory for the step
    // the history is emptied, so that an undo never skips the stamp it could
    // not keep; returns false then.
    bool record(const Picture& picture, const LastStamp& last, Allocate allocate);
    // The picture and the last stamp's place as they were before the last
    // stamp kept, or again after the last one undone; false, changing
    // nothing, when there is none. The picture's changed flag says whether it
    // differs from its file.
    bool undo(Picture& picture, LastStamp& last);
    bool redo(Picture& picture, LastStamp& last);
    // After a save the picture as it is now is its file's.
    void mark_saved();
    // A picture loaded: nothing to undo or redo.
    void forget();

    size_t undo_steps() const { return undos.size(); }
    size_t redo_steps() const { return redos.size(); }

private:
    // The pictures are told apart by a number given to each as it is made.
    struct Step {
        std::unique_ptr<uint8_t, FreeMemory> pixels;
        LastStamp last;
        uint32_t state = 0;
    };
    static void swap_with(Picture& picture, LastStamp& last, Step& step, uint32_t& now);

    std::deque<Step> undos;
    std::vector<Step> redos;
    uint32_t current = 1, next = 2;
    // The picture the file holds; 0 while no kept picture is known to be it.
    uint32_t saved = 0;
};
