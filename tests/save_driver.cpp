// SPDX-License-Identifier: MIT
// Saves one profile file through the program's own save code, for tests that inject faults into
// a process of its own: options A (on) and B (off).
// Usage: save_driver FILE          exit 0 on success, 1 with the error on standard error on failure
//        save_driver --open FILE   only opens (applies) the file, as the window and show do, which
//                                  rolls back a save that was cut off
#include "core/errors.h"
#include "core/whole_file_save.h"

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    const bool openOnly = argc == 3 && std::strcmp(argv[1], "--open") == 0;
    if (argc != 2 && !openOnly) {
        std::cerr << "usage: save_driver [--open] FILE\n";
        return 2;
    }
    optswitch::OptionTable table;
    table.OptionKeys[0] = "A";
    table.OptionKeys[1] = "B";
    table.OptionCount = 2;
    optswitch::OptionStateList states(2);
    states.SetOn(0);
    states.SetOff(1);
    try {
        if (openOnly)
            optswitch::ApplyProfileFile(argv[2], table, states);
        else
            optswitch::SaveProfileFile(argv[1], table, states);
    } catch (const std::exception& error) {
        std::cerr << optswitch::Describe(error) << "\n";
        return 1;
    }
    return 0;
}
