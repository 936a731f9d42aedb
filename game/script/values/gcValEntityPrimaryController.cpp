/*
 * Answers script questions about an entity's controllers: which one is or was primary, whether the
 * primary one has an animation for an entry, and how far its current clip has played. Read fills
 * the selectors from a versioned block, and Evaluate resolves the entity again on each call and
 * stores no result. Evaluation walks from the entity to a controller and, for the animation
 * values, on to the template or the playing clip; the first missing link ends it with that value's
 * fallback.
 */
#include "game/script/values/gcValEntityPrimaryController.h"

#include "engine/model/eAnimation.h"
#include "engine/model/eModelAnimationState.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"

SNOW_DEFINE_TYPE(gcValEntityPrimaryController, gcValue, 457)
SNOW_DEFINE_TYPE(gcValEntityHasAnimation, gcValue, 273)
SNOW_DEFINE_TYPE(gcValEntityCurrAnimOffset, gcValue, 626)

// ---- gcValEntityPrimaryController ----

bool gcValEntityPrimaryController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // A selector that fails to read ends the load here, so nChoice keeps the value it had before.
    if (!ReadEntity(block, pool, 1)) {
        return false;
    }
    // The number is not checked here, so Evaluate has to cope with values outside the enum.
    block.Read(nChoice);
    return block.Finish();
}

void gcValEntityPrimaryController::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityPrimaryController::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                   unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityPrimaryController::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return -1.0f;
    }
    int index = -1;
    switch (nChoice) {
    case kCurrent:
        index = e->GetPrimaryControllerIndex();
        break;
    case kPrevious:
        index = e->GetPreviousPrimaryController();
        break;
    default:
        return -1.0f;
    }
    // An index outside the list, or an empty place in it, names no controller.
    return e->GetController(index) != nullptr ? static_cast<float>(index) : -1.0f;
}

// ---- gcValEntityHasAnimation ----

bool gcValEntityHasAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!ReadEntity(block, pool, 2)) {
        return false;
    }
    animation.Read(block);
    return block.Finish();
}

void gcValEntityHasAnimation::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityHasAnimation::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    // The selector is visited with this value as its referrer, not the referrer that was passed
    // in.
    gcVisitChild(&animation, flags, this, visit, context, mode);
}

float gcValEntityHasAnimation::Evaluate() const
{
    const gcEntity* e = entity.Get(true);
    // Each step tests the one before it, so a null anywhere along the chain reaches the single
    // check below.
    const gcEntityController* primary = e != nullptr ? e->GetPrimaryController() : nullptr;
    const gcEntityControllerTemplate* tmpl = primary != nullptr ? primary->m_pTemplate : nullptr;
    if (tmpl == nullptr) {
        return 0.0f;
    }
    const gcDesiredEnumerationEntry::EntryRef key = animation.GetKey();
    const cBaseArray& sets = tmpl->m_animationSets;
    // The first set of the key's enumeration decides the answer, since both paths past the test
    // return. A later set for the same enumeration is not consulted.
    for (int i = 0; i < sets.GetSize(); ++i) {
        // The list holds base objects, so an empty place or an object of another type gives null
        // here and is passed over.
        const auto* set = dcast<const gcEntityAnimationConfigSet*>(sets.GetData()[i]);
        if (set == nullptr || !(set->hEnumeration == key.GetOwnerHandle())) {
            continue;
        }
        // Naming the enumeration alone asks whether the controller animates it at all.
        if (key.GetSubHandle().GetWord() == 0) {
            return 1.0f;
        }
        return set->Get(gcDesiredEnumerationEntry::GetEntryIndex(key)) != nullptr ? 1.0f : 0.0f;
    }
    return 0.0f;
}

// ---- gcValEntityCurrAnimOffset ----

bool gcValEntityCurrAnimOffset::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    const bool read = ReadEntity(block, pool, 1);
    // Finish runs even when the selector could not be read, and the load succeeds only if both
    // steps did.
    const bool inside = block.Finish();
    return read && inside;
}

void gcValEntityCurrAnimOffset::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityCurrAnimOffset::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityCurrAnimOffset::Evaluate() const
{
    const gcEntity* e = entity.Get(false);
    const gcEntityController* primary = e != nullptr ? e->GetPrimaryController() : nullptr;
    const gcEntityAnimationConfig* config = primary != nullptr ? primary->m_pCurrentAnimation : nullptr;
    // A config can only have come through a non-null entity, which is why e is used here without
    // another test.
    const eModelAnimationState* state = config != nullptr ? e->GetModel().GetAnimationState() : nullptr;
    const eAnimation* clip = state != nullptr ? config->m_animation.Get() : nullptr;
    if (clip == nullptr) {
        return -1.0f;
    }
    // A clip of no length has no position to measure; its start stands for it.
    if (clip->m_nLength == 0) {
        return 0.0f;
    }
    // Both sides become float before the division, so time 300 in a clip of length 1200 gives
    // 0.25. The result is not clamped: a time beyond the length would give more than 1.0.
    return static_cast<float>(state->GetTime()) / static_cast<float>(clip->m_nLength);
}
