/*
 * Keeps a counter that starts at 1 and rises with each Flip.
 */
#include "engine/render/eRenderTarget.h"

unsigned int eRenderTarget::s_nMagicNum = 1;

void eRenderTarget::Flip()
{
    ++s_nMagicNum;
}
