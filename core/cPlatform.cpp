/*
 * Answers the platform query with the constant 1, whatever the runtime state.
 */
#include "core/cPlatform.h"

int cGetCurrentPlatform()
{
    return 1;
}
