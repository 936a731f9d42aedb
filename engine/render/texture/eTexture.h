#pragma once
// Base of the textures. So far only the binding operation that the render-state cache calls.

class eCamera;
class eWorld;

class eTexture
{
public:
    virtual ~eTexture();
    // Puts the texture on a stage (0 or 1): ends in eVideoPlatform::SetTevStages for that slot.
    virtual void Apply(int stage, const eCamera* camera, const eWorld* world) const;
};
