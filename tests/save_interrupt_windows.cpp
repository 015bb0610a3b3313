// SPDX-License-Identifier: MIT
// Ctrl+C in the middle of a save on Windows, atomic or in place: the save is undone (or finished),
// its temporary file or journal is gone, and only then does the process end, with the exit code of an interrupted
// console program (STATUS_CONTROL_C_EXIT).
// The program runs itself in a second process that saves a large profile; this one sends the
// console event once the save's temporary file is there and growing.
// Usage: save_interrupt_windows              the test; exit 0 when every case passed
//        save_interrupt_windows --save FILE  (the saving process) saves FILE with A on, B off
#include "core/profiles.h"
#include "core/system/errors.h"
#include "core/system/wide_text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <windows.h>

namespace {

int Save(const std::string& path)
{
    optswitch::OptionTable table;
    table.OptionKeys[0] = "A";
    table.OptionKeys[1] = "B";
    table.OptionCount = 2;
    optswitch::OptionStateList states(2);
    states.SetOn(0);
    states.SetOff(1);
    try {
        optswitch::SaveProfileFile(path, table, states);
    } catch (const std::exception& error) {
        std::cerr << optswitch::Describe(error) << "\n";
        return 1;
    }
    return 0;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of a folder other than the profile and its second name.
std::vector<std::string> OtherEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != "P.PLR" && entry.path().filename() != "other name.PLR")
            names.push_back(entry.path().filename().string());
    return names;
}

BOOL WINAPI IgnoreEvent(DWORD)
{
    return TRUE; // this process only sends the event
}

// One case: starts the saving process, sends `event` once the save is under way, checks the end.
// A file with a second name (a hard link) is saved in place, with a journal.
bool RunCase(const char* name, DWORD event, bool secondName, const std::filesystem::path& folder, const std::string& oldContent,
    const std::string& newContent)
{
    const std::filesystem::path file = folder / "P.PLR";
    const std::filesystem::path other = folder / "other name.PLR";
    std::filesystem::remove(file);
    std::filesystem::remove(other);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << oldContent;
    }
    if (secondName && !CreateHardLinkW(other.wstring().c_str(), file.wstring().c_str(), nullptr)) {
        std::cout << name << ": cannot make a second name\n";
        return false;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --save \"" + file.wstring() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    // The event goes to every process of the console (Wine sends none to a single process group):
    // the saving process and this one, which ignores it.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::cout << name << ": cannot start the saving process\n";
        return false;
    }
    // The save is under way once its temporary file has content.
    bool sent = false;
    for (int tries = 0; tries < 6000; ++tries) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0)
            break;
        for (const std::string& other : OtherEntries(folder)) {
            std::error_code error;
            if (std::filesystem::file_size(folder / other, error) > 0 && !error) {
                sent = GenerateConsoleCtrlEvent(event, 0) != 0;
                if (!sent)
                    std::cout << name << ": GenerateConsoleCtrlEvent failed, error " << GetLastError() << "\n";
                tries = 6000;
                break;
            }
        }
        Sleep(5);
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    bool ok = true;
    const auto fail = [&](const std::string& why) {
        std::cout << name << ": " << why << "\n";
        ok = false;
    };
    const std::string content = ReadAll(file);
    if (secondName && ReadAll(other) != content)
        fail("the second name has other content");
    const auto left = OtherEntries(folder);
    if (!sent)
        fail("the event was not sent during the save");
    if (exitCode != static_cast<DWORD>(STATUS_CONTROL_C_EXIT))
        fail("exit code " + std::to_string(exitCode));
    if (content != oldContent && content != newContent)
        fail("the file is neither the old nor the new content (" + std::to_string(content.size()) + " bytes)");
    for (const std::string& other : left)
        fail("left behind: " + other);
    if (ok)
        std::cout << name << ": passed (" << (content == oldContent ? "undone" : "finished") << ")\n";
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0)
        return Save(argv[2]);
    // Console events need a console of this process's own: under a test runner whose output is a
    // pipe, Wine's console sends none.
    FreeConsole();
    if (!AllocConsole())
        std::cout << "AllocConsole failed, error " << GetLastError() << "\n";
    SetConsoleCtrlHandler(IgnoreEvent, TRUE);

    // A profile large enough that its save takes a good while.
    std::string oldContent = "A=\"0\"\r\nB=\"1\"\r\n", newContent = "A=\"1\"\r\nB=\"0\"\r\n";
    for (int line = 0; line < 1500000; ++line) {
        const std::string text = "Key" + std::to_string(line) + "=\"some value of the line\"\r\n";
        oldContent += text;
        newContent += text;
    }
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    const std::filesystem::path folder = std::filesystem::path(temporary) / ("optswitch-interrupt-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    // Wine's console sends no Ctrl+Break (GenerateConsoleCtrlEvent fails); it takes the same way.
    bool ok = RunCase("Ctrl+C", CTRL_C_EVENT, false, folder, oldContent, newContent);
    ok = RunCase("Ctrl+C, in place", CTRL_C_EVENT, true, folder, oldContent, newContent) && ok;
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
