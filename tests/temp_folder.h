// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A fresh folder of its own under the system's temporary folder, removed with everything in it
// when the test is done.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a separator at the end.
    const std::string& Path() const { return path_; }
    // A name inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
