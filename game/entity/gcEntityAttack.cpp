/*
 * Registers the attack and hit-sphere types, copies their fields, and clears a controller's
 * running attack. Both copies leave the target as it was when the source does not cast to their
 * type.
 */
#include "game/entity/gcEntityAttack.h"

#include "game/core/gcGameTypes.h"

// Registered through their rows; data cannot create them until they read their own records.
GC_DEFINE_GAME_TYPE(gcEntityAttackHelper, 325)
GC_DEFINE_GAME_TYPE(gcEntityAttack, 324)

void gcEntityAttackHelper::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAttackHelper*>(source);
    if (other == nullptr) {
        return;
    }
    m_node = other->m_node;
    m_fRadius = other->m_fRadius;
    m_bSearchAttached = other->m_bSearchAttached;
}

void gcEntityAttack::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAttack*>(source);
    if (other == nullptr) {
        return;
    }
    // The animation is a member built with this attack as its owner, so its contents are copied in
    // place.
    m_animation.AssignCopy(&other->m_animation);
    m_hitSpheres = other->m_hitSpheres;
}

// Only drops the pointers: neither the attacks nor the hit entities are deleted.
void gcEntityAttackState::Clear()
{
    m_pCurrentAttack = nullptr;
    m_pPendingAttack = nullptr;
    m_pChainedAttacks[0] = nullptr;
    m_pChainedAttacks[1] = nullptr;
    m_nChainFlags = 0;
    for (cBase*& hit : m_pHitEntities) {
        hit = nullptr;
    }
}

void gcEntityAttackState::QueryCollisions(gcEntity*, cTimeValue) {}

const gcEntityAnimationConfig* gcEntityAttackState::HandleNextChainedAttack()
{
    return nullptr;
}
