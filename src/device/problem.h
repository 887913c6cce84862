// The one way a failure travels up: a Problem says what failed, on which
// file and why, and a Result<T> holds either the value or the Problem. The
// file module, the loaders, the app and the font maker return them; the
// design's own operations keep their documented return values and turn a
// Problem into those at their edge.
#pragma once
#include <optional>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

struct Problem {
    std::string what;   // the step that failed: "cannot write", "cannot open"
    std::string file;   // the file it failed on; empty when there is none
    std::string why;    // the reason: "Permission denied", "not a regular file"
    // The system's error where a system call failed, taken as the call
    // returned (ENOSPC for a full disk); empty for the program's own refusals
    // ("not a regular file"). Callers tell failures apart by it, never by errno.
    std::error_code code = {};

    // "WHAT FILE: WHY" (or "WHAT: WHY" without a file), for a terminal line.
    std::string message() const {
        std::string line = what;
        if (!file.empty()) line += (line.empty() ? "" : " ") + file;
        if (!why.empty()) line += (line.empty() ? "" : ": ") + why;
        return line;
    }
};

// A system call's failure: its error number, and the system's text for it
// as the reason.
inline std::error_code system_error_code(int error) { return {error, std::generic_category()}; }
inline Problem system_problem(std::string what, std::string file, int error) {
    return Problem{std::move(what), std::move(file), std::strerror(error),
                   system_error_code(error)};
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Problem problem) : state_(std::in_place_index<1>, std::move(problem)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on a Result that is ok(); std::get throws otherwise.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only on a Result that is not ok().
    const Problem& problem() const& { return std::get<1>(state_); }
    Problem&& problem() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Problem> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Problem problem) : problem_(std::move(problem)) {}

    bool ok() const { return !problem_; }
    explicit operator bool() const { return ok(); }
    const Problem& problem() const& { return *problem_; }
    Problem&& problem() && { return std::move(*problem_); }

private:
    std::optional<Problem> problem_;
};
