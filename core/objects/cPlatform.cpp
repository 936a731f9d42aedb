/*
 * Returns a constant, so the platform stays the same for the whole run.
 */
#include "core/objects/cPlatform.h"

int cGetCurrentPlatform()
{
    return 1;
}
