#pragma once
// The world seen in a mirror plane, rendered into the target the first time a material binds the texture in a
// frame stamp.

#include "engine/render/texture/eVirtualTexture.h"
#include "engine/render/video/eColor.h"
#include "math/mVec3.h"

class cHandle;
class eCameraBins;
class eMaterial;
class mFrustum;
template <class T> class cHandleT;

class eReflectionTexture : public eVirtualTexture
{
    SNOW_TYPE(eReflectionTexture)
public:
    // The world's cull: the world fills the bins with what the camera sees through the frustum from the
    // position. Installed by the world; without it the mirror view holds nothing of the world.
    using CullFunc = void (*)(const eWorld& world, const eCamera& camera, const mFrustum& frustum,
                              const mVec3& position, eCameraBins* bins, int overrideCount,
                              const cHandleT<eMaterial>* overrides, float opacity);

    // The only draw records a mirror view collects.
    static constexpr unsigned short kBinsCullFlags = 8;

    // The plane z = 0 (normal (0, 0, 1), distance 0); clear colour 0x00000001.
    explicit eReflectionTexture(cBase* owner);

    // cBase: block versions 1 and 2: the virtual-texture block, the normal (three floats), the distance, and in
    // version 2 the clear colour.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the target, the plane and the clear colour.
    void AssignCopy(const cBase* source) override;
    // eTexture: renders the mirror view into the target when its content is not this texture's of this stamp,
    // then binds the target. Nothing when the target does not resolve or is being drawn into; nothing is
    // rendered without a camera to mirror.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;

    // The plane: the points p with m_normal . p = m_fDistance.
    mVec3 m_normal;
    float m_fDistance;
    eColor m_clearColor;

    // The world cull the reflection runs; tests put a double here.
    static CullFunc s_cullWorld;

private:
    // Draws the world as the camera sees it mirrored in the plane into target.
    void Render(eRenderTarget* target, const eCamera& camera, const eWorld* world) const;
};
