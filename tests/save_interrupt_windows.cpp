// SPDX-License-Identifier: MIT
// Ctrl+C in the middle of a save on Windows, atomic or in place: the save is undone (or finished)
// first, its temporary file or journal gone, and only then does the interrupt take its course:
// the process ends with the exit code of an interrupted console program (STATUS_CONTROL_C_EXIT),
// or the program's own handler (signal(SIGINT, ...)) runs.
// The program runs itself in a second process that saves a large profile; this one sends the
// console event once the save's temporary file is there and growing.
// Usage: save_interrupt_windows                         the test; exit 0 when every case passed
//        save_interrupt_windows --save FILE             (the saving process) saves FILE, A on, B off
//        save_interrupt_windows --save-with-handler FILE  the same with a SIGINT handler of its own,
//                                                       which ends the process with 42 when no side
//                                                       file of the save is left, else with 41
#include "core/whole_file_save.h"
#include "core/errors.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr int HandlerAfterSave = 42, HandlerDuringSave = 41;

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files in a folder and below it other than the profile and its second name: side files of a
// save, beside the file or in the state folder, which the test puts inside this folder.
std::vector<std::string> OtherEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "P.PLR" && entry.path().filename() != "other name.PLR")
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

std::filesystem::path savedFolder;

void OwnInterruptHandler(int)
{
    std::_Exit(OtherEntries(savedFolder).empty() ? HandlerAfterSave : HandlerDuringSave);
}

int Save(const std::string& path, bool ownHandler)
{
    if (ownHandler) {
        savedFolder = std::filesystem::path(path).parent_path();
        std::signal(SIGINT, OwnInterruptHandler);
    }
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

// Where the saving process writes: this process's error output as the test runner gave it.
HANDLE runnerOutput = nullptr;

BOOL WINAPI IgnoreEvent(DWORD)
{
    return TRUE; // this process only sends the event
}

struct Case {
    const char* name;
    bool secondName; // a file with a second name (a hard link) is saved in place, with a journal
    bool ownHandler;
    DWORD exitCode; // what the saving process ends with
};

// Starts the saving process, sends Ctrl+C once the save is under way, checks how it ended.
bool Run(const Case& c, const std::filesystem::path& folder, const std::string& oldContent, const std::string& newContent)
{
    const std::filesystem::path file = folder / "P.PLR";
    const std::filesystem::path other = folder / "other name.PLR";
    std::filesystem::remove(file);
    std::filesystem::remove(other);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << oldContent;
    }
    if (c.secondName && !CreateHardLinkW(other.wstring().c_str(), file.wstring().c_str(), nullptr)) {
        std::cout << c.name << ": cannot make a second name\n";
        return false;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + (c.ownHandler ? L"\" --save-with-handler \"" : L"\" --save \"") + file.wstring() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = runnerOutput;
    startup.hStdError = runnerOutput;
    PROCESS_INFORMATION process {};
    // The event goes to every process of the console (Wine sends none to a single process group):
    // the saving process and this one, which ignores it.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        std::cout << c.name << ": cannot start the saving process\n";
        return false;
    }
    // The save is under way once a side file of it has content.
    bool sent = false;
    for (int tries = 0; tries < 6000 && !sent && WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0; ++tries) {
        for (const std::string& side : OtherEntries(folder)) {
            std::error_code error;
            if (std::filesystem::file_size(folder / side, error) > 0 && !error) {
                sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
                if (!sent)
                    std::cout << c.name << ": GenerateConsoleCtrlEvent failed, error " << GetLastError() << "\n";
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

    bool ok = sent;
    const auto fail = [&](const std::string& why) {
        std::cout << c.name << ": " << why << "\n";
        ok = false;
    };
    if (!sent)
        fail("the event was not sent during the save");
    if (exitCode != c.exitCode)
        fail("exit code " + std::to_string(exitCode) + ", expected " + std::to_string(c.exitCode));
    const std::string content = ReadAll(file);
    if (content != oldContent && content != newContent)
        fail("the file is neither the old nor the new content (" + std::to_string(content.size()) + " bytes)");
    if (c.secondName && ReadAll(other) != content)
        fail("the second name has other content");
    for (const std::string& side : OtherEntries(folder))
        fail("left behind: " + side);
    if (ok)
        std::cout << c.name << ": passed (the save " << (content == oldContent ? "undone" : "finished") << ")\n";
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--save") == 0)
        return Save(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--save-with-handler") == 0)
        return Save(argv[2], true);

    // Console events need a console of this process's own: under a test runner whose output is a
    // pipe, Wine's console sends none.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &runnerOutput, 0, TRUE,
        DUPLICATE_SAME_ACCESS);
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
    // An in-place save keeps its side files in the user's state folder: here, inside the test's
    // folder, so that the test sees them come and go. The saving processes inherit it.
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
    // Wine's console sends no Ctrl+Break (GenerateConsoleCtrlEvent fails); it takes the same way.
    const Case cases[] = {
        {"Ctrl+C", false, false, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)},
        {"Ctrl+C, in place", true, false, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)},
        {"Ctrl+C with the program's own handler", false, true, HandlerAfterSave},
        {"Ctrl+C with the program's own handler, in place", true, true, HandlerAfterSave},
    };
    bool ok = true;
    for (const Case& c : cases)
        ok = Run(c, folder, oldContent, newContent) && ok;
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
