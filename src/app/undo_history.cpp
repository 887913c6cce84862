#include "app/undo_history.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/pcx.h"

static_assert(sizeof(Picture::pixels) == UNDO_STEP_BYTES);

bool UndoHistory::record(const Picture& picture, const LastStamp& last, Allocate allocate) {
    // A picture without changes is its file's: undoing back to it leaves it so.
    if (!picture.changed) saved = current;
    redos.clear();
    Step step{
        std::unique_ptr<uint8_t, FreeMemory>(static_cast<uint8_t*>(allocate(UNDO_STEP_BYTES))),
        last, current};
    current = next++;
    if (!step.pixels) {
        undos.clear();
        return false;
    }
    std::memcpy(step.pixels.get(), picture.pixels.data(), UNDO_STEP_BYTES);
    undos.push_back(std::move(step));
    while (undos.size() > UNDO_MOST_STEPS || undos.size() * UNDO_STEP_BYTES > UNDO_MOST_BYTES)
        undos.pop_front();
    return true;
}

// The step's picture and the current one change places, as their last
// stamps and numbers do, so that undo and redo need no memory of their own.
void UndoHistory::swap_with(Picture& picture, LastStamp& last, Step& step, uint32_t& now) {
    std::swap_ranges(picture.pixels.begin(), picture.pixels.end(), step.pixels.get());
    std::swap(step.last, last);
    std::swap(step.state, now);
}

bool UndoHistory::undo(Picture& picture, LastStamp& last) {
    if (undos.empty()) return false;
    Step step = std::move(undos.back());
    undos.pop_back();
    swap_with(picture, last, step, current);
    redos.push_back(std::move(step));
    picture.changed = current != saved;
    return true;
}

bool UndoHistory::redo(Picture& picture, LastStamp& last) {
    if (redos.empty()) return false;
    Step step = std::move(redos.back());
    redos.pop_back();
    swap_with(picture, last, step, current);
    undos.push_back(std::move(step));
    picture.changed = current != saved;
    return true;
}

void UndoHistory::mark_saved() { saved = current; }

void UndoHistory::forget() {
    undos.clear();
    redos.clear();
    current = next++;
    saved = 0;
}
