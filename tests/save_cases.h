// SPDX-License-Identifier: MIT
#pragma once

// The table of save cases: a profile file, the option keys, the state of each slot and the bytes a
// save leaves: only lines that do not read as their key's state change, each keeping its break. The profile store's save and the window's save both run every case.

#include <string>
#include <vector>

namespace savecases {

using namespace std::string_literals;

struct SaveCase {
    const char* name;
    std::string profile;
    std::vector<std::string> keys;
    std::string states; // one character a slot: '1' on, '0' off, '-' none
    std::string saved;
};

inline const std::vector<SaveCase>& SaveCases()
{
    static const std::vector<SaveCase> cases {
        {"only option lines change", "# head\r\nA=\"0\"\r\nOther=\"1\"\r\nB=\"1\"\r\n", {"A", "B"}, "10",
            "# head\r\nA=\"1\"\r\nOther=\"1\"\r\nB=\"0\"\r\n"},
        {"rewritten from the trimmed key alone", "  A  =  \"0\" ; comment\nB", {"A", "B"}, "11", "A=\"1\"\nB=\"1\""},
        {"a line that already reads as wanted keeps its bytes", "A = \"1\" ; loud\nB=x\n", {"A", "B"}, "10", "A = \"1\" ; loud\nB=x\n"},
        {"a state of none writes off", "A=\"1\"", {"A"}, "-", "A=\"0\""},
        {"the later slot decides a shared key", "A=\"0\"\nA=\"0\"", {"A", "A"}, "01", "A=\"1\"\nA=\"1\""},
        {"odd values read as off stay when off is wanted", "A=\"2\"\nB=\" 1\"", {"A", "B"}, "00", "A=\"2\"\nB=\" 1\""},
        {"missing keys are not added", "X=\"1\"", {"A"}, "1", "X=\"1\""},
        {"line breaks stay as they are, a last line gains none", "a\nb\rc\r\nd", {"A"}, "1", "a\nb\rc\r\nd"},
        {"NUL and high bytes pass through", "x\0y=\"\xe9\"\nA=\"0\"\n"s, {"A"}, "1", "x\0y=\"\xe9\"\nA=\"1\"\n"s},
        {"letter case differs: untouched", "a=\"0\"", {"A"}, "1", "a=\"0\""},
        {"a file of only CRs", "\r\r\r", {"A"}, "1", "\r\r\r"},
        {"empty file stays empty", "", {"A"}, "1", ""},
        {"tab and control bytes before a key are dropped with it", "\tA=\"0\"\n\x01\x1f B=\"1\"\n\tOther=\"1\"\n", {"A", "B"},
            "10", "A=\"1\"\nB=\"0\"\n\tOther=\"1\"\n"},
        {"NUL and ESC around a key", "\0A\x1b=\"0\"\n"s, {"A"}, "1", "A=\"1\"\n"},
        {"LF breaks, comment, other lines", "; top\nSound=\"0\" ; c\nName=\"A\"\nMusic=\"1\"\nExtra=\"1\"",
            {"Sound", "Music", "Extra"}, "10-", "; top\nSound=\"1\"\nName=\"A\"\nMusic=\"0\"\nExtra=\"0\""},
        {"CR breaks, spaces around =", "Music = \"1\"\rOther=\"x\"\r", {"Sound", "Music", "Extra"}, "10-",
            "Music=\"0\"\rOther=\"x\"\r"},
        {"no option line", "A=\"1\"\nB", {"Sound", "Music", "Extra"}, "10-", "A=\"1\"\nB"},
        {"NUL in a value kept", "X=\"\0\"\r\nSound=\"0\"\r\n"s, {"Sound", "Music", "Extra"}, "10-",
            "X=\"\0\"\r\nSound=\"1\"\r\n"s},
    };
    return cases;
}

} // namespace savecases
