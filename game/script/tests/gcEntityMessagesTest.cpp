// The entity messages between peers: wire forms, spawning under a shared key, destroys the host passes on,
// moves applied by the controlling peer, attachments, and who may send each.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "net/gcMsgAckEntityState.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One record per broadcast. It keeps just the message type and the connection left out, which is
// what the relay checks compare.
struct tRelayed
{
    int typeId;
    nwConnectionHandle except;
};
// Both lists sit at file scope because the observers are plain functions that use no context
// pointer. SetUp empties them, so a test sees its own traffic alone.
std::vector<tRelayed> s_toAll;
std::vector<nwConnectionHandle> s_toOne;

// Stands in for sending to every peer: it notes the broadcast and drops the rest. A test reads the
// excluded connection to prove that a relay does not echo to the peer it came from.
void SeeSendToAll(const nwSocket&, nwConnection::nwSendMethod, const nwMsg& msg, unsigned int,
                  nwConnectionHandle except, void*)
{
    s_toAll.push_back({msg.GetTypeId(), except});
}

// Notes who was written to directly. The message itself is not kept, so s_toOne tells how many
// direct sends there were and to whom, not what they carried.
void SeeSend(const nwConnection& connection, nwConnection::nwSendMethod, const nwMsg&, int, void*)
{
    s_toOne.push_back(connection.GetHandle());
}

// Writes a message to bytes and reads them into a default-built one, so a field that does not
// travel shows up with its default value. ReadFields decodes and applies nothing, which keeps the
// wire checks apart from the handler checks. A failed read is reported but still returns got,
// since ASSERT cannot be used in a function that returns a value.
template <class M> M RoundTrip(const M& sent)
{
    const std::vector<unsigned char> payload = snowtools::MessagePayload(sent);
    cInStream in(payload.data(), static_cast<int>(payload.size()));
    M got;
    EXPECT_TRUE(got.ReadFields(in));
    return got;
}

// Puts one process in the place of either peer. The map is loaded and running, two connections are
// open, and Host() or Client() picks the role by setting the static network flags. No real peer
// answers: tests call the gcEntityMessages handlers with a connection as the supposed sender, then
// look at the entities and at what the observers caught.
class gcEntityMessagesTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        s_toAll.clear();
        s_toOne.clear();
        gcMap* map = Scene().GetMap();
        // The map has to be running before any test spawns, because OnSpawn returns null
        // otherwise. The state flags are or-ed in, so those set by the base fixture stay.
        map->AddFlags(cObject::kFlagLoaded);
        map->SetStateFlags(map->GetStateFlags() | gcMap::kRunning);
        ASSERT_TRUE(snowtools::OpenGameSocket(&SeeSendToAll));
        // The order matters: m_first takes slot 0 and m_second slot 1. Client ids are the slot
        // plus one, so an entity owned by m_second has id 2 in the tests below.
        m_first = snowtools::AddConnection();
        m_second = snowtools::AddConnection();
        nwConnection::s_pSendObserver = &SeeSend;
        // Connects the message classes to their handlers. Tests that go through Receive depend on
        // it; those that call gcEntityMessages directly do not.
        gcEntityMessages::Install(true);
    }
    void TearDown() override
    {
        gcEntityMessages::Install(false);
        snowtools::CloseGameSocket();
        // The role is static state, so it is cleared here. Otherwise the next test would begin as
        // the host or client this one chose.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        EntityActionTest::TearDown();
    }
    void Host() { gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost; }
    // Makes m_first the connection to the server. m_second then plays a peer that is not the
    // server, whose messages a client has to refuse.
    void Client()
    {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = m_first;
    }
    // Places an entity in the map that starts with net client id 0, the host's. CountDynamic does
    // not count it, so the counts below cover spawned entities alone.
    gcEntity* Prop(float x = 0.0f)
    {
        return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(x, 0, 0), 0);
    }
    // Fills in the template and key and leaves every other field at its default. The key is the
    // caller's choice, so a test can send the same one twice.
    gcMsgEntitySpawn Spawn(unsigned int key) const
    {
        gcMsgEntitySpawn msg;
        msg.m_template = cHandle(Scene().GetPropTemplate());
        msg.m_nKey = key;
        return msg;
    }
    EntityActionScene& Scene() const { return *m_scene; }

    nwConnectionHandle m_first = 0;
    nwConnectionHandle m_second = 0;
};

} // namespace

// Takes one message through the wire, then through both roles. The owner is not part of what is
// checked on the wire: the receiver settles it, from the sender's connection on a host and as 0 on
// a client.
TEST_F(gcEntityMessagesTest, OneKeySpawnsOnceOwnedByTheSenderOnTheHostAndByTheHostOnAClient)
{
    // The wire carries the template and the entity's key.
    gcEntity* placed = Prop();
    const gcMsgEntitySpawn wire = RoundTrip(gcMsgEntitySpawn(placed->GetHandle(), cHandle(Scene().GetPropTemplate())));
    EXPECT_EQ(wire.m_nKey, cObjectKey(placed->GetGUID()).m_key);
    EXPECT_EQ(wire.m_template.Get(), Scene().GetPropTemplate());

    Host();
    gcEntity* spawned = gcEntityMessages::OnSpawn(Spawn(0x5A5A0001u), m_second);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->GetGUID(), cGUID(0x5A5A0001u, 0));
    EXPECT_EQ(spawned->GetNetClientId(), 2) << "the sender's slot plus one";
    // A repeated spawn is not an error: it returns the entity already held under the key. The
    // count of 1 on the next line shows that no twin was made.
    EXPECT_EQ(gcEntityMessages::OnSpawn(Spawn(0x5A5A0001u), m_second), spawned);
    EXPECT_EQ(EntityActionScene::CountDynamic(), 1);

    Client();
    gcEntity* hosted = gcEntityMessages::OnSpawn(Spawn(0x5A5A0002u), m_first);
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->GetNetClientId(), 0);

    // Not while the map is not running, nor from a template that is no entity template.
    gcMsgEntitySpawn wrong = Spawn(0x5A5A0003u);
    // A valid handle to an object of the wrong kind: placed is an entity, not a template. The
    // handler has to check the type and not just that the handle resolves.
    wrong.m_template = placed->GetHandle();
    EXPECT_EQ(gcEntityMessages::OnSpawn(wrong, m_first), nullptr);
    gcMap* map = Scene().GetMap();
    map->SetStateFlags(map->GetStateFlags() & ~gcMap::kRunning);
    EXPECT_EQ(gcEntityMessages::OnSpawn(Spawn(0x5A5A0004u), m_first), nullptr);
    // Two spawns succeeded, one in each role. The two refused ones must leave nothing half made
    // behind.
    EXPECT_EQ(EntityActionScene::CountDynamic(), 2);
}

TEST_F(gcEntityMessagesTest, TheHostPassesOnADestroyItCannotMatchAndTakesOneOnlyFromTheOwner)
{
    Host();
    EXPECT_EQ(RoundTrip(gcMsgEntityDestroy(0xDEADBEEFu)).m_nKey, 0xDEADBEEFu);
    // No entity has key 0x7777, so nothing is destroyed and the result is false, yet the message
    // still goes out. The return value tells what happened here, not whether the message was
    // relayed.
    EXPECT_FALSE(gcEntityMessages::OnDestroy(gcMsgEntityDestroy(0x7777u), m_first));
    ASSERT_EQ(s_toAll.size(), 1u);
    EXPECT_EQ(s_toAll[0].typeId, gcMsgEntityDestroy::kTypeId);
    EXPECT_EQ(s_toAll[0].except, m_first) << "never back to the sender";

    // An entity the client on the second connection owns.
    gcEntity* owned = gcEntityMessages::OnSpawn(Spawn(0x6600u), m_second);
    ASSERT_NE(owned, nullptr);
    // Start counting afresh, so that what is found below belongs to the two destroys of 0x6600.
    s_toAll.clear();
    // With a known key the sender is checked first. A destroy from the wrong client is dropped
    // whole: the entity stays and no other peer hears of it, unlike the unmatched key above.
    EXPECT_FALSE(gcEntityMessages::OnDestroy(gcMsgEntityDestroy(0x6600u), m_first)) << "not the owner";
    EXPECT_EQ(owned->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_TRUE(s_toAll.empty());
    EXPECT_TRUE(gcEntityMessages::OnDestroy(gcMsgEntityDestroy(0x6600u), m_second));
    // The entity is marked and can still be read here, so a destroy does not free it on the spot.
    EXPECT_NE(owned->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(s_toAll.size(), 1u);
}

TEST_F(gcEntityMessagesTest, MoveToRoundTripsEachKindAndTheAuthorityAppliesAndPassesItOn)
{
    gcEntity* mover = Prop();
    gcEntity* target = Prop(4.0f);
    // nodeRead is the node expected after the wire. It is compared for lerps alone, so in the rows
    // of other kinds it has no effect.
    struct Case
    {
        unsigned char kind;
        short node;
        short nodeRead;
    };
    // Every node the signed 10-bit field holds goes as itself; any other as the root, not wrapped.
    const Case cases[] = {{0, -1, -1},  {1, 511, 511}, {1, -512, -512}, {1, 512, -1}, {1, -513, -1},
                          {1, 600, -1}, {1, -1, -1},   {2, 3, -1},      {3, 3, -1}};
    // A signed 10-bit field holds -512 to 511. Cut to its low bits, 512 would come back as -512,
    // -513 as 511 and 600 as -424, each a believable but wrong node. The rows at and just past
    // both ends show that -1 arrives instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " node " << c.node);
        gcMsgEntityMoveTo sent;
        sent.m_nKind = c.kind;
        sent.m_entity = mover->GetHandle();
        sent.m_frame = EntityActionScene::At(1.5f, -2.0f, 3.0f, 45.0f);
        sent.m_target = target->GetHandle();
        sent.m_nNode = c.node;
        sent.m_duration = cTimeValue(120);
        sent.m_bPositionOnly = true;
        const gcMsgEntityMoveTo got = RoundTrip(sent);
        EXPECT_EQ(got.m_nKind, c.kind);
        EXPECT_EQ(got.m_entity.Get(), mover);
        // Target, node, duration and the position-only mark are checked for a lerp, and the frame
        // for a snap. The remaining kinds are held to their kind and entity alone.
        if (c.kind == gcMsgEntityMoveTo::kLerp) {
            EXPECT_EQ(got.m_target.Get(), target);
            EXPECT_EQ(got.m_nNode, c.nodeRead);
            EXPECT_EQ(got.m_duration, cTimeValue(120));
            EXPECT_TRUE(got.m_bPositionOnly);
        } else if (c.kind == gcMsgEntityMoveTo::kSnap) {
            EXPECT_NEAR(got.m_frame.origin.x, 1.5f, 1e-3f);
        }
    }

    // Kind 2 moves nothing here and is only passed on; a snap moves the entity this machine controls.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost | gcNetGame::kFlagBufferedSends;
    const mVec3 before = mover->GetLocalToWorld().origin;
    gcMsgEntityMoveTo relay;
    relay.m_nKind = 2;
    relay.m_entity = mover->GetHandle();
    EXPECT_TRUE(gcEntityMessages::OnMoveTo(relay, m_first));
    EXPECT_EQ(mover->GetLocalToWorld().origin, before);
    // One broadcast, and it leaves out m_first, which sent the move and would otherwise get its
    // own message back.
    ASSERT_EQ(s_toAll.size(), 1u);
    EXPECT_EQ(s_toAll[0].except, m_first);
    gcMsgEntityMoveTo snap;
    // The kind is left at its default here, and the test relies on that default being a snap.
    snap.m_entity = mover->GetHandle();
    snap.m_frame = EntityActionScene::At(7.0f, 0.0f, 0.0f);
    // mover still has owner 0, so the host controls it and applies the snap at once. The new
    // origin can be compared exactly because the message did not go through the wire.
    EXPECT_TRUE(gcEntityMessages::OnMoveTo(snap, m_first));
    EXPECT_EQ(mover->GetLocalToWorld().origin, mVec3(7.0f, 0.0f, 0.0f));

    // A gone entity withdraws the message.
    gcMsgEntityMoveTo none;
    unsigned char bytes[16] = {};
    cOutStream out(bytes, sizeof(bytes));
    // The flag is raised first, so finding it down afterwards can only be the work of Write. This
    // is how a writer says that the message should not go out after all.
    out.SetSendFlag(true);
    none.Write(out, 0, nwAddress(), 0);
    EXPECT_FALSE(out.GetSendFlag());
}

TEST_F(gcEntityMessagesTest, AttachTakesNodeMinusOneAndRefusesItselfAndADescendant)
{
    gcEntity* parent = Prop();
    gcEntity* child = Prop(2.0f);
    // Every node the signed 9-bit field holds goes as itself; any other as the root, not wrapped.
    const short nodes[][2] = {{255, 255}, {-256, -256}, {256, -1}, {-257, -1}, {300, -1}};
    // The 9-bit field holds -256 to 255. Wrapped, 256 would turn into -256, -257 into 255 and 300
    // into -212, so the values on both sides of each limit are tried.
    for (const auto& node : nodes) {
        const gcMsgAttachEntity got =
            RoundTrip(gcMsgAttachEntity(child->GetHandle(), parent->GetHandle(), node[0], true));
        EXPECT_EQ(got.m_nNode, node[1]) << node[0];
        EXPECT_TRUE(got.m_bActivate);
    }

    const gcMsgAttachEntity root = RoundTrip(gcMsgAttachEntity(child->GetHandle(), parent->GetHandle(), -1, false));
    EXPECT_EQ(root.m_nNode, -1);
    // This attachment is also the setup for the rest of the test: the refusals at the end need
    // child to hang below parent already.
    EXPECT_TRUE(gcEntityMessages::OnAttach(root, m_first));
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetParentNode(), -1);
    // A node the parent's model does not have (it has three) is its root.
    EXPECT_TRUE(gcEntityMessages::OnAttach(gcMsgAttachEntity(child->GetHandle(), parent->GetHandle(), 200), m_first));
    EXPECT_EQ(child->GetParentNode(), -1);
    // Node 2 is the last of the three, counted from 0. The child already has this parent, so
    // attaching again must move it to the new node and not be skipped as done.
    EXPECT_TRUE(gcEntityMessages::OnAttach(gcMsgAttachEntity(child->GetHandle(), parent->GetHandle(), 2), m_first));
    EXPECT_EQ(child->GetParentNode(), 2);

    // Accepting this would close a loop, parent below child below parent, and a walk up the
    // parents would never end. An entity attached to itself is the shortest such loop.
    EXPECT_FALSE(gcEntityMessages::OnAttach(gcMsgAttachEntity(parent->GetHandle(), child->GetHandle()), m_first))
        << "a parent below its own child";
    EXPECT_FALSE(gcEntityMessages::OnAttach(gcMsgAttachEntity(parent->GetHandle(), parent->GetHandle()), m_first));
    EXPECT_EQ(parent->GetParent(), nullptr);
}

TEST_F(gcEntityMessagesTest, ControlIsTakenFromTheServerOnly)
{
    gcEntity* entity = Prop();
    // The value -3 passes the wire unchanged, so the refusals below are the handler's decision and
    // not a result of the encoding.
    const gcMsgAssignEntityControl msg = RoundTrip(gcMsgAssignEntityControl(entity->GetHandle(), -3));
    EXPECT_EQ(msg.m_nOwner, -3);
    Host();
    EXPECT_FALSE(gcEntityMessages::OnAssignControl(msg, m_first)) << "the authority ignores clients";
    Client();
    // Two separate reasons to refuse: here the sender is not the server, on the next line the
    // sender is right but the owner is not. The owner still being 0 afterwards shows that neither
    // changed anything.
    EXPECT_FALSE(gcEntityMessages::OnAssignControl(msg, m_second));
    EXPECT_FALSE(gcEntityMessages::OnAssignControl(msg, m_first)) << "an owner no machine can be";
    EXPECT_EQ(entity->GetNetClientId(), 0);
    // The same pair of senders with an owner that is valid, so the sender alone decides between
    // refusal and success.
    const gcMsgAssignEntityControl toThree = RoundTrip(gcMsgAssignEntityControl(entity->GetHandle(), 3));
    EXPECT_FALSE(gcEntityMessages::OnAssignControl(toThree, m_second));
    EXPECT_TRUE(gcEntityMessages::OnAssignControl(toThree, m_first));
    EXPECT_EQ(entity->GetNetClientId(), 3);
    // An owner past the field arrives as none, not as the client its low bits name (260 -> 4).
    const gcMsgAssignEntityControl tooBig = RoundTrip(gcMsgAssignEntityControl(entity->GetHandle(), 260));
    EXPECT_EQ(tooBig.m_nOwner, -1);
    // The -1 that arrives is refused even from the server, so the entity keeps owner 3 and does
    // not lose it.
    EXPECT_FALSE(gcEntityMessages::OnAssignControl(tooBig, m_first));
    EXPECT_EQ(entity->GetNetClientId(), 3);
}

namespace {

// Runs a message's writer as a send would and tells whether it lowered the send flag. The flag has
// to start raised, or every message would look withdrawn.
bool Withdrawn(const nwMsg& msg)
{
    unsigned char bytes[2048] = {};
    cOutStream out(bytes, sizeof(bytes));
    out.SetSendFlag(true);
    msg.Write(out, 0, nwAddress(), 0);
    return !out.GetSendFlag();
}

// Reads payload as a message M from from through M's installed receipt.
template <class M> void Receive(const std::vector<unsigned char>& payload, nwConnectionHandle from)
{
    cInStream in(payload.data(), static_cast<int>(payload.size()));
    M msg;
    // Read goes on from the fields to the handler put in place by Install, where RoundTrip stops
    // at the fields. It hands nothing back, so callers look at the entities and the observer lists
    // for the effect.
    msg.Read(in, 0, nwAddress(), from);
}

} // namespace

// One process plays both ends in turn: as host it writes the state, then it frees the entity and,
// as client, receives the bytes. The payload is a plain copy, so it outlives the entity it
// describes.
TEST_F(gcEntityMessagesTest, EntityStateCarriesKeyAndTemplateAndSpawnsTheEntityAClientLacks)
{
    Host();
    gcEntity* owned = gcEntityMessages::OnSpawn(Spawn(0x7100u), m_second);
    ASSERT_NE(owned, nullptr);
    // Moved away from where it was spawned, so the position checked on the client's entity has to
    // come from the state.
    owned->SnapTo(EntityActionScene::At(5.0f, 1.0f, 0.0f), true);
    const std::vector<unsigned char> payload =
        snowtools::MessagePayload(gcMsgUpdateEntityState(owned->GetHandle(), true), m_first);
    {
        // The head comes before the state proper and holds what a receiver needs to find or make
        // the entity: key, dynamic mark and template.
        gcEntityStateFields head;
        cInStream in(payload.data(), static_cast<int>(payload.size()));
        ASSERT_TRUE(head.ReadHead(in));
        EXPECT_TRUE(head.m_bFull);
        EXPECT_EQ(head.m_nKey, 0x7100u);
        EXPECT_TRUE(head.m_bDynamic);
        EXPECT_EQ(head.m_template.Get(), Scene().GetPropTemplate());
    }
    // The entity has to be really gone, not just marked, or the client part would find it by key
    // and never take the path that makes one. The assertion on Find guards this.
    gcEntityTemplate::FreeDynamicInstance(owned);
    gcEntity::RemoveAllInactive();
    ASSERT_EQ(gcEntityMessages::Find(0x7100u), nullptr);

    // Only the server's word counts on a client; from it, the entity is made under the key and takes the state.
    Client();
    // The connection that is not the server goes first. In the other order the entity would exist
    // already and this refusal would prove nothing.
    Receive<gcMsgUpdateEntityState>(payload, m_second);
    EXPECT_EQ(gcEntityMessages::Find(0x7100u), nullptr);
    Receive<gcMsgUpdateEntityState>(payload, m_first);
    gcEntity* made = gcEntityMessages::Find(0x7100u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetGUID(), cGUID(0x7100u, 0));
    EXPECT_NEAR(made->GetLocalToWorld().origin.x, 5.0f, 1e-2f);
    EXPECT_NE(made->GetFlags() & gcEntity::kFlagStateReplicated, 0u) << "after a full state";

    // Cut short, nothing is read.
    const std::vector<unsigned char> cut(payload.begin(), payload.begin() + 2);
    gcEntityStateFields head;
    cInStream in(cut.data(), static_cast<int>(cut.size()));
    EXPECT_FALSE(head.ReadHead(in));
}

TEST_F(gcEntityMessagesTest, EntityStateWritersWithdrawForAGoneEntityAndStateForOneWithoutOwner)
{
    gcEntity* entity = Prop();
    entity->SetNetClientId(-1);
    // With no owner the controlled form of the state is withdrawn, while the simulated form still
    // goes out. Setting the owner back to 0 shows that the owner made the difference, as nothing
    // else changed.
    EXPECT_TRUE(Withdrawn(gcMsgUpdateEntityState(entity->GetHandle(), true)));
    EXPECT_FALSE(Withdrawn(gcMsgUpdateEntityStateSimulated(entity->GetHandle())));
    entity->SetNetClientId(0);
    EXPECT_FALSE(Withdrawn(gcMsgUpdateEntityState(entity->GetHandle(), true)));
    // Every writer withdraws for an entity that is gone.
    EXPECT_TRUE(Withdrawn(gcMsgUpdateEntityState()));
    EXPECT_TRUE(Withdrawn(gcMsgUpdateEntityStateSimulated()));
    EXPECT_TRUE(Withdrawn(gcMsgAckEntityState()));
    EXPECT_TRUE(Withdrawn(gcMsgEntitySendMessage()));
}

// The payload is built once and offered under changing ownership, sender and template, so each
// refusal comes from the row's conditions and not from the bytes.
TEST_F(gcEntityMessagesTest, TheHostIgnoresStateForWhatItControlsAndForAnotherTemplate)
{
    Host();
    gcEntity* mine = gcEntityMessages::OnSpawn(Spawn(0x7200u), m_second);
    ASSERT_NE(mine, nullptr);
    const std::vector<unsigned char> payload =
        snowtools::MessagePayload(gcMsgUpdateEntityState(mine->GetHandle(), true), m_second);
    // The first argument of SetFlagsOnOff turns flags on and the second turns them off, so this
    // clears the mark of a received state.
    mine->SetFlagsOnOff(0, gcEntity::kFlagStateReplicated);

    struct Case
    {
        const char* what;
        // Owner 2 is the client on m_second, slot 1 plus one. Owner 0 is the host itself, which
        // must not let a client overwrite its entity.
        int owner;
        nwConnectionHandle from;
        bool otherTemplate;
        bool taken;
    };
    const Case cases[] = {
        {"the owner's connection", 2, m_second, false, true},
        {"another client", 2, m_first, false, false},
        {"the host's own entity", 0, m_second, false, false},
        {"a template that differs", 2, m_second, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Owner and template are set anew in every round, so no row depends on the one before. The
        // payload still names the prop template, which is why the body template in the last row
        // makes it a mismatch.
        mine->SetNetClientId(c.owner);
        mine->SetTemplate(c.otherTemplate ? static_cast<cObject*>(Scene().GetBodyTemplate())
                                          : static_cast<cObject*>(Scene().GetPropTemplate()));
        // Each round needs a new stream. ReadHead moves it past the head, and OnUpdateState reads
        // the state from where it stopped.
        gcEntityStateFields head;
        cInStream in(payload.data(), static_cast<int>(payload.size()));
        ASSERT_TRUE(head.ReadHead(in));
        // The handler returns the entity that took the state, so anything else counts as a
        // refusal.
        EXPECT_EQ(gcEntityMessages::OnUpdateState(head, in, c.from) == mine, c.taken);
    }
}

TEST_F(gcEntityMessagesTest, TheHostPassesSimulatedStateOnAndAnswersAnAcknowledgementItCannotMatch)
{
    Host();
    gcEntity* shared = gcEntityMessages::OnSpawn(Spawn(0x7300u), m_second);
    ASSERT_NE(shared, nullptr);
    // Here the flag is in the first argument and so is turned on.
    shared->SetFlagsOnOff(gcEntity::kFlagSimulatedEverywhere, 0);
    Receive<gcMsgUpdateEntityStateSimulated>(
        snowtools::MessagePayload(gcMsgUpdateEntityStateSimulated(shared->GetHandle()), m_second), m_second);
    ASSERT_EQ(s_toAll.size(), 1u);
    EXPECT_EQ(s_toAll[0].typeId, gcMsgUpdateEntityStateSimulated::kTypeId);
    EXPECT_EQ(s_toAll[0].except, m_second);

    // An acknowledgement of a key this machine no longer has is answered with its destroy.
    const std::vector<unsigned char> ack = snowtools::MessagePayload(gcMsgAckEntityState(shared->GetHandle()), m_first);
    // The acknowledgement is taken apart by hand first, to check its head and to call OnAck while
    // the entity still lives. A known key is accepted without an answer.
    gcMsgAckEntityState head;
    cInStream in(ack.data(), static_cast<int>(ack.size()));
    ASSERT_TRUE(head.ReadFields(in));
    EXPECT_EQ(head.m_nKey, 0x7300u);
    EXPECT_TRUE(head.m_bDynamic);
    EXPECT_TRUE(gcEntityMessages::OnAck(head, in, m_first));
    EXPECT_TRUE(s_toOne.empty());
    gcEntityTemplate::FreeDynamicInstance(shared);
    gcEntity::RemoveAllInactive();
    // The very same bytes once more; the one difference is that the entity has gone. The answer
    // goes to m_first alone, the peer that still believes in the key.
    Receive<gcMsgAckEntityState>(ack, m_first);
    ASSERT_EQ(s_toOne.size(), 1u);
    EXPECT_EQ(s_toOne[0], m_first);
}

TEST_F(gcEntityMessagesTest, SendMessageRoundTripsItsFieldsAndTheHostPassesItToTheOwner)
{
    gcEntity* target = Prop();
    gcEntity* other = Prop(3.0f);
    gcMsgEntitySendMessage sent;
    sent.m_entity = target->GetHandle();
    sent.m_nStateMachine = 3;
    // Any object will do as the owner of the entry, since just the two handle words are compared
    // after the trip. That is why an entity's handle can be used as an enumeration's.
    sent.m_message = gcMsgEntitySendMessage::EntryRef(cHandleT<gcEnumeration>(cHandle(other)),
                                                      cSubHandleT<gcEnumerationEntry>(0x10005u));
    for (int i = 0; i < gcMsgEntitySendMessage::kNumArgs; ++i) {
        // The values run -1, -0.5, 0 and on in steps of one half. A float holds these exactly, so
        // the comparison below can be exact as well.
        sent.m_fArgs[i] = 0.5f * static_cast<float>(i) - 1.0f;
    }
    // Set so that its absence shows: the variables do not travel, and the receiver's copy must
    // still be 0.
    sent.m_fVars[0] = 9.0f;
    sent.m_paramObjects[1] = other->GetHandle();
    sent.m_bHasTransform = true;
    sent.m_transform = EntityActionScene::At(2.0f, -3.0f, 0.5f, 90.0f);
    sent.m_bHasText = true;
    // Fills the text to its longest, leaving the last element as the terminator. The strings
    // compared below are built from the bare array and need it.
    for (int i = 0; i < gcMsgEntitySendMessage::kTextSize - 1; ++i) {
        sent.m_text[i] = static_cast<char16_t>(u'a' + i % 26);
    }
    const gcMsgEntitySendMessage got = RoundTrip(sent);
    EXPECT_EQ(got.m_entity.Get(), target);
    EXPECT_EQ(got.m_nStateMachine, 3);
    EXPECT_EQ(got.m_message.GetOwnerHandle().GetWord(), other->GetHandle().GetWord());
    EXPECT_EQ(got.m_message.GetSubHandle().GetWord(), 0x10005u);
    for (int i = 0; i < gcMsgEntitySendMessage::kNumArgs; ++i) {
        EXPECT_EQ(got.m_fArgs[i], sent.m_fArgs[i]);
    }
    EXPECT_EQ(got.m_fVars[0], 0.0f) << "only the arguments travel";
    EXPECT_EQ(got.m_paramObjects[0].Get(), nullptr);
    EXPECT_EQ(got.m_paramObjects[1].Get(), other);
    ASSERT_TRUE(got.m_bHasTransform);
    EXPECT_NEAR(got.m_transform.origin.y, -3.0f, 1e-3f);
    EXPECT_EQ(std::u16string(got.m_text), std::u16string(sent.m_text));

    // Cut short, the message is refused whole.
    const std::vector<unsigned char> payload = snowtools::MessagePayload(got);
    const std::vector<unsigned char> cut(payload.begin(), payload.end() - 2);
    cInStream in(cut.data(), static_cast<int>(cut.size()));
    gcMsgEntitySendMessage refused;
    EXPECT_FALSE(refused.ReadFields(in));
    // The entity handle is still empty, so a failed read leaves no fields behind that a caller
    // might act on.
    EXPECT_EQ(refused.m_entity.Get(), nullptr);

    // The host passes a message for a client's entity on to that client, never back to the sender.
    Host();
    // Id 2 is the client on m_second. With m_first as the sender the message goes to the owner
    // directly and not to everyone.
    target->SetNetClientId(2);
    EXPECT_TRUE(gcEntityMessages::OnSendMessage(got, m_first));
    ASSERT_EQ(s_toOne.size(), 1u);
    EXPECT_EQ(s_toOne[0], m_second);
    s_toOne.clear();
    // Now the sender is the owner itself. The message still counts as handled, but there is nobody
    // left to pass it to.
    EXPECT_TRUE(gcEntityMessages::OnSendMessage(got, m_second));
    EXPECT_TRUE(s_toOne.empty());
}

TEST_F(gcEntityMessagesTest, AStateWhoseKeyAnotherObjectHoldsMakesNoSecondObject)
{
    Host();
    gcEntity* owned = gcEntityMessages::OnSpawn(Spawn(0x7200u), m_second);
    ASSERT_NE(owned, nullptr);
    const std::vector<unsigned char> payload =
        snowtools::MessagePayload(gcMsgUpdateEntityState(owned->GetHandle(), true), m_first);
    // Frees the key for the template below; the payload goes on naming it.
    gcEntityTemplate::FreeDynamicInstance(owned);
    gcEntity::RemoveAllInactive();
    const int before = EntityActionScene::CountDynamic();

    // A template holds the key: the look-up finds no entity, and nothing is made beside the template.
    cDynamicMemPool pool("KeyHolder", 0x4000, 0);
    // The template lives in the local pool and is registered under the entity's key, so a search
    // of all objects finds it while a search for entities does not.
    auto* holder = new (&pool) gcEntityTemplate(nullptr);
    holder->SetGUID(cGUID(0x7200u, 0));
    holder->AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(holder));
    for (const bool client : {false, true}) {
        SCOPED_TRACE(client ? "at a client" : "at the host");
        client ? Client() : Host();
        // The sender must be one whose state would be accepted: the server for a client, the
        // owner's connection for the host. From any other, the state would be refused for its
        // sender and the clash of keys would not be reached.
        const nwConnectionHandle from = client ? m_first : m_second;
        // Sent several times because states repeat in play: if each one made an object, they would
        // pile up.
        for (int i = 0; i < 3; ++i) {
            Receive<gcMsgUpdateEntityState>(payload, from);
        }
        EXPECT_EQ(EntityActionScene::CountDynamic(), before);
        EXPECT_EQ(cManager::Find(cObjectKey(0x7200u)), holder);
    }
    // Taken out of the manager before it is deleted, so that no look-up can reach freed memory.
    // This also releases the key for the last part.
    cManager::Remove(holder);
    delete holder;

    // A key nothing holds: the first state makes the entity, the others find it.
    Client();
    for (int i = 0; i < 3; ++i) {
        Receive<gcMsgUpdateEntityState>(payload, m_first);
    }
    // Three states but one entity more, which shows that the payload was good all along and that
    // the held key alone stopped it above.
    EXPECT_EQ(EntityActionScene::CountDynamic(), before + 1);
    EXPECT_NE(gcEntityMessages::Find(0x7200u), nullptr);
}
