// The replicated state of entities and their controllers: the controller record and movement
// stream, the entity's blocks, ownership, routing and what a peer is told.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityAnimationConfig.h"
#include "game/entity/gcEntityAttack.h"
#include "game/entity/gcEntityController.h"
#include "game/entity/gcEntityControllerCommonState.h"
#include "game/entity/gcEntityTemplate.h"
#include "net/gcNetGame.h"
#include "net/nwSocket.h"

#include <gtest/gtest.h>

#include <vector>

class tRepController : public gcEntityController
{
    SNOW_TYPE(tRepController)
public:
    explicit tRepController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

class tRepControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tRepControllerTemplate)
public:
    explicit tRepControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tRepControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tRepController::Type(); }
};

SNOW_DEFINE_TYPE(tRepController, gcEntityController, 682)
SNOW_DEFINE_TYPE(tRepControllerTemplate, gcEntityControllerTemplate, 683)

namespace {

// Bits of a written stream, read back one field at a time.
struct tBits
{
    explicit tBits(const cOutStream& out) : in(out.GetBuffer(), out.GetByteSize()) {}
    unsigned int U(int bits, bool compact = false)
    {
        unsigned int v = 0;
        in.Read(v, bits, compact);
        return v;
    }
    cInStream in;
};

class gcEntityReplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcReplicationGroup::s_nUpdateCount = 0;

        m_clip = Keep(new (&m_pool) eAnimation(nullptr));
        m_clip->m_nLength = 6000;
        m_clip->m_bLooping = false;
        m_tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        m_tmpl->m_geomTemplate = MakeModel();
        m_tmpl->m_controllerTemplates.SetSize(2);
        for (int c = 0; c < 2; ++c) {
            auto* ct = new (&m_pool) tRepControllerTemplate(m_tmpl);
            m_tmpl->m_controllerTemplates[c] = ct;
            // Three sets of 1, 2 and 6 configurations.
            ct->m_animationSets.SetSize(3);
            for (int s = 0; s < 3; ++s) {
                auto* set = new (&m_pool) gcEntityAnimationConfigSet(ct);
                const int n = s == 0 ? 1 : (s == 1 ? 2 : 6);
                set->m_configs.SetSize(n);
                for (int i = 0; i < n; ++i) {
                    auto* config = new (&m_pool) gcEntityAnimationConfig(set);
                    config->m_animation = cHandleT<eAnimation>(m_clip);
                    set->m_configs[i] = config;
                }
                ct->m_animationSets.GetData()[s] = set;
            }
        }
    }
    void TearDown() override
    {
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            delete *it;
        }
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        nwSocket::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcNetGame::s_hClientConnection = 0;
    }

    template <class T> T* Keep(T* object)
    {
        object->SetGUID(cGUID(0x584, m_nextGuid++));
        EXPECT_TRUE(cManager::Add(object));
        m_objects.push_back(object);
        return object;
    }
    // A model of one node, so that the entity's model has animation layers.
    cHandleT<eGeomTemplate> MakeModel()
    {
        auto* mesh = Keep(new (&m_pool) eDynamicMesh(nullptr));
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        auto* t = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->Reset(&m_pool, false);
        return cHandleT<eGeomTemplate>(t);
    }
    gcEntity* MakeEntity()
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x585, m_nextGuid++));
        e->SetTemplate(m_tmpl);
        e->Reset(&m_pool, false);
        e->AddToWorld(nullptr);
        m_entities.push_back(e);
        return e;
    }
    const gcEntityAnimationConfig* Config(int set, int entry) const
    {
        const auto* s = static_cast<const gcEntityAnimationConfigSet*>(
            m_tmpl->m_controllerTemplates[0]->m_animationSets.GetData()[set]);
        return s->Get(entry);
    }
    const cBaseArray& Sets() const { return m_tmpl->m_controllerTemplates[0]->m_animationSets; }

    cDynamicMemPool m_pool{"ReplicationTest", 0x400000, 0};
    unsigned int m_nextGuid = 1;
    eAnimation* m_clip = nullptr;
    gcEntityTemplate* m_tmpl = nullptr;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
    unsigned char m_buffer[4096] = {};
};

// ---- The controller record and the movement stream ----

TEST_F(gcEntityReplicationTest, ANonPrimaryControllerWritesOneZeroBitUnlessForced)
{
    gcEntity* e = MakeEntity();
    ASSERT_EQ(e->GetPrimaryControllerIndex(), 0);
    gcEntityController* other = e->GetController(1);
    for (bool forced : {false, true}) {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, 0, forced, false);
        other->Replicate(&visitor);
        tBits bits(out);
        EXPECT_EQ(bits.U(1), 1u) << "presence";
        EXPECT_EQ(bits.U(1), forced ? 1u : 0u);
        if (!forced) {
            EXPECT_EQ(out.GetPosition(), 2);
        }
    }
}

TEST_F(gcEntityReplicationTest, MovementStreamWrapsAndRoundsLikeItsFixedPointForms)
{
    struct Case
    {
        float x;
        float heading;
        float vx;
        float readX;
        float readHeading;
        float readVx;
    };
    const Case cases[] = {
        {8192.0f, 0.0f, 0.0f, -8192.0f, 0.0f, 0.0f},
        {-8192.0f, 1.0f, 0.0004f, -8192.0f, 1.0f, 0.0f},
        {12.5f, 0.125f, 3.0f, 12.5f, 0.25f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        gcEntity* from = MakeEntity();
        mOCS frame;
        frame.SetHPR(c.heading, 0.0f, 0.0f);
        frame.origin = mVec3(c.x, 0.0f, 0.0f);
        from->SnapTo(frame, true);
        from->GetCommonControllerState()->m_velocity = mVec3(c.vx, 0.0f, 0.0f);
        cOutStream out(m_buffer, sizeof(m_buffer));
        from->GetPrimaryController()->WriteMovement(out, false);
        if (c.heading == 0.0f || c.heading == 1.0f) {
            // Zero angles and velocities, and an angle of 1.0, take the two-bit form.
            const bool still = c.vx == 0.0f || c.vx == 0.0004f;
            EXPECT_EQ(out.GetPosition(), 75 + 6 + (still ? 6 : 36));
        }
        gcEntity* to = MakeEntity();
        cInStream in(m_buffer, out.GetByteSize());
        to->GetPrimaryController()->ReadMovement(in, false);
        const mOCS& got = to->GetLocalToWorld();
        EXPECT_EQ(got.origin.x, c.readX);
        float h = 0.0f, p = 0.0f, r = 0.0f;
        got.GetHPR(&h, &p, &r);
        EXPECT_NEAR(h, c.readHeading, 1e-4f);
        EXPECT_EQ(to->GetCommonControllerState()->m_velocity.x, c.readVx);
    }
}

TEST_F(gcEntityReplicationTest, AnimationCodeNamesSetAndEntryAndRefusesWhatItCannotName)
{
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcEntityController::WriteAnimation(out, Config(2, 5), Sets(), nullptr);
    {
        tBits bits(out);
        EXPECT_EQ(bits.U(1), 0u);
        EXPECT_EQ(bits.U(1), 1u);
        EXPECT_EQ(bits.U(5, true), 2u);
        EXPECT_EQ(bits.U(6, true), 5u);
        cInStream again(m_buffer, out.GetByteSize());
        EXPECT_EQ(gcEntityController::ReadAnimation(again, Sets(), nullptr), Config(2, 5));
    }

    // Codes from a peer naming nothing here: a set or entry outside the sets, an attack that does
    // not run, a custom animation; each reads whole and gives no choice.
    cOutStream bad(m_buffer, sizeof(m_buffer));
    bad.Write(0u, 1, false);
    bad.Write(1u, 1, false);
    bad.Write(7u, 5, true);
    bad.Write(0u, 6, true);
    bad.Write(0u, 1, false);
    bad.Write(1u, 1, false);
    bad.Write(1u, 5, true);
    bad.Write(40u, 6, true);
    bad.Write(0u, 1, false);
    bad.Write(0u, 1, false);
    bad.Write(1u, 1, false);
    bad.Write(1u, 1, false);
    cHandle(m_clip).Write(bad);
    const int end = bad.GetPosition();
    gcEntityAttackState idle;
    cInStream in(m_buffer, bad.GetByteSize());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gcEntityController::ReadAnimation(in, Sets(), i == 2 ? &idle : nullptr), nullptr) << i;
    }
    EXPECT_EQ(in.GetPosition(), end);
    EXPECT_FALSE(in.IsOverrun());
}

TEST_F(gcEntityReplicationTest, ForcedRecordRestoresChoicesAndANewSerialQueuesTheChoice)
{
    gcEntity* from = MakeEntity();
    gcEntityController* c = from->GetPrimaryController();
    from->GetModel().PlayAnimation(cHandleT<eAnimation>(m_clip), 300, 1, -1);
    c->m_pCurrentAnimation = Config(1, 1);
    c->m_pNextAnimation = Config(0, 0);
    c->m_nextStartTime = 120;
    c->m_nAnimationSerial = 5;
    from->GetCommonControllerState()->m_fTimeScale = 0.5f;
    from->GetCommonControllerState()->m_orientationSmoothing[1] = 0.25f;

    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save(&out);
    c->Replicate(&save);

    gcEntity* to = MakeEntity();
    gcEntityController* r = to->GetPrimaryController();
    const float before = to->GetCommonControllerState()->m_orientationSmoothing[0];
    cInStream in(m_buffer, out.GetByteSize());
    gcReplicationVisitor load(&in);
    r->Replicate(&load);
    EXPECT_EQ(r->m_pCurrentAnimation, Config(1, 1));
    ASSERT_NE(to->GetModel().GetAnimationState(), nullptr);
    EXPECT_EQ(to->GetModel().GetAnimationState()->GetTime(), 300);
    EXPECT_EQ(r->m_pNextAnimation, Config(0, 0));
    EXPECT_EQ(static_cast<int>(r->m_nextStartTime), 120);
    EXPECT_EQ(r->m_nAnimationSerial, 5);
    EXPECT_EQ(to->GetCommonControllerState()->m_fTimeScale, 0.5f);
    EXPECT_EQ(to->GetCommonControllerState()->m_orientationSmoothing[1], 0.25f);
    EXPECT_EQ(to->GetCommonControllerState()->m_orientationSmoothing[0], before) << "equal to the template's";

    // An update (not forced) with a new serial makes its choice the next one, starting at its time.
    r->m_pNextAnimation = nullptr;
    c->m_nAnimationSerial = 6;
    cOutStream update(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetNetStream(&update, 0, false, false);
    c->Replicate(&writer);
    cInStream in2(m_buffer, update.GetByteSize());
    gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
    reader.SetNetStream(&in2, 0, false, false);
    r->Replicate(&reader);
    EXPECT_EQ(r->m_pNextAnimation, Config(1, 1));
    EXPECT_EQ(static_cast<int>(r->m_nextStartTime), 300);
    EXPECT_EQ(static_cast<int>(r->m_animationEndTime), -600);
    EXPECT_EQ(r->m_nAnimationSerial, 6);
}

TEST_F(gcEntityReplicationTest, TheAnimationTimeAloneLeavesTheBlockUnchanged)
{
    nwSocket::OpenGameSocket(nullptr, nullptr);
    const nwConnectionHandle connection = 0x100; // slot 0
    ASSERT_TRUE(nwSocket::GetSocket(nwNetwork::GetGameSocket())->AddConnection(connection));
    gcEntity* e = MakeEntity();
    gcEntityController* c = e->GetPrimaryController();
    e->GetModel().PlayAnimation(cHandleT<eAnimation>(m_clip), 10, 1, -1);
    c->m_pCurrentAnimation = Config(0, 0);

    auto update = [&]() {
        ++gcReplicationGroup::s_nUpdateCount;
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, connection, false, false);
        c->Replicate(&visitor);
        return out.GetPosition() > 1;
    };
    EXPECT_TRUE(update());
    while (update()) {
        // the repeats of a change
    }
    e->GetModel().PlayAnimation(cHandleT<eAnimation>(m_clip), 2000, 1, -1);
    ASSERT_EQ(e->GetModel().GetAnimationState()->GetTime(), 2000);
    EXPECT_FALSE(update()) << "only the clip's time moved";
    e->GetCommonControllerState()->m_fTimeScale = 2.0f;
    EXPECT_TRUE(update());
}

} // namespace
