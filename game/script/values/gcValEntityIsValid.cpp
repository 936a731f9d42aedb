/*
 * Five yes-or-no tests on a selected entity, each answering as a float so that it can stand in an
 * expression. Each reads its block in stored order, starting with the shared entity part, and at
 * evaluation resolves the selector first and answers 0.0 when nothing is found. Two tests then
 * look at the entity itself, one compares its template, one follows a controller to its attack
 * state, and one takes a world position from the model and asks the world about it. The tests keep
 * no state between evaluations.
 */
#include "game/script/values/gcValEntityIsValid.h"

#include "engine/world/scene/eWorld.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/entity/templates/gcEntityTemplate.h"

SNOW_DEFINE_TYPE(gcValEntityIsValid, gcValue, 228)
SNOW_DEFINE_TYPE(gcValEntityIsActive, gcValue, 344)
SNOW_DEFINE_TYPE(gcValEntityIsLocallyControlled, gcValue, 415)
SNOW_DEFINE_TYPE(gcValEntityIsAttacking, gcValue, 439)
SNOW_DEFINE_TYPE(gcValEntityIsInFluid, gcValue, 590)

namespace {

float Flag(bool set)
{
    return set ? 1.0f : 0.0f;
}

} // namespace

// ---- gcValEntityIsValid ----

bool gcValEntityIsValid::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!ReadEntity(block, pool, 2)) {
        return false;
    }
    // This selector reads from the file itself while the flag after it goes through the block, so
    // the two calls must stay in stored order. Its pool is looked up from the member's own
    // address.
    entityTemplate.Read(file, cMemPool::GetPoolFromPtr(&entityTemplate));
    block.Read(bTestTemplate);
    return block.Finish();
}

void gcValEntityIsValid::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityIsValid::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&entityTemplate, flags, this, visit, context, mode);
}

float gcValEntityIsValid::Evaluate() const
{
    const gcEntity* e = entity.Get(false);
    if (e == nullptr) {
        return 0.0f;
    }
    // Without the template test, finding the entity is enough and the template selector is not
    // consulted.
    if (!bTestTemplate) {
        return 1.0f;
    }
    // A template gone from memory and a selector naming none are the same: both null.
    const cBase* wanted = entityTemplate.Get(false);
    // The comparison is by address, so the entity must use that very template object: one made
    // from template A gives 0.0 when the selector names B.
    return Flag(wanted == e->GetTemplate());
}

// ---- gcValEntityIsActive ----

bool gcValEntityIsActive::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = ReadEntity(block, pool, 1);
    // Finish runs even when the entity part failed to read, and both results must be true for the
    // read to count.
    const bool inside = block.Finish();
    return read && inside;
}

void gcValEntityIsActive::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityIsActive::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityIsActive::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    // The null check has to stay first: it keeps the flags from being read through a missing
    // entity and turns that case into 0.0.
    return Flag(e != nullptr && (e->GetFlags() & gcEntity::kFlagActivationRequested) != 0);
}

// ---- gcValEntityIsLocallyControlled ----

bool gcValEntityIsLocallyControlled::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = ReadEntity(block, pool, 1);
    // The block is finished whether or not the entity part was read; a failure of either makes the
    // whole read fail.
    const bool inside = block.Finish();
    return read && inside;
}

void gcValEntityIsLocallyControlled::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityIsLocallyControlled::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                     void* context, unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityIsLocallyControlled::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    return Flag(e != nullptr && e->IsLocallyControlled());
}

// ---- gcValEntityIsAttacking ----

bool gcValEntityIsAttacking::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!ReadEntity(block, pool, 1)) {
        return false;
    }
    category.Read(block);
    block.Read(nFlags);
    return block.Finish();
}

void gcValEntityIsAttacking::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityIsAttacking::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

float gcValEntityIsAttacking::Evaluate() const
{
    const gcEntity* e = entity.Get(false);
    if (e == nullptr) {
        return 0.0f;
    }
    const gcEntityAttackState* attack = nullptr;
    // Bit 0x2 alone picks the branch: the default flags of 1 go to the primary controller, while 2
    // and 3 both go to the partial-body one. Bit 0x1 is not tested.
    if ((nFlags & kPartialBody) != 0) {
        // The static cast relies on the lookup returning controllers of the type passed to it;
        // change the two together.
        const auto* body = static_cast<const gcPartialBodyController*>(
            e->GetPartialController(category.GetKey(), nullptr, gcPartialBodyController::Type(), true));
        if (body == nullptr) {
            return 0.0f;
        }
        attack = body->m_pAttackState;
    } else {
        const gcEntityController* primary = e->GetPrimaryController();
        if (primary == nullptr) {
            return 0.0f;
        }
        attack = primary->m_pAttackState;
    }
    // An attack state can be present with no attack running, so the state alone is not enough; its
    // current attack must be set too. Either branch may leave the state null.
    return Flag(attack != nullptr && attack->m_pCurrentAttack != nullptr);
}

// ---- gcValEntityIsInFluid ----

bool gcValEntityIsInFluid::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!ReadEntity(block, pool, 1)) {
        return false;
    }
    node.Read(block);
    return block.Finish();
}

void gcValEntityIsInFluid::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityIsInFluid::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    // The node is held as a name and not as an object, so the entity selector is the one child to
    // report.
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityIsInFluid::Evaluate() const
{
    gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return 0.0f;
    }
    const eDynamicModel& model = e->GetModel();
    mVec3 point;
    if (node.IsEmpty()) {
        point = model.GetLocalToWorld().origin;
    } else {
        // A named node the model lacks ends the test with 0.0; it does not fall back to the
        // model's origin as an empty name does.
        const int index = model.GetSubObjectIndex(node, 0);
        if (index < 0) {
            return 0.0f;
        }
        mOCS frame;
        // The node's frame is fetched in world space, to match the origin used in the other
        // branch. Just its origin is kept, so the node's rotation has no effect.
        model.GetSubObjectToWorld(index, &frame);
        point = frame.origin;
    }
    // Brought up to date first: the room the model is filed in is where the search starts.
    model.GetLocalToWorld();
    const eWorld* world = model.m_pWorld;
    // The room is read after the refresh above, so the two lines must keep their order. A model in
    // no world gives 0.0.
    return Flag(world != nullptr && world->IsPointInFluidVolume(model.m_pRoom, point));
}
