#pragma once
// The one conversion of a script number into an integer argument of the data and text values (an
// index, a count, a number written as text, a table cell): toward zero, saturating at the 32-bit
// limits, and not-a-number as -2147483648, as the console's conversion gives it. The core's
// cSaturateCast (not-a-number as 0) stays for the callers built on it.

#include "core/system/cSaturate.h"

#include <limits>

constexpr int gcTruncateToInt(float value)
{
    return value != value ? std::numeric_limits<int>::lowest() : cSaturateCast<int>(value);
}
