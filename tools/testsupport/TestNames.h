#pragma once
// Names that tests put together from a prefix and a number or another text. They are built by appending:
// GCC 12 reports a false -Wrestrict on a literal plus a string once the string's insert is inlined (its bug
// 105329).

#include <string>
#include <utility>

namespace snowtools {

// prefix followed by rest.
inline std::string Joined(std::string prefix, const std::string& rest)
{
    prefix += rest;
    return prefix;
}

// prefix followed by n in decimal.
inline std::string Numbered(std::string prefix, long long n)
{
    return Joined(std::move(prefix), std::to_string(n));
}

} // namespace snowtools
