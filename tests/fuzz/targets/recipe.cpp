// Caption recipes: the strict reader on any bytes. What it takes must write
// out and read back to the same recipe.
//
// Input: the recipe file itself.
#include <string_view>

#include "fuzz_support.h"
#include "render/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const Result<Recipe> read = read_recipe(file);
    if (!read) {
        FUZZ_CHECK(!read.problem().why.empty());
        return 0;
    }
    const std::string written = write_recipe(*read);
    const Result<Recipe> again = read_recipe(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(write_recipe(*again) == written);
    return 0;
}
