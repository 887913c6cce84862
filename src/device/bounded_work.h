// Work that may run too long, done in a child process that the caller can
// give up at a deadline or at the user's word. Making a font is such work:
// FreeType has no way to stop a hinting loop inside one glyph, which can
// take seconds at a large size, and a thread stuck there could not be
// stopped. The child is killed when it is given up, and its failure, even
// a crash, is the caller's Problem, never the caller's end.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/problem.h"

// The reasons a Problem of run_bounded gives when the work was given up.
constexpr const char* WORK_TOO_LONG = "it took too long";
constexpr const char* WORK_CANCELLED = "cancelled";

using WorkBytes = std::vector<uint8_t>;

struct WorkBound {
    std::chrono::steady_clock::time_point deadline;
    // Asked about every POLL_STEP while the work runs (to see the user's
    // Escape); none for work that only the deadline ends.
    std::function<bool()> cancelled;
};

// What work returns, computed in a child process: the bytes, or the work's
// own Problem; else a Problem with WORK_TOO_LONG or WORK_CANCELLED, or the
// reason the child ended without a result.
Result<WorkBytes> run_bounded(const std::function<Result<WorkBytes>()>& work,
                              const WorkBound& bound);
