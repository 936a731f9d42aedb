#pragma once
// The entity values' and relationship statements' tests: the expression tests' records, runs and frame checks,
// with the entity-action scene's map and an equipped entity (the running event's initiator) keyed by
// enumerations of the test's factory, where the records find them.

#include "game/core/gcGame.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "game/script/tests/support/EntityValueScene.h"
#include "tools/testsupport/EntityValueWriter.h"

#include <memory>

class EntityValueTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        m_scene = std::make_unique<EntityActionScene>();
        // The test's machines hear the test game's messages.
        gcGame::s_pGame = m_game;
        m_keys.numbers = MakeIndexed(0x20, 3);
        m_keys.clocks = MakeIndexed(0x21, 2);
        m_keys.moves = MakeIndexed(0x22, 3);
        m_keys.arms = MakeIndexed(0x23, 2);
        m_keys.links = MakeIndexed(0x24, 3);
        m_keys.crowd = MakeIndexed(0x25, 150);
        m_unlisted = MakeIndexed(0x26, 3);
        m_values = std::make_unique<EntityValueScene>(*m_scene, m_keys);
        // Away from the water room.
        m_entity = m_values->Place(EntityActionScene::At(100.0f, 0.0f, 0.0f));
        m_params.pObject[0] = m_entity;
    }
    void TearDown() override
    {
        m_values.reset();
        m_scene.reset();
        gcGame::s_pGame = m_game;
        ExpressionTest::TearDown();
    }

    // A reference record naming enumeration e of the test's factory.
    static snowtools::RefData Ref(const gcEnumeration* e)
    {
        snowtools::RefData ref;
        if (e != nullptr) {
            ref.typeId = 171;
            ref.high = e->GetGUID().m_high;
            ref.low = e->GetGUID().m_low;
            ref.name = "Enum";
        }
        return ref;
    }
    // A fixed entry selector: entry index of e (a negative index names the enumeration alone), moved on by
    // offset when one is given.
    static snowtools::EntrySelectorData Entry(const gcEnumeration* e, int index, ScriptObject offset = {})
    {
        snowtools::EntrySelectorData d;
        d.enumeration = Ref(e);
        d.sub = e != nullptr && index >= 0 ? e->Get(index).GetSubHandle().GetWord() : 0;
        d.offset = std::move(offset);
        return d;
    }
    // An entry selector of kind 0: the key (0, 0).
    static snowtools::EntrySelectorData NoEntry()
    {
        snowtools::EntrySelectorData d;
        d.kind = 0;
        return d;
    }
    // The entity selector of the initiator, or of another primary kind.
    static snowtools::EntitySelectorData Selector(int8_t primary = 1) { return snowtools::EntitySelector(primary); }

    // value evaluated in a run of m_params and m_data.
    float Eval(const gcExpression* value) { return gcEvent::EvaluateInStackItem(value, m_params, m_data); }
    // value set to number in a run of m_params and m_data.
    void SetIn(gcLValue* value, float number)
    {
        gcEvent::gcStackItem item{};
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        item.pParams = &m_params;
        item.pStackData = &m_data;
        gcEvent::gcStack::s_pCurStackItem = &item;
        value->Set(number);
        gcEvent::gcStack::s_pCurStackItem = item.pPrev;
    }
    // Makes this machine a network client (id 1) and entity owned by client owner.
    static void PlayOnline(gcEntity* entity, int owner)
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_nServerClientId = 1;
        entity->SetNetClientId(owner);
    }

    std::unique_ptr<EntityActionScene> m_scene;
    EntityValueScene::Keys m_keys;
    gcEnumeration* m_unlisted = nullptr;
    std::unique_ptr<EntityValueScene> m_values;
    gcEntity* m_entity = nullptr;
};
