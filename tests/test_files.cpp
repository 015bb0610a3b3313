// SPDX-License-Identifier: MIT
#include "test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testfiles {

// WriteBytes opens with truncation, so a shorter fixture leaves no tail of an earlier one. Binary
// mode keeps CR LF bytes exactly as given. A single stream check after the write catches both a
// failed open and a failed write.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("test fixture: cannot write " + path);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("test fixture: cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeFolder(const std::string& path)
{
    std::filesystem::create_directories(path);
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // Using symlink_status counts a dangling link as existing. With the error_code overload, a
    // failed lookup gives false instead of an exception.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The names are sorted so tests can compare against a fixed list, whatever order the directory
    // iterator yields.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testfiles
