#pragma once
// A value's reading that scripts store in a game variable, and how the lines give it: the value's class "into" the
// variable, then the variable's last value.

#include "app/SnowvaleText.h"
#include "game/script/definitions/gcVariable.h"

#include <string>
#include <vector>

struct SnowvaleReading
{
    const char* className;
    cHandleT<gcVariable> variable;
};

// The texts of the readings whose variables are still there.
inline std::vector<std::string> SnowvaleReadingTexts(const std::vector<SnowvaleReading>& readings)
{
    std::vector<std::string> texts;
    for (const SnowvaleReading& r : readings) {
        if (const gcVariable* variable = r.variable.Get()) {
            texts.push_back(std::string(r.className) + " into " + SnowvaleQuoted(variable) +
                            SnowvaleFormat(" %.2f", static_cast<double>(variable->fValue)));
        }
    }
    return texts;
}
