// SPDX-License-Identifier: MIT
#include "core/whole_file_save.h"

#include "core/key_index.h"
#include "core/lines/line_reader.h"
#include "core/profile_rewrite.h"
#include "core/save/save_transaction.h"

namespace optswitch {

void SaveProfile(const Configuration& config, const std::string& name, const OptionStates& states, SaveObserver& observer)
{
    SaveProfileFile(ProfileFilePath(config, name), config.Options, states, observer);
}

void SaveProfileFile(SaveTransaction& save, const OptionTable& table, const OptionStates& states)
{
    const KeyIndex keys(table);
    const std::vector<Wanted> wanted = WantedFromStates(keys, states);
    save.Save([&] {
        LineReader reader(save.Path(), save.System());
        ChangedLineWriter writer(reader, [&save]() -> FileReplacement& { return save.Output(); });
        LineFinder finder {keys};
        writer.Run(keys, finder, wanted);
        return writer.Changed();
    });
}

void SaveProfileFile(const std::string& path, const OptionTable& table, const OptionStates& states, SaveObserver& observer)
{
    // Saves of one file by several processes take turns, from the read to the rename, so that
    // each rewrites what the previous one left.
    SaveTransaction save(path, observer);
    SaveProfileFile(save, table, states);
}

} // namespace optswitch
