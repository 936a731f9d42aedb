#pragma once
// The effects a camera shows: four permanent overlays at full strength and eight slots that fade
// their effect in and out. Embedded in every camera and copied with it; the slots travel in the
// game camera's save and replication record.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/world/camera/eCameraEffect.h"

class cInStream;
class cOutStream;
class eCamera;
class eCameraBins;

class eCameraEffectMgr
{
public:
    static constexpr int kPermanentCount = 4;
    static constexpr int kSlotCount = 8;

    // One fading slot.
    struct eSlot
    {
        bool m_bEnabled = false;
        // Current strength, 0 to 1.
        float m_fWeight = 1.0f;
        // +1 fading in, -1 fading out.
        float m_fDirection = 0.0f;
        // Time of a full fade; 0 switches at once.
        cTimeValue m_fadeTime;
        cHandleT<eCameraEffect> m_effect;
    };

    // Null permanent effects; every slot off at weight 1, direction 0, no fade time, no effect.
    eCameraEffectMgr() = default;

    // Switches a slot on (fading in from 0 unless it already shows that effect) or off (fading
    // out from its weight); a slot number outside 0 to 7 is ignored.
    void EnableEffect(int slot, bool enable, cTimeValue fadeTime, cHandleT<eCameraEffect> effect);
    // Advances the fades by the elapsed time; a slot that fades out to 0 switches itself off.
    void Update(cTimeValue elapsed);
    // Switches every slot off; weights, directions, times and effects stay.
    void Reset();
    // Adds one draw record per layer of every shown effect, slots first, then the permanent effects, all
    // drawn with the list's bin camera made from camera. Nothing when camera effects are switched off or the
    // list holds no bin camera made from camera. The cull id is not used.
    void Cull(unsigned int cullId, const eCamera& camera, eCameraBins* bins) const;
    // A motion-weighted effect's strength factor for the camera's speed and turning rate; 1 for others.
    static float GetMotionFactor(const eCameraEffect& effect, const eCamera& camera);

    // The eight slots as a bit-stream record: enabled bit, weight, direction, fade time, effect.
    void Write(cOutStream& stream) const;
    // Reads the record Write made. A record that ends early changes nothing.
    void Read(cInStream& stream);

    cHandleT<eCameraEffect> m_permanent[kPermanentCount];
    eSlot m_slots[kSlotCount];
};
