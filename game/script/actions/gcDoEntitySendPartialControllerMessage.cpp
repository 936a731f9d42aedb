/*
 * Sends one prepared message in turn to the partial controllers of an entity that match a
 * category. Evaluate builds the frame once, then walks the controllers by giving
 * GetPartialController the previous match to continue from, and runs each state machine directly
 * instead of going through the entity's own Send or Post.
 */
#include "game/script/actions/gcDoEntitySendPartialControllerMessage.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialEntityController.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySendPartialControllerMessage, 267)

bool gcDoEntitySendPartialControllerMessage::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    category.Read(block);
    message.Read(block);
    return ReadArguments(block);
}

void gcDoEntitySendPartialControllerMessage::VisitFields(unsigned int flags, VisitFunc visit, void* context,
                                                         unsigned int mode)
{
    gcVisitChild(&category, flags, this, visit, context, mode);
}

float gcDoEntitySendPartialControllerMessage::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    gcEventParams params;
    gcEventStackData data;
    char16_t text[kTextSize];
    Prepare(&params, &data, text, false);
    const EntryRef matching = category.GetKey();
    const EntryRef entry = message.GetKey();

    // Survives only when the walk finds nothing: results of 2.0 and then 0.0 from two controllers
    // give 0.0.
    float result = kDone;
    for (gcPartialEntityController* controller = target->GetPartialController(matching, nullptr, nullptr, true);
         controller != nullptr; controller = target->GetPartialController(matching, controller, nullptr, true)) {
        // Each machine hears the numbers as they were prepared, whatever an earlier one did to its copy.
        const gcEventStackData copy = data;
        gcEntity* owner = controller->GetEntity();
        // Set anew for each controller, because params, unlike the stack data, is shared by the
        // whole walk.
        params.pObject[0] = owner;
        result =
            owner != nullptr && owner->IsLocallyControlled() ? controller->m_state.Send(entry, params, copy) : 0.0f;
    }
    return result;
}
