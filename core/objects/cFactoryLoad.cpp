#include "core/objects/cFactoryLoad.h"

namespace {

// Factory loads running on this thread, nested ones included.
thread_local int t_nDepth = 0;

} // namespace

void (*cFactoryLoad::s_pOnEnded)() = nullptr;

cFactoryLoad::cFactoryLoad()
{
    ++t_nDepth;
}

cFactoryLoad::~cFactoryLoad()
{
    if (--t_nDepth == 0 && s_pOnEnded != nullptr) {
        s_pOnEnded();
    }
}

bool cFactoryLoad::IsRunning()
{
    return t_nDepth > 0;
}
