/*
 * Counts flips in eRenderTarget::s_nMagicNum; the other overrides do no work, and Initialize
 * returns true so that start-up goes on.
 */
#include "engine/render/video/eRenderTargetVideoRegisterInit.h"

#include "engine/render/texture/eRenderTarget.h"

bool eRenderTargetVideoRegisterInit::Initialize()
{
    return true;
}

void eRenderTargetVideoRegisterInit::Uninitialize() {}

const char* eRenderTargetVideoRegisterInit::GetName()
{
    return "eRenderTargetInit";
}

void eRenderTargetVideoRegisterInit::Flip()
{
    ++eRenderTarget::s_nMagicNum;
}
