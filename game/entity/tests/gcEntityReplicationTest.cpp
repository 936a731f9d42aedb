// The replicated state of entities and their controllers: the controller record and movement
// stream, the entity's blocks, ownership, routing and what a peer is told.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcNetGame.h"
#include "net/messages/nwMsg.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// These tests run the replication code for entities in one process: one entity writes its state
// into a bit stream, another (or the same one, after changes) reads it back, and the two are
// compared. The fixture builds one shared template holding variables, timers, a sound and two
// controllers, and the entities are made from it. Tests that involve peers call OpenSocket first,
// then set the gcNetGame flags to act as host or client; observers note outgoing messages in
// m_sent. Streams mostly share one fixture buffer, so a written record has to be read or copied
// out before the next one is written.
class tRepController : public gcEntityController
{
    SNOW_TYPE(tRepController)
public:
    explicit tRepController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

// GetInstanceType ties this template to tRepController, whose Move does nothing, so no movement
// logic disturbs the positions and velocities the tests set by hand.
class tRepControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tRepControllerTemplate)
public:
    explicit tRepControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tRepControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tRepController::Type(); }
};

class tRepSoundData : public eSoundData
{
    SNOW_TYPE(tRepSoundData)
public:
    explicit tRepSoundData(cBase* owner) : eSoundData(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(tRepController, gcEntityController, 682)
SNOW_DEFINE_TYPE(tRepControllerTemplate, gcEntityControllerTemplate, 683)
SNOW_DEFINE_TYPE(tRepSoundData, eSoundData, 684)

namespace {

// Bits of a written stream, read back one field at a time.
struct tBits
{
    // The reader covers whole bytes, so padding may follow the last written bit. A test that needs
    // the exact length asks the out stream for GetPosition, which counts in bits.
    explicit tBits(const cOutStream& out) : in(out.GetBuffer(), out.GetByteSize()) {}
    // The compact argument has to match the one the field was written with, as for the set and
    // entry indexes of an animation code; otherwise this field and those after it are misread.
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
    // The counters, flags and game pointer set here are static and outlive a test, so they get
    // known values before any entity exists. The game, map and world are linked up before a test
    // can make its first entity.
    void SetUp() override
    {
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcReplicationGroup::s_nUpdateCount = 0;
        gcGame::s_pGame = &m_game;
        // The entity messages write their state through the game's writers.
        gcEntityMessages::Install(true);
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetWorld(&m_world);

        m_sound = Keep(new (&m_pool) tRepSoundData(nullptr));
        // The sound test counts the time left from this length: a play time of 700 leaves 300.
        m_sound->m_length = 1000;
        m_values = Keep(new (&m_pool) gcEnumeration(nullptr));
        // The same two-value enumeration sizes both the variable set and the timer set, so
        // GetVariables()[0] and GetTimers()[0] each have the indexes 0 and 1.
        m_values->nFlags = gcEnumeration::kFlagIndexed | gcEnumeration::kFlagReplicated;
        m_values->nCount = 2;

        m_clip = Keep(new (&m_pool) eAnimation(nullptr));
        // The clip is long enough that the times the tests play it from, up to 2000, lie inside
        // it.
        m_clip->m_nLength = 6000;
        m_clip->m_bLooping = false;
        m_tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        m_tmpl->m_geomTemplate = MakeModel();
        m_tmpl->m_soundConfigs.SetSize(1);
        m_tmpl->m_soundConfigs[0] = new (&m_pool) gcEntitySoundConfig(m_tmpl);
        m_tmpl->m_soundConfigs[0]->m_sound = cHandleT<eSoundData>(m_sound);
        m_tmpl->m_variables.SetSize(1);
        auto* defaults = new (&m_pool) gcFloatSet(m_tmpl);
        defaults->hEnumeration = cHandleT<gcEnumeration>(m_values);
        defaults->values.SetSize(2, 0.0f);
        // Variable 0 defaults to 1.5 and variable 1 to 0. The differing defaults let the save test
        // tell a value restored to its default from one that is merely zero.
        defaults->values[0] = 1.5f;
        m_tmpl->m_variables[0] = defaults;
        m_tmpl->m_timerEnumerations.SetSize(1, cHandleT<gcEnumeration>(m_values));
        m_tmpl->m_controllerTemplates.SetSize(2);
        // Controller 0 becomes the primary one and controller 1 serves as the non-primary. Each
        // gets configuration objects of its own, so a pointer from one controller's sets does not
        // occur in the other's.
        for (int c = 0; c < 2; ++c) {
            auto* ct = new (&m_pool) tRepControllerTemplate(m_tmpl);
            m_tmpl->m_controllerTemplates[c] = ct;
            // Three sets of 1, 2 and 6 configurations.
            ct->m_animationSets.SetSize(3);
            for (int s = 0; s < 3; ++s) {
                auto* set = new (&m_pool) gcEntityAnimationConfigSet(ct);
                // The uneven sizes give each set a different limit: entry 5 exists in set 2 but
                // not in set 1, and entry 40 exists in none of them.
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
    // Things are taken down in the reverse of the order they depend on each other: entities first,
    // then the map, then the templates, clips and sounds the entities were built from. Each object
    // leaves cManager before it is deleted, so the manager is not left with a pointer to freed
    // memory.
    void TearDown() override
    {
        gcEntityMessages::Install(false);
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        delete m_map;
        gcGame::s_pGame = nullptr;
        // The observer is cleared before the socket closes, so that sends made while closing are
        // not noted, and so that a later test's sends do not reach this fixture through the stored
        // context pointer.
        nwConnection::s_pSendObserver = nullptr;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcNetGame::s_hClientConnection = 0;
    }

    // Registers an object under a fresh GUID and hands its deletion to TearDown. The base 0x20000
    // differs from the 0x10000 used for entities, and both draw on m_nextGuid, so keys do not
    // repeat within a test.
    template <class T> T* Keep(T* object)
    {
        object->SetGUID(cGUID(0x20000 + m_nextGuid++, 0x584)); // keys: the halves combined
        object->AddFlags(cObject::kFlagLoaded);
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
        // A parent of -1 marks the node as a root. Being the model's sole node, it makes 0 the one
        // valid node index, which the missing-node test relies on.
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        auto* t = Keep(new (&m_pool) eDynamicModelTemplate(nullptr));
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->Reset(&m_pool, false);
        return cHandleT<eGeomTemplate>(t);
    }
    // Makes a registered entity from the shared template; TearDown deletes it. Passing false
    // leaves it outside the world, a state in which a network update writes nothing at all.
    gcEntity* MakeEntity(bool inWorld = true)
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x10000 + m_nextGuid++, 0x584));
        e->AddFlags(cObject::kFlagLoaded);
        EXPECT_TRUE(cManager::Add(e));
        // The template has to be set before Reset, which builds the entity from it; the tests then
        // find controllers, variables, timers and sounds in place.
        e->SetTemplate(m_tmpl);
        e->Reset(&m_pool, false);
        if (inWorld) {
            e->AddToWorld(&m_world);
        }
        m_entities.push_back(e);
        return e;
    }
    // Just x varies and the rest of the frame is the identity, so the tests can detect whether a
    // state was applied by comparing the single number X returns.
    void Place(gcEntity* e, float x)
    {
        mOCS frame = mOCS::Identity();
        frame.origin = mVec3(x, 0.0f, 0.0f);
        e->SnapTo(frame, true);
    }
    float X(gcEntity* e) { return e->GetLocalToWorld().origin.x; }
    // A game socket with connections at indexes 0 and 1 (slots 0 and 1), every send noted.
    void OpenSocket()
    {
        ASSERT_TRUE(snowtools::OpenGameSocket(&NoteSocketSend, this));
        // Client ids are the slot index plus one, with 0 standing for the host: the connection in
        // slot 0 is client 1 and the one in slot 1 is client 2. The ownership tests depend on this
        // order of creation.
        kSlot0 = snowtools::AddConnection();
        kSlot1 = snowtools::AddConnection();
        ASSERT_NE(kSlot0, 0u);
        ASSERT_NE(kSlot1, 0u);
        // Installed after both connections exist, so that m_sent starts without anything sent
        // through this observer while they were being set up.
        nwConnection::s_pSendObserver = &NoteSend;
        nwConnection::s_pSendContext = this;
    }
    // One noted send. A null connection means a socket-wide send, and except then names the
    // connection left out; for a send to one connection except is 0.
    struct Sent
    {
        const void* connection;
        int method;
        unsigned char type;
        bool full;
        unsigned int except;
    };
    // Static because the observer is a plain function pointer; the fixture comes back through
    // self. The cast yields null for messages of other kinds, so full is true just for an entity
    // state message with m_bFull set.
    static void NoteSend(const nwConnection& c, nwConnection::nwSendMethod method, const nwMsg& msg, int, void* self)
    {
        const auto* update = dynamic_cast<const gcMsgUpdateEntityState*>(&msg);
        static_cast<gcEntityReplicationTest*>(self)->m_sent.push_back(
            {&c, method, msg.GetTypeId(), update != nullptr && update->m_bFull, 0});
    }
    // Notes a send made on the socket as a whole, which has no single receiver. Such a message
    // appears once in m_sent however many connections it goes to.
    static void NoteSocketSend(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int,
                               nwConnectionHandle except, void* self)
    {
        static_cast<gcEntityReplicationTest*>(self)->m_sent.push_back(
            {nullptr, method, msg.GetTypeId(), false, except});
    }
    nwConnection* Connection(nwConnectionHandle h) { return nwSocket::GetConnection(h); }
    // The entity-state message of e for connection to, as bytes.
    std::vector<unsigned char> StateMessage(gcEntity* e, bool full, nwConnectionHandle to = 0)
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        // The state is taken at this moment, owner included. The bytes returned below are a copy,
        // so a test can change the entity or reuse m_buffer and still deliver the earlier state.
        gcEntity::WriteStateMessage(out, cHandle(e), full, to);
        EXPECT_FALSE(out.HasOverflowed());
        return std::vector<unsigned char>(m_buffer, m_buffer + out.GetByteSize());
    }
    // Delivers the bytes as if they had come from connection from, and returns whether the entity
    // code took them. The size argument cuts the message short; its default is the largest size_t,
    // which min brings down to the full length.
    static bool Read(const std::vector<unsigned char>& bytes, nwConnectionHandle from,
                     std::size_t size = ~std::size_t(0))
    {
        cInStream in(bytes.data(), static_cast<int>(std::min(size, bytes.size())));
        return gcEntity::ReadStateMessage(in, from);
    }

    // The connections in slots 0 and 1, once OpenSocket made them.
    nwConnectionHandle kSlot0 = 0;
    nwConnectionHandle kSlot1 = 0;
    // Looks in the sets of controller 0, so the result can be compared with what an entity's
    // primary controller holds. Entities share the template, which is why a choice written by one
    // reads back as the same pointer on another.
    const gcEntityAnimationConfig* Config(int set, int entry) const
    {
        const auto* s = static_cast<const gcEntityAnimationConfigSet*>(
            m_tmpl->m_controllerTemplates[0]->m_animationSets.GetData()[set]);
        return s->Get(entry);
    }
    const cBaseArray& Sets() const { return m_tmpl->m_controllerTemplates[0]->m_animationSets; }

    // Members are destroyed in reverse order of declaration, so the pools declared here outlive
    // the game and the world below them.
    cDynamicMemPool m_pool{"ReplicationTest", 0x400000, 0};
    cDynamicMemPool m_mapPool{"ReplicationMap", 0x40000, 0};
    gcGame m_game;
    eWorld m_world;
    gcMap* m_map = nullptr;
    eSoundData* m_sound = nullptr;
    gcEnumeration* m_values = nullptr;
    std::vector<Sent> m_sent;
    unsigned int m_nextGuid = 1;
    eAnimation* m_clip = nullptr;
    gcEntityTemplate* m_tmpl = nullptr;
    std::vector<cObject*> m_objects;
    std::vector<gcEntity*> m_entities;
    // Not cleared between uses: a shorter record leaves the tail of an earlier one behind it, so
    // readers are bounded by the out stream's GetByteSize and not by the size of the buffer.
    unsigned char m_buffer[4096] = {};
};

// ---- The controller record and the movement stream ----

TEST_F(gcEntityReplicationTest, ANonPrimaryControllerWritesOneZeroBitUnlessForced)
{
    gcEntity* e = MakeEntity();
    ASSERT_EQ(e->GetPrimaryControllerIndex(), 0);
    gcEntityController* other = e->GetController(1);
    // Controller 1 is not the primary one. Unforced, it writes a 1 for presence and a 0 in place
    // of its record, 2 bits in total; forced, the second bit is 1 and the record follows.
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

TEST_F(gcEntityReplicationTest, MovementStreamHoldsAndRoundsLikeItsFixedPointForms)
{
    struct Case
    {
        // The first three values are put into the writing entity; the read ones are what the
        // receiving entity must show afterwards. Positions move in steps of 1/2048 within a signed
        // 25-bit field, so the top is 8192 - 1/2048 = 8191.99951171875, while -8192 fits exactly.
        float x;
        float heading;
        float vx;
        float readX;
        float readHeading;
        float readVx;
    };
    const Case cases[] = {
        {8192.0f, 0.0f, 0.0f, 8191.99951171875f, 0.0f, 0.0f}, // one past the field: its end
        {-8192.0f, 1.0f, 0.0004f, -8192.0f, 1.0f, 0.0f},
        {12.5f, 0.125f, 3.0f, 12.5f, 0.25f, 3.0f},
        // The largest position and an odd step above 4096, where a step is the float's own precision.
        {8191.99951171875f, 0.0f, 0.0f, 8191.99951171875f, 0.0f, 0.0f},
        {-4096.00048828125f, 0.0f, 0.0f, -4096.00048828125f, 0.0f, 0.0f},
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
            // Three coordinates of 25 bits make 75. Three angles in the two-bit form add 6 and
            // three resting velocity components another 6, which gives 87 bits for a still entity.
            // The velocity 0.0004 counts as still because it is below the field's resolution and
            // arrives as 0.
            EXPECT_EQ(out.GetPosition(), 75 + 6 + (still ? 6 : 36));
        }
        // A fresh entity does the reading, so the matching values can have come from the stream
        // alone.
        gcEntity* to = MakeEntity();
        cInStream in(m_buffer, out.GetByteSize());
        to->GetPrimaryController()->ReadMovement(in, false);
        const mOCS& got = to->GetLocalToWorld();
        EXPECT_EQ(got.origin.x, c.readX);
        float h = 0.0f, p = 0.0f, r = 0.0f;
        got.GetHPR(&h, &p, &r);
        // The heading passes through a rotation matrix and back, which costs a little precision.
        // Position and velocity are compared exactly, because their fixed-point values are also
        // exact floats.
        EXPECT_NEAR(h, c.readHeading, 1e-4f);
        EXPECT_EQ(to->GetCommonControllerState()->m_velocity.x, c.readVx);
    }
}

TEST_F(gcEntityReplicationTest, AnimationCodeNamesSetAndEntryAndRefusesWhatItCannotName)
{
    cOutStream out(m_buffer, sizeof(m_buffer));
    // Entry 5 of set 2 is the last entry of the last set. Its code is a 0 for "not custom", a 1
    // for "found in the sets", then the two indexes, 5 and 6 bits wide in compact form.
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
    // Four codes follow one another without a gap: 0, 1, set 7, entry 0; then 0, 1, set 1, entry
    // 40; then 0, 0, 1 for the attack's own animation; then 1 and a handle for a custom one. The
    // template has three sets, and set 1 has two entries.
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
    // The third code gets an attack state in which no attack runs; the others get none. Both kinds
    // must give null.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gcEntityController::ReadAnimation(in, Sets(), i == 2 ? &idle : nullptr), nullptr) << i;
    }
    // A refused code still has to be consumed to its last bit. If the reader stopped early, the
    // fields after it in a real record would be read from the wrong position.
    EXPECT_EQ(in.GetPosition(), end);
    EXPECT_FALSE(in.IsOverrun());
}

TEST_F(gcEntityReplicationTest, AnimationCodeRefusesASetOrEntryItsFieldsCannotHold)
{
    // The set index has 5 bits and the entry index 6: set 32 or entry 64 would name set 0 or entry 0.
    const struct
    {
        int set;
        int entry;
        bool fits;
    } cases[] = {{31, 63, true}, {32, 0, false}, {0, 64, false}, {40, 70, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << "/" << c.entry);
        // Sets and entries before the choice are empty.
        cBaseArrayT<gcEntityAnimationConfigSet*> sets(nullptr);
        // The arrays are just long enough for the choice to be the last element. That makes 31/63
        // the largest pair the fields can name, while 40/70 cut to 5 and 6 bits would name set 8,
        // entry 6.
        sets.SetSize(c.set + 1);
        auto* set = new (&m_pool) gcEntityAnimationConfigSet(nullptr);
        set->m_configs.SetSize(c.entry + 1);
        auto* choice = new (&m_pool) gcEntityAnimationConfig(set);
        set->m_configs[c.entry] = choice;
        sets[c.set] = set;

        cOutStream out(m_buffer, sizeof(m_buffer));
        gcEntityController::WriteAnimation(out, choice, sets, nullptr);
        tBits bits(out);
        EXPECT_EQ(bits.U(1), 0u) << "not a custom animation";
        EXPECT_EQ(bits.U(1), c.fits ? 1u : 0u) << "found in the sets";
        if (!c.fits) {
            // With the custom, set and attack bits all 0 the code is 3 bits long and reads back as
            // null, so a choice that does not fit is lost and never replaced by another one.
            EXPECT_EQ(bits.U(1), 0u) << "not the attack's";
            EXPECT_EQ(out.GetPosition(), 3);
        }
        cInStream in(m_buffer, out.GetByteSize());
        EXPECT_EQ(gcEntityController::ReadAnimation(in, sets, nullptr), c.fits ? choice : nullptr);
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
    }
}

TEST_F(gcEntityReplicationTest, ForcedRecordRestoresChoicesAndANewSerialQueuesTheChoice)
{
    gcEntity* from = MakeEntity();
    gcEntityController* c = from->GetPrimaryController();
    // The clip starts at time 300. That time travels with the record: here it sets the copy's
    // clip, and in the update further down it becomes the start time of the queued choice.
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
    // Component 0 stays at the template's value on the sender, and the copy has to keep what it
    // began with; component 1 is changed to show that a differing value does arrive.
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
    // The reader still holds serial 5 from the forced record, so 6 marks the choice as new. It is
    // then queued as the next animation, with start time 300 in place of the earlier 120.
    c->m_nAnimationSerial = 6;
    // This reuses m_buffer, which is fine because the forced record was read in full above.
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
    ASSERT_TRUE(snowtools::OpenGameSocket());
    // A real connection is needed because the record of what has been sent, and so whether a block
    // counts as changed, is kept per connection slot.
    const nwConnectionHandle connection = snowtools::AddConnection();
    ASSERT_NE(connection, 0u);
    gcEntity* e = MakeEntity();
    gcEntityController* c = e->GetPrimaryController();
    e->GetModel().PlayAnimation(cHandleT<eAnimation>(m_clip), 10, 1, -1);
    c->m_pCurrentAnimation = Config(0, 0);

    // Each call plays one network update, and the counter has to advance so that it counts as a
    // new one. The result is true when more than the single presence bit was written, meaning that
    // the controller's block went out.
    auto update = [&]() {
        ++gcReplicationGroup::s_nUpdateCount;
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, connection, false, false);
        c->Replicate(&visitor);
        return out.GetPosition() > 1;
    };
    EXPECT_TRUE(update());
    // A change is written in several successive updates. They have to run out first, or a leftover
    // repeat would look like a reaction to the new clip time below.
    while (update()) {
        // the repeats of a change
    }
    e->GetModel().PlayAnimation(cHandleT<eAnimation>(m_clip), 2000, 1, -1);
    ASSERT_EQ(e->GetModel().GetAnimationState()->GetTime(), 2000);
    EXPECT_FALSE(update()) << "only the clip's time moved";
    e->GetCommonControllerState()->m_fTimeScale = 2.0f;
    EXPECT_TRUE(update());
}

// ---- Ownership, routing and the entity's blocks ----

TEST_F(gcEntityReplicationTest, AHostTakesStateOnlyFromTheOwnersConnection)
{
    OpenSocket();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    gcEntity* e = MakeEntity();
    // The check of the sender rests on this flag, which the entity has from the start; without it
    // the refusals below would not be about ownership.
    ASSERT_NE(e->GetFlags() & gcEntity::kFlagOwnerControlled, 0u);
    e->SetNetClientId(2); // the client on slot 1
    Place(e, 5.0f);
    // The message is written while the entity names client 1, so that it carries a new owner. The
    // id then goes back to 2, making slot 1 the rightful sender, and x returns to 0 so that an
    // accepted state is visible.
    e->SetNetClientId(1);
    const std::vector<unsigned char> msg = StateMessage(e, true);
    e->SetNetClientId(2);
    Place(e, 0.0f);

    EXPECT_FALSE(Read(msg, kSlot0)) << "another client's connection";
    EXPECT_EQ(X(e), 0.0f);
    EXPECT_FALSE(Read(msg, 0x777)) << "no such connection";
    EXPECT_TRUE(Read(msg, kSlot1));
    EXPECT_EQ(X(e), 5.0f);
    EXPECT_EQ(e->GetNetClientId(), 1) << "the owner hands the entity to another client the host knows";
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagStateReplicated, 0u);

    // A client takes state from its server connection alone, owner included.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    // On a client this handle is its connection to the server. Slot 0 was refused above when the
    // test acted as host and is accepted here, while the owner's slot 1 is now refused.
    gcNetGame::s_hClientConnection = kSlot0;
    Place(e, 0.0f);
    EXPECT_FALSE(Read(msg, kSlot1));
    EXPECT_EQ(X(e), 0.0f);
    EXPECT_TRUE(Read(msg, kSlot0));
    EXPECT_EQ(X(e), 5.0f);
    EXPECT_EQ(e->GetNetClientId(), 1);
}

TEST_F(gcEntityReplicationTest, AnOwnerFromAPeerIsTakenOnlyWhenAMachineCanHoldIt)
{
    OpenSocket();
    gcEntity* e = MakeEntity();
    const nwConnectionHandle closed = snowtools::AddConnection(); // slot 2: client 3, once it is closed
    ASSERT_NE(closed, 0u);
    // The connection is opened and then closed so that slot 2 is one that was in use, unlike the
    // slot behind client 5, which never had a connection.
    Connection(closed)->Close();
    struct Case
    {
        // The role the test plays, the owner id in the message, and the id the entity must end up
        // with. A value of 2 in kept for another id sent means that the new owner was ignored. The
        // id -8 is what 8 turns into in a signed four-bit field.
        bool host;
        int sent;
        int kept;
    };
    const Case cases[] = {
        {true, 0, 0},   // handed back to the host
        {true, 1, 1},   // on to the client on slot 0
        {true, 2, 2},   // kept by the sender
        {true, 3, 2},   // a client whose connection is closed
        {true, 5, 2},   // no connection there
        {true, 7, 2},   // past the socket's connections
        {true, -1, 2},  // none
        {true, -8, 2},  // what an eighth client's id would arrive as
        {false, 0, 0},  // a client takes its host's word...
        {false, 6, 6},  // ...for any client there can be
        {false, -1, 2}, // but never for none
        {false, -8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.host ? "host, " : "client, ") << c.sent);
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | (c.host ? gcNetGame::kFlagServer : gcNetGame::kFlagClient);
        // In either role the message comes in on slot 1: for a host that is the owner's
        // connection, for a client its server's. The sender is thus always accepted and the cases
        // differ just in the owner id.
        gcNetGame::s_hClientConnection = c.host ? 0 : kSlot1;
        gcNetGame::s_nServerClientId = c.host ? 0 : 1;
        e->SetNetClientId(c.sent);
        const std::vector<unsigned char> msg = StateMessage(e, true);
        e->SetNetClientId(2); // the client on slot 1 owns it
        // The message as a whole is taken even when its owner id is not; an unusable id leaves the
        // current owner in place and does not cost the entity the rest of its state.
        ASSERT_TRUE(Read(msg, kSlot1));
        EXPECT_EQ(e->GetNetClientId(), c.kept);
    }
}

TEST_F(gcEntityReplicationTest, FieldsTooNarrowForAValueSendNoneAndADelayIsNeverNegative)
{
    // A parent node past the signed 8 bits of its field arrives as the root, not as its low bits.
    gcEntity* parent = MakeEntity();
    // Enlarges the parent's node list so that 100 and 127 exist and come back unchanged. It also
    // makes node 44 exist, which is what 300 would become if cut to its low 8 bits (300 - 256), so
    // such a mistake would show as 44 and not as -1.
    ASSERT_TRUE(parent->GetModel().m_nodeMatrices.SetSize(300, mOCS::Identity()));
    for (const int node : {100, 127, 128, 300}) {
        SCOPED_TRACE(node);
        gcEntity* child = MakeEntity(false);
        child->AttachToParent(parent, node, false);
        ASSERT_EQ(child->GetParentNode(), node);
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor save(&out);
        child->Replicate(&save);
        gcEntity* copy = MakeEntity();
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor load(&in);
        copy->Replicate(&load);
        EXPECT_EQ(copy->GetParent(), parent);
        EXPECT_EQ(copy->GetParentNode(), node < 128 ? node : -1);
    }

    // A fade longer than the 16-bit field goes as the longest it holds.
    gcEntity* e = MakeEntity();
    e->Activate(true);
    // 40000 exceeds 32767, the largest signed 16-bit value. Its low 16 bits would read as -25536,
    // a negative delay, so the writer has to limit the value before it is written.
    e->Destroy(40000);
    ASSERT_EQ(static_cast<int>(e->GetFadeDuration()), 40000);
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save(&out);
    e->Replicate(&save);
    gcEntity* faded = MakeEntity();
    faded->Activate(true);
    {
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor load(&in);
        faded->Replicate(&load);
    }
    EXPECT_NE(faded->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(static_cast<int>(faded->GetFadeDuration()), 32767);
    EXPECT_NE(faded->GetFlags() & gcEntity::kFlagFadingOut, 0u);

    // A peer's negative delay removes the entity at once. The field is found by the one bit in which the
    // states of two delays differ, and rewritten.
    auto saved = [&](int delay, std::vector<unsigned char>& bytes) {
        // Saves the same entity with just the delay changed, so that two results differ nowhere
        // but in that field. The vector starts at full buffer size, filled with zeros, and is then
        // cut to the bytes written.
        e->FadeOut(delay, false);
        bytes.assign(sizeof(m_buffer), 0);
        cOutStream state(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor visitor(&state);
        e->Replicate(&visitor);
        bytes.resize(state.GetByteSize());
    };
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> other;
    // 0x100 and 0x101 differ in their lowest bit alone.
    saved(0x100, bytes);
    saved(0x101, other);
    ASSERT_EQ(bytes.size(), other.size());
    int at = -1;
    for (int bit = 0; bit < static_cast<int>(bytes.size()) * 8 && at < 0; ++bit) {
        // Bits are counted from the low end of each byte, as the stream lays them out, so the
        // first difference is the lowest bit of the delay and with it the position where the field
        // starts.
        if ((((bytes[bit / 8] ^ other[bit / 8]) >> (bit % 8)) & 1) != 0) {
            at = bit;
        }
    }
    ASSERT_GE(at, 0);
    cOutStream patch(bytes.data(), static_cast<int>(bytes.size()));
    // Overwrites the 16 bits of the delay in place; the fields around it keep their saved values,
    // so the record stays well formed apart from the negative number.
    patch.SetPosition(at);
    patch.Write(-100, 16, false);
    gcEntity* target = MakeEntity();
    target->Activate(true);
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor load(&in);
    target->Replicate(&load);
    EXPECT_NE(target->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_FALSE(target->IsActive()) << "destroyed and still running";
    EXPECT_EQ(static_cast<int>(target->GetFadeDuration()), 0);
}

TEST_F(gcEntityReplicationTest, StateCutShortAnywhereIsRefusedWhole)
{
    OpenSocket();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_hClientConnection = kSlot0;
    gcEntity* e = MakeEntity();
    Place(e, 7.0f);
    // A value is set in several blocks: position, variables, timers, animation and time scale.
    // After the message is written each gets a different value, so a block applied from a
    // truncated message would be noticed.
    e->GetVariables()[0][1] = 3.0f;
    e->GetTimers()[0][0] = 90;
    e->GetPrimaryController()->m_pCurrentAnimation = Config(2, 1);
    e->GetCommonControllerState()->m_fTimeScale = 0.5f;
    const std::vector<unsigned char> msg = StateMessage(e, true);
    Place(e, -2.0f);
    e->GetVariables()[0][1] = 0.0f;
    e->GetTimers()[0][0] = 0;
    e->GetPrimaryController()->m_pCurrentAnimation = nullptr;
    e->GetCommonControllerState()->m_fTimeScale = 1.0f;

    // Tries each length from no bytes up to one short of the full message. The message must be
    // checked to its end before anything is applied, since a cut late in it leaves the earlier
    // blocks readable.
    for (std::size_t size = 0; size < msg.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Read(msg, kSlot0, size));
        EXPECT_EQ(X(e), -2.0f);
        EXPECT_EQ(e->GetVariables()[0][1], 0.0f);
        EXPECT_EQ(static_cast<int>(e->GetTimers()[0][0]), 0);
        EXPECT_EQ(e->GetPrimaryController()->m_pCurrentAnimation, nullptr);
        EXPECT_EQ(e->GetCommonControllerState()->m_fTimeScale, 1.0f);
        EXPECT_EQ(e->GetFlags() & gcEntity::kFlagStateReplicated, 0u);
    }
    // The uncut message is taken from the same connection, which shows that the refusals above
    // were due to the missing bytes and not to the sender.
    EXPECT_TRUE(Read(msg, kSlot0));
    EXPECT_EQ(X(e), 7.0f);
    EXPECT_EQ(e->GetVariables()[0][1], 3.0f);
    EXPECT_EQ(static_cast<int>(e->GetTimers()[0][0]), 90);
    EXPECT_EQ(e->GetPrimaryController()->m_pCurrentAnimation, Config(2, 1));
    EXPECT_EQ(e->GetCommonControllerState()->m_fTimeScale, 0.5f);
}

TEST_F(gcEntityReplicationTest, GivingOwnershipReachesAttachedChildrenAndTellsTheConnection)
{
    OpenSocket();
    gcEntity* parent = MakeEntity();
    gcEntity* child = MakeEntity();
    gcEntity* other = MakeEntity();
    child->AttachToParent(parent, -1, false);
    ASSERT_EQ(child->GetParent(), parent);

    // The second argument is the connection to be told of the change. The new owner passes down to
    // the attached child, and each of the two sends its own full state; the unattached entity
    // keeps owner 0.
    parent->SetNetClientId(3, kSlot1);
    EXPECT_EQ(parent->GetNetClientId(), 3);
    EXPECT_EQ(child->GetNetClientId(), 3);
    EXPECT_EQ(other->GetNetClientId(), 0);
    ASSERT_EQ(m_sent.size(), 2u) << "one full state per entity";
    for (const Sent& sent : m_sent) {
        EXPECT_EQ(sent.connection, Connection(kSlot1));
        EXPECT_EQ(sent.type, gcMsgUpdateEntityState::kTypeId);
        EXPECT_TRUE(sent.full);
        EXPECT_EQ(sent.method, nwConnection::kReliable);
    }
    // A connection that takes no game updates hears nothing; neither does any under flag 0x8.
    m_sent.clear();
    // Mask 0x2 shuts out game updates and 0x1 lets them through again, so the second attempt is
    // silenced by the buffered-sends flag alone.
    Connection(kSlot1)->SetSendMask(0x2);
    parent->SetNetClientId(1, kSlot1);
    Connection(kSlot1)->SetSendMask(0x1);
    gcNetGame::s_nFlags = gcNetGame::kFlagBufferedSends;
    parent->SetNetClientId(2, kSlot1);
    EXPECT_TRUE(m_sent.empty());
    // Suppressing the messages does not hold back the change itself: parent and child still get
    // the new owner.
    EXPECT_EQ(child->GetNetClientId(), 2);
}

TEST_F(gcEntityReplicationTest, DeliverRoutesToTheOwnerNeverBackToTheSender)
{
    OpenSocket();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    gcEntity* e = MakeEntity();
    const gcMsgEntitySpawn msg{cHandle(e)};
    struct Case
    {
        // The entity's owner, the connection the message came from (0 for the host itself) and the
        // connection expected to get it, null when nothing may be sent.
        int owner;
        nwConnectionHandle from;
        const void* to;
    };
    // From the host, a message for client 2 goes to slot 1. The same message coming from slot 1
    // stops there, as does one for an entity the host owns. One from slot 1 for client 1 is passed
    // on to slot 0.
    for (const Case c : {Case{2, 0, Connection(kSlot1)}, Case{2, kSlot1, nullptr}, Case{0, 0, nullptr},
                         Case{1, kSlot1, Connection(kSlot0)}}) {
        SCOPED_TRACE(c.owner);
        m_sent.clear();
        e->SetNetClientId(c.owner);
        e->Deliver(msg, c.from);
        ASSERT_EQ(m_sent.size(), c.to != nullptr ? 1u : 0u);
        if (c.to != nullptr) {
            EXPECT_EQ(m_sent[0].connection, c.to);
            EXPECT_EQ(m_sent[0].method, nwConnection::kReliable);
        }
    }
    // Simulated everywhere: every connection but the sender's.
    m_sent.clear();
    // The owner is still client 1 from the last case, yet the flag takes precedence: the message
    // goes out once through the socket, leaving out slot 0 as the sender.
    e->SetFlagsOnOff(gcEntity::kFlagSimulatedEverywhere, 0);
    e->Deliver(msg, kSlot0);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].connection, nullptr) << "to all";
    EXPECT_EQ(m_sent[0].except, kSlot0);
}

TEST_F(gcEntityReplicationTest, ASaveWriteRestoresEveryBlockIntoAFreshEntity)
{
    gcEntity* parent = MakeEntity();
    gcEntity* from = MakeEntity();
    gcEntity* originator = MakeEntity();
    Place(from, 3.0f);
    from->SetOriginator(originator);
    from->GetVariables()[0][1] = -4.5f;
    from->GetTimers()[0][1] = 33;
    from->SetElapsedActiveTime(1234);
    // Turns bit 0x20 on and bits 0x40 and 0x80 off, so the masked comparison after loading covers
    // both set and cleared flags.
    from->GetModel().SetGeomFlagsOnOff(0x20, 0xC0);
    ASSERT_EQ(from->GetModel().GetGeomFlags() & 0xE0u, 0x20u);
    // A scale of 0 does not survive the trip: it comes back as 0.00001, so the reading entity
    // never ends up with a zero scale.
    from->GetModel().m_fScale = 0.0f;
    from->GetCommonControllerState()->m_fPathLookAheadTime = 2.5f;

    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save(&out);
    from->Replicate(&save);
    ASSERT_FALSE(out.HasOverflowed());
    {
        tBits bits(out);
        EXPECT_EQ(bits.U(1), 1u) << "the variables block";
        EXPECT_EQ(bits.U(1), 0u) << "variable 0 holds its default: one 0 bit";
        EXPECT_EQ(bits.U(1), 1u) << "variable 1 differs";
    }

    gcEntity* to = MakeEntity();
    // The reader starts with a parent and a variable 0 of 9.0, neither of which the record
    // contains. Loading has to undo them, so an absent parent and a value at its default must be
    // acted on and not skipped.
    to->AttachToParent(parent, -1, false);
    to->GetVariables()[0][0] = 9.0f;
    cInStream in(m_buffer, out.GetByteSize());
    gcReplicationVisitor load(&in);
    to->Replicate(&load);
    EXPECT_FALSE(load.m_bRefused);
    EXPECT_EQ(to->GetParent(), nullptr) << "a clear parent bit detaches";
    EXPECT_EQ(X(to), 3.0f);
    EXPECT_EQ(to->GetOriginator(), originator);
    EXPECT_EQ(to->GetVariables()[0][0], 1.5f) << "back to the default";
    EXPECT_EQ(to->GetVariables()[0][1], -4.5f);
    EXPECT_EQ(static_cast<int>(to->GetTimers()[0][1]), 33);
    EXPECT_EQ(static_cast<int>(to->GetElapsedActiveTime()), 1234);
    EXPECT_EQ(to->GetModel().GetGeomFlags() & 0xE0u, 0x20u);
    EXPECT_EQ(to->GetModel().m_fScale, 0.00001f);
    EXPECT_EQ(to->GetCommonControllerState()->m_fPathLookAheadTime, 2.5f);
    EXPECT_EQ(to->IsActive(), from->IsActive());

    // Reading the same parent and node again changes nothing.
    to->AttachToParent(parent, -1, false);
    cOutStream again(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save2(&again);
    to->Replicate(&save2);
    cInStream in2(m_buffer, again.GetByteSize());
    gcReplicationVisitor load2(&in2);
    to->Replicate(&load2);
    // The entity reads back the record it has just written, so parent and node already match. It
    // must remain attached and still be found through the parent's child list.
    EXPECT_EQ(to->GetParent(), parent);
    EXPECT_EQ(parent->GetFirstChild(), to);

    // An entity outside a world writes nothing for a network update, not even presence bits.
    gcEntity* loose = MakeEntity(false);
    cOutStream net(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor update(gcReplicationVisitor::kModeUpdateWrite);
    // The update is forced, and even so nothing is written.
    update.SetNetStream(&net, 0, true, false);
    loose->Replicate(&update);
    EXPECT_EQ(net.GetPosition(), 0);
}

TEST_F(gcEntityReplicationTest, ValuesBeyondTheirFieldsComeBackAsTheFieldsNearestValue)
{
    // Scripts may set these past what their fixed-point fields hold; a save or a peer must not get them
    // back with another magnitude or sign (a time scale of 5 as -3, a variable of 70000 as -61072).
    const struct
    {
        // The fields are signed fixed-point numbers: 11 bits in steps of 1/256, 13 bits in steps
        // of 1/1024 and 28 bits in steps of 1/2048. A time scale of 5 is 1280 steps, which would
        // wrap to 1280 - 2048 = -768, or -3; it is held at 1023 steps instead.
        float timeScale, lookAhead, variable;
        float timeScaleBack, lookAheadBack, variableBack;
    } cases[] = {
        {5.0f, 5.0f, 70000.0f, 1023.0f / 256.0f, 4095.0f / 1024.0f, 134217727.0f / 2048.0f},
        {200.0f, -5.0f, -70000.0f, 1023.0f / 256.0f, -4.0f, -65536.0f},
        {0.5f, 2.5f, -4.5f, 0.5f, 2.5f, -4.5f},
    };
    // The last case lies within the ranges and on whole steps (0.5 is 128/256), so it must come
    // back exactly, showing that the limits leave ordinary values alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeScale);
        gcEntity* from = MakeEntity();
        from->GetCommonControllerState()->m_fTimeScale = c.timeScale;
        from->GetCommonControllerState()->m_fPathLookAheadTime = c.lookAhead;
        from->GetVariables()[0][1] = c.variable;

        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor save(&out);
        from->Replicate(&save);
        ASSERT_FALSE(out.HasOverflowed());

        gcEntity* to = MakeEntity();
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor load(&in);
        to->Replicate(&load);
        EXPECT_FALSE(load.m_bRefused);
        EXPECT_EQ(to->GetCommonControllerState()->m_fTimeScale, c.timeScaleBack);
        EXPECT_EQ(to->GetCommonControllerState()->m_fPathLookAheadTime, c.lookAheadBack);
        EXPECT_EQ(to->GetVariables()[0][1], c.variableBack);
    }
}

TEST_F(gcEntityReplicationTest, PeerDataNamingACycleOrAMissingNodeIsNotTaken)
{
    gcEntity* a = MakeEntity();
    gcEntity* b = MakeEntity();
    // b hangs on a at node 0 in the writer's world; the reader has a on b.
    b->AttachToParent(a, 0, false);
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save(&out);
    b->Replicate(&save);
    // b has to let go of a before a is attached to b, or the test itself would form the loop that
    // the reader is meant to refuse.
    b->Detach(false, true);
    a->AttachToParent(b, -1, false);
    cInStream in(m_buffer, out.GetByteSize());
    gcReplicationVisitor load(&in);
    a->Replicate(&load); // nothing: the record is b's but a reads it, naming a as its own parent
    EXPECT_EQ(a->GetParent(), b) << "a parent that would close a loop is refused";

    // A node the parent's model does not have (it has one) reads as -1.
    a->Detach(false, true);
    gcEntity* c = MakeEntity();
    // Unlike the parent with 300 matrices in the narrow-field test, a has one node here. Node 5
    // fits its field and is sent as it is, so it is the reader that turns it down.
    c->AttachToParent(a, 5, false);
    ASSERT_FALSE(c->IsActive());
    cOutStream out2(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor save2(&out2);
    c->Replicate(&save2);
    gcEntity* d = MakeEntity();
    cInStream in2(m_buffer, out2.GetByteSize());
    gcReplicationVisitor load2(&in2);
    d->Replicate(&load2);
    // Just the node is replaced; the parent named in the same record is still taken.
    EXPECT_EQ(d->GetParent(), a);
    EXPECT_EQ(d->GetParentNode(), -1);
}

TEST_F(gcEntityReplicationTest, SoundsRestartWhenFarAheadAndShortSoundsFinish)
{
    gcEntity* from = MakeEntity();
    gcEntity* to = MakeEntity();
    eSound* sent = from->GetSound(0);
    eSound* slot = to->GetSound(0);
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(slot, nullptr);
    sent->m_soundData = cHandleT<eSoundData>(m_sound);
    sent->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    sent->m_playTime = 200;
    sent->m_fFrequencyRatio = 1.0f;

    // Sends the entity's whole unforced update, of which the sound is one part, through the same
    // path a peer's update would take.
    auto send = [&]() {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor update(gcReplicationVisitor::kModeUpdateWrite);
        update.SetNetStream(&out, 0, false, false);
        from->Replicate(&update);
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor read(gcReplicationVisitor::kModeUpdateRead);
        read.SetNetStream(&in, 0, false, false);
        to->Replicate(&read);
    };
    slot->m_soundData = cHandleT<eSoundData>(m_sound);
    slot->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    for (const int ahead : {120, 121}) {
        // The sender's sound is at 200. A copy at 320 is 120 ticks ahead and is left alone; at 321
        // it is too far ahead and starts again, which shows as a start delay of 200.
        slot->m_playTime = 200 + ahead;
        slot->m_startDelay = 0;
        send();
        EXPECT_EQ(static_cast<int>(slot->m_startDelay), ahead > 120 ? 200 : 0) << ahead;
        slot->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
    }

    // Told it stopped: a non-looping sound with 300 ticks left finishes; one with more stops now.
    sent->SetSoundFlagsOnOff(0, eSound::kFlagOn);
    // At a frequency ratio of 1 the ticks left are simply the length minus the play time: 700
    // leaves 300 and the sound plays out, 699 leaves 301 and it is stopped.
    slot->m_fFrequencyRatio = 1.0f;
    for (const int left : {300, 301}) {
        slot->SetSoundFlagsOnOff(eSound::kFlagOn, 0);
        slot->m_playTime = 1000 - left;
        send();
        EXPECT_EQ(slot->IsOn(), left <= 300) << left;
    }
}

TEST_F(gcEntityReplicationTest, ANewPeerHearsOfWhatItDoesNotOwn)
{
    OpenSocket();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
    gcEntity* own = MakeEntity();
    gcEntity* others = MakeEntity();
    gcEntity* simulated = MakeEntity();
    for (gcEntity* e : {own, others}) {
        e->SetPlayerIndex(0);
        e->Activate(true);
        e->HandleActivation();
    }
    ASSERT_TRUE(own->IsActive());
    // Owners are assigned after activation, with the connections already open. The peer on slot 0
    // owns the first entity and so must hear nothing about it.
    own->SetNetClientId(1);    // the peer on slot 0
    others->SetNetClientId(2); // the one on slot 1
    // This entity is never activated and has no client as owner; being simulated everywhere is
    // what gets it reported, and kFlagReliableState is what makes its message a reliable one.
    simulated->SetFlagsOnOff(gcEntity::kFlagSimulatedEverywhere | gcEntity::kFlagReliableState,
                             gcEntity::kFlagOwnerControlled);
    others->SetFlagsOnOff(gcEntity::kFlagDynamic, 0);

    gcEntity::InitialNetUpdate(kSlot0);
    std::vector<unsigned char> types;
    for (const Sent& sent : m_sent) {
        EXPECT_EQ(sent.connection, Connection(kSlot0));
        types.push_back(sent.type);
    }
    // The order counts: the dynamic entity has to be announced by its spawn message before its
    // state, since the peer may not have it yet. The simulated entity follows with its own kind of
    // state message.
    EXPECT_EQ(types, (std::vector<unsigned char>{gcMsgEntitySpawn::kTypeId, gcMsgUpdateEntityState::kTypeId,
                                                 gcMsgUpdateEntityStateSimulated::kTypeId}));
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[1].method, nwConnection::kUnreliable);
    EXPECT_EQ(m_sent[2].method, nwConnection::kReliable);
}

TEST_F(gcEntityReplicationTest, EachConnectionSlotKeepsItsOwnVerdicts)
{
    OpenSocket();
    gcEntity* e = MakeEntity();
    // Plays one update to a given connection and returns its length in bits. A long result means
    // that blocks were written, a short one that little more than presence bits remained.
    auto update = [&](nwConnectionHandle to) {
        ++gcReplicationGroup::s_nUpdateCount;
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, to, false, false);
        e->Replicate(&visitor);
        return out.GetPosition();
    };
    const int first = update(kSlot0);
    int bits = first;
    // Changed blocks are repeated over several updates, so this goes on until at most 20 bits
    // remain. The limit of 60 rounds makes the test fail, and not hang, if the blocks never
    // settle.
    for (int i = 0; i < 60 && bits > 20; ++i) {
        bits = update(kSlot0);
    }
    EXPECT_LT(bits, first) << "the first client has everything: only presence bits";
    EXPECT_EQ(update(kSlot1), first) << "the second client's first update writes every block";

    // A slot reset forgets only that slot.
    gcEntity::ResetNetConnection(0);
    // ResetNetConnection takes a slot index, not a handle. After it slot 0 gets every block again,
    // as long as its first update, while slot 1 carries on from what it has already been sent.
    EXPECT_EQ(update(kSlot0), first);
    EXPECT_LT(update(kSlot1), first);
}

} // namespace
