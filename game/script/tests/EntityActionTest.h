#pragma once
// The entity actions' tests: the scene they run in, and actions read from records written with the
// entity-action writer, made by their type ids as data makes them.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/objects/cGroup.h"
#include "core/objects/cObject.h"
#include "core/tests/DataFileFixture.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "tools/testsupport/EntityActionWriter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class EntityActionTest : public DataFileTest
{
protected:
    using Body = std::function<void(snowtools::ChunkFileWriter&)>;

    void SetUp() override
    {
        DataFileTest::SetUp();
        m_scene = std::make_unique<EntityActionScene>();
        // References in the records resolve through the map, as they do for actions the map reads.
        m_actionPool.SetOwner(m_scene->GetMap());
    }
    void TearDown() override
    {
        m_actions.clear();
        EXPECT_EQ(m_actionPool.GetAllocator()->GetUsedSize(), 0u) << "an action kept what it made";
        m_actionPool.SetOwner(nullptr);
        m_scene->FreeDynamic();
        EXPECT_EQ(m_scene->GetInstancePool().GetAllocator()->GetUsedSize(), 0u) << "every spawn went back whole";
        m_scene.reset();
    }

    // The object write writes (type id, then record), read as a statement of a list would be. ok receives the
    // read's result; the file must stand at the record's end whatever the result. Null when the type id makes
    // no T. The object is made with owner (none by default), as a region's or the map's script makes it; a
    // statement's record is read as a statement, a value's as an expression.
    template <class T> T* Read(const Body& write, bool* ok = nullptr, cBase* owner = nullptr)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        write(w);
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Scripts/action" + std::to_string(m_files++) + ".dat", w).c_str()));
        using Slot = std::conditional_t<std::is_base_of_v<gcAction, T>, gcAction, gcExpression>;
        Slot* action = nullptr;
        bool read = false;
        {
            cReadBlock outer(file, 1);
            read = outer.ReadBase(&m_actionPool, owner, action);
            EXPECT_EQ(file.GetCurrentPos(), end) << "the reader is out of step";
        }
        file.Close(true);
        if (ok != nullptr) {
            *ok = read;
        }
        m_actions.emplace_back(action);
        return dcast<T*>(static_cast<cBase*>(action));
    }

    // An action of class T made by its creation function, as data would make it before reading.
    template <class T> T* Make()
    {
        cBase* made = T::GetNewFunc()(&m_actionPool, nullptr);
        m_actions.emplace_back(made);
        return dcast<T*>(made);
    }

    // A copy of action as a copied script makes it, kept with the test's actions.
    template <class T> T* CopyOf(T* action)
    {
        cBase* copied = action->Copy(&m_actionPool, nullptr);
        m_actions.emplace_back(copied);
        return dcast<T*>(copied);
    }
    // Each value of the copy holds an expression of its own, owned by copy, that gives what the source's gives.
    static void ExpectOwnValues(const cBase* copy, const std::vector<const gcDesiredValue*>& copied,
                                const std::vector<const gcDesiredValue*>& sources)
    {
        ASSERT_EQ(copied.size(), sources.size());
        for (std::size_t i = 0; i < copied.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "value " << i);
            ASSERT_NE(sources[i]->Get(), nullptr);
            ASSERT_NE(copied[i]->Get(), nullptr);
            EXPECT_NE(copied[i]->Get(), sources[i]->Get());
            EXPECT_EQ(copied[i]->GetOwner(), copy);
            EXPECT_EQ(copied[i]->Get()->Evaluate(), sources[i]->Get()->Evaluate());
        }
    }

    // A reference record naming object.
    static snowtools::EntityRef RefOf(const cObject* object)
    {
        snowtools::EntityRef ref;
        ref.type = static_cast<int16_t>(object->GetType()->GetTypeId());
        ref.high = object->GetGUID().m_high;
        ref.low = object->GetGUID().m_low;
        return ref;
    }

    EntityActionScene& Scene() { return *m_scene; }

    cDynamicMemPool m_actionPool{"Actions", 0x40000, 0};
    std::unique_ptr<EntityActionScene> m_scene;
    std::vector<std::unique_ptr<cBase>> m_actions;
    int m_files = 0;
};
