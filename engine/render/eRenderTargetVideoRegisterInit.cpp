/*
 * Supplies set-up and tear-down calls that do nothing, a name, and a Flip that raises the counter
 * eRenderTarget::Flip also raises.
 */
#include "engine/render/eRenderTargetVideoRegisterInit.h"

#include "engine/render/eRenderTarget.h"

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
