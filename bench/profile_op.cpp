// One profile operation in a process of its own, for the benchmarks.
// Usage: bench_profile_op OPERATION FILE
//   apply          the program's apply of FILE against the 101 options "Opt000".."Opt100"
//   save           the program's save (atomic, synced), as the window does it, every option on
//   literal-apply  the same apply as literal nested loops, every option against every line
//   literal-save   the same save as literal nested loops, through a whole-file line list
#include "literal_rules.h"
#include "platform/line_list.h"
#include "profiles.h"

#include <cstdio>
#include <string>

using namespace optswitch;

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_profile_op apply|save|literal-apply|literal-save FILE\n");
        return 2;
    }
    const std::string operation = argv[1];
    const std::string path = argv[2];
    OptionTable table;
    for (int i = 0; i < OptionTable::Capacity; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Opt%03d", i);
        table.OptionKeys[table.OptionCount++] = key;
    }
    OptionStateList states(table.OptionCount);
    for (int i = 0; i < table.OptionCount; ++i)
        states.SetOn(i);
    try {
        if (operation == "apply") {
            ApplyProfileFile(path, table, states);
        } else if (operation == "save") {
            SaveProfileFile(path, table, states);
        } else if (operation == "literal-apply") {
            LiteralApply(LoadLineList(path), table, states);
        } else if (operation == "literal-save") {
            SaveLineList(path, LiteralSave(LoadLineList(path), table, states));
        } else {
            std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
