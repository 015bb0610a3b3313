// SPDX-License-Identifier: MIT
#include "core/save/save_transaction.h"

#include "core/save/rollback_journal.h"

namespace optswitch {

SaveTransaction::SaveTransaction(const std::string& path, SaveObserver& observer, files::System& system)
    : path_(path)
    , system_(system)
    , lock_(path, observer, system)
{
    RecoverInterruptedSave(path, observer, system);
}

FileReplacement& SaveTransaction::Output()
{
    if (!output_)
        output_ = std::make_unique<FileReplacement>(path_, system_);
    return *output_;
}

void SaveTransaction::Restart()
{
    output_.reset(); // the first new content is discarded before another is made
    Output();
}

void SaveTransaction::Commit()
{
    Output().Commit();
}

} // namespace optswitch
