// Entity messages: delivery to the handlers and the primary controller's state machines, the queue
// that carries posted messages to the next frame; the choice of the primary controller, partial
// controllers by category, and the sound slots.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/text/cStringUtil.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "math/mBasis.h"
#include "math/mOCS.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives entity messages through small hand-built machines, handlers and controllers, and checks
// who heard what, in which order and with which values. The fixture makes an enumeration of eight
// messages and two one-state machines, A returning 2 and B returning 3, and Entity starts both on
// each controller of a new entity. tRun statements let test code act as an event's body: Hear
// copies what the running event sees into m_heard, while controllers log to s_log. Sends are
// delivered at once; posts are packed into one half of a static buffer until ProcessQueuedMessages
// delivers them. Queue, log and controller hooks are static, so SetUp and TearDown between them
// put them back.
std::vector<std::string> s_log;

// A statement that runs test code and leaves its number as the run's result.
class tRun : public gcAction
{
public:
    tRun(cBase* owner, std::function<float()> body) : gcAction(owner), m_body(std::move(body)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // The right side of the assignment is evaluated first, so the body and any sends nested in
        // it are over before the current stack data is looked up. The sender gets fResult, not the
        // 1.0 returned below: a send to machine A gives 2.
        gcEvent::GetCurStackData()->fResult = m_body();
        gcEvent::GetCurStackData()->nFlags |= gcEventStackData::kReturn;
        return 1.0f;
    }
    std::function<float()> m_body;
};

} // namespace

// A movement controller that logs its update and its selection, under its slot's index.
class tMsgController : public gcEntityController
{
    SNOW_TYPE(tMsgController)
public:
    explicit tMsgController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    // The log entry comes before the hook, so it stands ahead of anything the hook causes. "U1"
    // means that the controller in slot 1 was updated.
    void Update(cTimeValue) override
    {
        s_log.push_back(snowtools::Joined("U", Index()));
        if (s_onUpdate) {
            s_onUpdate(this);
        }
    }
    void Move(cTimeValue) override {}
    // Logs first, then lets the base class do its work, and calls the hook last, so a hook that
    // asks for another primary controller does so after the base class has finished the selection.
    void OnSelected() override
    {
        s_log.push_back(snowtools::Joined("S", Index()));
        gcEntityController::OnSelected();
        if (s_onSelected) {
            s_onSelected(this);
        }
    }
    void OnDeselected() override
    {
        s_log.push_back(snowtools::Joined("D", Index()));
        gcEntityController::OnDeselected();
        if (s_onDeselected) {
            s_onDeselected(this);
        }
    }
    // Searches the entity's list for this controller, so the result is its present slot; "?" means
    // that the entity does not list it. Hooks compare the text, for example with "0", to tell
    // which controller called them.
    std::string Index() const
    {
        for (int i = 0; i < GetEntity()->GetControllerCount(); ++i) {
            if (GetEntity()->GetController(i) == this) {
                return std::to_string(i);
            }
        }
        return "?";
    }
    // The hooks are static because controllers are created from a template's instance type, which
    // leaves the test no place to hand a function to one of them. They are shared by all
    // controllers of this class, so a hook meant for one call clears itself.
    static std::function<void(tMsgController*)> s_onUpdate;
    static std::function<void(tMsgController*)> s_onDeselected;
    static std::function<void(tMsgController*)> s_onSelected;
};
std::function<void(tMsgController*)> tMsgController::s_onSelected;
std::function<void(tMsgController*)> tMsgController::s_onUpdate;
std::function<void(tMsgController*)> tMsgController::s_onDeselected;

class tMsgControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tMsgControllerTemplate)
public:
    explicit tMsgControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    // The cast is unchecked: source must be a tMsgControllerTemplate.
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tMsgControllerTemplate*>(source)); }
    // This is the link from template to controller: an entity given this template gets a
    // tMsgController in the matching slot.
    const cType* GetInstanceType() const override { return tMsgController::Type(); }
};

// Two partial controller classes, the second derived from the first.
class tMsgPartial : public gcPartialEntityController
{
    SNOW_TYPE(tMsgPartial)
public:
    explicit tMsgPartial(cBase* owner) : gcPartialEntityController(owner) {}
};

// Adds nothing but a type of its own. A search for tMsgPartialSub must pass over a plain
// tMsgPartial, while a search without a type finds both.
class tMsgPartialSub : public tMsgPartial
{
    SNOW_TYPE(tMsgPartialSub)
public:
    explicit tMsgPartialSub(cBase* owner) : tMsgPartial(owner) {}
};

class tMsgPartialTemplate : public gcPartialEntityControllerTemplate
{
    SNOW_TYPE(tMsgPartialTemplate)
public:
    explicit tMsgPartialTemplate(cBase* owner) : gcPartialEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return m_bSub ? tMsgPartialSub::Type() : tMsgPartial::Type(); }
    // Has to be set before an entity is made from the template, since it decides the class of the
    // partial controller created.
    bool m_bSub = false;
};

SNOW_DEFINE_TYPE(tMsgController, gcEntityController, 671)
SNOW_DEFINE_TYPE(tMsgControllerTemplate, gcEntityControllerTemplate, 667)
SNOW_DEFINE_TYPE(tMsgPartial, gcPartialEntityController, 668)
SNOW_DEFINE_TYPE(tMsgPartialSub, tMsgPartial, 669)
SNOW_DEFINE_TYPE(tMsgPartialTemplate, gcPartialEntityControllerTemplate, 670)

namespace {

using EntryRef = gcEntity::EntryRef;

// Serves as an identity: the tests set at most m_bLoop and compare addresses to see which sound a
// slot holds.
class tSoundData : public eSoundData
{
public:
    explicit tSoundData(cBase* owner) : eSoundData(owner) {}
    void AssignCopy(const cBase*) override {}
};

// What a state machine or a handler heard.
struct tHeard
{
    std::string who;
    EntryRef message;
    // A shallow copy: pTransform and pText still point to storage of the sender or the drain,
    // which may be gone when the test looks. Checks use frame and text below instead.
    gcEventParams params;
    gcEventStackData data;
    mOCS frame;
    bool hasFrame = false;
    std::u16string text;
    // Tells an empty text from none at all, which text alone cannot show.
    bool hasText = false;
};

class gcEntityMessagesTest : public EntityGameTest
{
protected:
    gcEntityMessagesTest() : EntityGameTest("EntityMessagesTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_log.clear();
        ResetQueue();
        // Must come before the machines, because Machine makes one handler for each entry of
        // m_messages.
        m_messages = Enumeration(cGUID(0x79, 1), 8);
        SetUpSystem();
        m_machines[0] = Machine(cGUID(0x79, 0x10), "A", 2.0f);
        m_machines[1] = Machine(cGUID(0x79, 0x11), "B", 3.0f);
    }

    void TearDown() override
    {
        // The hooks go first, so that nothing the teardown does to controllers can call a lambda
        // of the finished test.
        tMsgController::s_onUpdate = nullptr;
        tMsgController::s_onDeselected = nullptr;
        tMsgController::s_onSelected = nullptr;
        TearDownGame();
        ResetQueue();
        // The list of entities is static, so one left in it would still be there for the next
        // test.
        EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
    }

    // Splits the buffer into two equal halves with a stream each. s_pMsgQueue points to the half
    // that collects posts and s_nMsgQueue counts the records in it. Starting with the first half
    // matters: the tests that measure or compare bytes read s_msgQueueStream1 directly.
    static void ResetQueue()
    {
        gcEntity::s_msgQueueStream1 = cOutStream(gcEntity::s_msgQueueBuffer, gcEntity::kMsgQueueBufferSize / 2);
        gcEntity::s_msgQueueStream2 = cOutStream(gcEntity::s_msgQueueBuffer + gcEntity::kMsgQueueBufferSize / 2,
                                                 gcEntity::kMsgQueueBufferSize / 2);
        gcEntity::s_pMsgQueue = &gcEntity::s_msgQueueStream1;
        gcEntity::s_nMsgQueue = 0;
    }

    gcEnumeration* Enumeration(const cGUID& guid, int count)
    {
        auto* e = Loaded(new (&m_pool) gcEnumeration(nullptr), guid);
        // No entry objects are made. For an indexed enumeration the count is enough for Get to
        // give out entries, and lowering nCount later makes the higher ones vanish.
        e->nFlags = gcEnumeration::kFlagIndexed;
        e->nCount = count;
        return e;
    }

    EntryRef Msg(int n) const { return m_messages->Get(n); }

    // A machine whose one state hears every message of m_messages and returns result.
    gcStateMachine* Machine(const cGUID& guid, const std::string& name, float result)
    {
        auto* machine = Loaded(new (&m_pool) gcStateMachine(nullptr), guid);
        EXPECT_TRUE(machine->pStates.SetSize(1));
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, machine));
        // Every machine made here gives its state the same id, so a reference to a state is told
        // apart by its machine alone.
        state->nId = 0x10000;
        machine->pStates[0] = state;
        // Default handlers belong to the machine, not to its state. There is one for each entry,
        // so a message missing from m_heard was not delivered, rather than delivered and ignored.
        EXPECT_TRUE(machine->pDefaultHandlers.SetSize(m_messages->nCount));
        for (int n = 0; n < m_messages->nCount; ++n) {
            auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool, machine));
            handler->hMessage = Msg(n);
            handler->nKind = gcStateHandlerBase::kRunActions;
            handler->pActions.Store(Event(handler, name, result));
            machine->pDefaultHandlers[n] = handler;
        }
        return machine;
    }

    // An event that records what it hears under who and returns result.
    gcEvent* Event(cBase* owner, const std::string& who, float result)
    {
        auto* event = new (&m_pool) gcEvent(owner);
        // The lambda copies who and result because the event runs long after this call has
        // returned. The fixture behind this outlives the machines that hold such events.
        event->GetStatements().Append(new (&m_pool) tRun(event, [this, who, result] {
            Hear(who);
            return result;
        }));
        return event;
    }

    void Hear(const std::string& who)
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        tHeard heard;
        heard.who = who;
        // s_hCurMessage is read only while a state machine is running. For a message handler run
        // outside of one, the recorded message stays empty, so tests of handlers identify them by
        // who.
        heard.message = gcStateInfo::s_pCurStateInfo != nullptr ? gcStateInfo::s_hCurMessage : EntryRef();
        heard.params = *params;
        heard.data = *gcEvent::GetCurStackData();
        // The frame and the text are copied through their pointers now, while the event is still
        // running and they are valid.
        if (params->pTransform != nullptr) {
            heard.hasFrame = true;
            heard.frame = *params->pTransform;
        }
        if (params->pText != nullptr) {
            heard.hasText = true;
            heard.text = params->pText;
        }
        m_heard.push_back(heard);
    }

    std::vector<std::string> Who() const
    {
        std::vector<std::string> who;
        for (const tHeard& h : m_heard) {
            who.push_back(h.who);
        }
        return who;
    }

    gcEntityTemplate* Template(int controllers)
    {
        // Templates count up from 0x7A00000 and entities from 0x7900000 on the same counter, so
        // their GUIDs stay apart.
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0x7A00000 + ++m_nextGuid, 0));
        EXPECT_TRUE(t->m_controllerTemplates.SetSize(controllers));
        for (int i = 0; i < controllers; ++i) {
            t->m_controllerTemplates[i] = new (&m_pool) tMsgControllerTemplate(t);
        }
        return t;
    }

    // A world-added entity of t whose primary controller's machines are A and B.
    gcEntity* Entity(gcEntityTemplate* t)
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x7900000 + ++m_nextGuid, 0));
        // Registered first, so that handles and queued keys can find the entity. The template must
        // be set before Reset, and the machines are started last, once the controllers are there
        // and no further setup step follows.
        EXPECT_TRUE(cManager::Add(e));
        e->AddFlags(cObject::kFlagLoaded);
        e->SetTemplate(t);
        e->Reset(&m_pool, false);
        e->AddToWorld(nullptr);
        // Every controller gets both machines, not just the primary one. An entity of Template(0)
        // has no controllers, skips the loop and has no machine to hear a message.
        for (int c = 0; c < e->GetControllerCount(); ++c) {
            for (int i = 0; i < 2; ++i) {
                RunMachine(e->GetController(c)->m_stateInfos[i], m_machines[i]);
            }
        }
        // TearDown's share of the work goes by this list: a test that deletes an entity itself has
        // to take it out first.
        m_entities.push_back(e);
        return e;
    }

    // Appends a handler for message to e: it records under who, runs then, returns result and leaves
    // the handled flag as keep says.
    void Handler(gcEntity* e, const EntryRef& message, const std::string& who, float result, bool keep,
                 std::function<void()> then = {})
    {
        auto* handler = new (&m_pool) gcMessageHandler(e);
        handler->message = message;
        handler->nKind = gcMessageHandler::kRunEvent;
        auto* event = new (&m_pool) gcEvent(handler);
        event->GetStatements().Append(new (&m_pool) tRun(event, [this, who, result, keep, then] {
            Hear(who);
            if (then) {
                then();
            }
            // Set after then has run, so nothing done there can change this handler's answer. True
            // ends the delivery here; false passes the message on to the chosen machines.
            gcEvent::GetCurParams()->bHandled = keep;
            return result;
        }));
        handler->pEvent.Store(event);
        cBaseArrayT<gcMessageHandler*>& handlers = e->GetMessageHandlers();
        const int n = handlers.GetSize();
        // Growing keeps the earlier handlers, so they are asked in the order in which the test
        // added them.
        ASSERT_TRUE(handlers.SetSize(n + 1));
        handlers[n] = handler;
    }

    // which is a plain int so that values naming no machine, such as 4 and -1, can be passed too.
    float Send(gcEntity* e, bool handlers, int which, const EntryRef& message)
    {
        gcEventParams params;
        gcEventStackData data;
        return e->Send(handlers, static_cast<gcEntity::gcDesiredStateMachine>(which), message, params, data);
    }

    // Asks for the first machine without message handlers. arg travels in fArg[0], where tests use
    // it to recognise a record after the drain.
    void Post(gcEntity* e, const EntryRef& message, float arg = 0.0f)
    {
        gcEventParams params;
        gcEventStackData data;
        data.fArg[0] = arg;
        e->Post(false, gcEntity::kStateMachineFirst, message, params, data);
    }

    gcEnumeration* m_messages = nullptr;
    gcStateMachine* m_machines[2] = {};
    std::vector<tHeard> m_heard;
};

TEST_F(gcEntityMessagesTest, AStartingStateOfAnotherMachineIsNotEntered)
{
    gcStateMachine* other = Machine(cGUID(0x79, 0x12), "U", 4.0f);
    gcEntityTemplate* t = Template(1);
    t->m_controllerTemplates[0]->m_stateMachines[0] = cHandleT<gcStateMachine>(m_machines[0]);
    const struct
    {
        const char* what;
        gcStateMachine* machine;
        bool taken;
    } rows[] = {{"a state of its own machine", m_machines[0], true}, {"a state of another machine", other, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x7900000 + ++m_nextGuid, 0));
        ASSERT_TRUE(cManager::Add(e));
        e->AddFlags(cObject::kFlagLoaded);
        e->SetTemplate(t);
        const gcStateRef own(cHandleT<gcStateMachine>(row.machine), cSubHandleT<gcState>(0x10000));
        // Placed between SetTemplate and Reset because Reset carries the starting state into the
        // controller's state info.
        e->SetStartingState(0, own);
        e->Reset(&m_pool, false);
        m_entities.push_back(e);
        const gcStateInfo& info = e->GetController(0)->m_stateInfos[0];
        // The state is still pending as no update has run. Both machines own a state 0x10000, so
        // the id alone would fit in either row; the second falls back to the initial state of the
        // template's machine.
        EXPECT_TRUE(info.hPendingState == (row.taken ? own : m_machines[0]->hInitialState));
    }
}

TEST_F(gcEntityMessagesTest, SelectorsChooseTheMachinesAndTheResult)
{
    gcEntity* e = Entity(Template(1));
    struct Case
    {
        int which;
        std::vector<std::string> heard;
        // One chosen machine gives its own result, but with two the answer is 0: selector 2 runs A
        // and B, and neither 2 nor 3 comes back. Selectors outside 0 to 3 run nothing and give 0
        // as well.
        float result;
    } cases[] = {
        {0, {"A"}, 2.0f}, {1, {"B"}, 3.0f}, {2, {"A", "B"}, 0.0f}, {3, {"B", "A"}, 0.0f}, {4, {}, 0.0f}, {-1, {}, 0.0f},
    };
    for (const Case& c : cases) {
        m_heard.clear();
        EXPECT_EQ(Send(e, true, c.which, Msg(1)), c.result) << c.which;
        EXPECT_EQ(Who(), c.heard) << c.which;
        for (const tHeard& h : m_heard) {
            EXPECT_EQ(h.message, Msg(1));
            EXPECT_EQ(h.params.pObject[0], e) << "the receiver is the first object";
        }
    }
}

TEST_F(gcEntityMessagesTest, OnlyTheFirstMatchingHandlerRunsAndItsHandledFlagEndsTheDelivery)
{
    gcEntity* e = Entity(Template(1));
    Handler(e, Msg(2), "other", 9.0f, true);
    Handler(e, Msg(1), "keeps", 5.0f, true);
    Handler(e, Msg(1), "never", 6.0f, true);
    // The first handler that matches ends the search even when it declines. So the second one for
    // message 3 must stay silent, and the message goes straight on to the machines.
    Handler(e, Msg(3), "declines", 7.0f, false);
    Handler(e, Msg(3), "never", 8.0f, true);

    gcEventParams params;
    params.bHandled = false;
    gcEventStackData data;
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachineFirst, Msg(1), params, data), 5.0f);
    EXPECT_EQ(Who(), (std::vector<std::string>{"keeps"}));
    EXPECT_FALSE(params.bHandled) << "the sender's flag comes back as it was";

    // A declining handler's result stands when two machines hear the message.
    m_heard.clear();
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachinesFirstThenSecond, Msg(3), params, data), 7.0f);
    EXPECT_EQ(Who(), (std::vector<std::string>{"declines", "A", "B"}));
    EXPECT_FALSE(params.bHandled);
    m_heard.clear();
    // A single machine's result replaces that of the declining handler: B's 3 comes back instead
    // of 7.
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachineSecond, Msg(3), params, data), 3.0f);
    EXPECT_EQ(Who(), (std::vector<std::string>{"declines", "B"}));

    // Without handlers first the handlers are not asked.
    m_heard.clear();
    EXPECT_EQ(Send(e, false, 0, Msg(1)), 2.0f);
    EXPECT_EQ(Who(), (std::vector<std::string>{"A"}));
}

TEST_F(gcEntityMessagesTest, EntitiesThatCannotHearGetNothing)
{
    // No handlers and no primary controller.
    gcEntity* bare = Entity(Template(0));
    EXPECT_EQ(Send(bare, true, 0, Msg(1)), 0.0f);

    gcEntity* e = Entity(Template(1));
    Handler(e, Msg(1), "handler", 4.0f, true);
    // Owned by another machine of a network game.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    gcNetGame::s_nServerClientId = 1;
    e->SetNetClientId(2);
    EXPECT_EQ(Send(e, true, 0, Msg(1)), 0.0f);
    Post(e, Msg(1));
    // Post refuses before anything is written, so the queue's count does not move.
    EXPECT_EQ(gcEntity::s_nMsgQueue, 0);
    // Cleared so that the next checks fail for want of a template and not for the owner, and
    // because the flag is static.
    gcNetGame::s_nFlags = 0;
    // Without a template.
    e->SetTemplate(nullptr);
    EXPECT_EQ(Send(e, true, 0, Msg(1)), 0.0f);
    Post(e, Msg(1));
    EXPECT_EQ(gcEntity::s_nMsgQueue, 0);
    EXPECT_TRUE(m_heard.empty());
}

TEST_F(gcEntityMessagesTest, SystemMessagesAreEntriesOfTheGamesEnumeration)
{
    gcEntity* e = Entity(Template(1));
    Handler(e, m_system->Get(gcStateMessages::kFirstUpdate), "first update", 1.5f, true);
    gcEventParams params;
    // This form takes the message's number and looks the entry up in the game's enumeration. The
    // handler matches because it was registered with that same entry.
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachineFirst, gcStateMessages::kFirstUpdate, params, gcEventStackData()),
              1.5f);
    EXPECT_EQ(Who(), (std::vector<std::string>{"first update"}));
    // Without the game's enumeration the message is the empty entry: nobody answers it.
    m_game->SetReference(gcGame::kRefSystemMessages, nullptr);
    // The handler is still there and still waits for its entry, but the number can no longer be
    // turned into it. Machine A does not answer either, since its handlers cover m_messages alone.
    EXPECT_EQ(e->Send(true, gcEntity::kStateMachineFirst, gcStateMessages::kFirstUpdate, params, gcEventStackData()),
              0.0f);
    EXPECT_EQ(m_heard.size(), 1u);
}

TEST_F(gcEntityMessagesTest, ADestroyedEntityHearsItsDestructionOnceItsFadeHasEnded)
{
    gcEntity* e = Entity(Template(0));
    Handler(e, m_system->Get(gcStateMessages::kDestroyed), "destroyed", 1.0f, true);
    e->Activate(true);
    gcEntity::UpdateAll(1);

    e->Destroy(60);
    // The message is heard within Destroy itself, before any of the fade of 60 has run.
    ASSERT_EQ(Who(), (std::vector<std::string>{"destroyed"}));
    // One update of 60 covers the whole fade, after which the entity is inactive and out of the
    // active table.
    gcEntity::UpdateAll(60);
    ASSERT_FALSE(e->IsActive());
    ASSERT_EQ(gcEntity::s_nActiveEntities, 0);

    // A later bulk or scripted destroy (its region leaving, a category destroy) finds it destroyed.
    e->Destroy(0);
    e->Destroy(30);
    EXPECT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0) << "not listed again";
    EXPECT_EQ(e->GetFlags() & gcEntity::kFlagFadingOut, 0u);

    // While its fade runs, a destroy still cuts it short.
    gcEntity* f = Entity(Template(0));
    f->Activate(true);
    f->Destroy(600);
    gcEntity::UpdateAll(1);
    ASSERT_TRUE(f->IsActive());
    // The fade was 600 and one update of 1 has passed, so nearly all of it is left. A fade of 0
    // ends it within the call.
    f->Destroy(0);
    EXPECT_FALSE(f->IsActive());
}

TEST_F(gcEntityMessagesTest, HandlersThatDestroyAgainDuringTheFadeDoNotRepeatTheDestruction)
{
    // A turret and its attached gun, destroyed with a fade; their "destroyed" handlers destroy one of
    // the pair again (with the fade given, or at once).
    enum
    {
        kNobody,
        kItself,
        kTheOther
    };
    const struct
    {
        const char* what;
        int turretHits;
        int gunHits;
        // The fade that the handler passes when it destroys again: equal to the first one,
        // shorter, or 0 for at once.
        int again;
    } cases[] = {
        {"the turret itself", kItself, kNobody, 60},         {"the gun its parent", kNobody, kTheOther, 60},
        {"each the other", kTheOther, kTheOther, 60},        {"each itself", kItself, kItself, 30},
        {"each the other at once", kTheOther, kTheOther, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_heard.clear();
        gcEntity* turret = Entity(Template(0));
        gcEntity* gun = Entity(Template(0));
        gun->AttachToParent(turret, -1, false);
        turret->Activate(true);
        gun->Activate(true);
        gcEntity::UpdateAll(1);
        const auto hit = [](int whom, gcEntity* self, gcEntity* other, int fade) {
            if (whom != kNobody) {
                (whom == kItself ? self : other)->Destroy(fade);
            }
        };
        const EntryRef destroyed = m_system->Get(gcStateMessages::kDestroyed);
        // Captured by copy, because the handler stays with its entity after this round of the loop
        // is over.
        Handler(turret, destroyed, "turret", 0.0f, true, [=] { hit(c.turretHits, turret, gun, c.again); });
        Handler(gun, destroyed, "gun", 0.0f, true, [=] { hit(c.gunHits, gun, turret, c.again); });

        turret->Destroy(60);
        // Destroying the turret reaches the attached gun as well. Each is heard once, parent
        // first, although the handlers have already called Destroy again by now.
        EXPECT_EQ(Who(), (std::vector<std::string>{"turret", "gun"}));
        // Ten updates of 10 make 100, more than the fade of 60. The limit keeps a fade that does
        // not end from hanging the test.
        for (int frame = 0; frame < 10 && gcEntity::s_nActiveEntities > 0; ++frame) {
            gcEntity::UpdateAll(10);
        }
        EXPECT_FALSE(turret->IsActive());
        EXPECT_FALSE(gun->IsActive());
        EXPECT_EQ(gun->GetParent(), nullptr);
        EXPECT_EQ(gcEntity::s_nActiveEntities, 0) << "both faded out and left the table";
        EXPECT_EQ(m_heard.size(), 2u);
    }
}

TEST_F(gcEntityMessagesTest, PostedMessagesArriveInTheNextFramesDrain)
{
    gcEntity* e = Entity(Template(1));
    gcEntity* other = Entity(Template(1));
    Post(e, Msg(1), 1.0f);
    Post(other, Msg(2), 2.0f);
    EXPECT_EQ(gcEntity::s_nMsgQueue, 2);
    EXPECT_TRUE(m_heard.empty()) << "nothing before the drain";

    gcEntity::ProcessQueuedMessages();
    ASSERT_EQ(m_heard.size(), 2u);
    // The drain puts the receiver into the first object slot; Post's caller left it empty.
    EXPECT_EQ(m_heard[0].params.pObject[0], e);
    EXPECT_EQ(m_heard[0].message, Msg(1));
    EXPECT_EQ(m_heard[0].data.fArg[0], 1.0f);
    EXPECT_EQ(m_heard[1].params.pObject[0], other);
    EXPECT_EQ(m_heard[1].message, Msg(2));
    EXPECT_EQ(gcEntity::s_nMsgQueue, 0);
    m_heard.clear();
    gcEntity::ProcessQueuedMessages();
    EXPECT_TRUE(m_heard.empty()) << "each message once";

    // A handler that posts while the drain delivers: its message waits for the next drain.
    auto* handler = new (&m_pool) gcMessageHandler(e);
    handler->message = Msg(4);
    handler->nKind = gcMessageHandler::kRunEvent;
    auto* event = new (&m_pool) gcEvent(handler);
    // Unlike the events made by Handler, this one leaves bHandled alone. Machine A stays silent
    // all the same, so the flag counts as handled unless a handler clears it.
    event->GetStatements().Append(new (&m_pool) tRun(event, [this, e] {
        Hear("repost");
        Post(e, Msg(6), 6.0f);
        return 0.0f;
    }));
    handler->pEvent.Store(event);
    ASSERT_TRUE(e->GetMessageHandlers().SetSize(1));
    e->GetMessageHandlers()[0] = handler;
    gcEventParams params;
    gcEventStackData data;
    // Posted with handlers first, which the fixture's Post does not offer. The message sent from
    // within the handler goes out without them and so reaches machine A in the second drain.
    e->Post(true, gcEntity::kStateMachineFirst, Msg(4), params, data);
    gcEntity::ProcessQueuedMessages();
    EXPECT_EQ(Who(), (std::vector<std::string>{"repost"}));
    m_heard.clear();
    gcEntity::ProcessQueuedMessages();
    ASSERT_EQ(Who(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(m_heard[0].message, Msg(6));
    EXPECT_EQ(m_heard[0].data.fArg[0], 6.0f);
}

TEST_F(gcEntityMessagesTest, QueuedParametersArriveQuantisedAndCut)
{
    gcEntity* e = Entity(Template(1));
    gcEntity* object = Entity(Template(0));
    gcEventParams params;
    params.pObject[1] = object;
    params.pObject[2] = m_machines[1]->pDefaultHandlers[0]; // not a managed object: none arrives
    params.pObject[3] = m_machines[0];
    mOCS frame;
    // Angles travel in quarter degrees: 30.1 x 4 = 120.4 becomes 120, that is 30.0, and 91.9 x 4 =
    // 367.6 becomes 368, that is 92.0.
    frame.SetHPR(30.1f, -12.37f, 91.9f);
    // Positions travel in steps of 1/2048: 1.0003 x 2048 is about 2048.6 and becomes 2049, so
    // about 1.00049 arrives. 3000.5 is a whole number of steps and arrives unchanged.
    frame.origin.Set(1.0003f, -250.12345f, 3000.5f);
    params.pTransform = &frame;
    std::u16string text(200, u'x');
    for (int i = 0; i < 200; ++i) {
        // Character 7 is 'H' (0x48) plus 0x4000, so a text narrowed to bytes on the way would come
        // out different.
        text[i] = static_cast<char16_t>(u'A' + i % 26 + (i == 7 ? 0x4000 : 0));
    }
    params.pText = text.data();
    gcEventStackData data;
    // 0 and 1 have short codes of their own in the stream; the other numbers travel as their raw
    // 32 bits. The very large and very small ones would show any rounding.
    const float numbers[8] = {0.0f, 1.0f, -2.5f, 1e30f, 1e-30f, 3.14159f, 0.5f, -1.0f};
    std::memcpy(data.fArg, numbers, sizeof(numbers));
    data.enumParams[0] = Msg(7);
    data.enumParams[1] = m_system->Get(44);
    e->Post(true, gcEntity::kStateMachinesSecondThenFirst, Msg(1), params, data);

    // A post without a frame or text.
    e->Post(false, gcEntity::kStateMachineFirst, Msg(2), gcEventParams(), gcEventStackData());

    gcEntity::ProcessQueuedMessages();
    ASSERT_EQ(Who(), (std::vector<std::string>{"B", "A", "A"}));
    const tHeard& h = m_heard[0];
    EXPECT_EQ(h.params.pObject[0], e);
    EXPECT_EQ(h.params.pObject[1], object);
    EXPECT_EQ(h.params.pObject[2], nullptr);
    EXPECT_EQ(h.params.pObject[3], m_machines[0]);
    ASSERT_TRUE(h.hasFrame);
    for (int axis = 0; axis < 3; ++axis) {
        const float sent = frame.origin[axis];
        EXPECT_EQ(h.frame.origin[axis], std::round(sent * 2048.0f) / 2048.0f) << axis;
    }
    float hpr[3];
    h.frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
    float sentHpr[3];
    frame.GetHPR(&sentHpr[0], &sentHpr[1], &sentHpr[2]);
    for (int i = 0; i < 3; ++i) {
        // Compared with a tolerance because the receiver's angles are taken back from a rebuilt
        // matrix. 1e-3 is far below the step of 0.25, so a wrong step is still caught.
        EXPECT_NEAR(hpr[i], std::round(sentHpr[i] * 4.0f) / 4.0f, 1e-3f) << i;
    }
    ASSERT_TRUE(h.hasText);
    // Of the 200 characters sent, 127 arrive.
    EXPECT_EQ(h.text, text.substr(0, 127));
    for (int i = 0; i < 8; ++i) {
        // Compares bits, not values, since numbers are to arrive exactly as they were sent.
        EXPECT_EQ(std::memcmp(&h.data.fArg[i], &numbers[i], sizeof(float)), 0) << i;
    }
    EXPECT_EQ(h.data.enumParams[0], Msg(7));
    EXPECT_EQ(h.data.enumParams[1], m_system->Get(44));

    EXPECT_FALSE(m_heard[2].hasFrame);
    ASSERT_TRUE(m_heard[2].hasText) << "the drain's own buffer, empty";
    EXPECT_TRUE(m_heard[2].text.empty());
}

TEST_F(gcEntityMessagesTest, RecordsWhoseEntityOrEntryIsGoneAreSkipped)
{
    gcEntity* e = Entity(Template(1));
    gcEntity* gone = Entity(Template(1));
    Post(gone, Msg(1), 1.0f);
    Post(e, Msg(2), 2.0f);
    Post(e, Msg(6), 3.0f);
    Post(e, Msg(3), 4.0f);
    // Taken out of the fixture's list before the deletion, so that the teardown does not meet the
    // freed entity.
    std::erase(m_entities, gone);
    delete gone;
    m_messages->nCount = 5; // entry 6 no longer exists
    gcEntity::ProcessQueuedMessages();
    // The records carry 1 to 4 in fArg[0]. The first has lost its entity and the third its entry,
    // yet 2 and 4 arrive, so a skipped record is still read to its end.
    ASSERT_EQ(m_heard.size(), 2u);
    EXPECT_EQ(m_heard[0].data.fArg[0], 2.0f);
    EXPECT_EQ(m_heard[1].data.fArg[0], 4.0f);
    m_messages->nCount = 8;
}

TEST_F(gcEntityMessagesTest, AFullHalfDropsTheMessageAndTakesPostsAgainOnceItIsCurrentAgain)
{
    gcEntity* e = Entity(Template(1));
    // 100 characters take 1600 bits, so a half of 8192 bytes (65536 bits) holds at most 40 such
    // records and fills up well before the loop's 100 rounds.
    std::u16string text(100, u'w');
    gcEventParams params;
    params.pText = text.data();
    gcEventStackData data;
    int accepted = 0;
    int position = 0;
    for (int i = 0; i < 100; ++i) {
        // Starts at 2 because 0 and 1 have shorter codes. This way every record has the same
        // length.
        data.fArg[0] = static_cast<float>(i + 2);
        e->Post(false, gcEntity::kStateMachineFirst, Msg(1), params, data);
        // An unchanged count is the sign of a dropped post. position keeps the end of the last
        // accepted record, to which the stream must have returned.
        if (gcEntity::s_nMsgQueue == accepted) {
            break;
        }
        accepted = gcEntity::s_nMsgQueue;
        position = gcEntity::s_msgQueueStream1.GetPosition();
    }
    ASSERT_GT(accepted, 1);
    ASSERT_LT(accepted, 100) << "the half filled up";
    EXPECT_EQ(gcEntity::s_msgQueueStream1.GetPosition(), position) << "the dropped record is taken back";
    EXPECT_LE(position, 8192 * 8);
    // A small post into the full half is dropped too.
    Post(e, Msg(2));
    EXPECT_EQ(gcEntity::s_nMsgQueue, accepted);

    gcEntity::ProcessQueuedMessages();
    ASSERT_EQ(static_cast<int>(m_heard.size()), accepted) << "the count matches the records";
    for (int i = 0; i < accepted; ++i) {
        EXPECT_EQ(m_heard[i].data.fArg[0], static_cast<float>(i + 2));
        EXPECT_EQ(m_heard[i].text, text);
    }
    // The other half collects; then the first one is current again and takes posts.
    Post(e, Msg(3));
    gcEntity::ProcessQueuedMessages();
    // Each drain swaps the halves. The first drain made the second half current, and this one
    // leads back to the first.
    EXPECT_EQ(gcEntity::s_pMsgQueue, &gcEntity::s_msgQueueStream1);
    m_heard.clear();
    Post(e, Msg(4), 4.0f);
    EXPECT_EQ(gcEntity::s_nMsgQueue, 1);
    gcEntity::ProcessQueuedMessages();
    ASSERT_EQ(m_heard.size(), 1u);
    EXPECT_EQ(m_heard[0].data.fArg[0], 4.0f);
}

// The record's bits written by hand: least significant bit first, compact codes as the stream
// defines them, each record padded to a byte. Padding bits carry no meaning and are not compared.
class tBitPacker
{
public:
    // The lowest bit goes first: 6 in three bits gives 0, 1, 1. Bits of value above the first n
    // are dropped.
    void Bits(unsigned long long value, int n)
    {
        for (int i = 0; i < n; ++i) {
            m_bits.push_back(static_cast<unsigned char>((value >> i) & 1));
            m_meaningful.push_back(1);
        }
    }
    // A leading 1 marks a value of 0 or 1, held in one more bit; otherwise a 0 precedes all n
    // bits. With n = 16, the value 1 takes 2 bits and 5 takes 17.
    void Compact(unsigned int value, int n)
    {
        if (value <= 1) {
            Bits(1, 1);
            Bits(value, 1);
        } else {
            Bits(0, 1);
            Bits(value, n);
        }
    }
    void Float(float value)
    {
        unsigned int bits;
        std::memcpy(&bits, &value, 4);
        // The second bit is 1 for 1.0 and 0 for 0.0. Negative zero compares equal to zero and
        // takes the zero code; other numbers take 33 bits.
        if (value == 0.0f || value == 1.0f) {
            Bits(1, 1);
            Bits(value == 1.0f ? 1 : 0, 1);
        } else {
            Bits(0, 1);
            Bits(bits, 32);
        }
    }
    void Fixed(float value, int i, int f, bool compact)
    {
        // round(value x 2^f), halves away from zero, exactly.
        const long long n = static_cast<long long>(std::round(std::ldexp(static_cast<double>(value), f)));
        // The short code has the opposite sense to that of Float: its second bit is 1 for zero and
        // 0 for one. The test is made on the rounded number, so an angle of 0.1 with two fraction
        // bits also counts as zero.
        if (compact && (n == 0 || n == (1ll << f))) {
            Bits(1, 1);
            Bits(n == 0 ? 1 : 0, 1);
            return;
        }
        if (compact) {
            Bits(0, 1);
        }
        // The conversion to unsigned wraps, so the low i + f bits are the number in two's
        // complement: -0.25 with two fraction bits is -1, written as all ones. For a position, 14
        // + 11 bits reach from -8192 to just below 8192.
        Bits(static_cast<unsigned long long>(n), i + f);
    }
    void Key(const cObject* object)
    {
        // The two halves of the GUID are folded into one number by exclusive or: 0x79 and 1 give
        // 0x78. A null object gives 0, which takes the two-bit code.
        Compact(object != nullptr ? object->GetGUID().m_high ^ object->GetGUID().m_low : 0u, 32);
    }
    void Pad()
    {
        while (m_bits.size() % 8 != 0) {
            m_bits.push_back(0);
            m_meaningful.push_back(0);
        }
    }
    std::vector<unsigned char> m_bits;
    // Runs parallel to m_bits, entry for entry, with 0 for a padding bit. Bits and Pad add to both
    // together.
    std::vector<unsigned char> m_meaningful;
};

TEST_F(gcEntityMessagesTest, RandomRecordsMatchAnIndependentPacker)
{
    gcEntity* entities[3] = {Entity(Template(1)), Entity(Template(1)), Entity(Template(0))};
    // The last object is a handler, which is not a managed object. The dcast further down turns it
    // into null, so its key is packed as 0.
    cBase* objects[] = {nullptr, entities[0], entities[2], m_machines[0], m_machines[1]->pDefaultHandlers[1]};
    // The fixed seed repeats the same records from run to run. The distributions may differ
    // between standard libraries, so no check relies on particular values.
    std::mt19937 rng(7910);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned int>(n)); };
    auto number = [&]() {
        switch (pick(4)) {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        default:
            return std::uniform_real_distribution<float>(-1e4f, 1e4f)(rng);
        }
    };
    tBitPacker packer;
    int posted = 0;
    while (true) {
        gcEntity* e = entities[pick(3)];
        const bool handlers = pick(2) == 1;
        // One time in three the selector is an arbitrary 32-bit number, negative ones included, as
        // the record has to carry it unchanged even if it names no machine.
        const int which = pick(3) == 0 ? static_cast<int>(rng()) : pick(4);
        const EntryRef message = pick(5) == 0 ? m_system->Get(pick(64)) : Msg(pick(8));
        gcEventParams params;
        for (cBase*& object : params.pObject) {
            object = objects[pick(5)];
        }
        mOCS frame;
        if (pick(2) == 1) {
            std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
            // Stays within the range of -8192 to 8192 that 14 whole bits can hold.
            std::uniform_real_distribution<float> place(-8000.0f, 8000.0f);
            frame.SetHPR(angle(rng), angle(rng) * 0.5f, angle(rng));
            frame.origin.Set(place(rng), pick(4) == 0 ? 0.0f : place(rng), pick(4) == 0 ? 1.0f : place(rng));
            params.pTransform = &frame;
        }
        std::u16string text(static_cast<std::size_t>(pick(3) == 0 ? 0 : pick(140)), u'a');
        for (char16_t& c : text) {
            // Gives 1 to 0xFFFE. A zero would end the text early, and the length packed below
            // would then be wrong.
            c = static_cast<char16_t>(1 + pick(0xFFFE));
        }
        if (pick(4) != 0) {
            params.pText = text.data();
        }
        gcEventStackData data;
        for (float& f : data.fArg) {
            f = number();
        }
        for (EntryRef& entry : data.enumParams) {
            entry = pick(3) == 0 ? EntryRef() : Msg(pick(8));
        }

        const int before = gcEntity::s_nMsgQueue;
        e->Post(handlers, static_cast<gcEntity::gcDesiredStateMachine>(which), message, params, data);
        // The loop ends at the first dropped post, before anything is packed for it, so the packer
        // holds exactly the accepted records.
        if (gcEntity::s_nMsgQueue == before) {
            break;
        }
        ++posted;

        packer.Key(e);
        packer.Bits(handlers ? 1 : 0, 1);
        packer.Compact(static_cast<unsigned int>(which), 32);
        packer.Key(message.Get());
        packer.Compact(message.GetSubHandle().GetWord(), 32);
        for (cBase* object : params.pObject) {
            packer.Key(dcast<cObject*>(object));
        }
        packer.Bits(params.pTransform != nullptr ? 1 : 0, 1);
        if (params.pTransform != nullptr) {
            for (int axis = 0; axis < 3; ++axis) {
                packer.Fixed(frame.origin[axis], 14, 11, false);
            }
            float hpr[3];
            // The angles are read back from the frame rather than taken from the numbers drawn,
            // since the matrix is all that Post gets to see.
            frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
            for (float a : hpr) {
                packer.Fixed(a, 9, 2, true);
            }
        }
        // A missing text and an empty one are both written as length 0. Lengths up to 139 are
        // packed in full, so the cut to 127 characters happens on reading, not on posting.
        const std::size_t length = params.pText != nullptr ? text.size() : 0;
        packer.Compact(static_cast<unsigned int>(length), 16);
        for (std::size_t i = 0; i < length; ++i) {
            packer.Bits(text[i], 16);
        }
        for (float f : data.fArg) {
            packer.Float(f);
        }
        for (const EntryRef& entry : data.enumParams) {
            packer.Key(entry.Get());
            packer.Compact(entry.GetSubHandle().GetWord(), 32);
        }
        // Each record starts on a byte boundary, so the next entity's key begins in a new byte.
        packer.Pad();
    }
    ASSERT_GT(posted, 20);
    // The stream's position counts bits. Equal totals are required first, because the bitwise
    // comparison below runs over the packer's length.
    ASSERT_EQ(static_cast<int>(packer.m_bits.size()), gcEntity::s_msgQueueStream1.GetPosition());
    const unsigned char* bytes = gcEntity::s_msgQueueStream1.GetBuffer();
    int mismatches = 0;
    // One shifted field makes nearly everything behind it differ, so five reported bits are
    // enough.
    for (std::size_t i = 0; i < packer.m_bits.size() && mismatches < 5; ++i) {
        const int bit = (bytes[i / 8] >> (i % 8)) & 1;
        if (packer.m_meaningful[i] != 0 && bit != packer.m_bits[i]) {
            ADD_FAILURE() << "bit " << i << " differs";
            ++mismatches;
        }
    }
    // Every record read back is delivered or skipped, and the reader stays in step to the end.
    gcEntity::ProcessQueuedMessages();
    EXPECT_FALSE(m_heard.empty());
}

TEST_F(gcEntityMessagesTest, APrimaryChangeDuringTheFramesUpdateWaitsForTheNextUpdate)
{
    gcEntity* e = Entity(Template(3));
    e->Activate(true);
    ASSERT_EQ(e->GetPrimaryControllerIndex(), 0);
    // Drops what was logged while the entity was made and activated.
    s_log.clear();
    // Outside the frame's update the change is made at once.
    e->SetPrimaryController(1, true);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 1);
    EXPECT_EQ(s_log, (std::vector<std::string>{"D0", "S1"}));

    // The primary controller asks for controller 2 from its update: recorded only, then applied
    // by the entity's next update before its controllers run.
    tMsgController::s_onUpdate = [](tMsgController* c) {
        // Asks for the change at once, but during the frame's update the request is only recorded.
        c->GetEntity()->SetPrimaryController(2, true);
        tMsgController::s_onUpdate = nullptr;
    };
    s_log.clear();
    gcEntity::UpdateAll(10);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 1);
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    // No "D1" or "S2" here: the controller that asked finished its update as the primary one.
    EXPECT_EQ(s_log, (std::vector<std::string>{"U1"}));
    s_log.clear();
    gcEntity::UpdateAll(10);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 2);
    EXPECT_EQ(s_log, (std::vector<std::string>{"D1", "S2", "U2"}));
    e->Activate(false);
    gcEntity::RemoveAllInactive();
}

TEST_F(gcEntityMessagesTest, PendingPrimaryChangesCancelAndWait)
{
    gcEntityTemplate* t = Template(3);
    gcEntity* e = Entity(t);
    ASSERT_EQ(e->GetPrimaryControllerIndex(), 0);
    s_log.clear();
    // Not now: recorded; the current index cancels it.
    e->SetPrimaryController(2, false);
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    e->SetPrimaryController(0, false);
    EXPECT_EQ(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    // With the request called off there is nothing to apply, and controller 0 is not deselected
    // and selected again.
    e->ApplyPrimaryControllerChange();
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 0);

    // Indices outside the list stay pending, however large.
    for (int index : {3, 200, 100000}) {
        e->SetPrimaryController(index, true);
        EXPECT_EQ(e->GetPrimaryControllerIndex(), 0) << index;
        EXPECT_NE(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u) << index;
    }
    // -1: no primary controller at all.
    e->SetPrimaryController(-1, true);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), -1);
    EXPECT_EQ(e->GetPrimaryController(), nullptr);
    // One entry for all the requests so far: the indices outside the list did not deselect
    // controller 0, and -1 did.
    EXPECT_EQ(s_log, (std::vector<std::string>{"D0"}));

    // A controller delivering a message keeps its place; the change waits for the next update.
    e->SetPrimaryController(0, true);
    s_log.clear();
    // Raising the depth by hand stands in for a send in progress. The second machine's depth is
    // used, so looking at the first machine alone would not be enough to hold the change back.
    e->GetController(0)->m_stateInfos[1].nSendDepth = 1;
    e->SetPrimaryController(1, true);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 0);
    e->GetController(0)->m_stateInfos[1].nSendDepth = 0;
    e->ApplyPrimaryControllerChange();
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 1);

    // A controller that asks for another while it is deselected: the loop applies that one.
    tMsgController::s_onDeselected = [](tMsgController* c) {
        tMsgController::s_onDeselected = nullptr;
        c->GetEntity()->SetPrimaryController(0, false);
    };
    s_log.clear();
    e->SetPrimaryController(2, true);
    // The request for 2 was replaced by 0 while 1 was being deselected, so controller 2 is neither
    // selected nor logged.
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(s_log, (std::vector<std::string>{"D1", "S0"}));

    // A controller that calls the change off while it is deselected (asks for itself): it stays
    // primary and hears that it is selected again, instead of leaving the entity without one.
    tMsgController::s_onDeselected = [](tMsgController* c) {
        tMsgController::s_onDeselected = nullptr;
        c->GetEntity()->SetPrimaryController(0, false);
    };
    s_log.clear();
    e->SetPrimaryController(2, true);
    EXPECT_EQ(e->GetPrimaryControllerIndex(), 0);
    EXPECT_EQ(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    EXPECT_EQ(s_log, (std::vector<std::string>{"D0", "S0"}));

    // Controllers that keep asking for each other: the apply ends, the last request still pending.
    tMsgController::s_onSelected = [](tMsgController* c) {
        // 0 asks for 1 and 1 asks for 0, so every selection leaves a new request behind. The apply
        // has to limit its rounds to return at all.
        c->GetEntity()->SetPrimaryController(c->Index() == "0" ? 1 : 0, false);
    };
    e->SetPrimaryController(1, true);
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
    tMsgController::s_onSelected = nullptr;
    // With the hook gone, the request left over can be settled in one more apply.
    e->ApplyPrimaryControllerChange();
    EXPECT_EQ(e->GetFlags() & gcEntity::kFlagPrimaryChangePending, 0u);
}

TEST_F(gcEntityMessagesTest, PartialControllersAreFoundByCategoryTypeAndAfter)
{
    gcEntityTemplate* t = Template(1);
    struct Slot
    {
        EntryRef category;
        bool sub;
    } slots[] = {{Msg(1), false}, {Msg(2), true}, {Msg(1), true}, {m_system->Get(1), false}, {Msg(1), false}};
    ASSERT_TRUE(t->m_partialControllerTemplates.SetSize(5));
    for (int i = 0; i < 5; ++i) {
        auto* p = new (&m_pool) tMsgPartialTemplate(t);
        p->m_category = slots[i].category;
        p->m_bSub = slots[i].sub;
        t->m_partialControllerTemplates[i] = p;
    }
    gcEntity* e = Entity(t);
    ASSERT_EQ(e->GetPartialControllerCount(), 5);
    auto all = [&](const EntryRef& entry, const cType* type) {
        std::vector<int> found;
        gcPartialEntityController* c = nullptr;
        // Each result is passed back in as the place to continue after, until null ends the chain.
        // The limit of 10 stops a search that keeps finding the same controller.
        while ((c = e->GetPartialController(entry, c, type, false)) != nullptr && found.size() < 10) {
            for (int i = 0; i < 5; ++i) {
                if (e->GetPartialController(i) == c) {
                    found.push_back(i);
                }
            }
        }
        return found;
    };
    // A category with an enumeration but no entry stands for all entries of that enumeration. It
    // finds slots 0, 1, 2 and 4; slot 3 belongs to the system messages.
    const EntryRef wholeEnumeration{cHandleT<gcEnumeration>(m_messages), cSubHandleT<gcEnumerationEntry>()};
    EXPECT_EQ(all(Msg(1), nullptr), (std::vector<int>{0, 2, 4}));
    // Slot 1 has the type but category 2, while slots 0 and 4 have the category but the base type.
    // That leaves slot 2.
    EXPECT_EQ(all(Msg(1), tMsgPartialSub::Type()), (std::vector<int>{2}));
    EXPECT_EQ(all(wholeEnumeration, nullptr), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(all(Msg(3), nullptr), (std::vector<int>{}));
    EXPECT_EQ(all(EntryRef(), nullptr), (std::vector<int>{}));
    EXPECT_EQ(all(Msg(1), gcEntityController::Type()), (std::vector<int>{}));
}

TEST_F(gcEntityMessagesTest, SoundSlots)
{
    gcEntityTemplate* t = Template(1);
    // The configurations stay null, which still gives the entity two slots, both without a sound.
    ASSERT_TRUE(t->m_soundConfigs.SetSize(2));
    gcEntity* e = Entity(t);
    ASSERT_EQ(e->GetSoundCount(), 2);
    auto* loop = Loaded(new (&m_pool) tSoundData(nullptr), cGUID(0x79D, 1));
    loop->m_bLoop = true;
    auto* once = Loaded(new (&m_pool) tSoundData(nullptr), cGUID(0x79D, 2));
    const cHandleT<eSoundData> hLoop(loop);
    const cHandleT<eSoundData> hOnce(once);
    eSound* slot = e->GetSound(1);

    // Refused: slots outside the list and controller speakers past the fourth.
    for (int bad : {-1, 2}) {
        e->PlaySound(bad, hOnce, 0.5f, 2.0f, 0, false, -1);
    }
    // With the controller flag set, the last argument must name a speaker. 4 is one past the
    // fourth and -1 names none, so neither call touches the slot.
    e->PlaySound(1, hOnce, 0.5f, 2.0f, 0, true, 4);
    e->PlaySound(1, hOnce, 0.5f, 2.0f, 0, true, -1);
    EXPECT_EQ(slot->m_soundData.Get(), nullptr);
    EXPECT_EQ(e->GetSound(0)->m_soundData.Get(), nullptr);

    // Not running yet: set up, off until the first update.
    e->PlaySound(1, hLoop, 0.5f, 2.0f, 30, true, 3);
    EXPECT_EQ(slot->m_soundData.Get(), loop);
    EXPECT_FALSE(slot->IsOn());
    EXPECT_EQ(slot->m_fVolumeFactor, 0.5f);
    EXPECT_EQ(slot->m_fFrequencyRatio, 2.0f);
    EXPECT_EQ(static_cast<int>(slot->m_startDelay), 30);
    EXPECT_EQ(slot->m_nRemote, 3);

    e->Activate(true);
    gcEntity::UpdateAll(10);
    ASSERT_NE(e->GetFlags() & gcEntity::kFlagRunning, 0u);
    // Marks set by hand: a restart would put the time back to 0 and the volume to 1, so unchanged
    // values prove that the loop simply went on.
    slot->m_playTime = 77;
    slot->m_fVolume = 0.25f;
    // The same loop again: not restarted, only switched on.
    slot->SetSoundFlagsOnOff(0, eSound::kFlagOn);
    e->PlaySound(1, hLoop, 0.9f, 1.0f, 0, false, -1);
    EXPECT_TRUE(slot->IsOn());
    EXPECT_EQ(static_cast<int>(slot->m_playTime), 77);
    EXPECT_EQ(slot->m_fVolume, 0.25f);
    // The 0.9 of the repeated call is ignored along with its other settings; 0.5 is from the first
    // play.
    EXPECT_EQ(slot->m_fVolumeFactor, 0.5f);

    // Another sound restarts the slot from its beginning, on at once for a running entity.
    e->PlaySound(1, hOnce, 0.9f, 1.5f, 0, false, -1);
    EXPECT_EQ(slot->m_soundData.Get(), once);
    EXPECT_TRUE(slot->IsOn());
    EXPECT_EQ(static_cast<int>(slot->m_playTime), 0);
    EXPECT_EQ(slot->m_fVolume, 1.0f);
    EXPECT_EQ(slot->m_fVolumeFactor, 0.9f);
    EXPECT_EQ(slot->m_nRemote, -1);

    // A start delay runs out in the entity's own updates (not in the one that switched the emitter on):
    // until then the emitter starts nothing and its sound time stands still.
    e->PlaySound(1, hLoop, 1.0f, 1.0f, 25, false, -1);
    // The first update of 10 switches the emitter on and leaves the delay at 25; the next two
    // bring it to 15 and 5. The fourth spends 5 on the rest of the delay and the other 5 on the
    // sound, so the play time is 5.
    for (int expected : {25, 15, 5, 0}) {
        gcEntity::UpdateAll(10);
        EXPECT_EQ(static_cast<int>(slot->m_startDelay), expected);
        EXPECT_EQ(static_cast<int>(slot->m_playTime), expected == 0 ? 5 : 0);
    }

    // An inactive entity's slot is left as it is; an active one's is cleared.
    e->Activate(false);
    e->StopSound(1);
    EXPECT_EQ(slot->m_soundData.Get(), loop);
    e->Activate(true);
    e->StopSound(1);
    // A slot outside the list is ignored.
    e->StopSound(5);
    EXPECT_EQ(slot->m_soundData.Get(), nullptr);
    EXPECT_FALSE(slot->IsOn());
    EXPECT_EQ(slot->m_fVolumeFactor, 1.0f);
    EXPECT_EQ(slot->m_fFrequencyRatio, 1.0f);
    EXPECT_EQ(static_cast<int>(slot->m_startDelay), 0);
    EXPECT_EQ(slot->m_nRemote, -1);
    e->Activate(false);
    gcEntity::RemoveAllInactive();
}

TEST_F(gcEntityMessagesTest, ResetAfterADelayedPlayStartsTheTemplatesSoundAtOnce)
{
    gcEntityTemplate* t = Template(1);
    auto* own = Loaded(new (&m_pool) tSoundData(nullptr), cGUID(0x79D, 3));
    auto* played = Loaded(new (&m_pool) tSoundData(nullptr), cGUID(0x79D, 4));
    ASSERT_TRUE(t->m_soundConfigs.SetSize(1));
    auto* config = new (&m_pool) gcEntitySoundConfig(t);
    config->m_sound = cHandleT<eSoundData>(own);
    t->m_soundConfigs[0] = config;
    gcEntity* e = Entity(t);
    eSound* slot = e->GetSound(0);
    ASSERT_NE(slot, nullptr);

    e->Activate(true);
    gcEntity::UpdateAll(10);
    // A long delay, still running when the entity is reset.
    e->PlaySound(0, cHandleT<eSoundData>(played), 1.0f, 1.0f, 6000, false, -1);
    gcEntity::UpdateAll(10);
    gcEntity::UpdateAll(10);
    ASSERT_GT(static_cast<int>(slot->m_startDelay), 0);
    // Switched off by hand, so that the sound found on after the reset was switched on anew.
    slot->SetSoundFlagsOnOff(0, eSound::kFlagOn);

    e->Reset(&m_pool, false);
    EXPECT_EQ(slot->m_soundData.Get(), own);
    EXPECT_EQ(static_cast<int>(slot->m_startDelay), 0);
    EXPECT_EQ(static_cast<int>(slot->m_playTime), 0);
    // The template's sound starts with the first update and runs from the next one on: no wait.
    e->Activate(true);
    gcEntity::UpdateAll(10);
    EXPECT_TRUE(slot->IsOn());
    gcEntity::UpdateAll(10);
    // 10 after two updates of 10, because the first one starts the emitter without moving its
    // time. A delay left from the earlier play would have held this at 0.
    EXPECT_EQ(static_cast<int>(slot->m_playTime), 10);
    e->Activate(false);
    gcEntity::RemoveAllInactive();
}

} // namespace

TEST_F(gcEntityMessagesTest, HandlersThatSendOnAndOnStopAtTheNestingCapAndTheOutermostSendStillChangesTheState)
{
    // A machine of two states whose default handler for message 1, on its first run, asks for the
    // second state and, on every run, sends message 1 on: to the entity it runs for, or to the other
    // one of a pair. An entity's own message handler does the same when asked first.
    auto* machine = Loaded(new (&m_pool) gcStateMachine(nullptr), cGUID(0x79, 0x20));
    ASSERT_TRUE(machine->pStates.SetSize(2));
    for (int i = 0; i < 2; ++i) {
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, machine));
        state->nId = 0x10000 + static_cast<unsigned int>(i);
        machine->pStates[i] = state;
    }
    machine->BuildVTable();
    const gcStateRef first(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(0x10000));
    const gcStateRef second(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(0x10001));

    int runs = 0;
    gcEntity* a = nullptr;
    gcEntity* b = nullptr;
    const auto onward = [&] {
        ++runs;
        gcEventParams* params = gcEvent::GetCurParams();
        // The change is asked for once, and only when a state machine is running. When the
        // entity's own message handler takes the message there is no state info, so that case asks
        // for no change.
        if (runs == 1 && gcStateInfo::s_pCurStateInfo != nullptr) {
            gcStateInfo::s_pCurStateInfo->ChangeState(second, *params, *gcEvent::GetCurStackData(), -1, false);
        }
        // The receiver is the first object. With a pair this alternates between a and b; with a
        // single entity b equals a, so the message goes back to the same one.
        gcEntity* target = params->pObject[0] == a ? b : a;
        gcEventParams sent;
        const gcEventStackData data;
        target->Send(true, gcEntity::kStateMachineFirst, Msg(1), sent, data);
        return 0.0f;
    };
    ASSERT_TRUE(machine->pDefaultHandlers.SetSize(1));
    auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool, machine));
    handler->hMessage = Msg(1);
    handler->nKind = gcStateHandlerBase::kRunActions;
    auto* event = new (&m_pool) gcEvent(handler);
    // onward refers to locals of this test, so the event may run only while the test does. The
    // machine itself is left to the teardown.
    event->GetStatements().Append(new (&m_pool) tRun(event, onward));
    handler->pActions.Store(event);
    machine->pDefaultHandlers[0] = handler;

    const struct
    {
        const char* what;
        bool pair;
        bool messageHandler;
    } cases[] = {
        {"to itself", false, false},
        {"back and forth between two", true, false},
        {"to itself from its message handler", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runs = 0;
        a = Entity(Template(1));
        b = c.pair ? Entity(Template(1)) : a;
        for (gcEntity* e : {a, b}) {
            gcStateInfo& info = e->GetController(0)->m_stateInfos[0];
            // Replaces the machine A that Entity started, and puts the info straight into the
            // first state without running an entry. For a single entity the loop sets the same
            // values twice.
            info.pMachine = machine;
            info.hCurrentState = first;
        }
        if (c.messageHandler) {
            auto* own = new (&m_pool) gcMessageHandler(a);
            own->message = Msg(1);
            auto* body = new (&m_pool) gcEvent(own);
            body->GetStatements().Append(new (&m_pool) tRun(body, onward));
            own->pEvent.Store(body);
            ASSERT_TRUE(a->GetMessageHandlers().SetSize(1));
            a->GetMessageHandlers()[0] = own;
        }

        EXPECT_EQ(Send(a, true, 0, Msg(1)), 0.0f) << "the outermost send returns";
        // Every run sends once more, so the count equals the cap when the send beyond it runs
        // nothing. Each level then returns in turn and the nesting is back at 0.
        EXPECT_EQ(runs, gcEvent::kMaxNesting);
        EXPECT_EQ(gcEvent::GetNesting(), 0);
        for (gcEntity* e : {a, b}) {
            const gcStateInfo& info = e->GetController(0)->m_stateInfos[0];
            // Each level must take back its own share of the depth. A remainder would look like a
            // send in progress and hold back later changes of the primary controller.
            EXPECT_EQ(info.nSendDepth, 0);
            EXPECT_EQ(info.hPendingState, gcStateRef());
        }
        // The message handler's case is left out because it asked for no change. In the pair, the
        // first run belongs to a, so a is the one whose state has changed.
        if (!c.messageHandler) {
            EXPECT_EQ(a->GetController(0)->m_stateInfos[0].hCurrentState, second)
                << "the change ran when the outermost send ended";
        }
    }
}
