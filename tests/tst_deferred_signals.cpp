// SPDX-License-Identifier: MIT
// An interrupt or termination request during a save: held until the save is done, then given back,
// so that the program ends of it as it would have. Each case runs in a child process that sends
// itself the signal.
#include "child_process.h"
#include "core/system/deferred_signals.h"

#include <doctest/doctest.h>

#include <csignal>
#include <string>

using optswitch::files::DeferredSignals;

namespace {

struct SignalCase {
    int number;
    const char* name;
};

constexpr SignalCase Requests[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

} // namespace

TEST_CASE("a signal during a save is held until the save is done, then ends the program")
{
    for (const SignalCase& request : Requests) {
        CAPTURE(request.name);
        const childprocess::Outcome outcome = childprocess::Run([&](const auto& say) {
            {
                const DeferredSignals outer;
                {
                    const DeferredSignals inner; // saves nest: the last one to end gives it back
                    std::raise(request.number);
                    say("held;");
                    if (DeferredSignals::Pending())
                        say("pending;");
                }
                say("still held;");
            }
            say("went on after the save");
            return 0;
        });
        CHECK(outcome.output == "held;pending;still held;");
        CHECK_FALSE(outcome.exited);
        CHECK(outcome.signal == request.number);
    }
}

TEST_CASE("a signal that the program ignores stays ignored after a save")
{
    const childprocess::Outcome outcome = childprocess::Run([](const auto& say) {
        std::signal(SIGINT, SIG_IGN); // as a shell starts a command in the background
        {
            const DeferredSignals held;
            std::raise(SIGINT);
        }
        say("went on");
        return 0;
    });
    CHECK(outcome.output == "went on");
    CHECK(outcome.exited);
    CHECK(outcome.status == 0);
}

TEST_CASE("with no signal, a save leaves the program as it was")
{
    const childprocess::Outcome outcome = childprocess::Run([](const auto& say) {
        {
            const DeferredSignals held;
            if (!DeferredSignals::Pending())
                say("none pending;");
        }
        std::raise(SIGTERM); // the usual way again: ends the program at once
        say("went on");
        return 0;
    });
    CHECK(outcome.output == "none pending;");
    CHECK(outcome.signal == SIGTERM);
}

TEST_CASE("saves one after another: each holds a request, and between them it acts at once")
{
    for (const SignalCase& request : Requests) {
        CAPTURE(request.name);
        // As a program starts: the default action (the test runner's own handlers are taken away).
        const childprocess::Outcome held = childprocess::Run([&](const auto& say) {
            std::signal(request.number, SIG_DFL);
            {
                const DeferredSignals first;
            }
            {
                const DeferredSignals second;
                std::raise(request.number);
                say("held;");
            }
            say("went on after the save");
            return 0;
        });
        CHECK(held.output == "held;");
        CHECK(held.signal == request.number);

        const childprocess::Outcome between = childprocess::Run([&](const auto& say) {
            std::signal(request.number, SIG_DFL);
            {
                const DeferredSignals first;
            }
            std::raise(request.number);
            say("went on");
            return 0;
        });
        CHECK(between.output == "");
        CHECK(between.signal == request.number);
    }
}

namespace {
volatile std::sig_atomic_t handled = 0;
extern "C" void CountRequest(int)
{
    handled = handled + 1;
}
} // namespace

TEST_CASE("a handler of the program's own gets every request, held during a save and at once between")
{
    const childprocess::Outcome outcome = childprocess::Run([](const auto& say) {
        std::signal(SIGTERM, CountRequest);
        for (int save = 0; save < 2; ++save) {
            {
                const DeferredSignals quiet;
            } // a save with no request
            std::raise(SIGTERM);
            say(handled == save * 2 + 1 ? "at once;" : "late;");
            {
                const DeferredSignals held;
                std::raise(SIGTERM);
                say(handled == save * 2 + 1 ? "held;" : "not held;");
            }
            say(handled == save * 2 + 2 ? "given;" : "lost;");
        }
        return 0;
    });
    CHECK(outcome.output == "at once;held;given;at once;held;given;");
    CHECK(outcome.exited);
}
