// Saves one profile file through the program's own save code, for tests that inject faults into
// a process of its own: options A (on) and B (off).
// Usage: save_driver FILE     exit 0 on success, 1 with the error on standard error on failure
#include "core/system/errors.h"
#include "core/profiles.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: save_driver FILE\n";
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
        optswitch::SaveProfileFile(argv[1], table, states);
    } catch (const std::exception& error) {
        std::cerr << optswitch::Describe(error) << "\n";
        return 1;
    }
    return 0;
}
