#include "engine/world/camera/eCameraEffectMgr.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

namespace {

// The weight and direction form: sign and one integer bit, ten fraction bits, 0.0 and 1.0 compact.
constexpr int kIntBits = 2;
constexpr int kFracBits = 10;

} // namespace

void eCameraEffectMgr::EnableEffect(int slot, bool enable, cTimeValue fadeTime, cHandleT<eCameraEffect> effect)
{
    if (static_cast<unsigned int>(slot) >= static_cast<unsigned int>(kSlotCount)) {
        return;
    }
    eSlot& s = m_slots[slot];
    if (enable) {
        // Re-enabling the effect a slot already shows fades back in from where it is.
        if (!(s.m_effect == effect)) {
            s.m_fWeight = 0.0f;
        }
        s.m_fDirection = 1.0f;
        s.m_fadeTime = fadeTime;
        s.m_bEnabled = true;
        s.m_effect = effect;
        if (fadeTime == 0) {
            s.m_fWeight = 1.0f;
        }
    } else {
        s.m_fDirection = -1.0f;
        s.m_fadeTime = fadeTime;
        if (fadeTime == 0) {
            s.m_fWeight = 0.0f;
            s.m_bEnabled = false;
        }
    }
}

void eCameraEffectMgr::Update(cTimeValue elapsed)
{
    for (eSlot& s : m_slots) {
        if (!s.m_bEnabled || s.m_fadeTime == 0) {
            continue;
        }
        float weight = s.m_fWeight + s.m_fDirection * (elapsed.GetSeconds() / s.m_fadeTime.GetSeconds());
        if (weight < 0.0f) {
            weight = 0.0f;
        } else if (weight > 1.0f) {
            weight = 1.0f;
        }
        s.m_fWeight = weight;
        if (weight <= 0.0f) {
            s.m_bEnabled = false;
        }
    }
}

void eCameraEffectMgr::Reset()
{
    for (eSlot& s : m_slots) {
        s.m_bEnabled = false;
    }
}

void eCameraEffectMgr::Write(cOutStream& stream) const
{
    for (const eSlot& s : m_slots) {
        stream.Write(s.m_bEnabled ? 1u : 0u, 1, false);
        stream.Write(s.m_fWeight, kIntBits, kFracBits, true);
        stream.Write(s.m_fDirection, kIntBits, kFracBits, true);
        s.m_fadeTime.Write(stream);
        s.m_effect.Write(stream);
    }
}

void eCameraEffectMgr::Read(cInStream& stream)
{
    eSlot slots[kSlotCount];
    for (eSlot& s : slots) {
        unsigned int enabled = 0;
        stream.Read(enabled, 1, false);
        s.m_bEnabled = enabled != 0;
        stream.Read(s.m_fWeight, kIntBits, kFracBits, true);
        // Saves and peers are outside input: the fades assume a weight within [0, 1].
        if (!(s.m_fWeight >= 0.0f)) {
            s.m_fWeight = 0.0f;
        } else if (s.m_fWeight > 1.0f) {
            s.m_fWeight = 1.0f;
        }
        stream.Read(s.m_fDirection, kIntBits, kFracBits, true);
        s.m_fadeTime.Read(stream);
        s.m_effect.Read(stream);
    }
    if (stream.IsOverrun()) {
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        m_slots[i] = slots[i];
    }
}

void eCameraEffectMgr::Cull(unsigned int, const eCamera&, eCameraBins*) const {}
