// SPDX-License-Identifier: MIT
#include "core/system/deferred_signals.h"

#include <csignal>
#include <mutex>
#include <windows.h>

// A console program on Windows learns of Ctrl+C, Ctrl+Break, its console being closed, a logoff
// or a shutdown through its console control handlers (SetConsoleCtrlHandler), called newest first
// on a thread of their own; the last one, the system's, ends the process with
// STATUS_CONTROL_C_EXIT. While a save is in progress, this process's handler takes the event
// instead and notes it:
// - Ctrl+C and Ctrl+Break: the handler returns at once; when the save is done, the process is
//   ended as it would have been, unless the C runtime was told to ignore or catch the event
//   (signal(SIGINT / SIGBREAK, ...)), which then does so.
// - closing, logoff, shutdown: the system ends the process as soon as the handlers return, and
//   gives them a few seconds before it does so by force. The handler waits until the save is done
//   and then lets the event take its course.
namespace optswitch::files {

namespace {

constexpr DWORD NoEvent = 0xffffffff;

std::once_flag registered;
std::mutex guard;
int depth = 0;             // objects alive: saves in progress
DWORD pending = NoEvent;   // the first event that came during them
HANDLE idle = nullptr;     // a manual-reset event, set while no save is in progress

bool IsInterrupt(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

BOOL WINAPI NoteControlEvent(DWORD event)
{
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (depth == 0)
            return FALSE; // no save: the event goes on as if this handler were not there
        if (pending == NoEvent)
            pending = event;
    }
    if (IsInterrupt(event))
        return TRUE;
    // Waiting here holds back the later handlers (the system's among them), not the save.
    WaitForSingleObject(idle, INFINITE);
    return FALSE;
}

// The handler is registered once and stays: taking it away at the end of every save would take
// the console's lock while a closing event's handler may hold it, waiting for that very save.
void Register()
{
    idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    SetConsoleCtrlHandler(NoteControlEvent, TRUE);
}

// Ends the process for an interrupt that came during a save, as it would have ended without the
// save: through the C runtime's handler when the program set one, not at all when it ignores the
// interrupt, otherwise as the system's handler does.
void GiveBack(DWORD event)
{
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGBREAK;
    const auto disposition = std::signal(signal, SIG_DFL);
    std::signal(signal, disposition);
    if (disposition == SIG_IGN || disposition == SIG_ERR)
        return;
    if (disposition != SIG_DFL) {
        std::raise(signal);
        return;
    }
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

} // namespace

DeferredSignals::DeferredSignals()
{
    std::call_once(registered, Register);
    const std::lock_guard<std::mutex> lock(guard);
    if (depth++ > 0)
        return;
    pending = NoEvent;
    ResetEvent(idle);
}

DeferredSignals::~DeferredSignals()
{
    DWORD event = NoEvent;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (--depth > 0)
            return;
        event = pending;
        pending = NoEvent;
        SetEvent(idle);
    }
    if (event == NoEvent)
        return;
    if (IsInterrupt(event)) {
        GiveBack(event);
        return;
    }
    // The console is closing, or the session ending: the handler, woken, lets the system end the
    // process; this thread starts nothing new meanwhile.
    Sleep(INFINITE);
}

bool DeferredSignals::Pending()
{
    const std::lock_guard<std::mutex> lock(guard);
    return pending != NoEvent;
}

} // namespace optswitch::files
