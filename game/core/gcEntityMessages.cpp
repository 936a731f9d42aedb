#include "game/core/gcEntityMessages.h"

#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcMapHandshake.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcNetGame.h"

namespace {

// The map runs its frames and no full-screen streamed cinematic holds the screen.
bool Running()
{
    return gcMapHandshake::IsMapRunning() && !gcStreamedCinematic::IsFullscreenInProgress();
}

bool Ready()
{
    return gcMapHandshake::IsMapReady() && !gcStreamedCinematic::IsFullscreenInProgress();
}

gcEntity* EntityOf(const cHandle& handle)
{
    return dcast<gcEntity*>(handle.Get());
}

} // namespace

void gcEntityMessages::Install(bool install)
{
    gcMsgEntitySpawn::s_pReceived =
        install ? [](const gcMsgEntitySpawn& msg, nwConnectionHandle from) { OnSpawn(msg, from); } : nullptr;
    gcMsgEntityDestroy::s_pReceived =
        install ? [](const gcMsgEntityDestroy& msg, nwConnectionHandle from) { OnDestroy(msg, from); } : nullptr;
    gcMsgEntityMoveTo::s_pReceived =
        install ? [](const gcMsgEntityMoveTo& msg, nwConnectionHandle from) { OnMoveTo(msg, from); } : nullptr;
    gcMsgAssignEntityControl::s_pReceived =
        install ? [](const gcMsgAssignEntityControl& msg, nwConnectionHandle from) { OnAssignControl(msg, from); }
                : nullptr;
    gcMsgAttachEntity::s_pReceived =
        install ? [](const gcMsgAttachEntity& msg, nwConnectionHandle from) { OnAttach(msg, from); } : nullptr;
}

gcEntity* gcEntityMessages::Find(unsigned int key)
{
    return key != 0 ? dcast<gcEntity*>(cManager::Find(cObjectKey(key))) : nullptr;
}

bool gcEntityMessages::FromOwner(const gcEntity& entity, nwConnectionHandle from)
{
    return from != 0 && entity.GetNetClientId() == static_cast<int>(from & 0xFFu) + 1;
}

gcEntity* gcEntityMessages::SpawnReceived(const cObject* tmpl, unsigned int key, nwConnectionHandle from)
{
    auto* entityTemplate = dcast<gcEntityTemplate*>(const_cast<cObject*>(tmpl));
    if (entityTemplate == nullptr || key == 0) {
        return nullptr;
    }
    const int owner = gcMapHandshake::IsClient() ? 0 : static_cast<int>(from & 0xFFu) + 1;
    return entityTemplate->CreateDynamicInstance(cGUID(key, 0), -1, owner, cHandleT<eGeomTemplate>());
}

gcEntity* gcEntityMessages::OnSpawn(const gcMsgEntitySpawn& msg, nwConnectionHandle from)
{
    if (!Running()) {
        return nullptr;
    }
    if (cManager::Find(cObjectKey(msg.m_nKey)) != nullptr) {
        // One key, one entity: a second announcement finds the first.
        return Find(msg.m_nKey);
    }
    return SpawnReceived(msg.m_template.Get(), msg.m_nKey, from);
}

bool gcEntityMessages::OnDestroy(const gcMsgEntityDestroy& msg, nwConnectionHandle from)
{
    if (!Running()) {
        return false;
    }
    gcEntity* entity = Find(msg.m_nKey);
    if (gcMapHandshake::IsAuthority()) {
        const bool replicated = entity == nullptr || (entity->GetFlags() & gcEntity::kFlagLocalOnly) == 0;
        // Only the owner's connection may take down an entity that exists here.
        if (entity != nullptr && !FromOwner(*entity, from)) {
            return false;
        }
        if (replicated) {
            gcNetGame::SendToAll(nwConnection::kReliable, msg, 1, from);
        }
        if (entity == nullptr || !replicated) {
            return false;
        }
    }
    if (entity == nullptr || !entity->HasFlags(cObject::kFlagLoaded) || entity->GetEntityTemplate() == nullptr ||
        entity->IsLocallyControlled() || (entity->GetFlags() & gcEntity::kFlagDestroyed) != 0) {
        return false;
    }
    entity->Destroy(0);
    return true;
}

bool gcEntityMessages::OnMoveTo(const gcMsgEntityMoveTo& msg, nwConnectionHandle from)
{
    gcEntity* entity = Ready() ? EntityOf(msg.m_entity) : nullptr;
    if (entity == nullptr) {
        return false;
    }
    if (msg.m_nKind == gcMsgEntityMoveTo::kSnap && entity->IsLocallyControlled()) {
        entity->SnapTo(msg.m_frame, true);
    } else if (msg.m_nKind == gcMsgEntityMoveTo::kLerp && entity->IsLocallyControlled()) {
        if (const gcEntity* target = EntityOf(msg.m_target)) {
            entity->LerpTo(target, msg.m_nNode, msg.m_duration, msg.m_bPositionOnly);
        }
    }
    if (gcMapHandshake::IsAuthority()) {
        entity->Deliver(msg, from);
    }
    return true;
}

bool gcEntityMessages::OnAssignControl(const gcMsgAssignEntityControl& msg, nwConnectionHandle from)
{
    gcEntity* entity = Running() ? EntityOf(msg.m_entity) : nullptr;
    // Only a server hands out control.
    if (entity == nullptr || !gcMapHandshake::FromServer(from)) {
        return false;
    }
    entity->SetNetClientId(msg.m_nOwner, 0);
    return true;
}

bool gcEntityMessages::OnAttach(const gcMsgAttachEntity& msg, nwConnectionHandle)
{
    gcEntity* child = Running() ? EntityOf(msg.m_child) : nullptr;
    gcEntity* parent = child != nullptr ? EntityOf(msg.m_parent) : nullptr;
    if (parent == nullptr) {
        return false;
    }
    // Attaching to itself or a descendant is refused by the attachment itself.
    child->AttachToParent(parent, msg.m_nNode < -1 ? -1 : msg.m_nNode, msg.m_bActivate);
    return child->GetParent() == parent;
}
