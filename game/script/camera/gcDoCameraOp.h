#pragma once
// The camera operation statement: one of fourteen changes to a gameplay camera's projection, ambient colour,
// clip, material override, collision masks, lock flag, effect slots, owner and near fade.

#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredValue.h"

class eCameraEffect;

// Acts only while the selected camera's lock flag equals nLockState; operations 6 and 7 set and clear that
// flag. A value is evaluated only by the operations that use it, the blend time B before A.
class gcDoCameraOp : public gcRecordFrame<gcDoCameraOp, gcAction>
{
    SNOW_TYPE(gcDoCameraOp)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    // Operation codes; the code is compared unsigned, so negative ones do nothing.
    enum gcOperation : unsigned int
    {
        kAmbientColor = 0, // blend the ambient colour to the colour field over B
        kFieldOfView = 1,  // perspective, blend the field of view to A over B
        kOrthoSize = 2,    // orthographic, blend the size to A over B
        kFarClip = 3,      // the frustum's far distance becomes A
        kMaterialOverride = 4,
        kFollowMask = 5,
        kLock = 6,
        kUnlock = 7,
        kEffectOn = 8, // effect slot trunc(A) on with the camera effect, fading over B
        kEffectOff = 9,
        kAvoidanceMask = 10,
        kOwnerEntity = 11,
        kNearFadeOn = 12,  // clears the engine camera's flag 0x10
        kNearFadeOff = 13, // sets it: models near the camera are not faded
    };

    // The entity's camera, operation 0, lock state 0, no values, mask 0xFFFFFFFF, colour 0, no effect, the
    // initiator as owner entity.
    explicit gcDoCameraOp(cBase* owner) : gcRecordFrame(owner), camera(this), a(this), b(this), ownerEntity(this) {}
    gcDoCameraOp(const gcDoCameraOp&) = delete;
    // The flag bits, the selectors, deep copies of the values, the words, bytes and the handle.
    gcDoCameraOp& operator=(const gcDoCameraOp&) = default;

    // The camera selector, operation, lock byte, A, B, mask, colour, effect handle; from version 2 the owner
    // entity selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector, A, B, the owner selector, then the camera effect when its handle resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 (also for an unknown operation); 0.0 without a camera or while the lock flags differ.
    float Evaluate() const override;

    gcDesiredCamera camera;
    int nOperation = kAmbientColor;
    bool bLockState = false;
    gcDesiredValue a;
    gcDesiredValue b;
    unsigned int nCollisionMask = 0xFFFFFFFFu;
    // 0xAARRGGBB; the alpha byte is not used.
    unsigned int nColor = 0;
    cHandleT<eCameraEffect> effect;
    gcDesiredEntity ownerEntity;

    // Operations performed since start-up, for the program's report.
    static inline int s_nOperations = 0;
};
