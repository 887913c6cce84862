// An owner of a layer's state made in storage filled with a byte pattern
// first: a member its state struct leaves without a start value shows the
// pattern instead of passing for one by luck (zeroed memory, or what the
// last owner left in the same place).
#pragma once
#include <cstring>
#include <new>

template <class Owner>
class Scribbled {
public:
    Scribbled() {
        std::memset(storage, PATTERN, sizeof storage);
        owner = new (storage) Owner;
    }
    ~Scribbled() { owner->~Owner(); }
    Scribbled(const Scribbled&) = delete;
    Scribbled& operator=(const Scribbled&) = delete;

private:
    static constexpr int PATTERN = 0xA5;
    alignas(Owner) unsigned char storage[sizeof(Owner)];
    Owner* owner;
};
