// SPDX-License-Identifier: MIT
// Applying and saving a profile file against a small option table.
// Input: byte 0 the number of options (0-5), then one byte per option choosing its key, one per
// option choosing its state; the rest is the profile file.
// Properties: the save equals the literal every-option-against-every-line rewrite (so a file
// without option lines comes back line for line, and only option lines change); saving twice
// equals saving once; applying the saved file reads back the states that were saved; the one-pass
// set of the options that have a state equals apply, change, save by the literal rules, and
// leaves the file as it was when a changed key has no line.
#include "core/fields.h"
#include "literal_rules.h"
#include "fuzz_files.h"
#include "core/profile_store.h"
#include "core/whole_file_save.h"

#include <array>

using namespace optswitch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<const char*, 6> keyPool {"A", "B", " A", "a", "K=V", ""};
    if (size < 1)
        return 0;
    const int count = data[0] % 6;
    if (size < 1 + 2 * static_cast<std::size_t>(count))
        return 0;
    OptionTable table;
    OptionStateList states(count);
    for (int i = 0; i < count; ++i) {
        table.OptionKeys[i] = keyPool[data[1 + i] % keyPool.size()];
        switch (data[1 + count + i] % 3) {
        case 1: states.SetOn(i); break;
        case 2: states.SetOff(i); break;
        default: break;
        }
    }
    table.OptionCount = count;
    const std::size_t header = 1 + 2 * static_cast<std::size_t>(count);
    const std::string_view content(reinterpret_cast<const char*>(data) + header, size - header);

    const std::string& path = ScratchPath("profile");
    WriteScratch(path, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());

    // A UTF-16 file is refused whole by apply and save, and the save leaves every byte.
    if (StartsAsUtf16(std::string(content))) {
        OptionStateList refused(count);
        FUZZ_CHECK(FailsWithError([&] { ApplyProfileFile(path, table, refused); }));
        FUZZ_CHECK(FailsWithError([&] { SaveProfileFile(path, table, states); }));
        FUZZ_CHECK(ReadWhole(path) == content);
        return 0;
    }
    // Apply never fails on other content; the states it sets are checked through the save below.
    OptionStateList applied(count);
    ApplyProfileFile(path, table, applied);

    SaveProfileFile(path, table, states);
    const std::string saved = ReadWhole(path);

    FUZZ_CHECK(saved == LiteralSave(content, table, states));
    const auto lines = LiteralLines(saved);

    SaveProfileFile(path, table, states);
    FUZZ_CHECK(ReadWhole(path) == saved);

    OptionStateList readBack(count);
    ApplyProfileFile(path, table, readBack);
    for (int i = 0; i < count; ++i) {
        bool hasLine = false;
        for (const auto& line : lines)
            hasLine = hasLine || GetKey(line) == table.OptionKeys[i];
        int last = i;
        for (int j = 0; j < count; ++j)
            if (table.OptionKeys[j] == table.OptionKeys[i])
                last = j;
        if (hasLine)
            FUZZ_CHECK(readBack.IsOn(i) == states.IsOn(last));
        else
            FUZZ_CHECK(readBack.StateOf(i) == OptionStateList::State::None);
    }

    std::vector<KeyChange> changes;
    for (int i = 0; i < count; ++i)
        if (states.StateOf(i) != OptionStateList::State::None)
            changes.push_back({table.OptionKeys[i], states.IsOn(i)});
    const auto original = LiteralLines(content);
    WriteScratch(path, reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    const auto missing = SetProfileFileKeys(path, table, changes);
    FUZZ_CHECK(missing == LiteralMissing(original, changes));
    FUZZ_CHECK(ReadWhole(path) == (missing.empty() ? LiteralSet(content, changes) : std::string(content)));
    return 0;
}
