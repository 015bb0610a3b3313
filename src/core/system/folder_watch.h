// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace optswitch::files {

// Tells which names appeared in one folder (made there or moved in) since the watch began: a
// caller that lists the folder once after starting the watch knows every name it has had since by
// adding these to the listing, without looking at the folder again. Where the system offers no
// such watch, or the folder cannot be watched, Active() is false and the caller looks at each
// name it needs, as without a watch.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool Active() const { return descriptor_ >= 0; }
    // Adds the names that appeared since the last call to `names`. Returns false when some may have
    // been missed (the system's queue of changes overflowed, the folder itself was removed or moved,
    // a read failed): the watch then stops, and Active() is false from then on.
    bool TakeNewNames(std::vector<std::string>& names);

private:
    void Stop();
    int descriptor_ = -1;
};

} // namespace optswitch::files
