/*
 * Makes Allegro's bitmap creation fail on demand by installing a copy of the system driver whose
 * create_bitmap hook refuses once a set number of calls has passed, counting each refusal; the
 * destructor puts the real driver back.
 */
#include "support/bitmap_failure.h"

#include <allegro.h>

namespace {

SYSTEM_DRIVER* real_driver = nullptr;
SYSTEM_DRIVER failing_driver;
int successes_left = 0;
int refusals = 0;

BITMAP* refuse_bitmap(int depth, int width, int height) {
    if (successes_left == 0) {
        ++refusals;
        return nullptr;
    }
    --successes_left;
    // The real driver goes back in for the one allowed call, so create_bitmap_ex does not reach
    // this hook again, and the copy is reinstalled after it.
    system_driver = real_driver;
    BITMAP* bmp = create_bitmap_ex(depth, width, height);
    system_driver = &failing_driver;
    return bmp;
}

}   // namespace

BitmapFailure::BitmapFailure(int successes_first) {
    real_driver = system_driver;
    failing_driver = *system_driver;
    failing_driver.create_bitmap = refuse_bitmap;
    successes_left = successes_first;
    refusals = 0;
    system_driver = &failing_driver;
}

BitmapFailure::~BitmapFailure() { system_driver = real_driver; }

int BitmapFailure::refused() const { return refusals; }
