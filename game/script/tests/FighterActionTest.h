#pragma once
// The tests of the statements that drive an entity (messages, controller switches, animations, attacks): the
// entity actions' scene with an equipped fighter placed in the map, and record data naming its entries.

#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/support/EntityActionFighter.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityControlWriter.h"

class FighterActionTest : public EntityActionTest
{
protected:
    using EntryRef = EntityActionFighter::EntryRef;

    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_fighter = std::make_unique<EntityActionFighter>(Scene());
        m_entity = m_fighter->Place(Scene().GetMap(), EntityActionScene::At(0, 0, 0));
        ASSERT_NE(m_entity, nullptr);
    }
    void TearDown() override
    {
        m_fighter.reset();
        EntityActionTest::TearDown();
    }

    EntityActionFighter& Fighter() const { return *m_fighter; }

    // The record of a fixed entry selector naming entry.
    static snowtools::EntityEntryData Entry(const EntryRef& entry)
    {
        snowtools::EntityEntryData d;
        if (const gcEnumeration* enumeration = entry.Get()) {
            d.enumeration = RefOf(enumeration);
        }
        d.sub = entry.GetSubHandle().GetWord();
        return d;
    }
    // An entry selector of kind 0, which selects nothing.
    static snowtools::EntityEntryData KindNone()
    {
        snowtools::EntityEntryData d;
        d.kind = 0;
        return d;
    }
    // The primary movement controller's and partial-body controller i's state.
    gcEntityController* Primary() const { return m_entity->GetPrimaryController(); }
    gcPartialBodyController* Body(int i) const
    {
        return dcast<gcPartialBodyController*>(m_entity->GetPartialController(i));
    }
    // Evaluates action in a running event whose initiator is initiator.
    static float RunOn(const gcAction* action, cBase* initiator)
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = initiator;
        return action->Evaluate();
    }
    // Makes the network game a host's (0x1 and the given flags) with e owned by client owner.
    static void Host(gcEntity* e, int owner, unsigned int flags = 0)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | flags;
        gcNetGame::s_nServerClientId = 0;
        e->SetNetClientId(owner);
    }

    std::unique_ptr<EntityActionFighter> m_fighter;
    gcEntity* m_entity = nullptr;
};
