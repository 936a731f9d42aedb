#pragma once
// What the entity-part tests (look-at, sub-geometry and geometry-curve controllers) share: loaded
// objects and entities under the test's own guids, released newest first; entities placed along x;
// and a controller's record written as a save capture does and read back.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class EntityPartTest : public DataFileTest
{
protected:
    // Objects take guids (0x70000 + n, guidLow), entities (0x80000 + n, guidLow).
    EntityPartTest(const char* poolName, std::size_t poolSize, uint32_t guidLow)
        : m_pool(poolName, poolSize, 0), m_nGuidLow(guidLow)
    {
    }

    void TearDown() override
    {
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
    }

    template <class T> T* Keep(T* object)
    {
        object->SetGUID(cGUID(0x70000 + m_nextGuid++, m_nGuidLow));
        object->AddFlags(cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }

    // An entity of tmpl, reset, its model at (x, 0, 0) with its frame worked out.
    gcEntity* PlaceEntity(gcEntityTemplate* tmpl, float x)
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x80000 + m_nextGuid++, m_nGuidLow));
        e->AddFlags(cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(e));
        e->SetTemplate(tmpl);
        e->Reset(&m_pool, false);
        m_entities.push_back(e);
        mOCS frame = mOCS::Identity();
        frame.origin = mVec3(x, 0.0f, 0.0f);
        e->GetModel().ApplyLocalToWorld(frame);
        e->GetModel().UpdateLocalToWorld();
        return e;
    }

    // As the model's first update leaves it: not moved, its nodes placed.
    static void Settle(gcEntity* e)
    {
        eDynamicModel& model = e->GetModel();
        model.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynMoved, 0);
        model.Update(0);
    }

    // Writes the controller's record as a save capture does; the bits written.
    template <class C> int WriteRecord(C& controller, bool full = true)
    {
        m_out = cOutStream(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(&m_out);
        visitor.m_bForce = full;
        controller.Replicate(&visitor);
        return m_out.GetPosition();
    }
    // Reads what WriteRecord left into controller; a network read unless save.
    template <class C> void ReadRecord(C& controller, bool save)
    {
        cInStream in(m_buffer, m_out.GetByteSize());
        gcReplicationVisitor visitor(save ? gcReplicationVisitor::kModeSaveRead
                                          : gcReplicationVisitor::kModeUpdateRead);
        if (save) {
            visitor.SetMemCardStream(&in);
        } else {
            visitor.SetNetStream(&in, 0, true, false);
        }
        controller.Replicate(&visitor);
        EXPECT_FALSE(in.IsOverrun());
    }

    cDynamicMemPool m_pool;
    uint32_t m_nGuidLow;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
    unsigned int m_nextGuid = 1;
    unsigned char m_buffer[256] = {};
    cOutStream m_out{m_buffer, sizeof(m_buffer)};
};
