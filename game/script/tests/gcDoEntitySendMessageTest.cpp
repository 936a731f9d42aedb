// The message statements: their records, the receiving frame they prepare, sending, posting and forwarding to the
// machine that controls the entity, and the partial controllers' machines by category.

#include "core/text/cStringUtil.h"
#include "game/script/actions/gcDoEntitySendMessage.h"
#include "game/script/actions/gcDoEntitySendPartialControllerMessage.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValue.h"
#include "game/script/tests/FighterActionTest.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;
using snowtools::EntityMessageData;

// A text value of the tests' own, made by code: a long text, longer than a message's own text buffer.
class tLongText : public gcStringValue
{
public:
    using gcStringValue::Get;
    explicit tLongText(cBase* owner) : gcStringValue(owner) {}
    // The text is made in Text() and the object holds no state of its own, so a copy has nothing
    // to take over.
    void AssignCopy(const cBase*) override {}
    // Overriding one Get would hide the base's other overloads of that name; the using-declaration
    // above keeps them callable.
    void Get(char16_t* buffer, int capacity) const override
    {
        // The temporary string is held in a local so that the pointer from c_str() stays valid
        // through the copy.
        const std::u16string text = Text();
        cStrCopy(buffer, text.c_str(), capacity);
    }
    // 203 characters: 200 times x, then END. The end mark makes a text that was cut short on its
    // way differ from the whole one.
    static std::u16string Text() { return std::u16string(200, u'x') + u"END"; }
};

// What the game socket and its connections were handed.
struct tSent
{
    int connection = -1; // the connection's slot, -1 for the socket's send to all
    nwConnection::nwSendMethod method = nwConnection::kUnreliable;
    gcMsgEntitySendMessage msg;
};
// Filled by Note through both hooks; SetUp empties it, and so does each forwarding case, so
// indexes into it start at 0.
std::vector<tSent> s_sent;

class gcDoEntitySendMessageTest : public FighterActionTest
{
protected:
    void SetUp() override
    {
        FighterActionTest::SetUp();
        s_sent.clear();
        // The base SetUp has to run first, because Scene() and the fighter are used below. The
        // hook on the socket sees the sends that name no single connection and notes them as -1.
        ASSERT_TRUE(snowtools::OpenGameSocket([](const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg,
                                                 unsigned int, nwConnectionHandle, void*) { Note(-1, method, msg); },
                                              nullptr));
        // The hook on the connections notes the slot instead. Neither lambda captures anything,
        // which is why the records go to the file's static vector and not to a member.
        nwConnection::s_pSendObserver = [](const nwConnection& connection, nwConnection::nwSendMethod method,
                                           const nwMsg& msg, int,
                                           void*) { Note(snowtools::GameConnectionSlot(connection), method, msg); };
        // Two connections are needed because the forwarding cases name an owner 2 and expect its
        // message at slot 1.
        ASSERT_NE(snowtools::AddConnection(), 0u);
        ASSERT_NE(snowtools::AddConnection(), 0u);
        // A second entity, distinct from the fighter, so that sender and receiver can be told
        // apart in the delivered parameters.
        m_prop = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(2, 0, 0), 0);
    }
    void TearDown() override
    {
        snowtools::CloseGameSocket();
        // The flags are static and would otherwise carry over from a hosted game into the next
        // test.
        gcNetGame::s_nFlags = 0;
        FighterActionTest::TearDown();
    }
    static void Note(int connection, nwConnection::nwSendMethod method, const nwMsg& msg)
    {
        // The type is checked before the downcast. A failing ASSERT leaves this void function, so
        // a foreign message is never cast or stored.
        ASSERT_EQ(msg.GetTypeId(), gcMsgEntitySendMessage::kTypeId);
        // The message is stored by value, so the tests can read it after the send has returned.
        s_sent.push_back({connection, method, static_cast<const gcMsgEntitySendMessage&>(msg)});
    }

    // A message statement to the fighter (named by handle) of message 1 with delivery and arguments.
    EntityMessageData Message(int delivery, std::vector<snowtools::ArgumentData> arguments = {})
    {
        EntityMessageData d;
        d.entity = snowtools::EntitySelector(9);
        d.entity.entity = RefOf(m_entity);
        d.message = Entry(Fighter().Message(1));
        d.arguments = std::move(arguments);
        d.delivery = delivery;
        return d;
    }
    // Writes the description as a record and reads it back, so the tests exercise the reader and
    // not only the statement. ok, when given, tells whether the reader accepted the record.
    gcDoEntitySendMessage* Send(const EntityMessageData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntitySendMessage>([&](ChunkFileWriter& w) { snowtools::WriteEntitySendMessage(w, d); }, ok);
    }
    // Takes the same description as Send but writes it as the other statement, the one for which
    // the tests fill in category.
    gcDoEntitySendPartialControllerMessage* SendPartial(const EntityMessageData& d)
    {
        return Read<gcDoEntitySendPartialControllerMessage>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntitySendPartialControllerMessage(w, d); });
    }
    // The argument slots a statement's array fills, as the receiver sees them.
    static std::vector<float> Args(const gcEventStackData& data)
    {
        // All kNumArgs slots are copied, so a comparison also covers the slots that should have
        // stayed 0.
        return std::vector<float>(data.fArg, data.fArg + gcEventStackData::kNumArgs);
    }

    gcEntity* m_prop = nullptr;
};

TEST_F(gcDoEntitySendMessageTest, TheRecordsKeepEightArgumentsAndReadTheDeliveryOfEachVersion)
{
    std::vector<snowtools::ArgumentData> twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(Arg(static_cast<float>(i + 1)));
    }
    // A blank in the middle must stay a null at index 2 and not pull the later arguments forward;
    // that is why index 7 is still expected to hold 8.
    twelve[2] = {};
    // Version 7 keeps the delivery as written, even 5 or -1. In version 6 it acts as a yes or no:
    // 0 stays 0, and the non-zero values 1 and 7 both become 2.
    const struct
    {
        uint32_t version;
        int32_t delivery;
        int expected;
    } cases[] = {{7, 1, 1}, {7, 5, 5}, {7, -1, -1}, {6, 1, 2}, {6, 7, 2}, {6, 0, 0}};
    for (const auto& c : cases) {
        // Version and delivery are folded into one number for the trace: 7 with 5 shows as 705, 7
        // with -1 as 699.
        SCOPED_TRACE(c.version * 100 + c.delivery);
        EntityMessageData d = Message(c.delivery, twelve);
        d.frame.version = c.version;
        d.stateMachine = 3;
        bool ok = false;
        gcDoEntitySendMessage* a = Send(d, &ok);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(a->nDelivery, c.expected);
        EXPECT_EQ(a->nStateMachine, 3);
        EXPECT_EQ(a->message.GetKey(), Fighter().Message(1));
        // Twelve arguments were written, and those past the eighth are dropped without the record
        // being refused.
        ASSERT_EQ(a->arguments.GetSize(), 8);
        EXPECT_EQ(a->arguments[2], nullptr);
        EXPECT_EQ(a->arguments[7]->Evaluate(), 8.0f);
    }

    // Three arguments leave slots 3 to 7 empty; a description is kept.
    EntityMessageData d = Message(0, {Arg(1), Arg(2), Arg(3)});
    d.entity = snowtools::EntitySelector(1);
    // Even a description with nothing set makes the reader create the object checked below.
    d.eventParams = snowtools::EventParamsData{};
    gcDoEntitySendMessage* a = Send(d);
    ASSERT_EQ(a->arguments.GetSize(), 8);
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(a->arguments[i], nullptr) << i;
    }
    ASSERT_NE(static_cast<gcDesiredEventParams*>(a->eventParams), nullptr);

    // A copy owns its own arguments and description; the visit reaches them.
    auto* c = dcast<gcDoEntitySendMessage*>(a->Copy(&m_actionPool, nullptr));
    // Handed to m_actions before the checks, since a failing ASSERT leaves the test at once.
    m_actions.emplace_back(c);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->arguments[1], nullptr);
    // Different pointers with equal values show that the copy went deep instead of sharing the
    // original's arguments.
    EXPECT_NE(c->arguments[1], a->arguments[1]);
    EXPECT_EQ(c->arguments[1]->Evaluate(), 2.0f);
    EXPECT_NE(static_cast<gcDesiredEventParams*>(c->eventParams), static_cast<gcDesiredEventParams*>(a->eventParams));
    std::vector<cBase*> seen;
    // The callback is a plain function without captures, so the vector that collects the visited
    // objects travels as the context pointer.
    c->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) { static_cast<std::vector<cBase*>*>(context)->push_back(object); },
        &seen, 0);
    // Each member is converted to cBase* first, because the visit reports cBase pointers and the
    // addresses must be compared as that type.
    for (cBase* held : {static_cast<cBase*>(c->arguments[0]), static_cast<cBase*>(c->eventParams),
                        static_cast<cBase*>(&c->message), static_cast<cBase*>(&c->entity)}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), held), seen.end());
    }

    // Versions outside 6-7 are skipped whole.
    for (uint32_t version : {5u, 8u}) {
        d.frame.version = version;
        // Preset to true, so the false expected below can only have been written by the reader.
        bool ok = true;
        gcDoEntitySendMessage* refused = Send(d, &ok);
        ASSERT_NE(refused, nullptr);
        EXPECT_FALSE(ok);
        EXPECT_EQ(refused->nDelivery, 0);
        // The record holds 1 as its first argument, so a null here shows that nothing was taken
        // from it.
        EXPECT_EQ(refused->arguments[0], nullptr);
    }
}

TEST_F(gcDoEntitySendMessageTest, SendingAtOnceReturnsTheHandlersResultWithThePreparedFrame)
{
    EntityMessageData d = Message(0, {Arg(1.5f), Arg(-2), {}});
    const gcDoEntitySendMessage* a = Send(d);
    {
        // The run provides the sender's event frame; the inner block ends it before the results
        // are examined.
        EntityActionScene::Run run;
        run.params.pObject[0] = m_prop;
        run.params.pObject[1] = m_entity;
        run.params.pObject[2] = m_prop;
        // Marks in the sender's argument and variable slots. They must not show up in the
        // receiver's frame.
        run.data.fArg[5] = 9.0f;
        run.data.fVar[0] = 7.0f;
        EXPECT_EQ(a->Evaluate(), 0.25f);
    }
    ASSERT_EQ(Fighter().heard.size(), 1u);
    // h refers into the vector, so it must not be read after the clear further down.
    const EntityActionFighter::Heard& h = Fighter().heard[0];
    EXPECT_EQ(h.who, EntityActionFighter::kFirst);
    EXPECT_EQ(h.message, Fighter().Message(1));
    // The receiver takes slot 0 and the sender's initiator moves to slot 1, replacing what the
    // sender had there; slot 2 stays as it was.
    EXPECT_EQ(h.params.pObject[0], m_entity) << "the receiver";
    EXPECT_EQ(h.params.pObject[1], m_prop) << "the sender's initiator";
    EXPECT_EQ(h.params.pObject[2], m_prop) << "the rest of the sender's parameters";
    EXPECT_EQ(Args(h.data), (std::vector<float>{1.5f, -2.0f, 0, 0, 0, 0, 0, 0})) << "nothing of the sender's slots";
    EXPECT_EQ(h.data.fVar[0], 0.0f);

    // The second machine, and both, by the selector.
    Fighter().heard.clear();
    d.stateMachine = 1;
    // The two machines answer with different numbers, 0.25 for the first and 0.5 for the second,
    // so the result tells which one handled the message.
    EXPECT_EQ(RunOn(Send(d), m_prop), 0.5f);
    d.stateMachine = 3;
    EXPECT_EQ(RunOn(Send(d), m_prop), 0.0f) << "two machines give no one result";
    std::vector<int> who;
    for (const auto& heard : Fighter().heard) {
        who.push_back(heard.who);
    }
    // The first entry comes from the send to the second machine alone. The send to both adds the
    // other two, the second machine before the first.
    EXPECT_EQ(who, (std::vector<int>{EntityActionFighter::kSecond, EntityActionFighter::kSecond,
                                     EntityActionFighter::kFirst}));

    // No target: nothing is prepared or delivered.
    Fighter().heard.clear();
    // This selector picks the initiator, and the run below has none.
    d.entity = snowtools::EntitySelector(1);
    EXPECT_EQ(RunOn(Send(d), nullptr), 0.0f);
    EXPECT_TRUE(Fighter().heard.empty());
}

TEST_F(gcDoEntitySendMessageTest, APostedMessageIsHandledWhenTheQueueIsProcessed)
{
    // Version 6 reads delivery 1 as 2, the forwarding kind. Without a network game that also ends
    // in the local queue, so both versions behave alike here.
    for (uint32_t version : {7u, 6u}) {
        SCOPED_TRACE(version);
        EntityMessageData d = Message(1, {Arg(4), Arg(5)});
        d.frame.version = version;
        // No handler has run yet, so there is no result to return but 0.
        EXPECT_EQ(RunOn(Send(d), m_prop), 0.0f);
        EXPECT_TRUE(Fighter().heard.empty());
        EXPECT_EQ(gcEntity::s_nMsgQueue, 1);
        gcEntity::ProcessQueuedMessages();
        ASSERT_EQ(Fighter().heard.size(), 1u);
        EXPECT_EQ(Fighter().heard[0].who, EntityActionFighter::kFirst);
        EXPECT_EQ(Fighter().heard[0].message, Fighter().Message(1));
        EXPECT_EQ(Args(Fighter().heard[0].data), (std::vector<float>{4, 5, 0, 0, 0, 0, 0, 0}));
        // The parameters were prepared when the message was posted and kept with it, since the
        // sender's run is over by now.
        EXPECT_EQ(Fighter().heard[0].params.pObject[1], m_prop);
        Fighter().heard.clear();
    }
}

TEST_F(gcDoEntitySendMessageTest, TheDescriptionFillsTheFrameAndItsLongTextLivesThroughTheDelivery)
{
    EntityMessageData d = Message(0);
    snowtools::EventParamsData params;
    // Slot 3 is filled from the initiator, which is m_prop in the run below.
    params.objects[3] = snowtools::EntitySelector(1);
    snowtools::EntityEntryData entry = Entry(Fighter().Message(0));
    // The offset is cut to a whole number: message 0 plus 2.7 gives message 2.
    entry.offset = Arg(2.7f);
    params.entries[1] = entry;
    d.eventParams = params;
    gcDoEntitySendMessage* a = Send(d);
    ASSERT_NE(static_cast<gcDesiredEventParams*>(a->eventParams), nullptr);
    // The text is put in after the read, made in the action pool with the description as its
    // owner.
    a->eventParams->pTextValue.Store(new (&m_actionPool) tLongText(a->eventParams));

    EXPECT_EQ(RunOn(a, m_prop), 0.25f);
    ASSERT_EQ(Fighter().heard.size(), 1u);
    const EntityActionFighter::Heard& h = Fighter().heard[0];
    EXPECT_EQ(h.params.pObject[3], m_prop);
    EXPECT_EQ(h.data.enumParams[1], Fighter().Message(2));
    // Entry 0 was not described and stays empty, so the entries are not moved up.
    EXPECT_EQ(h.data.enumParams[0], EntryRef());
    ASSERT_TRUE(h.hasText);
    EXPECT_EQ(h.text, tLongText::Text()) << "the text buffer holds more than a message's own text";
}

TEST_F(gcDoEntitySendMessageTest, ForwardingFollowsTheNetworkFlagsAndTheEntitysControl)
{
    // Sending and posting locally are decided separately. With delivery 2 a remote entity's
    // message goes to its owner's connection and is not queued, a local entity's is only queued,
    // and one simulated everywhere gets both. Flag 0x8 sends to all whoever the owner is, except
    // for a local-only entity. Delivery 1 never sends, and for a remote entity it does not queue
    // either.
    const struct
    {
        const char* name;
        bool network;
        unsigned int netFlags;
        int owner;
        unsigned int entityFlags;
        int delivery;
        int expectedConnection; // -1 sent to all, -3 nothing sent
        int queued;
    } cases[] = {
        {"remote entity on a host", true, 0, 2, 0, 2, 1, 0},
        {"local entity", true, 0, 0, 0, 2, -3, 1},
        {"local entity simulated everywhere", true, 0, 0, gcEntity::kFlagSimulatedEverywhere, 2, -1, 1},
        {"0x8, local entity", true, gcNetGame::kFlagBufferedSends, 0, 0, 2, -1, 1},
        {"0x8, remote entity", true, gcNetGame::kFlagBufferedSends, 2, 0, 2, -1, 0},
        {"0x8, local-only entity", true, gcNetGame::kFlagBufferedSends, 0, gcEntity::kFlagLocalOnly, 2, -3, 1},
        {"offline", false, 0, 2, 0, 2, -3, 1},
        {"posting only", true, 0, 2, 0, 1, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_sent.clear();
        // The posts of earlier cases are never processed here, so without this the expected counts
        // of 0 and 1 would add up.
        EntityActionFighter::ClearMessageQueue();
        Host(m_entity, c.owner, c.netFlags);
        if (!c.network) {
            // Has to follow Host, which sets up the network game; the offline case keeps the
            // remote owner but drops the flags again.
            gcNetGame::s_nFlags = 0;
        }
        // Both flags are taken off before the case's own are set, so none is left from the case
        // before.
        m_entity->SetFlagsOnOff(0, gcEntity::kFlagSimulatedEverywhere | gcEntity::kFlagLocalOnly);
        m_entity->SetFlagsOnOff(c.entityFlags, 0);
        EXPECT_EQ(RunOn(Send(Message(c.delivery, {Arg(6)})), m_prop), 0.0f);
        EXPECT_EQ(gcEntity::s_nMsgQueue, c.queued) << "the local post";
        if (c.expectedConnection == -3) {
            EXPECT_TRUE(s_sent.empty());
            continue;
        }
        // Exactly one message: a send to all must not also appear as separate sends to the
        // connections.
        ASSERT_EQ(s_sent.size(), 1u);
        const tSent& sent = s_sent[0];
        EXPECT_EQ(sent.connection, c.expectedConnection);
        EXPECT_EQ(sent.method, nwConnection::kReliable);
        EXPECT_EQ(sent.msg.m_entity, cHandle(m_entity));
        EXPECT_EQ(sent.msg.m_message, Fighter().Message(1));
        EXPECT_EQ(sent.msg.m_fArgs[0], 6.0f);
        EXPECT_EQ(sent.msg.m_fArgs[1], 0.0f);
        EXPECT_EQ(sent.msg.m_paramObjects[1], cHandle(m_prop)) << "the prepared parameters travel";
        EXPECT_FALSE(sent.msg.m_bHasTransform);
    }
    m_entity->SetFlagsOnOff(0, gcEntity::kFlagSimulatedEverywhere | gcEntity::kFlagLocalOnly);
}

TEST_F(gcDoEntitySendMessageTest, PartialControllersOfTheCategoryEachHearTheSameNumbers)
{
    EntityMessageData d = Message(0, {Arg(3), Arg(1)});
    d.category = Entry(Fighter().Category(0));
    d.message = Entry(Fighter().Message(2));
    // The controllers answer in turn and the last answer is returned: 3 from the second one here,
    // 4 when a third takes part below.
    EXPECT_EQ(RunOn(SendPartial(d), m_prop), 3.0f) << "the second controller's result";
    ASSERT_EQ(Fighter().heard.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const EntityActionFighter::Heard& h = Fighter().heard[static_cast<std::size_t>(i)];
        EXPECT_EQ(h.who, EntityActionFighter::kBody0 + i);
        EXPECT_EQ(h.message, Fighter().Message(2));
        EXPECT_EQ(h.params.pObject[0], m_entity);
        // Unlike the plain message statement, this one does not move the sender's initiator to
        // slot 1; only slot 0 changes, to the receiver.
        EXPECT_EQ(h.params.pObject[1], nullptr) << "the sender's parameters as they are";
        EXPECT_EQ(Args(h.data), (std::vector<float>{3, 1, 0, 0, 0, 0, 0, 0}));
    }

    // A pair naming only the enumeration matches every controller of it; the last one's result returns.
    Fighter().heard.clear();
    d.category.sub = 0;
    EXPECT_EQ(RunOn(SendPartial(d), m_prop), 4.0f);
    EXPECT_EQ(Fighter().heard.size(), 3u);

    // No controller of the category, or an empty category: 1.0 and nobody hears it.
    Fighter().heard.clear();
    // The result 1.0 separates "nobody matched" from the 0.0 that an entity controlled elsewhere
    // gives.
    for (const snowtools::EntityEntryData& category :
         {Entry(Fighter().Category(2)), snowtools::EntityEntryData{}, KindNone()}) {
        d.category = category;
        EXPECT_EQ(RunOn(SendPartial(d), m_prop), 1.0f);
    }
    EXPECT_TRUE(Fighter().heard.empty());

    // An entity controlled elsewhere: 0.0, nobody hears it.
    d.category = Entry(Fighter().Category(0));
    // The category is one that two controllers matched above, so the silence comes from the remote
    // owner alone.
    Host(m_entity, 2);
    EXPECT_EQ(RunOn(SendPartial(d), m_prop), 0.0f);
    EXPECT_TRUE(Fighter().heard.empty());
}

} // namespace
