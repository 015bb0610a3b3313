// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace childprocess {

// Forks, lets the child run `body` and write messages into a pipe, and has the parent read that
// pipe to its end before reaping the child. If the pipe cannot be made, it returns a default
// Outcome.
Outcome Run(const std::function<int(const std::function<void(const std::string&)>&)>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeEnds[0]);
        const auto say = [&](const std::string& text) {
            if (::write(pipeEnds[1], text.data(), text.size()) < 0)
                ::_exit(99);
        };
        // Stays 98 when `body` throws, since the catch swallows it.
        int status = 98;
        try {
            status = body(say);
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    char chunk[4096];
    ssize_t count;
    // Reading comes before waitpid so that a child with much to say never blocks on a full pipe.
    while ((count = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        outcome.output.append(chunk, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

} // namespace childprocess
