// SPDX-License-Identifier: MIT
#pragma once

#include <doctest/doctest.h>

#include <string>
#include <vector>

// Bytes shown readably: printable ASCII as it is, everything else as \xHH.
inline std::string ShownBytes(const std::string& bytes)
{
    std::string shown = "\"";
    for (const unsigned char c : bytes) {
        if (c >= 32 && c < 127 && c != '\\' && c != '"') {
            shown += static_cast<char>(c);
        } else {
            static const char* const digits = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
    }
    return shown + "\"";
}

// How a failed check shows a list: each value the way doctest shows it, between braces.
namespace doctest {

template <class T>
struct StringMaker<std::vector<T>> {
    static String convert(const std::vector<T>& values)
    {
        String shown = "{";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                shown += ", ";
            shown += toString(values[i]);
        }
        return shown + "}";
    }
};

} // namespace doctest
