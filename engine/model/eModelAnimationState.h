#pragma once
// The records a dynamic model keeps for its animation: one animation layer or partial-body entry, one
// partial-body slot of four entries, and one override of a node's key that game code writes.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/model/eAnimation.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

// One animation layer, or one entry of a partial-body slot.
struct eModelAnimationState
{
    // The clip; empty or stale: no layer.
    cHandleT<eAnimation> m_animation;
    // Blend weight, rising or falling each update.
    float m_fWeight;
    // Applied to the weight of partial-body entries (the entity layer writes it every frame).
    float m_fWeightScale;
    // The time in ticks doubled, with the finished bit as bit 0: the two share one word.
    unsigned int m_nTimeWord;
    // Non-zero: the time advances with the frame time (full-body layers).
    int m_nAdvance;
    // -1: none; else the time stops there.
    cTimeValue m_endTime;

    // No clip, weight 0, weight scale 1, time 0 and not finished, advancing, no end time.
    void Reset();

    // The time in ticks: a signed 31-bit value.
    int GetTime() const { return static_cast<int>(m_nTimeWord) >> 1; }
    // Keeps the low 31 bits of ticks; the finished bit stays as it is.
    void SetTime(int ticks) { m_nTimeWord = (static_cast<unsigned int>(ticks) << 1) | (m_nTimeWord & 1u); }
    // Whether the layer reached its end.
    bool IsFinished() const { return (m_nTimeWord & 1u) != 0; }
    // The time stays as it is.
    void SetFinished(bool finished) { m_nTimeWord = (m_nTimeWord & ~1u) | (finished ? 1u : 0u); }
};

// One partial-body animation slot.
struct eModelPartialAnimationController
{
    static constexpr int kStateCount = 4;

    // Index 0 is the newest.
    eModelAnimationState m_states[kStateCount];
    // While set the entries fade in, while clear they fade out.
    unsigned char m_nActive;

    // Every entry reset, inactive.
    void Reset();
};

// An override of one node's key. Controller k steers entry k of the model template's controlled-node indices.
struct eModelNodeController
{
    enum eChannels : unsigned int
    {
        kRotation = 0x1,
        kTranslation = 0x2,
        kScale = 0x4,
    };

    mQuat m_rotation;
    mVec3 m_translation;
    mVec3 m_scale;
    // 1 or more replaces the node's key.
    float m_fWeight;
    // Which of the three replace the key; 0 turns the controller off.
    unsigned int m_nChannels;

    // Identity rotation, zero translation, unit scale, weight 0, no channels.
    void Reset();
    // Whether the controller changes the node of that index: some channel on and a node past the root (an empty
    // or unknown name gives a negative index).
    bool Applies(int nodeIndex) const { return m_nChannels != 0 && nodeIndex > 0; }
};
