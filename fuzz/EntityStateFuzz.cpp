// Reads arbitrary bytes as an entity's replicated state into a fully equipped entity (controllers with
// animation sets, variables, timers, relationships, a sound slot, a model with a node, a parent to hang on):
// as a network update (forced or not), as a save capture, and as a client's entity-state message arriving on
// a host. Whatever reads, the entity then writes itself, runs a frame and goes away cleanly; a message from a
// connection that does not own the entity never changes it, and its owner's hands it to no machine that is
// not there.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <cstdint>
#include <cstdlib>

namespace {

class fStateController : public gcEntityController
{
    SNOW_TYPE(fStateController)
public:
    explicit fStateController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override { HandleNextAnimation(dt); }
};

class fStateControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(fStateControllerTemplate)
public:
    explicit fStateControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return fStateController::Type(); }
};

class fStateSoundData : public eSoundData
{
    SNOW_TYPE(fStateSoundData)
public:
    explicit fStateSoundData(cBase* owner) : eSoundData(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(fStateController, gcEntityController, 685)
SNOW_DEFINE_TYPE(fStateControllerTemplate, gcEntityControllerTemplate, 686)
SNOW_DEFINE_TYPE(fStateSoundData, eSoundData, 687)


void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

template <class T> T* Managed(T* object, unsigned int n)
{
    object->SetGUID(cGUID(0x7E0000 + n, 0x685));
    object->AddFlags(cObject::kFlagLoaded);
    cManager::Add(object);
    return object;
}

// The set-up every input shares: a template equipped with everything an entity replicates.
struct Fixture
{
    Fixture()
    {
        gcGame::s_pGame = &game;
        map = new (&mapPool) gcMap(nullptr);
        map->SetWorld(&world);

        auto* clip = Managed(new (&pool) eAnimation(nullptr), 1);
        clip->m_nLength = 600;
        clip->m_bLooping = false;
        auto* sound = Managed(new (&pool) fStateSoundData(nullptr), 2);
        sound->m_length = 900;
        auto* values = Managed(new (&pool) gcEnumeration(nullptr), 3);
        values->nFlags = gcEnumeration::kFlagIndexed | gcEnumeration::kFlagReplicated;
        values->nCount = 3;

        auto* mesh = Managed(new (&pool) eDynamicMesh(nullptr), 4);
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(2, eDynamicMeshNode{});
        for (int i = 0; i < 2; ++i) {
            mesh->m_nodes[i].m_nParent = i - 1;
            mesh->m_nodes[i].m_localFrame = mOCS::Identity();
        }
        auto* model = Managed(new (&pool) eDynamicModelTemplate(nullptr), 5);
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->Reset(&pool, false);

        tmpl = Managed(new (&pool) gcEntityTemplate(nullptr), 6);
        tmpl->m_nTemplateFlags = gcEntityTemplate::kFlagKeepRelationships;
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        tmpl->m_soundConfigs.SetSize(2);
        for (int i = 0; i < 2; ++i) {
            tmpl->m_soundConfigs[i] = new (&pool) gcEntitySoundConfig(tmpl);
            tmpl->m_soundConfigs[i]->m_sound = cHandleT<eSoundData>(sound);
        }
        tmpl->m_variables.SetSize(1);
        auto* defaults = new (&pool) gcFloatSet(tmpl);
        defaults->hEnumeration = cHandleT<gcEnumeration>(values);
        defaults->values.SetSize(3, 0.5f);
        tmpl->m_variables[0] = defaults;
        tmpl->m_timerEnumerations.SetSize(1, cHandleT<gcEnumeration>(values));
        tmpl->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(values));
        tmpl->m_controllerTemplates.SetSize(2);
        for (int c = 0; c < 2; ++c) {
            auto* ct = new (&pool) fStateControllerTemplate(tmpl);
            tmpl->m_controllerTemplates[c] = ct;
            ct->m_animationSets.SetSize(2);
            for (int s = 0; s < 2; ++s) {
                auto* set = new (&pool) gcEntityAnimationConfigSet(ct);
                set->m_configs.SetSize(3);
                for (int i = 0; i < 3; ++i) {
                    auto* config = new (&pool) gcEntityAnimationConfig(set);
                    config->m_animation = cHandleT<eAnimation>(clip);
                    set->m_configs[i] = config;
                }
                ct->m_animationSets.GetData()[s] = set;
            }
        }
        tmpl->Reset(&pool, false);
    }

    gcEntity* Make(unsigned int n)
    {
        auto* e = new (&pool) gcEntity(nullptr);
        Managed(e, 100 + n);
        e->SetTemplate(tmpl);
        e->Reset(&pool, false);
        e->AddToWorld(&world);
        return e;
    }
    static void Free(gcEntity* e)
    {
        cManager::Remove(e);
        delete e;
    }

    cDynamicMemPool pool{"EntityStateFuzz", 0x200000, 0};
    cDynamicMemPool mapPool{"EntityStateFuzzMap", 0x40000, 0};
    gcGame game;
    eWorld world;
    gcMap* map = nullptr;
    gcEntityTemplate* tmpl = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// What must hold of any entity after any read: its links agree and it writes itself whole.
void Exercise(gcEntity* e, gcEntity* parent)
{
    if (gcEntity* p = e->GetParent()) {
        Check(p == parent);
    }
    static unsigned char buffer[8192];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor save(&out);
    e->Replicate(&save);
    gcEntity::UpdateAll(10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& fixture = Shared();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    gcReplicationGroup::s_nUpdateCount = 0;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
    snowtools::OpenGameSocket();
    const nwConnectionHandle kOtherConnection = snowtools::AddConnection(); // slot 0: client 1
    const nwConnectionHandle kOwnerConnection = snowtools::AddConnection(); // slot 1: client 2

    gcEntity* parent = fixture.Make(0);
    gcEntity* e = fixture.Make(1);
    e->GetPrimaryController()->m_pCurrentAnimation =
        static_cast<const gcEntityAnimationConfigSet*>(
            fixture.tmpl->m_controllerTemplates[0]->m_animationSets.GetData()[1])
            ->Get(2);
    const uint8_t* body = data + 1;
    const int bodySize = static_cast<int>(size - 1);
    const int kind = data[0] & 3;

    if (kind < 3) {
        cInStream in(body, bodySize);
        const unsigned int mode =
            kind == 2 ? gcReplicationVisitor::kModeSaveRead : gcReplicationVisitor::kModeUpdateRead;
        gcReplicationVisitor visitor(mode);
        if (kind == 2) {
            visitor.SetMemCardStream(&in);
        } else {
            visitor.SetNetStream(&in, kOwnerConnection, kind == 0, false);
        }
        e->Replicate(&visitor);
    } else {
        // A client's message on a host: the header names the entity; the fuzz bytes are its blocks.
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
        e->SetNetClientId(2);
        static unsigned char message[8192 + 64];
        cOutStream out(message, sizeof(message));
        out.Write((data[0] & 4) != 0 ? 1u : 0u, 1, false);
        cHandle(e).Write(out);
        out.Write(0u, 1, false);
        out.WriteBits(body, bodySize * 8 < 8192 * 8 ? bodySize * 8 : 8192 * 8);
        const float x = e->GetLocalToWorld().origin.x;
        cInStream wrong(message, out.GetByteSize());
        Check(!gcEntity::ReadStateMessage(wrong, kOtherConnection));
        Check(e->GetNetClientId() == 2 && e->GetLocalToWorld().origin.x == x);
        cInStream in(message, out.GetByteSize());
        gcEntity::ReadStateMessage(in, kOwnerConnection);
        // The owner may hand the entity on, but only to the host or a client that is connected.
        Check(e->GetNetClientId() >= 0 && e->GetNetClientId() <= 2);
    }
    Exercise(e, parent);

    gcNetGame::s_nFlags = 0;
    e->Detach(false, true);
    Fixture::Free(e);
    Fixture::Free(parent);
    gcEntity::RemoveAllInactive();
    snowtools::CloseGameSocket();
    return 0;
}
