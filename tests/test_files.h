// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Small helpers for tests that work on real files in temporary folders.
namespace testfiles {

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
void MakeFolder(const std::string& path);
bool Exists(const std::string& path);
// The names in a folder, sorted; for checking that nothing was left behind.
std::vector<std::string> FolderEntries(const std::string& folder);

} // namespace testfiles
