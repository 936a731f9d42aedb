#pragma once
// The decal statement: stamps a decal onto the world where the running event happened.

#include "core/objects/cHandle.h"
#include "game/script/actions/gcEntityActionFrame.h"

class eMaterial;

// Places the decal at the running event's transform through the current map's decal system, which may drop
// it (all slots live, no material list free) without the statement learning of it.
class gcDoDecalSpawn : public gcEntityActionFrame<gcDoDecalSpawn>
{
    SNOW_TYPE(gcDoDecalSpawn)
public:
    static constexpr gcEntityActionRow kRow = Row(165);
    static constexpr float kDefaultSize = 0.1f;

    // Random rotation on, size 0.1, no material, no angle value.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoDecalSpawn(const gcDoDecalSpawn&) = delete;
    // The flag bits, the flag, the size and the material; the angle value deep.
    gcDoDecalSpawn& operator=(const gcDoDecalSpawn&) = default;

    // Own block version 3 only: the statement blocks, the random-rotation byte, the size, the material and the
    // angle value.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The material, then the angle value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kMissing when the running event carries no transform; otherwise kDone, also without a
    // map. The angle value is evaluated on every run, also when the rotation is random.
    float Evaluate() const override;

    bool bRandomRotation = true;
    float fSize = kDefaultSize;
    cHandleT<eMaterial> hMaterial;
    // Degrees about the transform's forward axis, used when the rotation is not random.
    gcDesiredValue angle{this};
};
