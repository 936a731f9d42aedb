/*
 * Keeps the whole menu in one global record: the HBM calls note their name and arguments in it,
 * and the platform::homemenu functions script it and read it back. HBMCreate restarts the course
 * of the menu but leaves the script alone, so Script works before or after it. HBMCalc then moves
 * the menu on by one frame a call, and HBMGetSelectBtnNum reports the choice it left.
 */
#include "platform/homemenu/HBM.h"

#include "platform/homemenu/HBMControl.h"

#include <algorithm>
#include <cstring>

namespace {

// The initialisers are also the reset state, since Reset assigns a fresh Menu.
struct Menu
{
    std::vector<std::string> calls;
    HBMDataInfo info{};
    bool created = false;
    std::vector<HBMControllerData> records;
    int adjustFlag = 0;
    std::uint8_t blackOut[3] = {};
    std::uint32_t soundMemSize = 0;
    int framesOpen = 0;
    int result = 0;
    int selected = HBM_SELECT_NULL;
    // Frames of the open menu so far, and the button chosen once it closed.
    int frame = 0;
    int chosen = HBM_SELECT_NULL;
    bool blackingOut = false;
    platform::homemenu::CalcHook hook = nullptr;
};

Menu g_menu;

void Note(const char* name)
{
    g_menu.calls.emplace_back(name);
}

} // namespace

void HBMCreate(const HBMDataInfo* info)
{
    Note("HBMCreate");
    // A null record still opens the menu; LastInfo then keeps the earlier one.
    if (info != nullptr) {
        g_menu.info = *info;
    }
    g_menu.created = true;
    g_menu.frame = 0;
    g_menu.chosen = HBM_SELECT_NULL;
    g_menu.blackingOut = false;
}

// Leaves the state as it is, so LastInfo, Created and the last choice can still be read after
// deletion.
void HBMDelete()
{
    Note("HBMDelete");
}

void HBMInit()
{
    Note("HBMInit");
}

void HBMSetAdjustFlag(int flag)
{
    Note("HBMSetAdjustFlag");
    g_menu.adjustFlag = flag;
}

void HBMSetBlackOutColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Note("HBMSetBlackOutColor");
    g_menu.blackOut[0] = r;
    g_menu.blackOut[1] = g;
    g_menu.blackOut[2] = b;
}

void HBMCreateSound(void*, void*, std::uint32_t memSize)
{
    Note("HBMCreateSound");
    g_menu.soundMemSize = memSize;
}

void HBMDeleteSound()
{
    Note("HBMDeleteSound");
}

void HBMUpdateSound()
{
    Note("HBMUpdateSound");
}

int HBMCalc(const HBMControllerData* controllers)
{
    Note("HBMCalc");
    // The number is taken before the hook runs, and the script and black-out are read after it, so
    // a hook that calls HBMStartBlackOut closes the menu in this same call.
    const int frame = g_menu.frame++;
    if (g_menu.hook != nullptr) {
        g_menu.hook(frame);
    }
    if (controllers != nullptr) {
        g_menu.records.push_back(*controllers);
    }
    // A black-out closes the menu on its next frame with nothing chosen.
    if (g_menu.blackingOut) {
        return 0;
    }
    // With framesOpen 2, frames 0 and 1 answer -1 and frame 2 falls through to the result.
    if (frame < g_menu.framesOpen) {
        return -1;
    }
    g_menu.chosen = g_menu.selected;
    return g_menu.result;
}

void HBMDraw()
{
    Note("HBMDraw");
}

int HBMGetSelectBtnNum()
{
    Note("HBMGetSelectBtnNum");
    return g_menu.chosen;
}

void HBMStartBlackOut()
{
    Note("HBMStartBlackOut");
    g_menu.blackingOut = true;
}

void platform::homemenu::Reset()
{
    g_menu = Menu{};
}

void platform::homemenu::Script(int framesOpen, int result, int selected)
{
    g_menu.framesOpen = framesOpen;
    g_menu.result = result;
    g_menu.selected = selected;
}

void platform::homemenu::SetCalcHook(CalcHook hook)
{
    g_menu.hook = hook;
}

std::vector<std::string> platform::homemenu::Calls()
{
    return g_menu.calls;
}

int platform::homemenu::CountCalls(const char* name)
{
    // Compares the text of the names, as the log holds strings, so any pointer to an equal name
    // matches.
    return static_cast<int>(std::count(g_menu.calls.begin(), g_menu.calls.end(), name));
}

void platform::homemenu::ClearCalls()
{
    g_menu.calls.clear();
}

// Refers to the live record: a later HBMCreate or Reset changes what the caller sees.
const HBMDataInfo& platform::homemenu::LastInfo()
{
    return g_menu.info;
}

bool platform::homemenu::Created()
{
    return g_menu.created;
}

const std::vector<HBMControllerData>& platform::homemenu::CalcRecords()
{
    return g_menu.records;
}

int platform::homemenu::AdjustFlag()
{
    return g_menu.adjustFlag;
}

void platform::homemenu::BlackOutColor(std::uint8_t* r, std::uint8_t* g, std::uint8_t* b)
{
    *r = g_menu.blackOut[0];
    *g = g_menu.blackOut[1];
    *b = g_menu.blackOut[2];
}

std::uint32_t platform::homemenu::SoundMemSize()
{
    return g_menu.soundMemSize;
}
