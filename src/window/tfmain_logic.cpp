#include "window/tfmain_logic.h"

#include "core/system/date_time_text.h"
#include "core/system/errors.h"
#include "core/profiles.h"
#include "core/system/file_system.h"
#include "core/system/paths.h"

#include <cerrno>
#include <iostream>

namespace optswitch {

const char* const TfMainLogic::StartupErrorCaption = "Hiba";
const char* const TfMainLogic::StartupErrorText = "A config.ini f\xc3\xa1jl hi\xc3\xa1nyzik, vagy nem olvashat\xc3\xb3!";

TfMainLogic::TfMainLogic(TfMainView& view)
    : view_(view)
{
}

bool TfMainLogic::FormCreate(const std::string& appDir, const std::string& notFoundHelp)
{
    try {
        LoadConfiguration(config_, appDir);
    } catch (const std::exception& error) {
        StartupFailed(error, notFoundHelp);
        return false;
    }
    try {
        InitOptions();
        return true;
    } catch (const std::exception& error) {
        StartupFailed(error, {});
        return false;
    }
}

void TfMainLogic::StartupFailed(const std::exception& error, const std::string& help)
{
    // The fixed text says which kind of thing is wrong; beneath it, what exactly failed.
    std::cerr << "optswitch: " << Describe(error) << std::endl;
    std::string text = std::string(StartupErrorText) + "\n\n" + Describe(error);
    if (!help.empty())
        text += "\n\n" + help;
    view_.ShowStartupError(StartupErrorCaption, text);
}

void TfMainLogic::InitOptions()
{
    ScanConfiguration(config_, *this);

    // Each entry takes its own time stamp.
    view_.AddLogLine(NowText(), " : Log Started");
    view_.AddLogLine(NowText(), " : Root = \"" + config_.RootDir + "\"");
    for (const auto& name : config_.OptionNames)
        view_.AddLogLine(NowText(), " : New Option Added (\"" + name + "\")");

    profileNames_ = ListProfiles(config_);
    if (profileNames_.empty()) {
        // Without a profile there is nothing to show: a missing root is told as such, an empty
        // one as holding no profile.
        const std::string root = NativePath(ProfileRoot(config_));
        const files::FileFacts facts = files::Inspect(root.empty() ? std::string("./") : root);
        if (!facts.exists || !facts.isFolder)
            ThrowOpenError(root, facts.exists ? ENOTDIR : ENOENT);
        throw Error("No profile folder in \"" + root + "\"");
    }
    view_.FillProfiles(profileNames_);
    // The first profile is applied as a pick would be: a profile that cannot be read is reported
    // as any failed pick is, and the window opens with its rows showing no state, disabled.
    try {
        Apply();
    } catch (const std::exception& error) {
        for (int slot = 0; slot < config_.Options.OptionCount; ++slot) {
            view_.SetNone(slot);
            view_.EnableRow(slot, false);
        }
        ReportError(error);
    }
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
        const std::string name = CurrentProfileName();
        SaveProfile(config_, name, *this);
        SetUnsaved(false);
        view_.AddLogLine(NowText(), " : Profile Saved (\"" + name + "\")");
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TfMainLogic::RowClicked()
{
    SetUnsaved(true);
}

void TfMainLogic::SetUnsaved(bool unsaved)
{
    if (unsaved == unsaved_)
        return;
    unsaved_ = unsaved;
    view_.ShowUnsaved(unsaved);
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
    SetUnsaved(false); // the rows show the file again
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
    // The error's cause (the file and the system's reason) is shown too: a short text such as
    // "Stream write error" alone does not say what to do.
    view_.ShowDefaultError(DefaultErrorText(Describe(error)));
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
