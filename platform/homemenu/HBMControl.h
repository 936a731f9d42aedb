#pragma once
// Test controls of the HOME button menu stand-in. Nothing in the engine calls these.

#include "platform/homemenu/HBM.h"

#include <string>
#include <vector>

namespace platform::homemenu {

// Back to the start: nothing created, the default script, the log and the records empty, no hook.
void Reset();

// The next menu: HBMCalc answers -1 on its first framesOpen calls, then result; HBMGetSelectBtnNum
// answers selected from then on.
void Script(int framesOpen, int result, int selected);

// Called at the start of every HBMCalc with the 0-based frame number of the open menu (tests use it to
// press buttons or connect remotes while the menu is open); null for none.
using CalcHook = void (*)(int frame);
void SetCalcHook(CalcHook hook);

// Every call by name, oldest first.
std::vector<std::string> Calls();
int CountCalls(const char* name);
void ClearCalls();

// The record HBMCreate was given last (a copy), and whether HBMCreate was called since Reset.
const HBMDataInfo& LastInfo();
bool Created();
// The controller records of every HBMCalc since Reset, oldest first (a copy, pointers included).
const std::vector<HBMControllerData>& CalcRecords();
// Arguments of the last calls that carry some.
int AdjustFlag();
void BlackOutColor(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b);
std::uint32_t SoundMemSize();

} // namespace platform::homemenu
