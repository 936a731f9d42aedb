#pragma once
// The sprite kind: one texture whose coordinates an owned generator may animate; always blended.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/texture/eTexCoordGen.h"

class eStandardSpriteMtl : public eSpriteMtl
{
    SNOW_TYPE(eStandardSpriteMtl)
public:
    // Mode 0, no generator; the sprite base's flags 0x18 and white.
    explicit eStandardSpriteMtl(cBase* owner);
    // Deletes the generator, then the platform data.
    ~eStandardSpriteMtl() override;
    // The sprite part, the mode, then the generator replaced by a copy of the source's (none when it has none).
    eStandardSpriteMtl& operator=(const eStandardSpriteMtl& other);

    // cBase: block version 2: the sprite block, texture 0, the mode, the generator as a typed object (71, or
    // -1 for none), the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: through operator= from another sprite material of this kind.
    void AssignCopy(const cBase* source) override;
    // cBase: both textures, then the generator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // eMaterial / eSpriteMtl: the state the data selects is the back-end's work.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor colour, float opacity) const override;

    // The platform block; nothing on this console.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}

    // The mode texture 0 is drawn with: mode 1 without a generator draws as mode 0.
    unsigned int GetTexCoordMode() const;

    // Fields, in order.
    unsigned int m_nTexCoordMode;
    eTexCoordGen* m_pTexCoordGen;
};
