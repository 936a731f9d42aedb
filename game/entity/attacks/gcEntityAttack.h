#pragma once
// Attacks: an animation with a hit test. While the attack's animation is inside its active window,
// spheres carried by nodes of the attacker are swept from where they were to where they are, and
// what they strike receives the attack's script events. A controller keeps the running attack in
// its attack state.

#include "core/containers/cBaseArray.h"
#include "core/memory/cPoolObject.h"
#include "core/objects/cBase.h"
#include "core/objects/cName.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "math/mVec3.h"

class cInStream;
class cOutStream;
class gcEntity;

// One hit sphere of an attack: a node of the attacker's model and its radius.
class gcEntityAttackHelper : public cBase
{
    SNOW_TYPE(gcEntityAttackHelper)
public:
    explicit gcEntityAttackHelper(cBase* owner) : cBase(owner) {}
    // cBase: one block of version 2: node, radius, search-attached byte.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    // Empty: the entity's own frame.
    cName m_node;
    float m_fRadius = 0.1f;
    // The node may be found on an active attached entity.
    bool m_bSearchAttached = false;
};

// An attack: the animation it plays, the window in which it hits, and the spheres that hit.
class gcEntityAttack : public cBase
{
    SNOW_TYPE(gcEntityAttack)
public:
    explicit gcEntityAttack(cBase* owner);

    // cBase: one block of version 5 or 6; version 5 leaves the cast option, the surface events and
    // the attack entry at their defaults.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field; the spheres deep.
    void AssignCopy(const cBase* source) override;
    // cBase: the animation, the hit event, the attack entry and every sphere.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    gcEntityAnimationConfig m_animation;
    // Hits count after the start and up to the end (animation ticks).
    cTimeValue m_windowStart = 0;
    cTimeValue m_windowEnd = 0;
    unsigned int m_nCollisionMask = 0xFFFFFFFFu;
    // Runs once for every new victim of an activation.
    gcEvent m_onHit;
    // False: the casts skip non-solid surfaces.
    bool m_bCastOption = false;
    // Also runs the struck surface's attack event.
    bool m_bSurfaceEvents = false;
    // The entry handed to the surface event.
    gcDesiredEnumerationEntry m_attackEntry;
    cBaseArrayT<gcEntityAttackHelper*> m_hitSpheres;
};

// One attack per entry of the set's enumeration.
class gcEntityAttackSet : public gcNamedSet
{
    SNOW_TYPE(gcEntityAttackSet)
public:
    explicit gcEntityAttackSet(cBase* owner) : gcNamedSet(owner), m_attacks(this) {}

    // cBase: an outer block of version 1 holding the set's block and the attacks; then fitted to the
    // enumeration. Another version skips and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the enumeration and deep copies of the attacks.
    void AssignCopy(const cBase* source) override;
    // cBase: the set's references, then each attack.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void SetSize(int n) override { m_attacks.SetSize(n); }
    int GetSize() const override { return m_attacks.GetSize(); }

    // The attack of entry i; null for an empty slot or outside the set.
    const gcEntityAttack* Get(int i) const { return i >= 0 && i < m_attacks.GetSize() ? m_attacks[i] : nullptr; }

    // Where attack lies in sets (gcEntityAttackSet elements): true with both indices, or false with
    // both -1.
    static bool GetAttackIndex(const cBaseArray& sets, const gcEntityAttack* attack, int* set, int* index);

    cBaseArrayT<gcEntityAttack*> m_attacks;
};

// The running attack of one controller; not reflected, owned by the controller.
class gcEntityAttackState : public cPoolObject
{
public:
    // Node positions kept per frame; spheres past the last slot are not swept.
    static constexpr int kMaxHitNodes = 8;
    static constexpr int kMaxHitEntities = 4;
    // The reference form names at most 32 sets of 64 attacks.
    static constexpr int kSetBits = 5;
    static constexpr int kAttackBits = 6;

    // Every attack reference and the running attack's values back to none; the node positions stay.
    void Clear();
    // The hit query of the running attack at animation position t (ticks); only where the attacker
    // is controlled.
    void QueryCollisions(gcEntity* attacker, cTimeValue t);
    // Takes the open chained attack (slot 0 before slot 1) as the pending one and answers its
    // animation; clears the state and answers null when none is open.
    const gcEntityAnimationConfig* HandleNextChainedAttack(gcEntity* attacker = nullptr);

    // The replicated form: current and pending attacks; with full, both chained slots and the
    // chain flags (2 bits).
    void Write(cOutStream& out, const cBaseArray& sets, bool full) const;
    // Reads what Write wrote into this state.
    void Read(cInStream& in, const cBaseArray& sets, bool full);
    // One attack reference; null when absent, not found, or naming nothing of sets.
    static const gcEntityAttack* ReadAttack(cInStream& in, const cBaseArray& sets);
    static void WriteAttack(cOutStream& out, const gcEntityAttack* attack, const cBaseArray& sets);

    const gcEntityAttack* m_pCurrentAttack = nullptr;
    const gcEntityAttack* m_pPendingAttack = nullptr;
    const gcEntityAttack* m_pChainedAttacks[2] = {};
    // Bit n: chained slot n is closed.
    unsigned int m_nChainFlags = 0;
    cBase* m_pHitEntities[kMaxHitEntities] = {};
    mVec3 m_nodePositions[kMaxHitNodes] = {};
};
