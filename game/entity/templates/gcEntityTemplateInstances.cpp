// Dynamic instances: entities spawned from a template at run time, each in a memory block of its own
// in the game's dynamic-instance pool, so that releasing one gives back everything it allocated.

#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcNetGame.h"

gcEntity* gcEntityTemplate::CreateDynamicInstance(const cGUID& guid, int controller, int client,
                                                  cHandleT<eGeomTemplate> geom)
{
    gcEntity* entity = BuildDynamicInstance(guid, controller, client, geom);
    return entity != nullptr && PublishDynamicInstance(entity) ? entity : nullptr;
}

gcEntity* gcEntityTemplate::BuildDynamicInstance(const cGUID& guid, int controller, int client,
                                                 cHandleT<eGeomTemplate> geom)
{
    if (gcEntity::s_nActiveEntities >= gcEntity::kMaxActiveEntities) {
        return nullptr;
    }
    cMemPool* pool = gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
    if (pool == nullptr) {
        return nullptr;
    }
    gcMap* map = gcMap::Get();
    gcEntity* entity = nullptr;
    {
        cMemBlockAllocation block(pool, m_nInstanceBlockSize, false);
        if (block.GetMemory() == nullptr) {
            return nullptr;
        }
        entity = new (pool) gcEntity(this);
        if (entity == nullptr) {
            return nullptr;
        }
        // The release reopens the block at the entity's address, so the entity must open it. One
        // larger than the recorded size (objects are larger here than the data assumed) lives on
        // the pool's free lists with all it allocates: nothing may then be carved from the block,
        // which goes back unused when it closes.
        const bool outside = entity != block.GetMemory();
        if (outside) {
            pool->GetAllocator()->StopBlock(true);
        }

        cGUID id = guid;
        if (id.IsNull()) {
            // Mode 2 entities exist on one machine only: their GUIDs must not advance the sequence
            // the peers share.
            const bool local = m_nReplicationMode == 2;
            id.m_high = local ? cIRand() : cRand();
            id.m_low = local ? cIRand() : cRand();
        }
        entity->SetGUID(id);
        entity->SetTemplate(this);
        if (controller >= 0) {
            entity->SetInitialPrimaryController(static_cast<signed char>(controller));
        }
        if (geom.Get() != nullptr) {
            entity->SetGeomTemplateOverride(geom);
            entity->GetModel().SetTemplate(geom, true);
        }
        entity->Reset(pool, true);
        entity->GenerateName(GetName().Get());

        unsigned int flags = gcEntity::kFlagDynamic;
        if (map != nullptr && map->GetStreamedCinematics().IsFullScreenLoading()) {
            flags |= gcEntity::kFlagNoOwnershipHandBack;
        }
        entity->SetFlagsOnOff(flags, 0);
        entity->SetNetClientId(client >= 0 ? client : gcNetGame::s_nServerClientId.load());
        entity->AddFlags(cObject::kFlagLoaded);
        entity->SetMemorySize(m_nInstanceBlockSize);
        if (outside) {
            pool->GetAllocator()->StopBlock(false);
        }
    }
    return entity;
}

bool gcEntityTemplate::PublishDynamicInstance(gcEntity* entity)
{
    if (!cManager::Add(entity)) {
        FreeDynamicInstance(entity);
        return false;
    }
    const gcMap* map = gcMap::Get();
    entity->AddToWorld(map != nullptr ? map->GetWorld() : nullptr);
    return true;
}

void gcEntityTemplate::FreeDynamicInstance(gcEntity* entity)
{
    if (entity == nullptr) {
        return;
    }
    // Frees made inside the entity's own block go back with the block when it closes.
    cMemBlockAllocation block(entity, false);
    delete entity;
}
