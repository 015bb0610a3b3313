# SPDX-License-Identifier: MIT
# Another program that writes a profile without taking the save lock, as many programs save:
# unlocked_writer.py in-place|rename SOURCE TARGET STARTED
# It copies SOURCE over TARGET, either in place (cut to nothing, then written back in 1 MB pieces
# 20 ms apart) or as a new file renamed over it 100 ms after the start. It makes the file STARTED
# when it is about to begin, so that a test can start its save at a random moment of the write
# rather than of the interpreter's start-up.
import os
import sys
import time

mode, source, target, started = sys.argv[1:5]
data = open(source, "rb").read()
open(started, "wb").close()
if mode == "in-place":
    with open(target, "r+b") as out:
        out.truncate(0)
        for start in range(0, len(data), 1 << 20):
            if start:
                time.sleep(0.02)
            out.write(data[start:start + (1 << 20)])
            out.flush()
else:
    time.sleep(0.1)
    temporary = target + ".new"
    with open(temporary, "wb") as out:
        out.write(data)
    os.rename(temporary, target)
