#include "window/tfmain_logic.h"

#include "core/system/date_time_text.h"
#include "core/system/errors.h"
#include "core/profiles.h"

#include <iostream>

namespace optswitch {

const char* const TfMainLogic::StartupErrorCaption = "Hiba";
const char* const TfMainLogic::StartupErrorText = "A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!";

TfMainLogic::TfMainLogic(TfMainView& view)
    : view_(view)
{
}

bool TfMainLogic::FormCreate(const std::string& appDir)
{
    try {
        LoadConfiguration(config_, appDir);
        InitOptions();
        return true;
    } catch (const std::exception& error) {
        std::cerr << "optswitch: " << Describe(error) << std::endl;
        view_.ShowStartupError(StartupErrorCaption, StartupErrorText);
        return false;
    }
}

void TfMainLogic::InitOptions()
{
    const std::vector<std::string> warnings = ScanConfiguration(config_, *this);

    // Each entry takes its own time stamp.
    view_.AddLogLine(NowText(), " : Log Started");
    view_.AddLogLine(NowText(), " : Root = \"" + config_.RootDir + "\"");
    for (const auto& name : config_.OptionNames)
        view_.AddLogLine(NowText(), " : New Option Added (\"" + name + "\")");
    for (const auto& warning : warnings)
        view_.AddLogLine(NowText(), " : Warning: " + warning);

    profileNames_ = ListProfiles(config_);
    view_.FillProfiles(profileNames_);
    // The first profile is applied as a pick would, but its error ends the start-up.
    Apply();
}

void TfMainLogic::ProfilesChange()
{
    try {
        Apply();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TfMainLogic::ProfilesKeyPress(char32_t& Key)
{
    Key = 0;
}

void TfMainLogic::Button1Click()
{
    try {
        SaveProfile(config_, CurrentProfileName(), *this);
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TfMainLogic::Apply()
{
    // The profile store sets the rows only once the file was read to its end, and tells which
    // slots had a line.
    const SlotsWithLine withLine = ApplyProfile(config_, CurrentProfileName(), *this);
    for (int slot = 0; slot < config_.Options.OptionCount; ++slot) {
        const bool hasLine = withLine[static_cast<std::size_t>(slot)];
        // No line for this key: the row shows no state rather than another profile's, and takes
        // no click that a save would drop.
        if (!hasLine)
            view_.SetNone(slot);
        view_.EnableRow(slot, hasLine);
    }
}

std::string TfMainLogic::CurrentProfileName() const
{
    // The picked entry maps to its folder's exact bytes: two names may look alike on screen.
    const int picked = view_.PickedProfile();
    if (picked >= 0 && picked < static_cast<int>(profileNames_.size()))
        return profileNames_[static_cast<std::size_t>(picked)];
    return view_.ShownProfileText();
}

void TfMainLogic::ReportError(const std::exception& error)
{
    std::cerr << "optswitch: " << Describe(error) << std::endl;
    view_.ShowDefaultError(DefaultErrorText(error.what()));
}

void TfMainLogic::CreateRow(int slot, const std::string& caption)
{
    view_.CreateRow(slot, caption);
}

void TfMainLogic::SetOn(int slot)
{
    view_.SetOn(slot);
}

void TfMainLogic::SetOff(int slot)
{
    view_.SetOff(slot);
}

bool TfMainLogic::IsOn(int slot) const
{
    return view_.IsOn(slot);
}

} // namespace optswitch
