// Work in a child process: its answer comes back, whether bytes or a
// Problem; work that runs past the deadline or that the caller cancels is
// given up at once, and a child that dies is a Problem, not the caller's end.
#include "device/bounded_work.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

WorkBound within(std::chrono::milliseconds time, std::function<bool()> cancelled = {}) {
    return {Clock::now() + time, std::move(cancelled)};
}

Result<WorkBytes> forever() {
    for (;;) pause();
}

TEST(BoundedWork, AnswersComeBackAndWorkPastItsBoundIsGivenUp) {
    const WorkBytes large(200 * 1024, 7);   // more than a pipe holds at once
    const Result<WorkBytes> value =
        run_bounded([&] { return Result<WorkBytes>(large); }, within(10s));
    ASSERT_TRUE(value) << value.problem().message();
    EXPECT_EQ(*value, large);
    const Result<WorkBytes> empty =
        run_bounded([] { return Result<WorkBytes>(WorkBytes{}); }, within(10s));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    struct Case {
        const char* name;
        std::function<Result<WorkBytes>()> work;
        WorkBound bound;
        std::string message;
        int code = 0;   // the Problem's error number, 0 for none
    };
    int asked = 0;
    const Case cases[] = {
        {"the work's own Problem",
         [] {
             return Result<WorkBytes>(Problem{"cannot make", "f.ttf", "no glyphs"});
         },
         within(10s), "cannot make f.ttf: no glyphs"},
        {"the work's Problem with the system's error",
         [] { return Result<WorkBytes>(system_problem("cannot open", "f.ttf", ENOENT)); },
         within(10s), std::string("cannot open f.ttf: ") + std::strerror(ENOENT), ENOENT},
        {"past the deadline", forever, within(200ms), WORK_TOO_LONG},
        {"cancelled at the third question", forever, within(10s, [&asked] { return ++asked == 3; }),
         WORK_CANCELLED},
        {"a child that dies",
         [] {
             raise(SIGKILL);
             return Result<WorkBytes>(WorkBytes{});
         },
         within(10s), std::string("the work ended on ") + strsignal(SIGKILL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        const Result<WorkBytes> done = run_bounded(c.work, c.bound);
        ASSERT_FALSE(done);
        EXPECT_EQ(done.problem().message(), c.message);
        EXPECT_EQ(done.problem().code.value(), c.code);
        EXPECT_LT(Clock::now() - start, 5s) << "given up at once";
    }
    EXPECT_EQ(asked, 3);
    // Every child was reaped: none is left to wait for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}   // namespace
