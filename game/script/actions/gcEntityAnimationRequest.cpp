/*
 * Lets animation and attack statements treat a primary and a partial-body controller alike.
 * Lookups take the animation or attack sets from a controller's template and search them by
 * enumeration entry; Post then queues a chosen configuration on the controller. The primary
 * controller is considered first throughout. RemainingSeconds and FractionOf touch no controller
 * and only turn clip lengths into times.
 */
#include "game/script/actions/gcEntityAnimationRequest.h"

#include "core/containers/cBaseArray.h"
#include "core/system/cSaturate.h"
#include "engine/model/eAnimation.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/definitions/gcEnumeration.h"

namespace {

// The element of the first of sets (TSet elements) keyed by entry's enumeration, at the entry's index (the
// low 16 bits of its sub-handle); a later set of the same key is never asked.
template <class TSet, class T> const T* Choose(const cBaseArray* sets, const gcEntityAnimationRequest::EntryRef& entry)
{
    // An absent set list or an invalid entry ends here, before the entry's handles are used.
    if (sets == nullptr || !gcEnumeration::IsValidEntry(entry)) {
        return nullptr;
    }
    for (int i = 0; i < sets->GetSize(); ++i) {
        const auto* set = dcast<const TSet*>(sets->GetData()[i]);
        // Elements of another class cast to null and are skipped.
        if (set != nullptr && set->hEnumeration == entry.GetOwnerHandle()) {
            return set->Get(entry.GetSubHandle().GetIndex());
        }
    }
    return nullptr;
}

} // namespace

const gcEntityAnimationConfig* gcEntityAnimationRequest::ChooseAnimation(const EntryRef& entry) const
{
    const cBaseArray* sets = nullptr;
    // A primary controller without a template lets the partial one be tried. GetAttackState,
    // IsRequested and Post differ: they settle on the primary as soon as it exists.
    if (m_pPrimary != nullptr && m_pPrimary->m_pTemplate != nullptr) {
        sets = &m_pPrimary->m_pTemplate->m_animationSets;
    } else if (m_pPartial != nullptr && m_pPartial->GetBodyTemplate() != nullptr) {
        sets = &m_pPartial->GetBodyTemplate()->m_animationSets;
    }
    // If neither controller offers a template, sets is still null and Choose answers null.
    return Choose<gcEntityAnimationConfigSet, gcEntityAnimationConfig>(sets, entry);
}

const gcEntityAttack* gcEntityAnimationRequest::ChooseAttack(const EntryRef& entry) const
{
    const cBaseArray* sets = nullptr;
    if (m_pPrimary != nullptr && m_pPrimary->m_pTemplate != nullptr) {
        sets = &m_pPrimary->m_pTemplate->m_attackSets;
    } else if (m_pPartial != nullptr && m_pPartial->GetBodyTemplate() != nullptr) {
        sets = &m_pPartial->GetBodyTemplate()->m_attackSets;
    }
    return Choose<gcEntityAttackSet, gcEntityAttack>(sets, entry);
}

gcEntityAttackState* gcEntityAnimationRequest::GetAttackState() const
{
    // A primary controller with no attack state gives null; the partial one is not asked.
    return m_pPrimary != nullptr ? m_pPrimary->m_pAttackState
                                 : (m_pPartial != nullptr ? m_pPartial->m_pAttackState : nullptr);
}

bool gcEntityAnimationRequest::IsRequested(const gcEntityAnimationConfig* configuration) const
{
    // A null configuration matches a controller that has nothing queued, but with no controller at
    // all the answer is false.
    return m_pPrimary != nullptr ? m_pPrimary->m_pNextAnimation == configuration
                                 : (m_pPartial != nullptr && m_pPartial->m_pNextChoice == configuration);
}

void gcEntityAnimationRequest::Post(const gcEntityAnimationConfig& configuration, const eAnimation& clip,
                                    cTimeValue start, cTimeValue blend) const
{
    // A second request of the same configuration does not start it again.
    if (IsRequested(&configuration)) {
        return;
    }
    // Only a primary controller receives the start and blend times; a partial one gets the
    // configuration and perhaps a new serial.
    if (m_pPrimary != nullptr) {
        m_pPrimary->m_pNextAnimation = &configuration;
        m_pPrimary->m_nextStartTime = start;
        m_pPrimary->m_animationEndTime = blend;
    } else if (m_pPartial != nullptr) {
        m_pPartial->m_pNextChoice = &configuration;
        // Peers restart a clip when the counter moves; a synchronised clip carries on in phase instead.
        if (!clip.m_bLooping) {
            // The serial is one byte and wraps from 255 to 0, so it can be compared for change but
            // not for order.
            m_pPartial->m_nPlaySerial = static_cast<unsigned char>(m_pPartial->m_nPlaySerial + 1);
        }
    }
}

float gcEntityAnimationRequest::RemainingSeconds(const gcEntityAnimationConfig& configuration, const eAnimation& clip,
                                                 cTimeValue start)
{
    // A looping clip has no end to count down to, so it reports kNoTime converted to seconds.
    if (clip.m_bLooping) {
        return static_cast<float>(kNoTime) * cTimeValue::SECONDS_PER_TICK;
    }
    // The ease-out is taken off unless the configuration completes at its end. The 64-bit type
    // keeps the subtraction from overflowing.
    const long long easeOut = (configuration.m_nFlags & gcEntityAnimationConfig::kFlagCompleteAtEnd) != 0
                                  ? 0
                                  : static_cast<int>(eAnimation::easeOutTime);
    const long long left = static_cast<long long>(clip.m_nLength) - easeOut - static_cast<int>(start);
    // A start past the usable end gives 0, not a negative time. With length 600, start 120 and an
    // ease-out of 60, 420 ticks remain, or 0.7 seconds.
    return static_cast<float>(left > 0 ? left : 0) * cTimeValue::SECONDS_PER_TICK;
}

cTimeValue gcEntityAnimationRequest::FractionOf(float fraction, const eAnimation& clip)
{
    // Half of a 1200-tick clip is 600 ticks. The fraction is not limited, so 1.5 lands past the
    // end and a negative one before the start. Since the result is truncated, reordering these
    // float multiplications could shift it by a tick.
    const float ticks = fraction * static_cast<float>(clip.m_nLength) * cTimeValue::SECONDS_PER_TICK *
                        static_cast<float>(cTimeValue::TICKS_PER_SECOND);
    return cSaturateCast<int>(static_cast<double>(ticks));
}
