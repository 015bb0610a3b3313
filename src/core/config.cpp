#include "core/config.h"

#include "core/fields.h"
#include "core/system/paths.h"

namespace optswitch {

void LoadConfiguration(Configuration& config, const std::string& appDir)
{
    config.AppDir = appDir;
    config.ConfigLines = LoadLineList(NativePath(appDir + "config.ini"));
    config.OptionNames.clear();
}

std::string ProfileRoot(const Configuration& config)
{
    return IsAbsolutePath(config.RootDir) ? config.RootDir : config.AppDir + config.RootDir;
}

std::string OptionCaption(std::string_view optionLine)
{
    return GetOptionCaption(optionLine) + " (" + GetOptionKey(optionLine) + ")";
}

void ScanConfiguration(Configuration& config, OptionRowFactory& rows)
{
    OptionTable& table = config.Options;
    table.OptionCount = 0;
    for (const auto& line : config.ConfigLines) {
        const std::string_view key = KeyOf(line);
        if (key == "ROOT") {
            config.RootDir = GetValue(line);
        } else if (key == "OPTION" && table.OptionCount < OptionTable::Capacity) {
            const int slot = table.OptionCount;
            config.OptionNames.push_back(GetValue(line));
            rows.CreateRow(slot, OptionCaption(line));
            table.OptionKeys[slot] = GetOptionKey(line);
            table.OptionCaptions[slot] = GetOptionCaption(line);
            table.OptionCount = slot + 1;
        }
    }
}

} // namespace optswitch
