// SPDX-License-Identifier: MIT
#pragma once

#include "core/system/file_identity.h"

#include <cstdio>
#include <string>

namespace optswitch::files {

// A folder opened once, so that names under it are looked up from it instead of walked from the
// start of their path each time: for a run over ten thousand profiles of one root, each with a
// name to open and one to look for. A name under the folder then means what it means under the
// folder as it was when the anchor was made. Names not under it, and every name on Windows, are
// looked up by their whole path.
class FolderAnchor {
public:
    explicit FolderAnchor(const std::string& folder);
    ~FolderAnchor();
    FolderAnchor(const FolderAnchor&) = delete;
    FolderAnchor& operator=(const FolderAnchor&) = delete;

    // As files::OpenFileItself, giving a name under the folder as a bare descriptor to read from
    // (closed with CloseDescriptor), which spares a stream's set-up; other names, and every name on
    // Windows, come as the stream files::OpenFileItself gives, and the descriptor is then -1.
    struct Opened {
        std::FILE* stream = nullptr;
        int descriptor = -1;
    };
    Opened OpenItself(const std::string& path, std::string& reason, bool& isLink, FileIdentity& identity, unsigned long long& size) const;
    // Whether something is under the name (a symlink's target, for a symlink), as Inspect(path).exists.
    bool Exists(const std::string& path) const;

private:
    // The part of `path` after the folder, or nullptr when the path is not under it.
    const char* Under(const std::string& path) const;

    std::string prefix_; // the folder's path, ending in a separator
    int descriptor_ = -1;
};

} // namespace optswitch::files
