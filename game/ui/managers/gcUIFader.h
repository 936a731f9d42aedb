#pragma once
// A fader: a level moved between 0 and 1 over a time, with a script event run once when the time is up.
// It draws nothing itself; its interface manager draws its material with the level as opacity (the
// letterbox bars and the screen overlay).

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class cMemPool;
class eMaterial;
class gcEvent;

class gcUIFader
{
public:
    enum eFlags : unsigned int
    {
        kFlagActive = 0x1,
        // Moving towards level 1.
        kFlagRising = 0x2,
        // The first update after a downward fade starts only clears this.
        kFlagWaitOneUpdate = 0x4,
    };
    // The time in which the level moves by 1 before any fade sets one.
    static constexpr int kDefaultFadeTime = cTimeValue::TICKS_PER_SECOND;

    // Stopped at level 0; no material, event or initiator.
    gcUIFader() = default;

    // Stopped at level 0, fade time one second, no event; material, size, initiator and value stay.
    void Reset();
    // Starts a fade up (towards 1) or down over duration; restart begins at the far end instead of the
    // present level. The event runs once when the duration is used up; it is kept only when it has
    // statements.
    void Fade(bool up, bool restart, cHandleT<eMaterial> material, float size, cTimeValue duration,
              const gcEvent* event, const cHandle& initiator, float value);
    // Advances the level by elapsed; at the end a fade up stays active at 1, a fade down stops at 0,
    // and the event is forgotten, then run.
    void Update(cTimeValue elapsed);
    // Forgets the event when it goes away with pool.
    void OnMemPoolReset(const cMemPool* pool, unsigned int mask);

    bool IsActive() const { return (m_nFlags & kFlagActive) != 0; }
    // Changes with every Fade and Reset: whoever started a fade tells by it whether the fade is still its own.
    unsigned int GetGeneration() const { return m_nGeneration; }

    unsigned int m_nFlags = 0;
    cTimeValue m_fadeTime = kDefaultFadeTime;
    cTimeValue m_remainingTime = 0;
    float m_level = 0.0f;
    cHandleT<eMaterial> m_material;
    // Letterbox bar height; 0 or less means a tenth of the surface's height.
    float m_size = 0.0f;
    // Not owned.
    const gcEvent* m_pEvent = nullptr;
    cHandle m_initiator;
    float m_value = 0.0f;

private:
    unsigned int m_nGeneration = 0;
};
