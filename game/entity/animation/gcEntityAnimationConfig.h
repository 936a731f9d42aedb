#pragma once
// An animation configuration: one clip and what goes with playing it (sounds of which one is picked
// when it becomes current, the expression choosing the entity sound slot, the script events of its
// life and the events fired at times inside the clip). Sets hold one per entry of an enumeration.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "engine/model/eAnimation.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/script/definitions/gcNamedSet.h"

class gcAnimationEvent;
class gcAnimationEvents;
class gcValue;

class gcEntityAnimationConfig : public cBase
{
    SNOW_TYPE(gcEntityAnimationConfig)
public:
    enum eFlags : unsigned int
    {
        kFlagNoGravity = 0x1,           // the body ignores gravity while it plays
        kFlagNoCollision = 0x2,         // the biped physics controller does not collide while it plays
        kFlagCompleteAtEnd = 0x4,       // completion at the clip's end, no ease-out taken off
        kFlagResetAnimationState = 0x8, // the model's layers are cleared before the clip starts
        kFlagRootMotionOwnAxes = 0x10,  // root motion along the clip's own axes, unscaled
        kFlagRootRotation = 0x20,       // the clip's root rotation turns the entity
        kFlagHoldStart = 0x40,          // the clip is held at its start time instead of playing
    };

    explicit gcEntityAnimationConfig(cBase* owner) : cBase(owner), m_timedEvents(this) {}
    gcEntityAnimationConfig(const gcEntityAnimationConfig&) = delete;
    // Deep: the sounds, the expression, the event set and the timed events become copies in this
    // object's pool.
    gcEntityAnimationConfig& operator=(const gcEntityAnimationConfig& other);
    ~gcEntityAnimationConfig() override;

    // cBase: one block of version 5. Another version, a sound count the block cannot hold, or a
    // failing nested record skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator= for a configuration (or a derived one); nothing otherwise.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the clip and the sounds that resolve, then the expression, the event set and
    // each timed event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    cHandleT<eAnimation> m_animation;
    // Candidate sounds; one is picked at random when the configuration becomes current.
    cArray<cHandleT<eSoundData>> m_sounds;
    // Chooses the entity sound slot; none means slot 0.
    gcValue* m_pSoundSlot = nullptr;
    gcAnimationEvents* m_pEvents = nullptr;
    unsigned int m_nFlags = 0;
    cBaseArrayT<gcAnimationEvent*> m_timedEvents;
};

// One configuration per entry of the set's enumeration (null slots allowed).
class gcEntityAnimationConfigSet : public gcNamedSet
{
    SNOW_TYPE(gcEntityAnimationConfigSet)
public:
    explicit gcEntityAnimationConfigSet(cBase* owner) : gcNamedSet(owner), m_configs(this) {}

    // cBase: an outer block of version 1 holding the set's block and the configurations; then
    // fitted to the enumeration. Another version skips and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the enumeration and deep copies of the configurations.
    void AssignCopy(const cBase* source) override;
    // cBase: the set's references, then each configuration.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void SetSize(int n) override { m_configs.SetSize(n); }
    int GetSize() const override { return m_configs.GetSize(); }

    // The configuration of entry i; null for an empty slot or outside the set.
    const gcEntityAnimationConfig* Get(int i) const
    {
        return i >= 0 && i < m_configs.GetSize() ? m_configs[i] : nullptr;
    }

    cBaseArrayT<gcEntityAnimationConfig*> m_configs;
};
