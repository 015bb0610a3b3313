// SPDX-License-Identifier: MIT
#include "core/save_observer.h"

#include <cstdio>

namespace optswitch {

namespace {

class StandardErrorNotices final : public SaveObserver {
public:
    void Notice(const std::string& text) override
    {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
};

} // namespace

SaveObserver& NoticesToStandardError()
{
    static StandardErrorNotices observer; // holds no state: shared by every caller and thread
    return observer;
}

} // namespace optswitch
