// What every fuzz target shares: the headless start (Allegro without
// drivers, the 640x480 memory screen, the built-in resource and fonts) with
// all state put back before each input, the layout of an input (a key and
// pointer script, then the data), memory files for loaders that take a path,
// and checks that end the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz_device.h"

// The state start-up leaves: display open, built-in resource installed with
// its three trees looked up, fonts 0 to 2 listed with font 0 selected, no
// dialog open, no menu bar, the selector's history at its start.
void fuzz_begin();

// Reads an input front to back; past its end every read gives zeros or empty.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : bytes_(data, size) {}
    uint8_t byte();
    uint16_t word();                               // little-endian
    std::span<const uint8_t> take(size_t count);   // at most what is left
    // Up to the next zero byte (which is skipped) or the end.
    std::string string();
    // A script: its length as a word, then its bytes.
    std::span<const uint8_t> script() { return take(word()); }
    std::span<const uint8_t> rest() { return take(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

private:
    std::span<const uint8_t> bytes_;
};

// Writes the script-then-data layout FuzzInput reads.
std::string with_script(const fuzz_device::ScriptWriter& script, const std::string& data);

// Bytes behind a path: a memory file, named through /proc/self/fd.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const uint8_t> bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    const char* path() const { return path_.c_str(); }

private:
    int fd_ = -1;
    std::string path_;
};

// Empties the save stack and removes the menu bar.
void abandon_dialogs();

// Runs a modal call with the script; false when the script ran out before
// the call returned (its dialog is then abandoned: the save stack is
// emptied and the menu bar removed, so the next call starts clean).
template <class Call>
bool scripted(std::span<const uint8_t> script, Call call) {
    fuzz_device::run_script(script);
    try {
        call();
        return true;
    } catch (const fuzz_device::ScriptEnded&) {
        abandon_dialogs();
        return false;
    }
}

// A property the code must keep: reported and the run aborted otherwise,
// in the plain build as in the sanitizer one.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
