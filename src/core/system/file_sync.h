// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace optswitch {

// Forces a file's written data to the disk; false when the system reports a failure.
bool SyncFile(int fileDescriptor);

// Starts writing `length` bytes of a file from `offset` to the disk and returns without waiting,
// so that the sync at the end finds most of the file written; best effort, where the system has it.
void StartWriteBack(int fileDescriptor, std::uint64_t offset, std::uint64_t length);

// Makes a rename, a new entry or a removal in a folder durable; false with errno set when the
// system reports a failure.
bool SyncFolder(const std::string& folder);

} // namespace optswitch
