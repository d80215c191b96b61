/*
 * Makes a randomly named temporary folder, drawing again while the name exists, and deletes it on
 * destruction, ignoring removal errors.
 */
#include "tests/support/test_world.h"

#include <random>

namespace survival::test {

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("survival-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace survival::test
