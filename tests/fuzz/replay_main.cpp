// Runs a fuzz target's entry point over files, as libFuzzer would over its
// corpus: for the regression corpora and seeds in any build, without clang.
// Arguments are files or directories (every regular file in them, in name
// order); a directory that does not exist is skipped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}   // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Listed up front with absolute paths: a target may change directory.
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = fs::absolute(argv[i]);
        std::vector<fs::path> found;
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file()) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
        } else if (fs::is_regular_file(arg)) {
            found.push_back(arg);
        }
        files.insert(files.end(), found.begin(), found.end());
    }
    for (const auto& f : files) replay(f);
    std::printf("replayed %zu inputs\n", files.size());
    return files.empty() ? 1 : 0;
}
