#pragma once
// The appearance and target statements' tests: two dressed entities in the entity actions' scene, the first the
// running event's initiator and the second its first participant, and a network game that takes one of them
// from this machine.

#include "core/objects/eConfigBase.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/support/EntityActionAppearance.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <memory>

class EntityAppearanceTest : public EntityActionTest
{
protected:
    using Dress = EntityActionAppearance;

    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_dress = std::make_unique<EntityActionAppearance>(Scene());
        m_entity = m_dress->Place(Scene().GetMap(), EntityActionScene::At(0, 0, 0));
        m_other = m_dress->Place(Scene().GetMap(), EntityActionScene::At(5, 0, 0));
        ASSERT_NE(m_entity, nullptr);
        ASSERT_NE(m_other, nullptr);
    }
    void TearDown() override
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        eConfigBase::s_updateTime = cTimeValue(20);
        EntityActionTest::TearDown();
        m_dress.reset();
    }

    // Runs a with the dressed entity as initiator (unless told otherwise) and the other as participant 1.
    float Run(const gcAction* a, gcEntity* initiator = nullptr)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = initiator != nullptr ? initiator : m_entity;
        run.params.pObject[1] = m_other;
        return a->Evaluate();
    }
    // Starts a network game in which e belongs to another client and the other dressed entity to this one.
    void MakeRemote(gcEntity* e)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive;
        gcNetGame::s_nServerClientId = 1;
        (e == m_entity ? m_other : m_entity)->SetNetClientId(1);
        e->SetNetClientId(2);
        ASSERT_FALSE(e->IsLocallyControlled());
    }

    std::unique_ptr<EntityActionAppearance> m_dress;
    gcEntity* m_entity = nullptr;
    gcEntity* m_other = nullptr;
};
