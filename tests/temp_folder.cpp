// SPDX-License-Identifier: MIT
#include "temp_folder.h"

#include <filesystem>
#include <random>
#include <stdexcept>

TempFolder::TempFolder()
{
    const auto parent = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A random number below a billion names each candidate; on a clash another is drawn, up to
        // 100 times before giving up.
        const auto candidate = parent / ("optswitch-test-" + std::to_string(random() % 1000000000));
        // create_directory is false when the folder was there already: another test's, try again.
        if (std::filesystem::create_directory(candidate)) {
            // generic_string uses forward slashes, matching File's "/" join.
            path_ = candidate.generic_string();
            return;
        }
    }
    throw std::runtime_error("test fixture: cannot make a temporary folder in " + parent.string());
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Owner rights are restored first so a test that removed them cannot block remove_all; errors
    // are ignored so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}
