#pragma once
// The animation request of one controller as the animation and attack statements see it: the configuration
// and attack sets of its template, its attack state, the choice of a configuration or an attack by entry, and
// the posting of a configuration as the request, with the time until it will have played.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class cBaseArray;
class eAnimation;
class gcEntityAnimationConfig;
class gcEntityAttack;
class gcEntityAttackState;
class gcEntityController;
class gcEnumeration;
class gcEnumerationEntry;
class gcPartialBodyController;

// Either the primary movement controller, whose request carries a start and a blend time, or a partial-body
// controller, whose request carries a counter that tells its peers to start the clip again.
class gcEntityAnimationRequest
{
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // What the statements return when they find nothing to play: one tick in seconds.
    static constexpr float kNothing = cTimeValue::SECONDS_PER_TICK;
    // Start and blend times that name none: the model starts the clip from its beginning, or keeps -1.
    static constexpr int kNoTime = -cTimeValue::TICKS_PER_SECOND;

    explicit gcEntityAnimationRequest(gcEntityController* primary) : m_pPrimary(primary) {}
    explicit gcEntityAnimationRequest(gcPartialBodyController* partial) : m_pPartial(partial) {}

    // The configuration the controller's template holds for entry: the first of its configuration sets keyed
    // by entry's enumeration, at the entry's index. Null when entry names no entry of a resolving enumeration,
    // no set is keyed by it, or the set has nothing at that place.
    const gcEntityAnimationConfig* ChooseAnimation(const EntryRef& entry) const;
    // The same among the template's attack sets.
    const gcEntityAttack* ChooseAttack(const EntryRef& entry) const;

    // The controller's attack state; null when it keeps none.
    gcEntityAttackState* GetAttackState() const;
    // Whether the controller already requests configuration.
    bool IsRequested(const gcEntityAnimationConfig* configuration) const;
    // Makes configuration the request unless it is already: the primary controller takes the start and blend
    // times with it; a partial-body controller counts a request of a clip that is not synchronised (the
    // counter wraps at 256).
    void Post(const gcEntityAnimationConfig& configuration, const eAnimation& clip, cTimeValue start,
              cTimeValue blend) const;

    // The seconds until configuration's clip, started at start ticks, will have finished: its length less the
    // ease-out (none when the configuration plays to the clip's end) and the start, not below 0; -1.0 for a
    // synchronised clip, which never finishes.
    static float RemainingSeconds(const gcEntityAnimationConfig& configuration, const eAnimation& clip,
                                  cTimeValue start);
    // A fraction of clip's length as ticks, truncated; how the start and blend arguments become times.
    static cTimeValue FractionOf(float fraction, const eAnimation& clip);

private:
    gcEntityController* m_pPrimary = nullptr;
    gcPartialBodyController* m_pPartial = nullptr;
};
