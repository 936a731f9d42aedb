#pragma once
// A texture kind whose data is read and kept, but whose image this console does not use: it binds nothing.

#include "core/files/cFilename.h"
#include "core/text/cLanguage.h"
#include "engine/render/texture/eTexture.h"

class eBumpOffsetMap : public eTexture
{
    SNOW_TYPE(eBumpOffsetMap)
public:
    // Flag true, value 0.1.
    explicit eBumpOffsetMap(cBase* owner);
    // Calls the (empty) platform free first.
    ~eBumpOffsetMap() override;

    // cBase: block version 2: the texture block, the flag byte, the 32-bit value, then the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the texture part, the flag and the value.
    void AssignCopy(const cBase* source) override;
    // eTexture: nothing to bind on this console.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;
    // cObject: one file when the object has a name.
    int GetNumExternalDependencies() const override;
    // cObject: the dependency's file name, in the current language when the object is localised (flag 0x100)
    // and in the current platform's folder when it is platform-specific (flag 0x02).
    void GetExternalDependency(int index, cFilename* out) const override;

    using cObject::GetRelativeFilename;
    // The dependency's file name for a platform (9: none) and a language (12: none); empty when unnamed.
    cFilename GetRelativeFilename(unsigned int platform, cLanguage::cLanguages language) const;

    // Opens the platform block and skips it (nothing in it is used here).
    void PlatformRead(cFile& file, cMemPool* pool);
    void CreateData() {}
    void PlatformFree() {}

    // Read and kept; no effect on this console.
    bool m_bFlag;
    float m_fValue;
};
