// Putting entities into each other and moving them without travel: attachment to a parent's node,
// detachment, snapping, timed moves, node frames, and routing of entity messages to their owner.

#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

namespace {

// Every placement ends a running timed move.
void CancelTimedMove(gcEntityControllerCommonState* common)
{
    if (common == nullptr) {
        return;
    }
    common->m_nFlags &= ~gcEntityControllerCommonState::kTimedMoveBits;
    common->m_nTimedMoveNode = -1;
    common->m_timedMoveTarget = cHandleT<gcEntity>();
    common->m_timedMoveTimeLeft = 0;
}

// A delivery writes the receiver and the handled flag into the parameters it is given: callers keep
// the result in a writable local rather than pass the temporary.
gcEventParams Naming(gcEntity* first, gcEntity* second = nullptr)
{
    gcEventParams params;
    params.pObject[0] = first;
    params.pObject[1] = second;
    return params;
}

} // namespace

void gcEntity::AttachToParent(gcEntity* parent, int node, bool activate)
{
    if (parent == nullptr || (parent == m_pParent && node == m_nParentNode)) {
        return;
    }
    if (IsSelfOrAncestorOf(parent)) {
        return;
    }

    const unsigned int net = gcNetGame::s_nFlags;
    const gcMap* map = gcMap::Get();
    const bool cinematicLoad = map != nullptr && map->GetStreamedCinematics().IsFullScreenLoading();
    if ((net & gcNetGame::kFlagBufferedSends) == 0 && m_nPlayerIndex < 0 && !cinematicLoad &&
        parent->m_nNetClientId != m_nNetClientId && (m_nFlags & kFlagOwnerControlled) != 0) {
        // The parent's owner carries the attachment out; this machine hands the entity over to it.
        const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
        if (!IsLocallyControlled() || socket == nullptr) {
            return;
        }
        const int owner = parent->m_nNetClientId;
        const nwConnectionHandle connection =
            socket->GetConnection((net & gcNetGame::kFlagClient) != 0 ? 0 : owner - 1);
        SetNetClientId(owner, 0);
        Detach(false, false);
        // What the detach ran may have attached the entity already; that attachment stands whole.
        if (m_pParent != nullptr) {
            return;
        }
        SetNetClientId(owner, connection);
        const gcMsgAttachEntity msg(GetHandle(), parent->GetHandle(), static_cast<short>(node), activate);
        parent->Deliver(msg, 0);
        // Only the ring: the owner attaches the model and tells the state machines when the message arrives.
        m_pParent = parent;
        parent->LinkIntoChildren(this);
        return;
    }

    CancelTimedMove(m_pCommonState);
    Detach(false, m_nNetClientId == parent->m_nNetClientId);
    // The detached message, or a trigger the detach ran, may have attached the entity elsewhere:
    // that attachment is whole (ring, node, model, attached message), and a second one on top of it
    // would leave the entity in two rings. It may also have hung the parent below this entity.
    if (m_pParent != nullptr || IsSelfOrAncestorOf(parent)) {
        return;
    }
    m_pParent = parent;
    parent->LinkIntoChildren(this);
    if (!(m_model.m_local == mOCS::Identity())) {
        m_model.m_local = mOCS::Identity();
        m_model.SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    }
    m_nParentNode = static_cast<short>(node);
    HandleActivation();
    // Activation runs script too; an attachment it changed is its own.
    if (m_pParent != parent) {
        return;
    }
    if (IsActive() && m_model.GetParent() == nullptr) {
        parent->m_model.AddChild(&m_model, m_nParentNode);
        if ((m_nFlags & kFlagRunning) != 0) {
            m_model.UpdateLocalToWorldRecurse();
        } else {
            // Hidden from the world until its first update places it.
            m_model.SetGeomFlagsOnOff(0, eGeom::kGeomActive | eGeom::kGeomCollidable);
        }
    }
    HandleParentChange();
    gcEventParams attached = Naming(this);
    Send(false, kStateMachinesFirstThenSecond, gcStateMessages::kAttached, attached, gcEventStackData());
    if (activate) {
        Activate(true);
    }
}

bool gcEntity::IsSelfOrAncestorOf(const gcEntity* entity) const
{
    // An entity hung below itself would close a loop that every walk over parents and children follows.
    int depth = 0;
    for (const gcEntity* p = entity; p != nullptr && depth <= kMaxChildren; p = p->m_pParent, ++depth) {
        if (p == this) {
            return true;
        }
    }
    return false;
}

void gcEntity::AttachToParent(gcEntity* parent, const cName& node, bool activate)
{
    cName name = node;
    if (name.IsEmpty()) {
        if (const gcEntityTemplate* tmpl = GetEntityTemplate()) {
            name = tmpl->m_attachNode;
        }
    }
    int index = -1;
    if (!name.IsEmpty() && parent != nullptr) {
        index = parent->m_model.GetSubObjectIndex(name, 0);
    }
    AttachToParent(parent, index, activate);
}

void gcEntity::LinkIntoChildren(gcEntity* child)
{
    JoinLiveRing();
    child->JoinLiveRing();
    if (m_pFirstChild == nullptr) {
        m_pFirstChild = child;
        child->m_pNextSibling = child->m_pPrevSibling = child;
        return;
    }
    // A new child goes before the first, at the end of the ring.
    child->m_pNextSibling = m_pFirstChild;
    child->m_pPrevSibling = m_pFirstChild->m_pPrevSibling;
    child->m_pPrevSibling->m_pNextSibling = child;
    m_pFirstChild->m_pPrevSibling = child;
}

void gcEntity::UnlinkFromParent()
{
    gcEntity* parent = m_pParent;
    if (parent == nullptr) {
        return;
    }
    if (parent->m_pFirstChild == this) {
        parent->m_pFirstChild = m_pNextSibling != this ? m_pNextSibling : nullptr;
    }
    if (m_pNextSibling != nullptr && m_pNextSibling != this) {
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    }
    m_pNextSibling = m_pPrevSibling = nullptr;
    m_pParent = nullptr;
}

void gcEntity::Detach(bool children, bool keepOwner)
{
    if (gcEntity* parent = m_pParent) {
        UnlinkFromParent();
        m_model.Detach();
        m_nParentNode = -1;
        gcEventParams detached = Naming(this, parent);
        Send(false, kStateMachinesFirstThenSecond, gcStateMessages::kDetached, detached, gcEventStackData());
        // Listed so that the removal pass sees an entity that no longer hangs on a listed parent.
        List();
        HandleActivation();
        HandleParentChange();
        // Unless the detached message hung it somewhere else, it stands on its own now.
        if (IsActive() && m_pParent == nullptr) {
            const mVec3 at = GetLocalToWorld().origin;
            QueryTriggers(at, at, 1, nullptr);
        }
        const unsigned int net = gcNetGame::s_nFlags;
        const gcMap* map = gcMap::Get();
        if (!keepOwner && m_pParent == nullptr && (net & gcNetGame::kFlagActive) != 0 &&
            (net & gcNetGame::kFlagBufferedSends) == 0 &&
            (m_nFlags & (kFlagNoOwnershipHandBack | kFlagDestroyed)) == 0 && (m_nFlags & kFlagOwnerControlled) != 0 &&
            IsLocallyControlled() && m_nNetClientId != 0 && m_nPlayerIndex < 0 && map != nullptr &&
            (map->GetStateFlags() & gcMap::kRunning) != 0) {
            ApplyPrimaryControllerChange();
            SetNetClientId(0, gcNetGame::s_hClientConnection);
        }
    }
    if (children) {
        gcEntity* collected[kMaxChildren];
        const int n = CollectChildren(collected);
        for (int i = 0; i < n; ++i) {
            if (collected[i]->m_pParent == this) {
                collected[i]->Detach(false, false);
            }
        }
    }
}

void gcEntity::HandleParentChange()
{
    if (m_pParent != nullptr && (m_nFlags & kFlagDestroyed) == 0) {
        constexpr unsigned int kFade = kFlagFadingIn | kFlagFadingOut;
        m_nFlags = (m_nFlags & ~kFade) | (m_pParent->m_nFlags & kFade);
        m_fadeLevel = m_pParent->m_fadeLevel;
        m_fadeDuration = m_pParent->m_fadeDuration;
    }
    gcEntity* collected[kMaxChildren];
    const int n = CollectChildren(collected);
    for (int i = 0; i < n; ++i) {
        if (collected[i]->m_pParent == this) {
            collected[i]->HandleParentChange();
        }
    }
}

void gcEntity::SnapTo(const mOCS& frame, bool stop)
{
    // Copied: the frame may be this entity's own, which the first query refreshes.
    const mOCS goal = frame;
    m_nFlags |= kFlagSnapped;
    CancelTimedMove(m_pCommonState);
    if (IsActive()) {
        const mVec3 at = GetLocalToWorld().origin;
        QueryTriggers(at, at, 2, nullptr);
    }
    if ((m_model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || !(m_model.m_localToWorld == goal)) {
        m_model.ApplyLocalToWorld(goal);
        // Attached children follow.
        m_model.UpdateLocalToWorldRecurse();
    }
    if (stop && m_pCommonState != nullptr) {
        m_pCommonState->m_velocity = mVec3(0.0f, 0.0f, 0.0f);
    }
    if (IsActive()) {
        const mVec3 at = GetLocalToWorld().origin;
        QueryTriggers(at, at, 1, nullptr);
    }
    if (gcEntityController* controller = GetPrimaryController()) {
        controller->OnSnappedTo(goal, stop);
    }
    // A camera following closely jumps with the entity instead of gliding after it.
    gcViewport::OnEntitySnapped(this);
}

void gcEntity::LerpTo(const gcEntity* target, short node, cTimeValue duration, bool positionOnly)
{
    if (m_pCommonState == nullptr) {
        return;
    }
    CancelTimedMove(m_pCommonState);
    m_pCommonState->m_timedMoveTarget = target != nullptr ? cHandleT<gcEntity>(target) : cHandleT<gcEntity>();
    m_pCommonState->m_nTimedMoveNode = node;
    m_pCommonState->m_timedMoveTimeLeft = duration;
    m_pCommonState->m_nFlags |= gcEntityControllerCommonState::kTimedMove;
    if (positionOnly) {
        m_pCommonState->m_nFlags |= gcEntityControllerCommonState::kTimedMovePositionOnly;
    }
}

bool gcEntity::GetNodeToWorld(const cName& node, bool children, mOCS* frame) const
{
    eDynamicModel& model = const_cast<eDynamicModel&>(m_model);
    if ((model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        model.UpdateLocalToWorld();
    }
    if (node.IsEmpty()) {
        *frame = model.m_localToWorld;
        return true;
    }
    const int index = model.GetSubObjectIndex(node, 0);
    if (index < 0 && children) {
        gcEntity* collected[kMaxChildren];
        const int n = CollectChildren(collected);
        for (int i = 0; i < n; ++i) {
            const gcEntity* child = collected[i];
            if (child->m_pParent == this && child->IsActive() && child->GetNodeToWorld(node, true, frame)) {
                return true;
            }
        }
    }
    model.GetSubObjectToWorld(index, frame);
    return index >= 0;
}

void gcEntity::Deliver(const nwMsg& msg, nwConnectionHandle from)
{
    const unsigned int net = gcNetGame::s_nFlags;
    nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if ((net & gcNetGame::kFlagBufferedSends) != 0 || (m_nFlags & kFlagSimulatedEverywhere) != 0 ||
        (net & gcNetGame::kFlagClient) != 0) {
        if ((net & gcNetGame::kFlagActive) == 0 || (net & gcNetGame::kFlagClient) == 0) {
            if (socket != nullptr) {
                socket->SendToAll(nwConnection::kReliable, msg, 1, from);
            }
        } else if (nwConnection* server = gcNetGame::GetClientConnection()) {
            server->Send(nwConnection::kReliable, msg, 1);
        }
        return;
    }
    if (m_nNetClientId >= 1 && socket != nullptr) {
        const nwConnectionHandle handle = socket->GetConnection(m_nNetClientId - 1);
        nwConnection* connection = socket->GetConnection(handle);
        if (connection != nullptr && handle != from) {
            connection->Send(nwConnection::kReliable, msg, 1);
        }
    }
}
