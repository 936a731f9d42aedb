#pragma once
// The render targets' video hook: advances their frame stamp at every flip.

#include "engine/render/video/eIVideoRegisterInit.h"

class eRenderTargetVideoRegisterInit : public eIVideoRegisterInit
{
public:
    bool Initialize() override;     // eIVideoRegisterInit
    void Uninitialize() override;   // eIVideoRegisterInit
    const char* GetName() override; // eIVideoRegisterInit
    void Flip() override;           // eIVideoRegisterInit
};
