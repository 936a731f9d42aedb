#pragma once
// A fluid: a region (a hull whose back leaf is the fluid) with a density scale and an extra drag. Rooms
// own the fluids that lie in them; moving fluids carry one each. The forces it applies are the physics'.

#include "core/objects/cBase.h"

class cReadBlock;

class eFluidVolume : public cBase
{
    SNOW_TYPE(eFluidVolume)
public:
    // No region, density scale 1, no extra drag.
    explicit eFluidVolume(cBase* owner);
    // Destroys the region.
    ~eFluidVolume() override;

    // cBase: block version 1: the region as a typed object, the density scale and the extra drag.
    bool Read(cFile& file, cMemPool* pool) override;
    // The form of room data of versions 2 and 3, inside the room's block: a nested block of version 1 to
    // 3 whose region is a typed object from version 3 and an old embedded hull before; version 1 ends
    // with a word that is not used.
    bool ReadOld(cReadBlock& block);
    // cBase: the density scale and the extra drag; the region is not copied.
    void AssignCopy(const cBase* source) override;

    // The region; null for a volume stored without one (which holds no point).
    cBase* m_pRegion;
    float m_fDensityScale;
    float m_fExtraDrag;
};
