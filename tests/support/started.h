// Fixtures for tests above the graphics layer: the headless screen with what
// start-up provides (the built-in resource and its three trees, fonts 0 to 2
// with font 0 selected, an empty save stack), and a scratch directory.
#pragma once
#include <optional>
#include <string>

#include "dialog/frame.h"
#include "resource/resource.h"
#include "support/headless.h"

class StartedTest : public HeadlessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fresh for every test: no dialog open, the built-in resource installed.
    std::optional<Dialogs> dialogs;
    std::optional<Resources> resources;
};

// A fresh directory under /tmp, removed with everything in it (parts a test
// made unreadable included) when the test ends; the working directory at
// creation is put back then.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }
    const std::string& home() const { return home_; }

private:
    std::string home_;
    std::string path_;
};
