// The entity's frame: the passes of UpdateAll around the physics step, activation, fades,
// destruction and the removal pass.

#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/system/cSaturate.h"
#include "engine/physics/ePhysics.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/core/gcEvent.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/os/StandInRecord.h"

namespace {

// The deferred list of the update pass; the passes allocate nothing.
gcEntity* s_deferred[gcEntity::kMaxActiveEntities];

// Whether frame differs from the identity frame in position or any axis component.
bool DiffersFromIdentity(const mOCS& frame)
{
    const mOCS& id = mOCS::Identity();
    const mVec3* rows[4][2] = {
        {&frame.right, &id.right}, {&frame.forward, &id.forward}, {&frame.up, &id.up}, {&frame.origin, &id.origin}};
    for (const auto& row : rows) {
        // The comparison is exact, with no tolerance: a component of 0.0001 where the identity has
        // 0 already counts as different. HandleActivation relies on that to reset a frame that is
        // merely close to the identity.
        if (row[0]->x != row[1]->x || row[0]->y != row[1]->y || row[0]->z != row[1]->z) {
            return true;
        }
    }
    return false;
}

// An entity without a controller counts as not physics-driven, so UpdateAll finalises it before
// the physics step.
bool IsPhysicsDriven(const gcEntityController* controller)
{
    return controller != nullptr && controller->IsPhysicsDriven();
}

} // namespace

// True from the first pass of UpdateAll through its removal pass. A call with a zero dt leaves it
// untouched.
bool gcEntity::s_bInUpdateAll = false;
// How many RemoveInactive calls are on the stack. Script run by a removal can start another one,
// and a pass that finds this above zero frees no entity.
int gcEntity::s_nRemovalPasses = 0;
// Set when Destroy could not list an entity because the table was full. It tells the next freeing
// pass that the ring has to be searched for kFlagRemovalPending.
bool gcEntity::s_bRemovalPending = false;

// Appends the entity to the active table unless it is already there. With a full table nothing
// happens and kFlagListed stays clear, which is how Destroy learns that no table walk will meet
// the entity.
void gcEntity::List()
{
    if ((m_nFlags & kFlagListed) == 0 && s_nActiveEntities < kMaxActiveEntities) {
        s_pActiveEntities[s_nActiveEntities++] = this;
        m_nFlags |= kFlagListed;
    }
}

// Copies the sibling ring into out, which must have room for kMaxChildren pointers, and returns
// the number written. Callers walk the copy because updating or destroying a child can relink the
// ring. For the same reason they test m_pParent again before using an entry.
int gcEntity::CollectChildren(gcEntity** out) const
{
    int n = 0;
    gcEntity* first = m_pFirstChild;
    for (gcEntity* child = first; child != nullptr && n < kMaxChildren;) {
        out[n++] = child;
        child = child->m_pNextSibling;
        if (child == first) {
            break;
        }
    }
    return n;
}

// Applies the common state's time scale, saturating to the int range instead of overflowing; a
// time of 40 at a scale of 0.5 becomes 20. Without a common state the time passes through
// unchanged.
cTimeValue gcEntity::ScaleTime(cTimeValue dt) const
{
    if (m_pCommonState == nullptr) {
        return dt;
    }
    return cSaturateCast<int>(static_cast<double>(static_cast<float>(dt) * m_pCommonState->m_fTimeScale));
}

// Runs one frame in a fixed order: update, move, physics step, finalising of physics-driven
// entities, catch-up, removal. Entities with a parent are left out of the first passes because the
// parent's own Update, Move and UpdateFinal recurse into them. A zero dt skips everything, the
// removal pass included.
void gcEntity::UpdateAll(cTimeValue dt)
{
    platform::RecordCall("gcEntity::UpdateAll");
    if (dt == 0) {
        return;
    }
    s_bInUpdateAll = true;

    // Update pass: entities flagged to go last after all others, in the order met.
    int deferred = 0;
    // The count is read again on each turn, so an entity that a script activates during this pass
    // is appended behind the current one and still gets its update in the same frame.
    for (int i = 0; i < s_nActiveEntities; ++i) {
        gcEntity* e = s_pActiveEntities[i];
        if (!e->IsActive() || e->m_pParent != nullptr) {
            continue;
        }
        const gcEntityTemplate* tmpl = e->GetEntityTemplate();
        if (tmpl != nullptr && (tmpl->m_nTemplateFlags & gcEntityTemplate::kFlagUpdateLast) != 0 &&
            deferred < kMaxActiveEntities) {
            s_deferred[deferred++] = e;
        } else {
            e->Update(dt);
        }
    }
    for (int i = 0; i < deferred; ++i) {
        // An entity in this list may have been switched off since it was put there; Update tests
        // IsActive itself before doing the frame's work.
        s_deferred[i]->Update(dt);
    }

    // Move pass: entities not driven by physics are finalised before the physics step.
    for (int i = 0; i < s_nActiveEntities; ++i) {
        gcEntity* e = s_pActiveEntities[i];
        // Tests the running flag, not IsActive: an entity activated after the update pass has not
        // been through Update yet and waits for the next frame.
        if ((e->m_nFlags & kFlagRunning) == 0 || e->m_pParent != nullptr) {
            continue;
        }
        e->Move(dt);
        if (!IsPhysicsDriven(e->GetPrimaryController())) {
            e->UpdateFinal(dt);
        }
    }

    // Every parentless running entity has moved by now, so the step works with this frame's moves.
    // Without a physics object the frame goes on without a step.
    if (ePhysics* physics = ePhysics::Get()) {
        physics->Update(dt);
    }

    for (int i = 0; i < s_nActiveEntities; ++i) {
        gcEntity* e = s_pActiveEntities[i];
        if ((e->m_nFlags & kFlagRunning) == 0 || e->m_pParent != nullptr) {
            continue;
        }
        gcEntityController* controller = e->GetPrimaryController();
        if (IsPhysicsDriven(controller)) {
            // The controller takes over the outcome of the step first, so that UpdateFinal
            // refreshes the model, sounds and children afterwards.
            controller->PostPhysicsMove(dt);
            e->UpdateFinal(dt);
        }
    }

    // Catch-up: whatever still owes its final update (children whose parent did not finalise them).
    for (int i = 0; i < s_nActiveEntities; ++i) {
        gcEntity* e = s_pActiveEntities[i];
        // Both bits must be set. Update sets the owed bit and UpdateFinal clears it, so an entity
        // that its parent has already finalised is not finalised twice.
        if ((e->m_nFlags & (kFlagRunning | kFlagFinalUpdateOwed)) == (kFlagRunning | kFlagFinalUpdateOwed)) {
            e->UpdateFinal(dt);
        }
    }

    RemoveInactive();
    s_bInUpdateAll = false;
}

// Sends the entity's simulated state, from a server to all and from a client over its one
// connection. In a session that is neither, or for a client without a connection, nothing goes
// out.
void gcEntity::SendSimulatedState()
{
    const unsigned int flags = gcNetGame::s_nFlags;
    // Reliable delivery needs both flags; an entity with just one of them sends unreliably.
    const bool reliable =
        (m_nFlags & (kFlagSimulatedEverywhere | kFlagReliableState)) == (kFlagSimulatedEverywhere | kFlagReliableState);
    const auto method = reliable ? nwConnection::kReliable : nwConnection::kUnreliable;
    const gcMsgUpdateEntityStateSimulated msg(GetHandle(), true);
    if ((flags & gcNetGame::kFlagServer) != 0) {
        gcNetGame::SendToAll(method, msg, 1, 0);
    } else if ((flags & gcNetGame::kFlagClient) != 0) {
        if (nwConnection* connection = gcNetGame::GetClientConnection()) {
            connection->Send(method, msg, 1);
        }
    }
}

// Announces the destruction by the entity's key. Unlike SendSimulatedState, it also takes the
// SendToAll path when no session is active. LeavePlay calls it before freeing the entity, since
// the key is read from it here.
void gcEntity::SendDestroyMessage()
{
    const unsigned int flags = gcNetGame::s_nFlags;
    const gcMsgEntityDestroy msg(GetKey().m_key);
    if ((flags & gcNetGame::kFlagActive) == 0 || (flags & gcNetGame::kFlagServer) != 0) {
        gcNetGame::SendToAll(nwConnection::kReliable, msg, 1, 0);
    } else if ((flags & gcNetGame::kFlagClient) != 0) {
        if (nwConnection* connection = gcNetGame::GetClientConnection()) {
            connection->Send(nwConnection::kReliable, msg, 1);
        }
    }
}

// One frame of the entity's own logic, then that of its children, then the fade. The controllers
// get the scaled time; the active clock, timers, fade and children get the plain dt. A child
// applies its own scale, so handing it the scaled time would scale it twice.
void gcEntity::Update(cTimeValue dt)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    const cTimeValue scaled = ScaleTime(dt);
    // The activity test comes after this call, so an entity that the controller change switches
    // off does nothing more this frame.
    ApplyPrimaryControllerChange();
    if (!IsActive()) {
        return;
    }

    // Applies in an active session without buffered sends, to an entity whose client id equals
    // s_nServerClientId. An owner-controlled one with a positive id, no player and no parent is
    // given client id 0. Failing that, one simulated everywhere has its state sent.
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagBufferedSends) == 0 &&
        (m_nFlags & kFlagNoOwnershipHandBack) == 0 && m_nNetClientId == gcNetGame::s_nServerClientId) {
        if (m_nNetClientId > 0 && (m_nFlags & kFlagOwnerControlled) != 0 && m_nPlayerIndex < 0 &&
            m_pParent == nullptr) {
            SetNetClientId(0, gcNetGame::s_hClientConnection);
        } else if ((m_nFlags & (kFlagSimulatedEverywhere | kFlagSimulatedMessageSent)) == kFlagSimulatedEverywhere) {
            // Marked before sending, so that later updates do not send the state again.
            m_nFlags |= kFlagSimulatedMessageSent;
            SendSimulatedState();
        }
    }

    // The scripts get the first-update message before the entity starts running. The flag is
    // dropped before the activity test, so a handler that switches the entity off does not cause
    // the message to be repeated at the next activation.
    if ((m_nFlags & kFlagFirstUpdatePending) != 0) {
        gcEventParams params;
        params.pObject[0] = this;
        Send(true, kStateMachinesFirstThenSecond, gcStateMessages::kFirstUpdate, params, gcEventStackData());
        m_nFlags &= ~kFlagFirstUpdatePending;
        if (!IsActive()) {
            return;
        }
    }

    // Entered on the first update after each activation, because deactivation clears the running
    // flag. The active clock is not reset, so sounds whose start time has already passed are
    // switched on here: with 500 on the clock, one starting at 200 plays now, while one starting
    // at 510 is left to the window check below.
    if ((m_nFlags & kFlagRunning) == 0) {
        m_nFlags |= kFlagRunning;
        m_model.SetGeomFlagsOnOff(eGeom::kGeomActive | eGeom::kGeomCollidable, 0);
        for (int i = 0; i < m_sounds.GetSize(); ++i) {
            const gcEntitySoundConfig* config =
                tmpl != nullptr && i < tmpl->m_soundConfigs.GetSize() ? tmpl->m_soundConfigs[i] : nullptr;
            if (m_sounds[i] != nullptr && config != nullptr && config->m_startTime <= m_elapsedActiveTime) {
                m_sounds[i]->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
            }
        }
    }

    // UpdateFinal settles this debt; the catch-up pass of UpdateAll looks for entities where it is
    // still open.
    m_nFlags |= kFlagFinalUpdateOwed;
    // Start times are matched against the half-open window from before up to, but not including,
    // after. With 100 on the clock and a dt of 16 the window is 100 to 115; a start at 116 falls
    // into the next update, whose window begins there. Consecutive windows neither overlap nor
    // leave a gap, so each start is met once.
    const cTimeValue before = m_elapsedActiveTime;
    m_elapsedActiveTime += dt;
    const cTimeValue after = m_elapsedActiveTime;

    for (int i = 0; i < m_timers.GetSize(); ++i) {
        cArray<cTimeValue>& timers = m_timers[i];
        for (int j = 0; j < timers.GetSize(); ++j) {
            timers[j] += dt;
        }
    }

    if (tmpl != nullptr) {
        for (int i = 0; i < m_subGeoms.GetSize() && i < tmpl->m_geomConfigs.GetSize(); ++i) {
            const gcEntityGeomConfig* config = tmpl->m_geomConfigs[i];
            if (m_subGeoms[i] != nullptr && config != nullptr && config->m_startTime >= before &&
                config->m_startTime < after) {
                AttachSubGeom(i);
            }
        }
        for (int i = 0; i < m_sounds.GetSize() && i < tmpl->m_soundConfigs.GetSize(); ++i) {
            const gcEntitySoundConfig* config = tmpl->m_soundConfigs[i];
            if (m_sounds[i] != nullptr && config != nullptr && config->m_startTime >= before &&
                config->m_startTime < after) {
                m_sounds[i]->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
            }
        }
    }

    if (gcEntityController* controller = GetPrimaryController()) {
        controller->Update(scaled);
    }
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        gcPartialEntityController* partial = m_partialControllers[i];
        if (partial != nullptr && !partial->IsSwitchedOff()) {
            partial->Update(scaled);
        }
    }

    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        // Checked per child at its turn: the controllers or an earlier child may have detached or
        // switched off this one after the copy was made.
        if (children[i]->m_pParent == this && children[i]->IsActive()) {
            children[i]->Update(dt);
        }
    }
    // Runs last because the end of a fade-out deactivates the entity. That clears the running
    // flag, so the move and final passes of this frame skip it.
    UpdateFading(dt);
}

// Moves the entity through its controller first and its active children after it. The controller
// gets the unscaled dt here, unlike in Update.
void gcEntity::Move(cTimeValue dt)
{
    m_nFlags &= ~kFlagSnapped;
    if (gcEntityController* controller = GetPrimaryController()) {
        controller->Move(dt);
    }
    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        if (children[i]->m_pParent == this && children[i]->IsActive()) {
            children[i]->Move(dt);
        }
    }
}

// Brings everything that follows the entity's position up to date: model, sub-geometry, sounds,
// children. Without a template, or when not running, it returns before the owed flag is cleared.
void gcEntity::UpdateFinal(cTimeValue dt)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl == nullptr || (m_nFlags & kFlagRunning) == 0) {
        return;
    }
    m_nFlags &= ~kFlagFinalUpdateOwed;
    gcEntityController* controller = GetPrimaryController();
    // A physics-driven child finalised through its parent is told its current world frame before
    // its model is updated.
    if (m_pParent != nullptr && IsPhysicsDriven(controller)) {
        controller->OnSnappedTo(GetLocalToWorld(), true);
    }
    const cTimeValue scaled = ScaleTime(dt);

    float opacity = m_model.GetOpacity();
    // During a fade the opacity is the share of the duration reached: level 250 of 1000 gives
    // 0.25. The test for zero keeps the division valid; outside a fade the model keeps the opacity
    // it has.
    if ((m_nFlags & (kFlagFadingIn | kFlagFadingOut)) != 0 && m_fadeDuration != 0) {
        opacity = m_fadeLevel.GetSeconds() / m_fadeDuration.GetSeconds();
    }
    m_model.m_fOpacity = opacity;
    m_model.Update(scaled);

    for (int i = 0; i < m_subGeoms.GetSize() && i < tmpl->m_geomConfigs.GetSize(); ++i) {
        const gcEntityGeomConfig* config = tmpl->m_geomConfigs[i];
        // The clock already includes this frame's dt, so a piece attached by Update in this frame
        // passes the test at once: with a start at 110 and the clock moved from 100 to 116, 116 is
        // greater than 110.
        eDynamicGeom* geom = dcast<eDynamicGeom*>(m_subGeoms[i]);
        if (geom == nullptr || config == nullptr || !(m_elapsedActiveTime > config->m_startTime)) {
            continue;
        }
        geom->m_fOpacity = opacity;
        gcSubGeomController* sub = GetSubGeomController(i);
        // A sub-controller takes the place of the direct geometry update; calling both would hand
        // the time out twice.
        if (sub != nullptr) {
            sub->Update(scaled);
        } else {
            geom->Update(scaled);
        }
    }

    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        eSound* sound = m_sounds[i];
        if (sound == nullptr) {
            continue;
        }
        mOCS frame;
        // m_nReserved serves as the index of the model's sub-object that the sound follows. The
        // model has to be updated before this, or the sound would trail by a frame.
        m_model.GetSubObjectToWorld(sound->m_nReserved, &frame);
        sound->m_position = frame.origin;
        sound->Update(dt);
    }

    for (int i = 0; i < tmpl->m_rumbleConfigs.GetSize(); ++i) {
        const gcEntityRumbleConfig* rumble = tmpl->m_rumbleConfigs[i];
        if (rumble == nullptr || rumble->m_start > m_elapsedActiveTime ||
            !(static_cast<int>(rumble->m_start) < static_cast<int>(m_elapsedActiveTime) + static_cast<int>(dt))) {
            continue;
        }
        for (int p = 0; p < gcPlayer::kMaxPlayers; ++p) {
            gcPlayer* player = gcPlayer::Get(p);
            if (player != nullptr && player->IsLocal()) {
                CalcRumble(rumble, player);
            }
        }
    }

    // Children come after the parent's model update, because their models hang on one of its
    // nodes.
    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        if (children[i]->m_pParent == this && children[i]->IsActive()) {
            children[i]->UpdateFinal(dt);
        }
    }
    // Called once the children are final too, so the controllers can rely on the whole subtree's
    // state.
    if (controller != nullptr) {
        controller->PostUpdateFinal();
    }
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        gcPartialEntityController* partial = m_partialControllers[i];
        if (partial != nullptr && !partial->IsSwitchedOff()) {
            partial->PostUpdateFinal();
        }
    }
}

// Records the wish to be active and lets HandleActivation decide whether it takes effect.
// Switching on is refused for a destroyed entity or one without a template; switching off is
// always accepted. Repeating the current request does nothing.
void gcEntity::Activate(bool on)
{
    if (on && (GetEntityTemplate() == nullptr || (m_nFlags & kFlagDestroyed) != 0)) {
        return;
    }
    if (((m_nFlags & kFlagActivationRequested) != 0) == on) {
        return;
    }
    m_nFlags = on ? (m_nFlags | kFlagActivationRequested) : (m_nFlags & ~kFlagActivationRequested);
    HandleActivation();
}

// An entity is active when it is requested and its parent, if it has one, is active too. The
// request survives a parent's deactivation, so a child that was on comes back with its parent
// while one switched off itself stays off.
void gcEntity::HandleActivation()
{
    const bool should = (m_nFlags & kFlagActivationRequested) != 0 && (m_pParent == nullptr || m_pParent->IsActive());
    if (should == IsActive()) {
        return;
    }
    if (!should) {
        // Running goes together with active, so the next activation repeats the start-up block in
        // Update. The entity stays in the table; the removal pass takes it out and calls
        // LeavePlay.
        m_nFlags &= ~(kFlagActive | kFlagRunning);
        if (gcEntityController* controller = GetPrimaryController()) {
            controller->OnDeactivated();
        }
    } else {
        m_nFlags |= kFlagActive;
        List();
        if (m_pParent != nullptr) {
            // A child sits exactly on its parent's node, so its local frame must be the identity.
            // The geometry is marked for an update only if the frame really changes.
            if (DiffersFromIdentity(m_model.m_local)) {
                m_model.m_local = mOCS::Identity();
                m_model.SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
            }
            m_pParent->m_model.AddChild(&m_model, m_nParentNode);
            // The child stays hidden and without collision until its first Update sets the running
            // flag and turns both back on.
            m_model.SetGeomFlagsOnOff(0, eGeom::kGeomActive | eGeom::kGeomCollidable);
        }
        if (gcEntityController* controller = GetPrimaryController()) {
            controller->OnActivated();
        }
        // A handler of the activation that switched the entity off again cut it short: the entity
        // does not enter the triggers around it (its deactivation already ran).
        if (IsActive()) {
            // Start and end are the same point, so the query is about where the entity stands, not
            // about a move. Mode 1 is the one HandleTriggerActivation uses for a trigger going on.
            const mVec3 at = GetLocalToWorld().origin;
            QueryTriggers(at, at, 1, nullptr);
        }
    }
    // Reached only when this entity's state changed. Each child works out its own state from its
    // request and the new state of this entity.
    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        if (children[i]->m_pParent == this) {
            children[i]->HandleActivation();
        }
    }
}

void gcEntity::FadeIn(cTimeValue duration, bool children)
{
    if ((m_nFlags & kFlagDestroyed) != 0) {
        return;
    }
    // A fade under way is converted to the new duration so that the opacity does not jump: level
    // 300 of 1000 becomes 150 of 500, both 0.3. The product is formed in 64 bits because two int
    // times multiplied can exceed 32.
    if ((m_nFlags & (kFlagFadingIn | kFlagFadingOut)) != 0 && m_fadeDuration != 0) {
        m_fadeLevel = static_cast<int>(static_cast<long long>(static_cast<int>(m_fadeLevel)) *
                                       static_cast<int>(duration) / static_cast<int>(m_fadeDuration));
    } else {
        m_fadeLevel = 0;
    }
    m_fadeDuration = duration;
    m_nFlags &= ~(kFlagFadingIn | kFlagFadingOut);
    // A duration of zero sets no fading flag, so no later update works on the level.
    if (duration > 0) {
        m_nFlags |= kFlagFadingIn;
    }
    if (children) {
        gcEntity* collected[kMaxChildren];
        const int n = CollectChildren(collected);
        for (int i = 0; i < n; ++i) {
            if (collected[i]->m_pParent == this) {
                collected[i]->FadeIn(duration, true);
            }
        }
    }
}

// The counterpart of FadeIn: the level counts down, so a fresh fade-out starts at the full
// duration. It does not refuse destroyed entities, because Destroy uses it for its own fade. With
// a duration of zero it changes no activation; the caller has to do that.
void gcEntity::FadeOut(cTimeValue duration, bool children)
{
    if ((m_nFlags & (kFlagFadingIn | kFlagFadingOut)) != 0 && m_fadeDuration != 0) {
        m_fadeLevel = static_cast<int>(static_cast<long long>(static_cast<int>(m_fadeLevel)) *
                                       static_cast<int>(duration) / static_cast<int>(m_fadeDuration));
    } else {
        m_fadeLevel = duration;
    }
    m_fadeDuration = duration;
    m_nFlags &= ~(kFlagFadingIn | kFlagFadingOut);
    if (duration > 0) {
        m_nFlags |= kFlagFadingOut;
    }
    if (children) {
        gcEntity* collected[kMaxChildren];
        const int n = CollectChildren(collected);
        for (int i = 0; i < n; ++i) {
            if (collected[i]->m_pParent == this) {
                collected[i]->FadeOut(duration, true);
            }
        }
    }
}

void gcEntity::UpdateFading(cTimeValue dt)
{
    if ((m_nFlags & kFlagFadingOut) != 0) {
        // Subtracted as plain ints so that the last step can go below zero: 10 less a dt of 16
        // gives -6, which ends the fade and is set to 0.
        m_fadeLevel = static_cast<int>(m_fadeLevel) - static_cast<int>(dt);
        if (m_fadeLevel > 0) {
            return;
        }
        m_fadeLevel = 0;
        m_nFlags &= ~kFlagFadingOut;
        // The fading flag is already cleared here, so code run by the deactivation sees a finished
        // fade.
        Activate(false);
    } else if ((m_nFlags & kFlagFadingIn) != 0) {
        m_fadeLevel += dt;
        if (m_fadeLevel >= m_fadeDuration) {
            // Clamped because the last step can overshoot, which would give an opacity above 1.
            m_fadeLevel = m_fadeDuration;
            m_nFlags &= ~kFlagFadingIn;
        }
    }
}

// Marks the entity and its children destroyed and starts the fade, but frees nothing itself: the
// memory is released by a removal pass once the entity is inactive.
void gcEntity::Destroy(cTimeValue fade)
{
    // Destroying again only cuts short a fade-out still running. Once it has ended the duration is
    // still set, and a second pass would deliver the destruction to the scripts again and relist it.
    const bool again = (m_nFlags & kFlagDestroyed) != 0;
    if (again && (m_fadeDuration == 0 || (m_nFlags & kFlagFadingOut) == 0)) {
        return;
    }
    // A negative time (a script's computed delay) would start no fade and skip the deactivation
    // below: the entity would stay destroyed yet running for good. It goes at once instead.
    if (fade < 0) {
        fade = 0;
    }
    m_nFlags |= kFlagDestroyed;
    // The children are left out here because each gets its own Destroy below. On a repeated call a
    // running fade is converted to the new time: with 400 of 1000 left, a fade of 500 leaves 200.
    FadeOut(fade, false);
    // The scripts hear of a destruction once. A handler that destroys this entity or a relative
    // again while the fade runs (its own, or its parent's from a child's handler) comes back here:
    // that pass only shortens the fade and reaches the children.
    if (!again) {
        gcEventParams params;
        params.pObject[0] = this;
        Send(true, kStateMachinesFirstThenSecond, gcStateMessages::kDestroyed, params, gcEventStackData());
    }
    // An entity that was never activated, or that has already left the table, must be listed for
    // the removal pass to find it.
    List();
    if ((m_nFlags & kFlagListed) == 0) {
        // The table is full: no pass would end a fade, nor find the entity there to release it. It
        // goes at once, and the removal pass looks for it in the ring.
        m_nFlags |= kFlagRemovalPending;
        s_bRemovalPending = true;
        if (m_fadeDuration != 0) {
            FadeOut(0, false);
        }
    }
    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        if (children[i]->m_pParent == this) {
            children[i]->Destroy(fade);
        }
    }
    // With a fade running, UpdateFading does this when the level reaches zero. This also covers
    // the full-table case, where the duration was just set to zero.
    if (m_fadeDuration == 0) {
        Activate(false);
    }
}

void gcEntity::RemoveInactive()
{
    // A script that destroys its own entity and then ends what owns a package (a cinematic's release
    // destroys the package's entities) reaches this pass in the middle of the entity's delivery; an
    // outer walk may hold others. Freed here, they would be used on return: only a pass outside every
    // script run and every other pass frees.
    const bool release = gcEvent::GetNesting() == 0 && s_nRemovalPasses == 0;
    ++s_nRemovalPasses;
    for (int i = 0; i < s_nActiveEntities;) {
        gcEntity* e = s_pActiveEntities[i];
        // A pass that may not free still takes other inactive entities out of the table, since
        // LeavePlay does not release those. Destroyed dynamic ones stay listed for a later pass.
        if (e->IsActive() ||
            (!release && (e->m_nFlags & (kFlagDestroyed | kFlagDynamic)) == (kFlagDestroyed | kFlagDynamic))) {
            ++i;
            continue;
        }
        if ((e->m_nFlags & kFlagDestroyed) != 0) {
            e->Detach(true, false);
            // The detach ran script, whose own pass may have reordered the table: the slot is looked
            // at again.
            if (i >= s_nActiveEntities || s_pActiveEntities[i] != e) {
                continue;
            }
        }
        // The entity may have gone active again while detaching; it stays listed then.
        if (e->IsActive()) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i is not advanced, so the moved entity is examined
        // next. Removing slot 1 of 5 moves slot 4 there and leaves 4 entries.
        --s_nActiveEntities;
        if (i < s_nActiveEntities) {
            s_pActiveEntities[i] = s_pActiveEntities[s_nActiveEntities];
        }
        s_pActiveEntities[s_nActiveEntities] = nullptr;
        // Must come before LeavePlay: that call may free the entity, and its trigger scripts may
        // want to list it again.
        e->m_nFlags &= ~kFlagListed;
        e->LeavePlay();
    }
    // Kept inside the count, so a removal pass started by script during RemovePending frees
    // nothing under it.
    if (release && s_bRemovalPending) {
        RemovePending();
    }
    --s_nRemovalPasses;
}

// Takes an inactive entity out of the world: geometry and sounds off, triggers left, and finally
// the memory released if it is a destroyed dynamic one. The caller must not touch the entity after
// this returns.
void gcEntity::LeavePlay()
{
    m_model.SetGeomFlagsOnOff(0, eGeom::kGeomActive | eGeom::kGeomCollidable);
    if (m_pParent != nullptr) {
        m_model.Detach();
    }
    for (int s = 0; s < m_sounds.GetSize(); ++s) {
        if (m_sounds[s] != nullptr) {
            m_sounds[s]->SetSoundFlagsOnOff(0, eSound::kFlagOn);
        }
    }
    const mVec3 at = GetLocalToWorld().origin;
    // Mode 2 is the one used for a trigger going off. The query runs before the release, because
    // the exit events receive this entity as a parameter.
    QueryTriggers(at, at, 2, nullptr);
    // An entity that is not both destroyed and dynamic, or that still has a parent, stays in
    // memory and can be activated and listed again.
    if ((m_nFlags & (kFlagDestroyed | kFlagDynamic)) == (kFlagDestroyed | kFlagDynamic) && m_pParent == nullptr) {
        if ((gcNetGame::s_nFlags & gcNetGame::kFlagBufferedSends) == 0 && (m_nFlags & kFlagOwnerControlled) != 0 &&
            IsLocallyControlled() && (m_nFlags & kFlagNoOwnershipHandBack) == 0) {
            SendDestroyMessage();
        }
        gcEntityTemplate::FreeDynamicInstance(this);
    }
}

void gcEntity::RemovePending()
{
    // Detaches and triggers run script, which may change the ring or destroy more while the table is
    // still full: each entity found is unmarked first and the walk starts again from the ring's first.
    // A pass takes at most as many as the ring held when it began; what scripts mark beyond that
    // waits for the next pass.
    int budget = 0;
    if (const gcEntity* first = s_pFirstEntity) {
        const gcEntity* e = first;
        do {
            ++budget;
            e = e->m_pNextEntity;
        } while (e != first && e != nullptr);
    }
    // Cleared before the walk, so that an entity marked by a script during it sets the flag anew
    // for the next pass.
    s_bRemovalPending = false;
    for (;;) {
        // A ring of 3 allows three entities to be taken. The fourth turn raises the flag again and
        // stops, even if nothing is left; the next pass then finds nothing and ends.
        if (budget-- == 0) {
            s_bRemovalPending = true;
            return;
        }
        gcEntity* found = nullptr;
        if (gcEntity* first = s_pFirstEntity) {
            gcEntity* e = first;
            do {
                if ((e->m_nFlags & kFlagRemovalPending) != 0) {
                    found = e;
                    break;
                }
                e = e->m_pNextEntity;
            } while (e != first && e != nullptr);
        }
        if (found == nullptr) {
            return;
        }
        // Without this the restarted search would find the same entity again whenever it is not
        // freed.
        found->m_nFlags &= ~kFlagRemovalPending;
        // One that found its way into the table since is the table walk's.
        if (found->IsActive() || (found->m_nFlags & kFlagListed) != 0) {
            continue;
        }
        if ((found->m_nFlags & kFlagDestroyed) != 0) {
            found->Detach(true, false);
            // The detach runs script that may have reactivated or listed the entity; it then
            // belongs to the table walk again.
            if (found->IsActive() || (found->m_nFlags & kFlagListed) != 0) {
                continue;
            }
        }
        found->LeavePlay();
    }
}

void gcEntity::RemoveAllInactive()
{
    platform::RecordCall("gcEntity::RemoveAllInactive");
    RemoveInactive();
}

// Ends everything that depends on the pool: first the entities in the group of the pool's factory,
// then any entity whose template lies inside the pool. The pool's owner has to be a cFactory or
// null, as the cast does not check. A null pool just runs the removal pass.
void gcEntity::DestroyAll(const cMemPool* pool)
{
    if (pool != nullptr) {
        auto* factory = static_cast<cFactory*>(pool->GetOwner());
        cGroup* group = factory != nullptr ? factory->FindGroup(gcEntity::Type()) : nullptr;
        if (cObject* first = group != nullptr ? group->GetFirstObject() : nullptr) {
            cObject* object = first;
            do {
                cObject* next = object->GetNextInGroup();
                if (gcEntity* entity = dcast<gcEntity*>(object)) {
                    // A zero time deactivates at once and also cuts short a fade-out still
                    // running, so the pass at the end can already take the entity out.
                    entity->Destroy(0);
                }
                object = next;
            } while (object != first && object != nullptr);
        }

        if (gcEntity* first = s_pFirstEntity) {
            gcEntity* e = first;
            do {
                gcEntity* next = e->m_pNextEntity;
                const cObject* tmpl = e->m_hTemplate.Get();
                if (tmpl != nullptr && pool->Contains(tmpl)) {
                    e->Destroy(0);
                }
                e = next;
            } while (e != first && e != nullptr);
        }
    }
    RemoveInactive();
}

// Destroys every dynamic entity of the ring without a fade. If this is called from script, the
// final pass leaves them listed and a later one frees them.
void gcEntity::DestroyAllDynamic()
{
    if (gcEntity* first = s_pFirstEntity) {
        gcEntity* e = first;
        do {
            gcEntity* next = e->m_pNextEntity;
            if ((e->m_nFlags & kFlagDynamic) != 0) {
                e->Destroy(0);
            }
            e = next;
        } while (e != first && e != nullptr);
    }
    RemoveInactive();
}

// Destroys the dynamic entities whose template is already gone or would be deleted under this
// mask, so that none outlives the template it was made from. Entities that are not dynamic are
// left alone.
void gcEntity::CleanDynamic(unsigned int mask)
{
    if (gcEntity* first = s_pFirstEntity) {
        gcEntity* e = first;
        do {
            gcEntity* next = e->m_pNextEntity;
            if ((e->m_nFlags & kFlagDynamic) != 0) {
                const cObject* tmpl = e->m_hTemplate.Get();
                if (tmpl == nullptr || cObject::WillBeDeleted(tmpl, nullptr, mask)) {
                    e->SetOwner(nullptr);
                    e->Destroy(0);
                }
            }
            e = next;
        } while (e != first && e != nullptr);
    }
    RemoveInactive();
}
