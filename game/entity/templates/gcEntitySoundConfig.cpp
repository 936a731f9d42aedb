/*
 * Loads, copies and reports the references of two small template records, one for a sound slot and
 * one for a rumble. Each Read takes a single versioned block and refuses other versions before it
 * touches a field. The sound record fills its fields as it goes, while the rumble record gathers
 * its values in locals and stores them only once the block has proved complete.
 */
#include "game/entity/templates/gcEntitySoundConfig.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"

GC_DEFINE_GAME_TYPE(gcEntitySoundConfig, 161)
GC_DEFINE_GAME_TYPE(gcEntityRumbleConfig, 162)

bool gcEntitySoundConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    m_sound.Read(block, pool);
    m_node.Read(block);
    // The file holds the time as a plain integer, so it passes through a local before it becomes a
    // cTimeValue.
    int start = 0;
    block.Read(start);
    m_startTime = start;
    block.Read(m_nFlags);
    return block.Finish();
}

void gcEntitySoundConfig::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntitySoundConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_sound = other->m_sound;
    m_node = other->m_node;
    m_startTime = other->m_startTime;
    m_nFlags = other->m_nFlags;
}

void gcEntitySoundConfig::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    // The sound is the only object held here; m_node is just a name and has nothing to visit.
    gcVisitReference(m_sound.Get(), flags, this, visit, context, mode);
}

bool gcEntityRumbleConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    int start = 0;
    int end = 0;
    float falloff = 0.0f;
    float strength = 0.0f;
    float shake = 0.0f;
    // A block too short for these would lend them its holder's bytes: refused, the configuration as it
    // was, and the file left at this block's end.
    if (!block.Read(start) || !block.Read(end) || !block.Read(falloff) || !block.Read(strength) || !block.Read(shake) ||
        !block.Finish()) {
        block.Skip();
        return false;
    }
    // Reached only when the five reads and Finish have succeeded, so the fields change together or
    // not at all.
    m_start = start;
    m_end = end;
    m_fFalloffDistance = falloff;
    m_fStrength = strength;
    m_fShake = shake;
    return true;
}

void gcEntityRumbleConfig::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityRumbleConfig*>(source);
    if (other == nullptr) {
        return;
    }
    m_start = other->m_start;
    m_end = other->m_end;
    m_fFalloffDistance = other->m_fFalloffDistance;
    m_fStrength = other->m_fStrength;
    m_fShake = other->m_fShake;
}
