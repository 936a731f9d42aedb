#pragma once
// Base of the render materials. Only what the frame cycle and the render-state cache use is here so far:
// the blend modes and the material switch's memory of what was applied last.

class eCamera;

class eMaterial
{
public:
    // How drawn pixels combine with the frame while blending is on: 0 and 1 alpha blend, 2 additive,
    // 3 subtractive, any other value none.
    enum eBlendMode : int
    {
        kBlendModeNone = -1,
        kBlendModeAlpha = 0,
        kBlendModeAlpha2 = 1,
        kBlendModeAdditive = 2,
        kBlendModeSubtractive = 3,
    };

    // The material whose Apply ran last and whose Unapply has not; null when none.
    static const eMaterial* s_pLastMaterial;
    // The camera with which a virtual texture was last rendered.
    static const eCamera* s_pLastVirtualTextureCamera;
};
