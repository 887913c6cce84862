/*
 * Adds to the headless fixture what start-up would provide (the dialog and resource state, the
 * built-in resource with its three trees, and the built-in fonts) and tears them down before the
 * base fixture. ScratchDirectory makes a temporary directory, remembers the working directory, and
 * on destruction goes back there and removes the whole tree.
 */
#include "support/started.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "dialog/frame.h"
#include "resource/resource.h"

void StartedTest::SetUp() {
    HeadlessTest::SetUp();
    // Made after the base SetUp, so the screen and workstation exist before the dialog and
    // resource state.
    dialogs.emplace();
    resources.emplace();
    // Each tree lookup relies on the built-in resource installed just before it.
    ASSERT_EQ(use_builtin_resource(resource_state->builtin_resource.data()), 1);
    ASSERT_EQ(get_resource_address(RES_TREE, TREE_FILE_SELECTOR, &resource_state->selector_tree),
              1);
    ASSERT_EQ(get_resource_address(RES_TREE, TREE_ALERT, &resource_state->alert_tree), 1);
    ASSERT_EQ(get_resource_address(RES_TREE, TREE_INPUT, &resource_state->input_tree), 1);
    list_builtin_fonts();
}

void StartedTest::TearDown() {
    // Torn down in reverse order of SetUp, before the base fixture.
    dialogs.reset();
    resources.reset();
    HeadlessTest::TearDown();
}

ScratchDirectory::ScratchDirectory(const char* prefix) {
    char cwd[PATH_MAX];
    // If getcwd fails, home_ stays empty and the destructor does not change directory.
    if (getcwd(cwd, sizeof cwd)) home_ = cwd;
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a scratch directory";
        // Aborts rather than return a ScratchDirectory whose path_ is empty.
        std::abort();
    }
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    namespace fs = std::filesystem;
    if (!home_.empty() && chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << home_;
    // Directories made unreadable by a test must be opened up to be removed.
    std::error_code error;
    // Directories are opened up to 0755 first so remove_all can enter them; denied entries are
    // skipped, and the error codes keep the destructor from throwing.
    for (const auto& entry : fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, error))
        if (entry.is_directory(error) && !entry.is_symlink(error))
            chmod(entry.path().c_str(), 0755);
    fs::remove_all(path_, error);
}
