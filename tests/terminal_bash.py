#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Types into a real interactive bash on a pseudo-terminal and prints what each command line became,
# as readline holds it: completion as a user meets it, with bash cutting the words itself.
# Usage: terminal_bash.py SETUP KEYS...
#   SETUP  shell commands run first (source a completion, change folder ...)
#   KEYS   what is typed, "\t" a Tab and "\xNN" the byte NN (so "\x0f" is Ctrl-O); every other
#          backslash is typed as it is; the line is then printed and cleared
# Prints one line per KEYS: the line's bytes as they are (completion puts a name that holds a
# line break in as $'...', so no line holds one).
import os
import pty
import re
import select
import sys
import time

PROMPT = b"@prompt@ "
SHOW_LINE = b"\x18\x10"  # Ctrl-X Ctrl-P, bound below to print the line


def main():
    setup = sys.argv[1]
    pid, fd = pty.fork()
    if pid == 0:
        env = dict(os.environ, TERM="dumb", PS1=PROMPT.decode(), INPUTRC="/dev/null", HISTFILE="/dev/null")
        os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)

    pending = b""

    def read_until(pattern, timeout=30):
        nonlocal pending
        deadline = time.time() + timeout
        while True:
            found = re.search(pattern, pending, re.S)
            if found:
                pending = pending[found.end():]
                return found
            if time.time() > deadline:
                sys.exit("terminal_bash: timed out waiting for %r; the terminal showed:\n%r" % (pattern, pending[-2000:]))
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                try:
                    pending += os.read(fd, 65536)
                except OSError:
                    sys.exit("terminal_bash: bash ended; the terminal showed:\n%r" % pending[-2000:])

    def run(command):
        os.write(fd, command + b"\n")
        read_until(re.escape(PROMPT))

    read_until(re.escape(PROMPT))
    run(b"bind 'set bell-style none'")
    run(b"bind -x '\"\\C-x\\C-p\": printf \"<line>%s</line>\\n\" \"$READLINE_LINE\"'")
    run(b"bind '\"\\C-o\": menu-complete'")  # each Ctrl-O puts in the next offer
    run(setup.encode())
    for keys in sys.argv[2:]:
        typed = re.sub(rb"\\(t|x[0-9a-f]{2})", lambda key: b"\t" if key.group(1) == b"t" else bytes([int(key.group(1)[1:], 16)]),
                       keys.encode("utf-8", "surrogateescape"))
        os.write(fd, typed + SHOW_LINE)
        line = read_until(rb"<line>(.*?)</line>\r?\n").group(1)
        sys.stdout.buffer.write(line + b"\n")
        sys.stdout.buffer.flush()
        os.write(fd, b"\x15")  # Ctrl-U: the line is emptied
    os.write(fd, b"exit\n")
    os.waitpid(pid, 0)


main()
