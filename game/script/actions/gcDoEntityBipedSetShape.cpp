/*
 * Changes the collision shape of an entity's biped, together with an offset. ReadFields converts
 * older records to the current form, so Evaluate handles the shape as a value whatever the version
 * was. Evaluate needs a biped both as movement controller and as physics controller, and leaves it
 * to ChangeShape to accept or refuse the index.
 */
#include "game/script/actions/gcDoEntityBipedSetShape.h"

#include "engine/physics/controllers/eBipedController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcBipedController.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcValNumber.h"

GC_DEFINE_GAME_TYPE(gcDoEntityBipedSetShape, 393)

bool gcDoEntityBipedSetShape::ReadFields(cReadBlock& block, cMemPool*)
{
    const unsigned int version = block.GetVersion();
    entity.Read(block);
    if (version != 2) {
        block.Read(offset.x);
        block.Read(offset.y);
        block.Read(offset.z);
    } else {
        offset.Set(0.0f, 0.0f, 0.0f);
    }
    if (version >= 4) {
        shape.Read(block);
        return true;
    }
    int number = 0;
    block.Read(number);
    // The integer is wrapped in a number value from the pool this object lives in, so a stored 2
    // becomes 2.0 and Evaluate's GetInt gives 2 again.
    if (auto* value = new (cMemPool::GetPoolFromPtr(this)) gcValNumber(this)) {
        value->SetValue(static_cast<float>(number));
        shape.Set(value);
    }
    if (version == 1) {
        unsigned char ignored = 0;
        block.Read(ignored);
    }
    return true;
}

void gcDoEntityBipedSetShape::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    shape.VisitReferences(flags, this, visit, context, mode);
}

float gcDoEntityBipedSetShape::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr || dcast<gcBipedController*>(target->GetPrimaryController()) == nullptr) {
        return kMissing;
    }
    const int index = GetInt(shape);
    auto* biped = dcast<eBipedController*>(target->GetModel().GetCurrentPhysicsController());
    if (biped == nullptr) {
        return kMissing;
    }
    return biped->ChangeShape(index, offset) ? kDone : kMissing;
}
