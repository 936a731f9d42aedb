/*
 * Two script statements that find their target through a selector and pass it the stored flag. The
 * trigger statement first asks whether this machine may change the shared world, while the portal
 * statement acts on any machine. Each keeps its own count of real changes.
 */
#include "game/script/world/gcDoTriggerActivate.h"

#include "engine/world/scene/ePortal.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"

GC_DEFINE_GAME_TYPE(gcDoTriggerActivate, 251)
GC_DEFINE_GAME_TYPE(gcDoPortalActivate, 550)

// ---- gcDoTriggerActivate ----

bool gcDoTriggerActivate::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The selector has a record of its own, so it is read from the file and not from the block. It
    // comes before the flag here but after it in gcDoPortalActivate; swapping either order would
    // misread stored data.
    trigger.Read(block.GetFile(), pool);
    block.Read(bActivate);
    return true;
}

void gcDoTriggerActivate::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&trigger, flags, this, visit, context, mode);
}

float gcDoTriggerActivate::Evaluate() const
{
    // Tested first, so a refused role does not run the selector either.
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    // The selector hands out triggers only, whatever a relationship yields.
    gcTrigger* target = trigger.Get(true);
    if (target == nullptr) {
        return 0.0f;
    }
    // The region's replication carries the switch to peers and saves: no message here.
    if (target->IsOn() != bActivate) {
        ++s_nSwitched;
    }
    target->Activate(bActivate);
    return 1.0f;
}

// ---- gcDoPortalActivate ----

bool gcDoPortalActivate::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(bActivate);
    portal.Read(block.GetFile(), pool);
    return true;
}

void gcDoPortalActivate::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&portal, flags, this, visit, context, mode);
}

float gcDoPortalActivate::Evaluate() const
{
    if (ePortal* target = portal.Get(true)) {
        // Compared before Activate, which would otherwise hide whether the state changed.
        if (target->IsActive() != bActivate) {
            ++s_nSwitched;
        }
        target->Activate(bActivate);
    }
    return 1.0f;
}
