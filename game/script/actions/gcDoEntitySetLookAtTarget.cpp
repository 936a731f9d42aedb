/*
 * Hands a look-at target to an entity's look-at controllers of one category. Evaluate walks the
 * matching controllers, asks HasEntry whether each one's index exists in the model template, and
 * then sets an entity node, a point or a node of its own according to the mode. The target
 * selectors are resolved again for each controller.
 */
#include "game/script/actions/gcDoEntitySetLookAtTarget.h"

#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/templates/gcEntityTemplate.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetLookAtTarget, 283)

bool gcDoEntitySetLookAtTarget::ReadFields(cReadBlock& block, cMemPool* pool)
{
    entity.Read(block);
    category.Read(block);
    block.Read(nMode);
    hTargetObject.Read(block, pool);
    targetEntity.Read(block);
    nodeName.Read(block);
    return true;
}

void gcDoEntitySetLookAtTarget::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    for (cBase* selector :
         {static_cast<cBase*>(&entity), static_cast<cBase*>(&category), static_cast<cBase*>(&targetEntity)}) {
        gcVisitChild(selector, flags, this, visit, context, mode);
    }
    gcVisitChild(hTargetObject.Get(), flags, this, visit, context, mode);
}

bool gcDoEntitySetLookAtTarget::HasEntry(const gcLookAtController* controller)
{
    // Follows the controller's template to the entity template that owns it and on to that one's
    // model template; a wrong type or a null on the way gives false. A non-null model implies a
    // non-null tmpl, so the last line may read it. With two look-at templates, index 1 passes and
    // index 2 does not.
    const auto* tmpl = dcast<const gcLookAtControllerTemplate*>(controller->m_pTemplate);
    const auto* owner = tmpl != nullptr ? dcast<const gcEntityTemplate*>(tmpl->GetOwner()) : nullptr;
    const auto* model = owner != nullptr ? dcast<const eDynamicModelTemplate*>(owner->m_geomTemplate.Get()) : nullptr;
    return model != nullptr && tmpl->m_nLookAtIndex < model->m_lookAtTemplates.GetSize();
}

float gcDoEntitySetLookAtTarget::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    const gcEntity::EntryRef key = category.GetKey();
    const cType* lookAt = gcLookAtController::Type();
    for (gcPartialEntityController* partial = target->GetPartialController(key, nullptr, lookAt, true);
         partial != nullptr; partial = target->GetPartialController(key, partial, lookAt, true)) {
        auto* controller = static_cast<gcLookAtController*>(partial);
        if (!HasEntry(controller)) {
            // Leaves the whole walk, not just this controller; those before it keep the target
            // they were given, and the result is still kDone.
            break;
        }
        switch (nMode) {
        case kTargetEntityNode:
            controller->SetEntityTarget(targetEntity.Get(true), nodeName);
            break;
        case kTargetObject: {
            // The controller reads the object as a point: any other object must not reach it.
            const cObject* object = hTargetObject.Get();
            // A missing or unsuitable object still replaces the old target, with an empty handle.
            controller->SetPointTarget(object != nullptr && object->IsA(ePoint::Type())
                                           ? cHandleT<ePoint>(hTargetObject)
                                           : cHandleT<ePoint>());
            break;
        }
        case kOwnNode:
            controller->SetOwnNodeTarget(nodeName);
            break;
        default:
            break;
        }
    }
    return kDone;
}
