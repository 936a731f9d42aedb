/*
 * Loads attacks and their hit spheres, sweeps the spheres of the running attack for victims, and
 * passes the attack state to a peer as bits. gcEntityAttackState is what the parts share:
 * QueryCollisions works on its current attack and records whom it hit, while
 * HandleNextChainedAttack empties it and leaves only a pending attack.
 * gcEntity::UpdateAnimationState makes that pending attack current when it switches clips, so the
 * returned animation and the pending slot belong together. Hit scripts may change the state while
 * a query runs, which is why the current attack is compared again after they have run.
 */
#include "game/entity/attacks/gcEntityAttack.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "engine/collision/queries/eSphereCast.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcEntityAttackHelper, 325)
GC_DEFINE_GAME_TYPE(gcEntityAttack, 324)
GC_DEFINE_GAME_TYPE(gcEntityAttackSet, 327)

namespace {

// Rounds a window edge to the nearest multiple of the update time u (halves away from zero's
// neighbour as integer division gives them).
long long RoundToUpdate(int edge, int u)
{
    // Adding half a step before the division does the rounding: with u = 10, edge 14 gives 19 / 10
    // = 1 and so 10, while edge 15 gives 20 / 10 = 2 and so 20. The sum is widened first so that
    // an edge near the integer limit does not overflow.
    const long long h = u / 2;
    return static_cast<long long>(u) * ((static_cast<long long>(edge) + h) / u);
}

} // namespace

bool gcEntityAttackHelper::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    // The version is tested first, so a block of another layout never reaches the node's reader.
    if (block.GetVersion() != 2 || !m_node.Read(block)) {
        block.Skip();
        return false;
    }
    block.Read(m_fRadius);
    block.Read(m_bSearchAttached);
    return block.Finish();
}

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

gcEntityAttack::gcEntityAttack(cBase* owner)
    : cBase(owner), m_animation(this), m_onHit(this, "OnHit"), m_attackEntry(this), m_hitSpheres(this)
{
}

// Nested records that open blocks of their own take the file, plain fields take the block; both
// advance the same position, so the order of the reads is the format. A failure part way leaves
// the fields read so far in place.
bool gcEntityAttack::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 6);
    const unsigned int version = block.GetVersion();
    if (version != 5 && version != 6) {
        block.Skip();
        return false;
    }
    // A refused animation, hit sphere, event or entry costs only itself; a hit-sphere count the
    // block cannot hold leaves the rest out of step.
    m_animation.Read(file, pool);
    int start = 0;
    int end = 0;
    block.Read(start);
    block.Read(end);
    m_windowStart = start;
    m_windowEnd = end;
    if (!m_hitSpheres.ReadEach(block)) {
        block.Skip();
        return false;
    }
    m_onHit.Read(file, pool);
    block.Read(m_nCollisionMask);
    // Version 5 ends at the collision mask. For such a record the three members below keep the
    // values they had before the read.
    if (version == 6) {
        block.Read(m_bCastOption);
        block.Read(m_bSurfaceEvents);
        m_attackEntry.Read(block);
    }
    return block.Finish();
}

void gcEntityAttack::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAttack*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_animation.AssignCopy(&other->m_animation);
    m_windowStart = other->m_windowStart;
    m_windowEnd = other->m_windowEnd;
    m_nCollisionMask = other->m_nCollisionMask;
    m_onHit = other->m_onHit;
    m_bCastOption = other->m_bCastOption;
    m_bSurfaceEvents = other->m_bSurfaceEvents;
    m_attackEntry = other->m_attackEntry;
    m_hitSpheres = other->m_hitSpheres;
}

// The embedded members are visited directly with this attack as their referrer; the hit spheres
// are held by pointer and go through the helper.
void gcEntityAttack::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    m_animation.VisitReferences(flags, this, visit, context, mode);
    m_onHit.VisitReferences(flags, this, visit, context, mode);
    m_attackEntry.VisitReferences(flags, this, visit, context, mode);
    for (int i = 0; i < m_hitSpheres.GetSize(); ++i) {
        gcVisitReference(m_hitSpheres[i], flags, this, visit, context, mode);
    }
}

bool gcEntityAttackSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // A refused attack costs only itself; a damaged count fails the set.
    if (block.GetVersion() != 1 || !gcNamedSet::Read(file, pool) || !m_attacks.ReadEach(block)) {
        block.Skip();
        return false;
    }
    // Has to follow the reading of the array: it fits the attacks to the enumeration that the
    // named set's block has just supplied.
    Reset(pool, false);
    return block.Finish();
}

void gcEntityAttackSet::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAttackSet*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    hEnumeration = other->hEnumeration;
    m_attacks = other->m_attacks;
}

void gcEntityAttackSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    gcNamedSet::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_attacks.GetSize(); ++i) {
        gcVisitReference(m_attacks[i], flags, this, visit, context, mode);
    }
}

// Finds the position by pointer identity, in the order of the sets, and the first match wins. Both
// outputs are -1 unless it returns true.
bool gcEntityAttackSet::GetAttackIndex(const cBaseArray& sets, const gcEntityAttack* attack, int* set, int* index)
{
    *set = -1;
    *index = -1;
    // Without this test a null attack would match the first empty slot of a set.
    if (attack == nullptr) {
        return false;
    }
    for (int i = 0; i < sets.GetSize(); ++i) {
        // An entry that is not an attack set is passed over but still counts, so the index stays
        // that of the array ReadAttack looks into.
        const auto* attacks = dcast<const gcEntityAttackSet*>(sets.GetData()[i]);
        for (int j = 0; attacks != nullptr && j < attacks->GetSize(); ++j) {
            if (attacks->Get(j) == attack) {
                *set = i;
                *index = j;
                return true;
            }
        }
    }
    return false;
}

// Emptying the victim slots lets the next activation hit the same victims again. The sphere
// positions are left alone.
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

// Sweeps each hit sphere from its previous position to its present one while t is inside the
// attack's window, and runs the scripts for each new victim. Nothing is tested where the attacker
// is not locally controlled.
void gcEntityAttackState::QueryCollisions(gcEntity* attacker, cTimeValue t)
{
    const gcEntityAttack* attack = m_pCurrentAttack;
    if (attacker == nullptr || attack == nullptr || !attacker->IsLocallyControlled()) {
        return;
    }
    const int u = eConfigBase::s_updateTime;
    // The update time is the divisor in RoundToUpdate.
    if (u <= 0) {
        return;
    }
    const long long s = RoundToUpdate(attack->m_windowStart, u);
    const long long e = RoundToUpdate(attack->m_windowEnd, u);
    // The start is exclusive and the end inclusive. With u = 10, a window of 14 to 26 becomes 10
    // to 30, so updates at 20 and 30 test and the one at 10 does not. Edges that round to the same
    // multiple give a window that tests nothing.
    if (!(s < t && t <= e)) {
        return;
    }

    // Only the first spheres have a previous position to sweep from.
    int count = attack->m_hitSpheres.GetSize();
    if (count > kMaxHitNodes) {
        count = kMaxHitNodes;
    }
    // All positions are taken before the first cast, so a hit script that moves the attacker does
    // not shift the later spheres of this query. Entries of null spheres stay unset, and the cast
    // loop skips the same indices.
    mVec3 current[kMaxHitNodes];
    for (int i = 0; i < count; ++i) {
        if (const gcEntityAttackHelper* sphere = attack->m_hitSpheres[i]) {
            // Starts as the entity's own transform, which stands if the node lookup writes
            // nothing.
            mOCS frame = attacker->GetLocalToWorld();
            attacker->GetNodeToWorld(sphere->m_node, sphere->m_bSearchAttached, &frame);
            current[i] = frame.origin;
        }
    }

    eDynamicModel& model = attacker->GetModel();
    // The casts ignore the topmost parent rather than the model itself, which matters when the
    // model is attached to something else.
    const eDynamicGeom* root = &model;
    while (root->GetParent() != nullptr) {
        root = root->GetParent();
    }
    for (int i = 0; i < count; ++i) {
        const gcEntityAttackHelper* sphere = attack->m_hitSpheres[i];
        if (sphere == nullptr) {
            continue;
        }
        // m_nodePositions[i] must already hold the sphere's previous position. It is only read
        // here, so it has to be brought up to date outside this method between queries.
        eSphereCast cast(attack->m_nCollisionMask, m_nodePositions[i], current[i], sphere->m_fRadius);
        cast.AddIgnoreGeom(root);
        cast.m_bSkipNonSolid = !attack->m_bCastOption;
        // Tested for each sphere, not once before the loop, because a script run for an earlier
        // sphere may have moved the model.
        if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
            model.UpdateLocalToWorld();
        }
        if (!cast.Intersect(model.m_pWorld, model.m_pRoom)) {
            continue;
        }
        // Geometry without an owner gives no victim, which an empty slot already holds: such a hit counts as
        // made, unless four victims fill the slots and it takes the first one's.
        cBase* victim = cast.m_result.geom != nullptr ? cast.m_result.geom->GetOwner() : nullptr;
        // One hit per victim and activation; a fifth victim takes the first one's slot.
        int slot = -1;
        bool already = false;
        // Slots fill from the front, so the first empty one ends the search. Equality is tested
        // before emptiness, which is what makes a null victim match an empty slot.
        for (int k = 0; k < kMaxHitEntities; ++k) {
            if (m_pHitEntities[k] == victim) {
                already = true;
                break;
            }
            if (m_pHitEntities[k] == nullptr) {
                slot = k;
                break;
            }
        }
        if (already) {
            continue;
        }
        // Stored before any script runs, since afterwards the slots may belong to another attack.
        // With A, B, C and D stored, slot stays -1 and E replaces A, so a later contact with A
        // counts as new.
        m_pHitEntities[slot >= 0 ? slot : 0] = victim;

        mOCS contact;
        contact.SetDir(cast.m_result.normal);
        // Moves the result point one radius against the normal: for radius 0.5, normal (0, 0, 1)
        // and a point at height 2, the origin lies at height 1.5.
        contact.origin.AddScaled(cast.m_result.point, cast.m_result.normal, -sphere->m_fRadius);
        gcEventParams params;
        params.pObject[0] = attacker;
        params.pObject[1] = victim;
        params.pTransform = &contact;
        gcEventStackData data;
        if (attack->m_bSurfaceEvents) {
            if (const auto* surface = dcast<const gcSurface*>(cast.m_result.surface.Get())) {
                // The same stack data goes on to the attack's own hit event, which therefore sees
                // this key too when the surface is a gcSurface.
                data.enumParams[0] = attack->m_attackEntry.GetKey();
                surface->OnTouchedAttack.Run(params, data);
            }
        }
        // The surface script runs first and may have ended the attack; its hit event is then left
        // out.
        if (m_pCurrentAttack == attack) {
            attack->m_onHit.Run(params, data);
        }
        // A script that ended the attack, or started another in its place, ends the query: the
        // slots are the new attack's now.
        if (m_pCurrentAttack != attack) {
            return;
        }
    }
}

// Takes the first chained attack whose flag bit is clear; a set bit blocks its slot. With both
// slots filled, flags of 1 select the second and flags of 3 select none. Null tells the caller
// that the chain has ended.
const gcEntityAnimationConfig* gcEntityAttackState::HandleNextChainedAttack(gcEntity*)
{
    const gcEntityAttack* follower = nullptr;
    if (m_pChainedAttacks[0] != nullptr && (m_nChainFlags & 0x1u) == 0) {
        follower = m_pChainedAttacks[0];
    } else if (m_pChainedAttacks[1] != nullptr && (m_nChainFlags & 0x2u) == 0) {
        follower = m_pChainedAttacks[1];
    }
    // Wipes the chain slots as well, so the follower is picked before this and stored as pending
    // after it.
    Clear();
    if (follower == nullptr) {
        return nullptr;
    }
    m_pPendingAttack = follower;
    return &follower->m_animation;
}

// Form: a presence bit, then a custom bit, then either the owner's handle or a found bit with set
// and index. ReadAttack must take the same bits in the same order, and both sides need the same
// sets in the same order for the indices to agree.
void gcEntityAttackState::WriteAttack(cOutStream& out, const gcEntityAttack* attack, const cBaseArray& sets)
{
    out.Write(attack != nullptr ? 1u : 0u, 1, false);
    if (attack == nullptr) {
        return;
    }
    const cBase* owner = attack->GetOwner();
    const bool custom = owner != nullptr && owner->IsExactlyA(gcEntityCustomAttack::Type());
    out.Write(custom ? 1u : 0u, 1, false);
    if (custom) {
        // The handle names the owning object, not the attack; the reader gets the attack back
        // through GetAttack().
        cHandle(static_cast<const cObject*>(owner)).Write(out);
        return;
    }
    int set = -1;
    int index = -1;
    // Indices past what the form holds would name another attack on the peer: they go as not found.
    const bool found = gcEntityAttackSet::GetAttackIndex(sets, attack, &set, &index) && set < (1 << kSetBits) &&
                       index < (1 << kAttackBits);
    out.Write(found ? 1u : 0u, 1, false);
    if (found) {
        out.Write(static_cast<unsigned int>(set), kSetBits, true);
        out.Write(static_cast<unsigned int>(index), kAttackBits, true);
    }
}

const gcEntityAttack* gcEntityAttackState::ReadAttack(cInStream& in, const cBaseArray& sets)
{
    if (!in.ReadBit()) {
        return nullptr;
    }
    if (in.ReadBit()) {
        // A key naming anything but a custom attack names no attack.
        cHandleT<gcEntityCustomAttack> custom;
        custom.Read(in);
        const gcEntityCustomAttack* object = custom.Get();
        return object != nullptr ? object->GetAttack() : nullptr;
    }
    if (!in.ReadBit()) {
        return nullptr;
    }
    unsigned int set = 0;
    unsigned int index = 0;
    in.Read(set, kSetBits, true);
    in.Read(index, kAttackBits, true);
    // The bit field can hold numbers beyond the sets present here, so the set is checked before it
    // is used as an index.
    if (set >= static_cast<unsigned int>(sets.GetSize())) {
        return nullptr;
    }
    const auto* attacks = dcast<const gcEntityAttackSet*>(sets.GetData()[set]);
    return attacks != nullptr ? attacks->Get(static_cast<int>(index)) : nullptr;
}

// The full form adds the chain. The reader must be given the same value of full, or it loses its
// place in the stream.
void gcEntityAttackState::Write(cOutStream& out, const cBaseArray& sets, bool full) const
{
    WriteAttack(out, m_pCurrentAttack, sets);
    WriteAttack(out, m_pPendingAttack, sets);
    if (full) {
        WriteAttack(out, m_pChainedAttacks[0], sets);
        WriteAttack(out, m_pChainedAttacks[1], sets);
        out.Write(m_nChainFlags & 0x3u, 2, false);
    }
}

// Without full, the chain slots and flags keep their present values. The victim slots and sphere
// positions are not part of either form.
void gcEntityAttackState::Read(cInStream& in, const cBaseArray& sets, bool full)
{
    m_pCurrentAttack = ReadAttack(in, sets);
    m_pPendingAttack = ReadAttack(in, sets);
    if (full) {
        m_pChainedAttacks[0] = ReadAttack(in, sets);
        m_pChainedAttacks[1] = ReadAttack(in, sets);
        unsigned int flags = 0;
        in.Read(flags, 2, false);
        m_nChainFlags = flags;
    }
}
