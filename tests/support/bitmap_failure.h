// Makes Allegro's create_bitmap fail while an instance lives, after letting a
// given number of calls through: the system driver is swapped for a copy
// whose bitmap hook refuses. For testing what code does without memory.
#pragma once

class BitmapFailure {
public:
    explicit BitmapFailure(int successes_first = 0);
    ~BitmapFailure();
    BitmapFailure(const BitmapFailure&) = delete;
    BitmapFailure& operator=(const BitmapFailure&) = delete;

    int refused() const;   // calls refused so far
};
