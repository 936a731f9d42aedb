#pragma once
// The game an entity-controller test runs in: the system messages' enumeration, a game holding it and
// a map over a world; the loaded objects and entities a test makes are released newest first.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

class EntityGameTest : public DataFileTest
{
protected:
    explicit EntityGameTest(const char* poolName) : m_pool(poolName, 0x800000, 0) {}

    // Offline, nothing active, events on; then the system messages' enumeration, the game and the map.
    void SetUpGame()
    {
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcEvent::s_nEnableEvents = 1;
        m_system =
            Loaded(new (&m_pool) gcEnumeration(nullptr), cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        m_system->nFlags = gcEnumeration::kFlagIndexed;
        m_system->nCount = 64;
        m_game = new gcGame(nullptr);
        gcGame::s_pGame = m_game;
        m_game->SetReference(gcGame::kRefSystemMessages, m_system);
        m_map = std::make_unique<gcMap>(nullptr);
        m_map->SetWorld(&m_world);
    }

    // Deactivates every entity before any is deleted, then releases the map, the game and the loaded
    // objects; no entity may be left active.
    void TearDownGame()
    {
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            (*it)->Activate(false);
        }
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        m_map.reset();
        gcGame::s_pGame = nullptr;
        delete m_game;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        gcNetGame::s_nFlags = 0;
        gcEvent::s_nEnableEvents = 1;
        EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
    }

    // object under guid in the manager, loaded, released at tear-down.
    template <class T> T* Loaded(T* object, const cGUID& guid)
    {
        object->SetGUID(guid);
        EXPECT_TRUE(cManager::Add(object));
        object->AddFlags(cObject::kFlagLoaded);
        m_objects.push_back(object);
        return object;
    }

    cDynamicMemPool m_pool;
    gcEnumeration* m_system = nullptr;
    gcGame* m_game = nullptr;
    eWorld m_world;
    std::unique_ptr<gcMap> m_map;
    std::vector<gcEntity*> m_entities;
    std::vector<cObject*> m_objects;
    uint32_t m_nextGuid = 1;
};
