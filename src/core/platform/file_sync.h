#pragma once

#include <string>

namespace optswitch {

// Forces a file's written data to the disk; false when the system reports a failure.
bool SyncFile(int fileDescriptor);

// Makes a rename or a new entry in a folder durable; best effort.
void SyncFolder(const std::string& folder);

} // namespace optswitch
