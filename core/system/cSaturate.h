#pragma once
// Float-to-integer conversion that saturates instead of invoking undefined behaviour.

#include <cmath>
#include <limits>
#include <type_traits>

// Truncates toward zero; NaN gives 0, values beyond the target's range give its bounds.
template <typename T>
constexpr T cSaturateCast(double value)
{
    static_assert(std::is_integral_v<T>);
    if (value != value) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<T>::lowest())) {
        return std::numeric_limits<T>::lowest();
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}
