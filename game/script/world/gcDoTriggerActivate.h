#pragma once
// The statements that switch a trigger volume or a portal between two rooms on or off.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// Switches a trigger on or off; a trigger already so is left alone. Changes the shared world: runs only
// outside a network game, on the host, or during a full-screen streamed cinematic.
class gcDoTriggerActivate : public gcRecordFrame<gcDoTriggerActivate, gcAction>
{
    SNOW_TYPE(gcDoTriggerActivate)
public:
    static constexpr unsigned int kVersion = 1;

    // The initiator, switching on.
    explicit gcDoTriggerActivate(cBase* owner) : gcRecordFrame(owner), trigger(this) {}
    gcDoTriggerActivate(const gcDoTriggerActivate&) = delete;
    gcDoTriggerActivate& operator=(const gcDoTriggerActivate&) = default;

    // The trigger selector's own record, then the activate byte.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The trigger selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0; 0.0 for a role that may not change the world or when no trigger is found.
    float Evaluate() const override;

    gcDesiredTrigger trigger;
    bool bActivate = true;

    // Triggers switched since start-up, for the program's report.
    static inline int s_nSwitched = 0;
};

// Opens or closes a portal; culling does not look through a closed one. Local to this machine's world.
class gcDoPortalActivate : public gcRecordFrame<gcDoPortalActivate, gcAction>
{
    SNOW_TYPE(gcDoPortalActivate)
public:
    static constexpr unsigned int kVersion = 1;

    // Opening; the portal chosen in data (none).
    explicit gcDoPortalActivate(cBase* owner) : gcRecordFrame(owner), portal(this) {}
    gcDoPortalActivate(const gcDoPortalActivate&) = delete;
    gcDoPortalActivate& operator=(const gcDoPortalActivate&) = default;

    // The activate byte, then the portal selector's own record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The portal selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0, also when no portal is found.
    float Evaluate() const override;

    bool bActivate = true;
    gcDesiredPortal portal;

    // Portals switched since start-up, for the program's report.
    static inline int s_nSwitched = 0;
};
