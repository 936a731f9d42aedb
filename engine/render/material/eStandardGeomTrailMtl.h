#pragma once
// The geometry-trail kind: one texture whose coordinates an owned generator may animate; both faces drawn.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eTexCoordGen.h"

class eStandardGeomTrailMtl : public eGeomTrailMtl
{
    SNOW_TYPE(eStandardGeomTrailMtl)
public:
    // Mode 0, no generator.
    explicit eStandardGeomTrailMtl(cBase* owner);
    // Deletes the generator, then the platform data.
    ~eStandardGeomTrailMtl() override;
    // The trail part, the mode, then the generator replaced by a copy of the source's (none when it has none).
    eStandardGeomTrailMtl& operator=(const eStandardGeomTrailMtl& other);

    // cBase: block version 2: the trail block, texture 0, the mode, the generator as a typed object (71, or -1
    // for none), the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another trail material of this kind.
    void AssignCopy(const cBase* source) override;
    // cBase: the geometry material's references, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // eMaterial / eGeomTrailMtl: the state the data selects is the back-end's work.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}

    // The mode texture 0 is drawn with: mode 1 without a generator draws as mode 0.
    unsigned int GetTexCoordMode() const;

    // Fields, in order.
    // 1: through the generator; anything else: stored coordinates.
    unsigned int m_nTexCoordMode;
    eTexCoordGen* m_pTexCoordGen;
};
