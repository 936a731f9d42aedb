// What all entities do at once around save captures and full-screen cinematics: this machine's
// dynamic entities in a capture, and keeping a network game's dynamic entities consistent while
// every machine plays a full-screen cinematic by itself.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "net/gcNetGame.h"
#include "platform/os/StandInRecord.h"

namespace {

// Runs fn on every entity of the all-entities ring. Destroying an entity leaves it in the ring
// until the removal pass, so fn may destroy.
template <class Fn> void ForEachEntity(Fn fn)
{
    gcEntity* first = gcEntity::s_pFirstEntity;
    gcEntity* e = first;
    while (e != nullptr) {
        gcEntity* next = e->GetNextEntity();
        fn(e);
        if (next == first) {
            break;
        }
        e = next;
    }
}

bool IsNetClient()
{
    return (gcNetGame::s_nFlags & gcNetGame::kFlagClient) != 0;
}

} // namespace

// ---- Save captures ----

void gcEntity::MemoryCardReplicateDynamic(gcReplicationVisitor& visitor)
{
    if ((visitor.m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor.m_pOutStream;
        if (out == nullptr) {
            return;
        }
        // Only the entities whose states follow are listed, so list and states stay in step.
        static cHandle s_kept[kMaxActiveEntities];
        int kept = 0;
        ForEachEntity([&](gcEntity* e) {
            const gcEntityTemplate* tmpl = e->GetEntityTemplate();
            if ((e->m_nFlags & kFlagDynamic) == 0 || tmpl == nullptr ||
                e->m_nNetClientId != gcNetGame::s_nServerClientId ||
                (tmpl->m_nTemplateFlags & gcEntityTemplate::kFlagNotSaved) != 0 || kept >= kMaxActiveEntities) {
                return;
            }
            out->Write(1u, 1, false);
            cHandle(tmpl).Write(*out);
            cObjectKey(e->GetGUID()).Write(*out);
            s_kept[kept++] = e->GetHandle();
        });
        out->Write(0u, 1, false);
        for (int i = 0; i < kept; ++i) {
            s_kept[i].Write(*out);
            if (gcEntity* e = dcast<gcEntity*>(s_kept[i].Get())) {
                e->Replicate(&visitor);
            }
        }
        return;
    }

    cInStream* in = visitor.m_pInStream;
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) == 0 || in == nullptr) {
        return;
    }
    // Restored entities come back as facts, not as script-visible events.
    --gcEvent::s_nEnableEvents;
    int count = 0;
    for (;;) {
        unsigned int more = 0;
        in->Read(more, 1, false);
        if (more == 0 || in->IsOverrun()) {
            break;
        }
        cHandle tmplHandle;
        tmplHandle.Read(*in);
        cObjectKey key;
        key.Read(*in);
        if (in->IsOverrun()) {
            break;
        }
        // The GUID (key, 0) has the saved key, so every saved handle finds the new entity; an
        // object that still holds the key is used as it is.
        auto* tmpl = dcast<gcEntityTemplate*>(tmplHandle.Get());
        if (cManager::Find(key) == nullptr && tmpl != nullptr) {
            tmpl->CreateDynamicInstance(cGUID(key.m_key, 0), -1, -1, cHandleT<eGeomTemplate>());
        }
        ++count;
    }
    for (int i = 0; i < count && !in->IsOverrun() && !visitor.IsLost(); ++i) {
        cHandle handle;
        handle.Read(*in);
        gcEntity* e = dcast<gcEntity*>(handle.Get());
        if (e == nullptr) {
            // The capture wrote this entity's state, whose length only its template knows: the
            // states after it cannot be found, and reading on would hand them another's bits.
            visitor.Lose();
            break;
        }
        e->Replicate(&visitor);
    }
    ++gcEvent::s_nEnableEvents;
}

// ---- Full-screen cinematics ----

void gcEntity::OnFullscreenCinematicStarting()
{
    if (!IsNetClient()) {
        return;
    }
    ForEachEntity([](gcEntity* e) {
        if ((e->m_nFlags & kFlagDynamic) != 0) {
            e->m_nFlags &= ~kFlagStateReplicated;
        }
    });
}

void gcEntity::OnFullscreenCinematicStarted()
{
    if (!IsNetClient()) {
        return;
    }
    // The host's entities it has not updated since the announcement no longer exist there.
    ForEachEntity([](gcEntity* e) {
        if ((e->m_nFlags & kFlagDynamic) != 0 && e->m_nNetClientId == 0 && (e->m_nFlags & kFlagStateReplicated) == 0) {
            e->Destroy(0);
        }
    });
}

void gcEntity::OnFullscreenCinematicEnded()
{
    platform::RecordCall("gcEntity::OnFullscreenCinematicEnded");
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagActive) == 0) {
        return;
    }
    const bool client = IsNetClient();
    ForEachEntity([client](gcEntity* e) {
        if ((e->m_nFlags & kFlagNoOwnershipHandBack) == 0) {
            return;
        }
        bool keep = !client;
        int depth = 0;
        for (const gcEntity* p = e->m_pParent; p != nullptr && depth < kMaxChildren; p = p->m_pParent, ++depth) {
            const bool local = p->IsLocallyControlled();
            if (client && local && (p->m_nFlags & kFlagNoOwnershipHandBack) == 0) {
                keep = true;
                break;
            }
            if (!client && !local) {
                keep = false;
                break;
            }
        }
        if (keep) {
            e->m_nFlags &= ~kFlagNoOwnershipHandBack;
        } else {
            e->Destroy(0);
        }
    });
    RemoveInactive();
}
