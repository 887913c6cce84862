/*
 * Runs work in a forked child and brings its result back through a close-on-exec pipe. The child
 * encodes a WorkBytes value or a Problem behind a tag byte, writes it whole and ends with _exit.
 * The parent reads the pipe in slices of at most POLL_STEP, asking before each wait whether to
 * cancel and whether the deadline has passed; on either it kills and reaps the child. When the
 * pipe reaches end-of-file, the child is reaped first, so that a crash is reported by its signal,
 * and the bytes are decoded after that.
 */
#include "device/bounded_work.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// How often the caller is asked whether to give up while the work runs.
constexpr std::chrono::milliseconds POLL_STEP{20};
// The child's answer: a tag byte, then the bytes, or the Problem's three
// texts and its error number in decimal, each ended by a NUL.
constexpr uint8_t VALUE_TAG = 'v', PROBLEM_TAG = 'p';

// Loops over short writes and retries on EINTR; false on an error or a write of nothing.
bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the child: the work, its answer down the pipe, and an end that runs no
// handler of the parent's (no atexit, no stdio flush of the parent's buffers).
[[noreturn]] void answer(int fd, const std::function<Result<WorkBytes>()>& work) {
    Result<WorkBytes> done = work();
    WorkBytes message;
    if (done) {
        message.push_back(VALUE_TAG);
        message.insert(message.end(), done->begin(), done->end());
    } else {
        message.push_back(PROBLEM_TAG);
        const Problem& problem = done.problem();
        const std::string code = std::to_string(problem.code.value());
        for (const std::string* text : {&problem.what, &problem.file, &problem.why, &code}) {
            message.insert(message.end(), text->begin(), text->end());
            message.push_back(0);
        }
    }
    _exit(write_all(fd, message.data(), message.size()) ? 0 : 1);
}

// A Problem message is parsed as four NUL-ended texts from index 1; for example "p", then
// "x\0/f\0gone\02\0", gives what "x", file "/f", why "gone" and code 2. An empty message, an
// unknown tag or fewer than four texts means the child said nothing usable.
Result<WorkBytes> read_answer(const WorkBytes& message) {
    if (!message.empty() && message[0] == VALUE_TAG)
        return WorkBytes(message.begin() + 1, message.end());
    std::array<std::string, 4> texts;
    size_t at = 1, filled = 0;
    for (; filled < texts.size() && at < message.size(); ++filled) {
        const auto end = std::find(message.begin() + static_cast<long>(at), message.end(), 0);
        texts[filled].assign(message.begin() + static_cast<long>(at), end);
        at = static_cast<size_t>(end - message.begin()) + 1;
    }
    if (message.empty() || message[0] != PROBLEM_TAG || filled != texts.size())
        return Problem{"", "", "the work gave no answer"};
    int code = 0;
    // A code that does not parse leaves 0, which becomes an empty error_code.
    std::from_chars(texts[3].data(), texts[3].data() + texts[3].size(), code);
    return Problem{texts[0], texts[1], texts[2],
                   code ? system_error_code(code) : std::error_code{}};
}

// Waits for the child to end; a Problem when it ended without answering.
Result<void> reap(pid_t child) {
    // Retries waitpid on EINTR. Only an end by a signal, such as a crash, is a Problem; the exit
    // status is not looked at.
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return system_problem("", "", errno);
    if (WIFSIGNALED(status))
        return Problem{"", "", std::string("the work ended on ") + strsignal(WTERMSIG(status))};
    return {};
}

Problem given_up(pid_t child, const char* why) {
    // Killed and then reaped, so no zombie is left; the reaping's outcome is dropped because the
    // reason given is why.
    kill(child, SIGKILL);
    [[maybe_unused]] const Result<void> reaped = reap(child);
    return Problem{"", "", why};
}

}   // namespace

Result<WorkBytes> run_bounded(const std::function<Result<WorkBytes>()>& work,
                              const WorkBound& bound) {
    std::array<int, 2> pipe_ends{};
    if (pipe2(pipe_ends.data(), O_CLOEXEC) != 0) return system_problem("", "", errno);
    const pid_t child = fork();
    if (child < 0) {
        // Saved before close can change errno.
        const int error = errno;
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return system_problem("", "", error);
    }
    if (child == 0) {
        close(pipe_ends[0]);
        // answer never returns, so the child never runs the parent's loop.
        answer(pipe_ends[1], work);
    }
    // Without closing the parent's copy of the write end, read would never see end-of-file after
    // the child ends.
    close(pipe_ends[1]);
    const int from_child = pipe_ends[0];
    WorkBytes message;
    std::array<uint8_t, 64 * 1024> chunk{};
    for (;;) {
        if (bound.cancelled && bound.cancelled()) {
            close(from_child);
            return given_up(child, WORK_CANCELLED);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            bound.deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            close(from_child);
            return given_up(child, WORK_TOO_LONG);
        }
        pollfd ready{from_child, POLLIN, 0};
        // Waits at most min(left, 20 ms): with 35 ms left, 20 ms and then 15. A time-out or a poll
        // error loops back to check cancel and the deadline again.
        if (poll(&ready, 1, static_cast<int>(std::min(left, POLL_STEP).count())) <= 0) continue;
        const ssize_t got = read(from_child, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        // 0 means the child closed its end, normally by ending; a read error also stops reading.
        if (got <= 0) break;
        message.insert(message.end(), chunk.begin(), chunk.begin() + got);
    }
    close(from_child);
    if (Result<void> ended = reap(child); !ended) return std::move(ended).problem();
    return read_answer(message);
}
