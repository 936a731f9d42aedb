#pragma once
// Attacks and the running attack of a controller. For now what the controller framework keeps of
// them: the hit spheres whose node positions it records each frame, and the state it clears; the
// attack records read from data, the hit query and chaining grow here later.

#include "core/containers/cBaseArray.h"
#include "core/memory/cPoolObject.h"
#include "core/objects/cBase.h"
#include "core/objects/cName.h"
#include "game/entity/gcEntityAnimationConfig.h"
#include "math/mVec3.h"

class gcEntity;

// One hit sphere of an attack: a node of the attacker's model and its radius.
class gcEntityAttackHelper : public cBase
{
    SNOW_TYPE(gcEntityAttackHelper)
public:
    explicit gcEntityAttackHelper(cBase* owner) : cBase(owner) {}
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    cName m_node;
    float m_fRadius = 0.0f;
    // The node may be found on an attached entity.
    bool m_bSearchAttached = false;
};

// An attack: the animation it plays and the spheres that hit.
class gcEntityAttack : public cBase
{
    SNOW_TYPE(gcEntityAttack)
public:
    explicit gcEntityAttack(cBase* owner) : cBase(owner), m_animation(this), m_hitSpheres(this) {}
    // cBase: the animation and the spheres (deep).
    void AssignCopy(const cBase* source) override;

    gcEntityAnimationConfig m_animation;
    cBaseArrayT<gcEntityAttackHelper*> m_hitSpheres;
};

// The running attack of one controller; not reflected, owned by the controller.
class gcEntityAttackState : public cPoolObject
{
public:
    // Node positions kept per frame; spheres past the last slot are not tracked.
    static constexpr int kMaxHitNodes = 8;
    static constexpr int kMaxHitEntities = 4;

    // Every attack reference and the running attack's values back to none; the node positions stay.
    void Clear();
    // The hit query of the running attack at animation time t. Attacks do not hit anything yet.
    void QueryCollisions(gcEntity* attacker, cTimeValue t);
    // Moves to the attack chained after the completed one and answers its animation configuration;
    // null (no chain) until attacks chain.
    const gcEntityAnimationConfig* HandleNextChainedAttack();

    const gcEntityAttack* m_pCurrentAttack = nullptr;
    const gcEntityAttack* m_pPendingAttack = nullptr;
    const gcEntityAttack* m_pChainedAttacks[2] = {};
    unsigned int m_nChainFlags = 0;
    cBase* m_pHitEntities[kMaxHitEntities] = {};
    mVec3 m_nodePositions[kMaxHitNodes] = {};
};
