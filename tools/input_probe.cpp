// Measures the input layer on the real devices (run it under X):
//   input_probe editor SECONDS   the editor's wait (key, press, 4 ms) over and over
//   input_probe dialog SECONDS   a dialog's loop, one poll after another
//   input_probe clicks SECONDS   prints every button change the polls see
// At the end it prints the processor time of each thread of the process
// over the run, from /proc/self/task/*/schedstat.
#include <allegro.h>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/workstation.h"
#include "device/device.h"
#include "dialog/events.h"
#include "dialog/frame.h"
#include "input/input.h"

namespace {

// One snapshot of a thread: its name from comm and its cumulative time on a processor in
// nanoseconds.
struct ThreadTime {
    std::string name;
    long long nanoseconds = 0;
};

// Returns the first line of the file, at most 255 characters, without its newline; a missing,
// unreadable or empty file gives an empty string, which atoll later turns into 0.
std::string read_line(const std::string& path) {
    char buffer[256] = {};
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        if (!std::fgets(buffer, sizeof buffer, f)) buffer[0] = '\0';
        std::fclose(f);
    }
    // strcspn stops at the newline or at the terminating zero, so a line without a newline is left
    // whole.
    buffer[std::strcspn(buffer, "\n")] = '\0';
    return buffer;
}

// One entry per directory under /proc/self/task, keyed by thread id; if the directory cannot be
// opened the map is empty and the report shows a process total of 0.
std::map<int, ThreadTime> thread_times() {
    std::map<int, ThreadTime> times;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return times;
    while (dirent* entry = readdir(dir)) {
        // Skips "." and "..".
        if (entry->d_name[0] == '.') continue;
        std::string task = std::string("/proc/self/task/") + entry->d_name;
        ThreadTime& t = times[std::atoi(entry->d_name)];
        t.name = read_line(task + "/comm");
        // The first number in schedstat is the time spent running in nanoseconds; atoll stops at
        // the following space, so only that field is taken.
        t.nanoseconds = std::atoll(read_line(task + "/schedstat").c_str());
    }
    closedir(dir);
    return times;
}

// A thread missing from the earlier snapshot counts from zero, and a thread gone by the later one
// is not listed at all. Example: 50 ms used over 10 s gives 100 * 5e7 / 1e9 / 10 = 0.5% of one
// core.
void report(const std::map<int, ThreadTime>& before, const std::map<int, ThreadTime>& after,
            double seconds) {
    // On Linux the main thread's id equals the process id.
    const int main_thread = getpid();
    long long total = 0;
    for (const auto& [tid, t] : after) {
        auto b = before.find(tid);
        long long used = t.nanoseconds - (b == before.end() ? 0 : b->second.nanoseconds);
        total += used;
        std::printf("thread %d %-16s %s %8.3f ms  %6.3f%% of one core\n", tid, t.name.c_str(),
                    tid == main_thread ? "(main)" : "      ", used / 1e6,
                    100.0 * used / 1e9 / seconds);
    }
    std::printf("process %8.3f ms  %6.3f%% of one core over %.1f s\n", total / 1e6,
                100.0 * total / 1e9 / seconds, seconds);
}

}   // namespace

int main(int argc, char** argv) {
    // Any mode other than "editor" runs the poll loop; "clicks" also prints what each poll sees.
    const char* mode = argc > 1 ? argv[1] : "editor";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    const Workstation workstation;
    const Dialogs dialogs;
    // A non-null return is the text of the failure.
    if (const char* failure = device::start(tick_routine)) {
        std::fprintf(stderr, "input_probe: %s\n", failure);
        return 1;
    }
    open_display(-1, 1);
    if (!display_is_open()) {
        std::fprintf(stderr, "input_probe: no 8-bit graphics mode\n");
        return 1;
    }
    gfx->cursor_sprite = create_bitmap(16, 16);
    apply_cursor_shape(builtin_cursor_shapes[CURSOR_ARROW]);

    // Taken after setup, so the time spent starting the devices and the display is not counted.
    auto before = thread_times();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long passes = 0, presses = 0, keys = 0;
    MessageBuffer message{};
    int16_t x, y, buttons, shift, key, count;

    while (std::chrono::steady_clock::now() < end) {
        if (std::strcmp(mode, "editor") == 0) {
            // The wait ends on a key, a button or the 4 ms timer; the result bits say which, and
            // one pass can count both a press and a key.
            int result =
                wait_events(EV_KEYBOARD | EV_BUTTON | EV_TIMER, 1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, message, 4, 0, &x, &y, &buttons, &shift, &key, &count);
            if (result & EV_BUTTON) ++presses;
            if (result & EV_KEYBOARD) ++keys;
        } else {
            // Each pass polls exactly once, with no sleep in between.
            poll_input();
            int16_t events = input_state->events;
            if (events & (POLL_LEFT_DOWN | POLL_RIGHT_DOWN)) ++presses;
            if (events & POLL_KEY) ++keys;
            if (std::strcmp(mode, "clicks") == 0 &&
                (events & (POLL_LEFT_DOWN | POLL_LEFT_UP | POLL_RIGHT_DOWN | POLL_RIGHT_UP))) {
                std::printf("tick %d buttons %d events 0x%02x\n", input_state->ticks,
                            input_state->buttons, events);
                // Flushed at once so that each change shows up immediately even when the output is
                // piped.
                std::fflush(stdout);
            }
        }
        ++passes;
    }

    auto after = thread_times();
    // The run is timed as it actually went, because the last wait can end after the deadline.
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %ld passes, %ld presses, %ld keys, %d ticks\n", mode, passes, presses, keys,
                tick_count());
    report(before, after, elapsed);
    allegro_exit();
    return 0;
}
