#pragma once
// What the cinematic run tests share: a game whose dynamic-instance pool the runs take, the groups
// that name cinematics, entities and voice-overs (so that handles and save records reach them),
// and their makers.

#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "platform/os/StandInRecord.h"

#include <gtest/gtest.h>

class CinematicRunFixture : public ::testing::Test
{
protected:
    // Fresh stand-ins, events on, the fixture's game current and the three groups.
    void StartStage()
    {
        platform::ResetStandIns();
        gcEvent::s_nEnableEvents = 1;
        gcGame::s_pGame = &m_game;
        m_game.m_pDynamicInstancesPool = &m_instancePool;
        m_cinematics = new (&m_pool) gcCinematicGroup(nullptr);
        m_entities = new (&m_pool) gcEntityGroup(nullptr);
        m_sounds = new (&m_pool) eSoundDataGroup(nullptr);
    }
    // Stops every run, chained ones included.
    static void StopAllRuns()
    {
        while (gcCinematicInstance* instance = gcCinematicInstance::s_pFirstActive) {
            instance->m_chainedCinematic = cHandle();
            instance->Stop(false);
        }
    }
    void DeleteGroups()
    {
        delete m_cinematics;
        delete m_entities;
        delete m_sounds;
    }
    // Drops the game's event statements and checks that every run went back to its pool.
    void EndStage()
    {
        for (gcEvent& event : m_game.m_events) {
            event.GetStatements().DeleteExpressions();
        }
        EXPECT_EQ(m_instancePool.GetAllocator()->GetUsedSize(), 0u) << "a run was not deleted";
        gcGame::s_pGame = nullptr;
        platform::ResetStandIns();
    }

    // A loaded cinematic without events in the group.
    gcCinematic* AddCinematic()
    {
        auto* cinematic = new (&m_pool) gcCinematic(m_cinematics);
        m_cinematics->AddObject(cinematic, cGUID(0xC1, ++m_nGuids), false, false);
        cinematic->AddFlags(cObject::kFlagLoaded);
        return cinematic;
    }
    // A run of cinematic as the map starts one; null when it ended at once.
    gcCinematicInstance* Start(gcCinematic* cinematic, const cHandle& initiator = cHandle(), float param = 0.0f,
                               bool notify = true)
    {
        cMemPool* pool = gcCinematicInstance::GetPool();
        auto* instance = static_cast<gcCinematicInstance*>(gcCinematicInstance::New(pool, cinematic));
        instance->Reset(pool, true);
        return instance->Play(initiator, param, notify) ? instance : nullptr;
    }
    gcEntity* MakeEntity()
    {
        auto* entity = new (&m_pool) gcEntity(m_entities);
        if (entity == nullptr) {
            ADD_FAILURE() << "the fixture's pool is full";
            return nullptr;
        }
        m_entities->AddObject(entity, cGUID(0xE1, ++m_nGuids), false, false);
        entity->AddFlags(cObject::kFlagLoaded);
        return entity;
    }
    // A voice-over of ticks in the group.
    gcVoiceOver* AddVoiceOver(int ticks)
    {
        auto* voiceOver = new (&m_pool) gcVoiceOver(m_sounds);
        m_sounds->AddObject(voiceOver, cGUID(0x70, ++m_nGuids), false, false);
        voiceOver->m_length = ticks;
        return voiceOver;
    }

    cDynamicMemPool m_pool{"Cinematics", 0x80000, 0};
    cDynamicMemPool m_instancePool{"Dynamic Instances", 0x10000, 0};
    gcGame m_game;
    gcCinematicGroup* m_cinematics = nullptr;
    gcEntityGroup* m_entities = nullptr;
    eSoundDataGroup* m_sounds = nullptr;
    unsigned int m_nGuids = 0;
};
