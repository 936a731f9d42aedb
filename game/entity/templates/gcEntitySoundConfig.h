#pragma once
// The sound and rumble configurations of an entity template: a sound slot that follows a node of
// the entity's model, and a rumble applied to players near the entity.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/audio/eSoundData.h"

class gcEntitySoundConfig : public cBase
{
    SNOW_TYPE(gcEntitySoundConfig)
public:
    explicit gcEntitySoundConfig(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 2; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then its sound.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    cHandleT<eSoundData> m_sound;
    cName m_node;
    // Elapsed active time of the entity at which the slot starts playing.
    cTimeValue m_startTime;
    // Bit 0: the slot's playing state is replicated.
    unsigned short m_nFlags = 1;
};

class gcEntityRumbleConfig : public cBase
{
    SNOW_TYPE(gcEntityRumbleConfig)
public:
    explicit gcEntityRumbleConfig(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 1; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    cTimeValue m_start;
    cTimeValue m_end;
    float m_fFalloffDistance = 10.0f;
    float m_fStrength = 1.0f;
    float m_fShake = 0.0f;
};
