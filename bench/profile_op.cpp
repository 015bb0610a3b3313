// SPDX-License-Identifier: MIT
// One profile operation in a process of its own, for the benchmarks.
// Usage: bench_profile_op OPERATION FILE [TARGET]
//   apply          the program's apply of FILE against the 101 options "Opt000".."Opt100"
//   reload         what the window does when FILE changed under it: the fingerprint look, then the
//                  same apply
//   save           the program's save (atomic, synced), as the window does it, every option on
//   set            the one-pass set of Opt000 to on, as optswitch-cli set does it, without the CLI
//   literal-apply  the same apply as literal nested loops, every option against every line
//   literal-save   the same save as literal nested loops, through a whole-file line list
//   copy-rename    the floor for an atomic save: FILE copied to a new file beside TARGET, synced,
//                  renamed over TARGET, the folder synced
#include "literal_rules.h"
#include "core/errors.h"
#include "core/file_fingerprint.h"
#include "core/line_list.h"
#include "core/profile_store.h"
#include "core/whole_file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace optswitch;

namespace {

bool CopyRename(const std::string& from, const std::string& target)
{
    const std::string temporary = target + ".copy";
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        return false;
    const std::size_t size = 1 << 20;
    const auto buffer = std::make_unique<char[]>(size);
    ssize_t count;
    while ((count = ::read(in, buffer.get(), size)) > 0)
        if (::write(out, buffer.get(), static_cast<std::size_t>(count)) != count)
            return false;
    if (count < 0 || ::fsync(out) != 0 || ::close(out) != 0 || ::close(in) != 0)
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    const std::string folder = target.substr(0, target.find_last_of('/') + 1);
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    return directory >= 0 && ::fsync(directory) == 0 && ::close(directory) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_profile_op apply|reload|save|set|literal-apply|literal-save FILE | copy-rename FILE TARGET\n");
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
        } else if (operation == "reload") {
            if (!FingerprintOf(path).exists)
                throw Error("no file to reload");
            ApplyProfileFile(path, table, states);
        } else if (operation == "save") {
            SaveProfileFile(path, table, states);
        } else if (operation == "set") {
            if (!SetProfileFileKeys(path, table, {{"Opt000", true}}).empty())
                throw Error("Opt000 has no line");
        } else if (operation == "literal-apply") {
            LiteralApply(LoadLineList(path), table, states);
        } else if (operation == "literal-save") {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            std::ofstream(path, std::ios::binary | std::ios::trunc) << LiteralSave(bytes, table, states);
        } else if (operation == "copy-rename" && argc == 4) {
            if (!CopyRename(path, argv[3]))
                throw Error("copy-rename failed");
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
