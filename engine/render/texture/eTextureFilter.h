#pragma once
// Screen filters: each draws one image into a render target. They live as owned elements of a filtered texture,
// which runs them in order once per frame stamp.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class eCamera;
class eRenderTarget;
class eTexture;
class eWorld;

class eTextureFilter : public cBase
{
    SNOW_TYPE(eTextureFilter)
public:
    // No source, no default target.
    explicit eTextureFilter(cBase* owner) : cBase(owner) {}
    // Both handles.
    eTextureFilter& operator=(const eTextureFilter& other);

    // cBase: block version 1: the source handle, then the default-target handle.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: tells visit about the filter itself (it is no resource), then visits both handles.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    // Draws into target, or into the default target when target does not resolve.
    virtual void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const = 0;

    // The render target a call draws into: the given one when it resolves to a render target, else the default
    // target; null when neither does.
    eRenderTarget* ChooseTarget(const cHandleT<eTexture>& target) const;

    // The texture the filter reads.
    cHandleT<eTexture> m_source;
    cHandleT<eRenderTarget> m_defaultTarget;
};

// Blurs the source into the target with four additive shifted copies.
class eBlurFilter : public eTextureFilter
{
    SNOW_TYPE(eBlurFilter)
public:
    // Spread 0.5, strength 1, value 0xFFFFFFFF.
    explicit eBlurFilter(cBase* owner);

    // cBase: block version 3: the filter block, spread, strength and the 32-bit value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both handles and the three values.
    void AssignCopy(const cBase* source) override;
    // eTextureFilter: draws the source four times, shifted by half the spread in texels, into the target.
    void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const override;

    // The shift of the copies, in texels.
    float m_fSpread;
    // Scales the copies' brightness.
    float m_fStrength;
    // Read and kept; no effect on this console.
    unsigned int m_nValue;
};
