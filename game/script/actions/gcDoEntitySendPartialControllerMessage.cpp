#include "game/script/actions/gcDoEntitySendPartialControllerMessage.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialEntityController.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySendPartialControllerMessage, 267)

gcDoEntitySendPartialControllerMessage&
gcDoEntitySendPartialControllerMessage::operator=(const gcDoEntitySendPartialControllerMessage& source)
{
    if (this != &source) {
        gcEntityMessageAction::operator=(source);
        category = source.category;
    }
    return *this;
}

gcDoEntitySendPartialControllerMessage::~gcDoEntitySendPartialControllerMessage() = default;

bool gcDoEntitySendPartialControllerMessage::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    entity.Read(block);
    category.Read(block);
    message.Read(block);
    return ReadArguments(block);
}

void gcDoEntitySendPartialControllerMessage::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit,
                                                             void* context, unsigned int mode)
{
    gcEntityMessageAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&category, flags, this, visit, context, mode);
}

void gcDoEntitySendPartialControllerMessage::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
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

    float result = kDone;
    for (gcPartialEntityController* controller = target->GetPartialController(matching, nullptr, nullptr, true);
         controller != nullptr; controller = target->GetPartialController(matching, controller, nullptr, true)) {
        // Each machine hears the numbers as they were prepared, whatever an earlier one did to its copy.
        const gcEventStackData copy = data;
        gcEntity* owner = controller->GetEntity();
        params.pObject[0] = owner;
        result =
            owner != nullptr && owner->IsLocallyControlled() ? controller->m_state.Send(entry, params, copy) : 0.0f;
    }
    return result;
}
