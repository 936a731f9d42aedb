/*
 * Keeps the fade state of a camera's effect slots and turns the visible effects into draw records.
 * EnableEffect sets a slot's direction and fade time, Update moves the weight, and Cull multiplies
 * the weight by the motion factor and hands the result to AddEffect as a byte. Permanent effects
 * bypass the fades and are not part of the stream record. Write and Read have to keep the same
 * field order and bit widths.
 */
#include "engine/world/camera/eCameraEffectMgr.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cSaturate.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"

#include <algorithm>
#include <cmath>

namespace {

// The weight and direction form: sign and one integer bit, ten fraction bits, 0.0 and 1.0 compact.
constexpr int kIntBits = 2;
constexpr int kFracBits = 10;

} // namespace

void eCameraEffectMgr::EnableEffect(int slot, bool enable, cTimeValue fadeTime, cHandleT<eCameraEffect> effect)
{
    // The unsigned comparison covers both ends: slot -1 turns into a huge number and is refused
    // like slot 8.
    if (static_cast<unsigned int>(slot) >= static_cast<unsigned int>(kSlotCount)) {
        return;
    }
    eSlot& s = m_slots[slot];
    if (enable) {
        // Re-enabling the effect a slot already shows fades back in from where it is.
        if (!(s.m_effect == effect)) {
            // Has to happen before m_effect is replaced below, because the comparison needs the
            // effect the slot held until now.
            s.m_fWeight = 0.0f;
        }
        s.m_fDirection = 1.0f;
        s.m_fadeTime = fadeTime;
        s.m_bEnabled = true;
        s.m_effect = effect;
        // Update passes over slots without a fade time, so an immediate switch must set the final
        // weight here.
        if (fadeTime == 0) {
            s.m_fWeight = 1.0f;
        }
    } else {
        // The slot stays enabled while it fades out, so Cull goes on drawing it at the falling
        // weight.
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
        // Leaving out a zero fade time also keeps the division below from dividing by zero.
        if (!s.m_bEnabled || s.m_fadeTime == 0) {
            continue;
        }
        // The fade time covers the full range from 0 to 1. With a 2 second fade, 0.5 seconds move
        // the weight by 0.25, so a slot fading out from 0.6 drops to 0.35.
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

// Because the weight survives, enabling the same effect again with a fade time continues from that
// weight instead of from 0. The permanent effects are not touched.
void eCameraEffectMgr::Reset()
{
    for (eSlot& s : m_slots) {
        s.m_bEnabled = false;
    }
}

void eCameraEffectMgr::Write(cOutStream& stream) const
{
    // Disabled slots are written in full too, so Read can take the same fields for each slot
    // without looking at the enabled bit.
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
    // The record goes into a local copy, and the overrun test after the last slot decides whether
    // it replaces the live slots.
    eSlot slots[kSlotCount];
    for (eSlot& s : slots) {
        unsigned int enabled = 0;
        stream.Read(enabled, 1, false);
        s.m_bEnabled = enabled != 0;
        stream.Read(s.m_fWeight, kIntBits, kFracBits, true);
        // Saves and peers are outside input: the fades assume a weight within [0, 1].
        if (!(s.m_fWeight >= 0.0f)) {
            // The negated comparison also catches a NaN, which would pass a plain test for less
            // than 0.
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

// The larger of the two measures wins; they are not added. With weights 0 to 1, full speed 10 and
// full angular speed 30, a speed of 5 gives 0.5 and a turn of 24 degrees gives 0.8, so the factor
// is 0.8. Both full values must be nonzero, since they are divisors.
float eCameraEffectMgr::GetMotionFactor(const eCameraEffect& effect, const eCamera& camera)
{
    if (!effect.m_bMotionWeighted) {
        return 1.0f;
    }
    const mVec3& v = camera.m_velocity;
    const float speed = std::sqrt(v.Dot(v));
    const float s = std::clamp(speed / effect.m_fFullSpeed, 0.0f, 1.0f);
    const float a = std::clamp(camera.m_fAngularSpeed / effect.m_fFullAngularSpeed, 0.0f, 1.0f);
    const float range = effect.m_fMaxWeight - effect.m_fMinWeight;
    return std::max(effect.m_fMinWeight + s * range, effect.m_fMinWeight + a * range);
}

namespace {

// One record per layer whose material resolves. source is 0 to 3 for the permanent effects and 4 + slot for
// the slots; intensity is the record's byte.
void AddEffect(const eCameraEffect& effect, int source, unsigned char intensity, const eCamera* binCamera,
               eCameraBins* bins)
{
    for (int i = 0; i < effect.m_layers.GetSize(); ++i) {
        const eCameraEffectLayer* layer = effect.m_layers[i];
        if (layer == nullptr) {
            continue;
        }
        const eMaterial* material = layer->m_material.Get();
        if (material == nullptr) {
            continue;
        }
        // This counts what the current bin holds at this moment, so the content an effect depends
        // on has to be added before the effects are culled.
        if (effect.m_bNeedsLayerContent && bins->GetBinCount(layer->m_nLayer, bins->m_nCurrentBin) == 0) {
            continue;
        }
        unsigned short flags = 0x100;
        if (material->m_blendMode != eMaterial::kBlendModeAlpha) {
            flags |= eDrawInfo::kFlagBlended;
        }
        eDrawInfo* info = bins->AddLayerDrawInfo(layer->m_nLayer, flags);
        // Without a record the remaining layers are given up as well, unlike a missing material,
        // which costs only its own layer.
        if (info == nullptr) {
            return;
        }
        info->m_pMaterial = material;
        info->m_pVertexShader = material->m_pVertexShader;
        // The record keeps plain pointers to the effect's geometry and the bin camera, so both
        // must outlive the drawing of the bins.
        info->m_pGeom = &effect.m_geom;
        info->m_pCamera = binCamera;
        info->m_fOpacity = 1.0f;
        info->m_nDepthKey = 0;
        // Draw looks the layer up by this index, so it counts skipped layers too.
        info->m_nSubObject = static_cast<unsigned short>(i);
        info->m_nIntensity = intensity;
        // The source goes above the low byte and the layer into it: slot 1 is source 5, and its
        // layer 2 gets 0x0502.
        info->m_nTextureKey = static_cast<unsigned short>((source << 8) | (i & 0xFF));
    }
}

} // namespace

void eCameraEffectMgr::Cull(unsigned int, const eCamera& camera, eCameraBins* bins) const
{
    if ((eCamera::s_nRenderFlags & eCamera::kRenderCameraEffects) == 0 || bins == nullptr) {
        return;
    }
    // Records carry the list's screen-space copy of the camera; a list without one cannot draw them.
    const eCamera* binCamera = bins->GetBinCamera(&camera);
    if (binCamera == nullptr) {
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const eSlot& s = m_slots[slot];
        if (!s.m_bEnabled) {
            continue;
        }
        // An effect that does not resolve is passed over for this cull; its slot stays enabled and
        // keeps fading.
        const eCameraEffect* effect = s.m_effect.Get();
        if (effect == nullptr) {
            continue;
        }
        const float intensity = s.m_fWeight * GetMotionFactor(*effect, camera);
        const unsigned char byte = static_cast<unsigned char>(cSaturateCast<int>(255.0f * intensity));
        AddEffect(*effect, 4 + slot, byte, binCamera, bins);
    }
    // These are drawn at 255 even if the effect is motion-weighted, because GetMotionFactor is not
    // asked.
    for (int i = 0; i < kPermanentCount; ++i) {
        if (const eCameraEffect* effect = m_permanent[i].Get()) {
            AddEffect(*effect, i, 255, binCamera, bins);
        }
    }
}
