#include "engine/render/texture/eRenderTarget.h"

unsigned int eRenderTarget::s_nMagicNum = 1;

void eRenderTarget::Flip()
{
    ++s_nMagicNum;
}
