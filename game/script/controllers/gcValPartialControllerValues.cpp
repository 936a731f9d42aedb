/*
 * Reaches an entity's partial controllers by category to read or set an animation weight or a
 * look-at angle, or to tell whether one is present. Each value reads its two selectors first and
 * then its own field, and all lookups go through Find, which yields null for a missing entity or
 * controller. The two setters also require local control of the entity.
 */
#include "game/script/controllers/gcValPartialControllerValues.h"

#include "engine/model/eModelLookAtController.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/core/gcExpression.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcValEntityPartialControllerVariable, 519)
GC_DEFINE_GAME_TYPE(gcValLookAtControllerVariable, 271)
GC_DEFINE_GAME_TYPE(gcValHasPartialController, 456)

namespace {

// The first partial controller of type on e whose category is the selector's key.
template <class T> T* Find(const gcEntity* e, const gcDesiredEnumerationEntry& category)
{
    // The lookup is restricted to T's type, which is what the downcast relies on. The category key
    // is asked for only when there is an entity.
    return e != nullptr ? static_cast<T*>(e->GetPartialController(category.GetKey(), nullptr, T::Type(), true))
                        : nullptr;
}

} // namespace

// ---- Partial-body weight ----

bool gcValEntityPartialControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    ReadSelectors(block);
    block.Read(code);
    return true;
}

float gcValEntityPartialControllerVariable::Compute() const
{
    const gcPartialBodyController* c = Find<gcPartialBodyController>(entity.Get(true), category);
    return c != nullptr && code == 0 ? c->m_fWeight : 0.0f;
}

void gcValEntityPartialControllerVariable::Set(float x)
{
    gcEntity* e = entity.Get(true);
    if (e == nullptr || !e->IsLocallyControlled()) {
        return;
    }
    gcPartialBodyController* c = Find<gcPartialBodyController>(e, category);
    if (c != nullptr && code == 0) {
        c->m_fWeight = x;
    }
}

// ---- Look-at angles ----

bool gcValLookAtControllerVariable::ReadFields(cReadBlock& block, cMemPool*)
{
    ReadSelectors(block);
    block.Read(code);
    return true;
}

float gcValLookAtControllerVariable::Compute() const
{
    const gcLookAtController* c = Find<gcLookAtController>(entity.Get(true), category);
    const eModelLookAtController* entry = c != nullptr ? c->GetLookAt() : nullptr;
    if (entry == nullptr) {
        return 0.0f;
    }
    // These are the entry's current angles, while Set fixes a target, so a read straight after a
    // set can still give the old angle.
    return code == 0 ? entry->m_fHeading : code == 1 ? entry->m_fPitch : 0.0f;
}

void gcValLookAtControllerVariable::Set(float x)
{
    gcEntity* e = entity.Get(true);
    // The code is tested before the lookup because SetAngle also stops the controller; an unlisted
    // code must leave it running.
    if (e == nullptr || !e->IsLocallyControlled() || (code != 0 && code != 1) || std::isnan(x)) {
        return;
    }
    // Stops the controller and turns the entry to fixed angles; nothing without a valid entry.
    if (gcLookAtController* c = Find<gcLookAtController>(e, category)) {
        c->SetAngle(code, x);
    }
}

// ---- Has a partial controller ----

bool gcValHasPartialController::ReadFields(cReadBlock& block, cMemPool*)
{
    ReadSelectors(block);
    block.Read(bActiveOnly);
    return true;
}

float gcValHasPartialController::Compute() const
{
    // Only the first match counts: a later active one of the category does not.
    const gcPartialEntityController* c = Find<gcPartialEntityController>(entity.Get(true), category);
    if (c == nullptr) {
        return 0.0f;
    }
    // Without bActiveOnly a controller that is switched off still counts as present.
    return !bActiveOnly || c->IsActive() ? 1.0f : 0.0f;
}
