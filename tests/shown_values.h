#pragma once

#include <doctest/doctest.h>

#include <string>
#include <vector>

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
