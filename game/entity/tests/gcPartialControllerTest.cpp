// Partial controllers: the template's block, the creation rule, activation and its system
// messages, the state-machine tick and the replication record.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Activation hooks write "on" and "off" here and the machine's handlers write message numbers.
// Sharing one list lets a test check the order of hooks and messages against each other.
std::vector<std::string> s_partialLog;
// Called by the machine's handlers with the system message they heard, after logging it.
std::function<void(int)> s_partialHook;

using tPartialRun = tEntityTestRun;

} // namespace

// A partial controller that logs its activation hooks.
class tLogPartial : public gcPartialEntityController
{
    SNOW_TYPE(tLogPartial)
public:
    explicit tLogPartial(cBase* owner) : gcPartialEntityController(owner) {}
    // Only logs, so an "on" in the log stands for exactly one call of the hook.
    void OnActivated() override { s_partialLog.push_back("on"); }
    void OnDeactivated() override { s_partialLog.push_back("off"); }
};

// A template whose instance type is a plain field. Tests can point it at a class that isn't a
// partial controller and see how creation copes.
class tLogPartialTemplate : public gcPartialEntityControllerTemplate
{
    SNOW_TYPE(tLogPartialTemplate)
public:
    explicit tLogPartialTemplate(cBase* owner) : gcPartialEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return m_pInstance; }
    // By default the template makes the logging controller above.
    const cType* m_pInstance = tLogPartial::Type();
};

SNOW_DEFINE_TYPE(tLogPartial, gcPartialEntityController, 629)
SNOW_DEFINE_TYPE(tLogPartialTemplate, gcPartialEntityControllerTemplate, 630)

namespace {

// Follows the block in the template test and is read back to show where Read left the file.
constexpr uint32_t kMarker = 0x5EA1ED01u;

// Gives each test a machine that logs what it hears, and entities with one logging controller that
// may run it. The messages are looked up in m_system, so the machine is built after SetUpSystem.
class gcPartialControllerTest : public EntityGameTest
{
protected:
    gcPartialControllerTest() : EntityGameTest("PartialControllerTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_partialLog.clear();
        SetUpSystem();
        m_machine = Machine();
    }
    void TearDown() override
    {
        // Hooks in this file capture locals of the test by reference. By now those are gone, so a
        // message heard during teardown must not reach the hook.
        s_partialHook = nullptr;
        TearDownGame();
    }

    // A machine with one initial state whose default handlers log the system messages they hear
    // by number.
    gcStateMachine* Machine()
    {
        auto* machine = Loaded(new (&m_pool) gcStateMachine(nullptr), cGUID(0x7C, 0x10));
        EXPECT_TRUE(machine->pStates.SetSize(1));
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, machine));
        // The initial state below is named by this same id; the two must match for the reference
        // to find the state.
        state->nId = 0x10000;
        machine->pStates[0] = state;
        machine->hInitialState = gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(0x10000));
        // In the log these read 2 for update, 3 for the state timer, 4 for the start message, 10
        // for activated and 11 for deactivated. The array's length must match the 5 used for the
        // handler list and the loop.
        const int heard[] = {gcStateMessages::kUpdate, gcStateMessages::kStateTimer, gcStateMessages::kNoState,
                             gcStateMessages::kActivated, gcStateMessages::kDeactivated};
        EXPECT_TRUE(machine->pDefaultHandlers.SetSize(5));
        for (int i = 0; i < 5; ++i) {
            auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool, machine));
            handler->hMessage = m_system->Get(heard[i]);
            handler->nKind = gcStateHandlerBase::kRunActions;
            auto* event = new (&m_pool) gcEvent(handler);
            // Copied so that the lambda can capture the number by value; it runs long after the
            // loop and the array are gone.
            const int n = heard[i];
            event->GetStatements().Append(new (&m_pool) tPartialRun(event, [n] {
                const gcEventParams* params = gcEvent::GetCurParams();
                // The first object parameter of a system message should be the entity. If it
                // isn't, the entry gets a question mark, such as "10?", and each exact comparison
                // of the log fails.
                const bool entityFirst = params->pObject[0] != nullptr && params->pObject[0]->IsA(gcEntity::Type());
                s_partialLog.push_back(std::to_string(n) + (entityFirst ? "" : "?"));
                // Runs after the entry is logged, so whatever the hook causes appears behind the
                // message that triggered it.
                if (s_partialHook) {
                    s_partialHook(n);
                }
            }));
            handler->pActions.Store(event);
            machine->pDefaultHandlers[i] = handler;
        }
        return machine;
    }

    // A world-added entity with one partial controller of a template that runs m_machine.
    gcEntity* Entity(bool withMachine = true)
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0x7C00000 + ++m_nextGuid, 0));
        EXPECT_TRUE(t->m_partialControllerTemplates.SetSize(1));
        auto* p = new (&m_pool) tLogPartialTemplate(t);
        // Without this the controller's machine pointer stays null, and its record carries no
        // state.
        if (withMachine) {
            p->m_stateMachine = cHandleT<gcStateMachine>(m_machine);
        }
        t->m_partialControllerTemplates[0] = p;
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(0x7D00000 + ++m_nextGuid, 0));
        EXPECT_TRUE(cManager::Add(e));
        e->AddFlags(cObject::kFlagLoaded);
        e->SetTemplate(t);
        e->Reset(&m_pool, false);
        e->AddToWorld(nullptr);
        m_entities.push_back(e);
        return e;
    }

    static gcPartialEntityController* Partial(gcEntity* e) { return e->GetPartialController(0); }

    // Makes e a peer's entity in an active client session.
    static void MakeRemote(gcEntity* e)
    {
        // These flags are static and so apply to all entities, not just this one. A test that goes
        // on with local entities must set s_nFlags back to 0 first.
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_nServerClientId = 1;
        e->SetNetClientId(0);
    }

    gcStateMachine* m_machine = nullptr;
    // Large enough for one controller's record; the test that writes a whole entity brings its own
    // buffer.
    unsigned char m_buffer[256] = {};
};

using Log = std::vector<std::string>;

TEST_F(gcPartialControllerTest, TemplateBlockReadsVersionTwoOnly)
{
    for (uint32_t version : {1u, 2u, 3u}) {
        // The block holds an empty reference and an entry word, which together make the category,
        // and then an empty reference for the machine.
        snowtools::ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        snowtools::WriteRef(w, snowtools::RefData{});
        w.U32(0x10007);
        snowtools::WriteRef(w, snowtools::RefData{});
        w.EndBlock();
        w.U32(kMarker);
        cFile file;
        ASSERT_TRUE(file.Open(Put("partial" + std::to_string(version) + ".bin", w).c_str()));
        tLogPartialTemplate t(nullptr);
        EXPECT_EQ(t.Read(file, &m_pool), version == 2) << version;
        // Zeroed in each pass, so an earlier pass can't supply the marker.
        uint32_t marker = 0;
        file.Read(marker);
        EXPECT_EQ(marker, kMarker) << "the file lies past the block, version " << version;
        file.Close(true);
        if (version == 2) {
            // The reference in front of the word names nothing, and still the word is kept as
            // written.
            EXPECT_EQ(t.m_category.GetSubHandle().GetWord(), 0x10007u) << "the entry word is taken raw";
            EXPECT_EQ(t.m_stateMachine.Get(), nullptr);
        }
    }
}

TEST_F(gcPartialControllerTest, CreateAndResetInstanceFollowsTheTemplate)
{
    gcEntity* e = Entity();
    // The two templates differ in one thing: only the first gets a machine, so m_pMachine's
    // counterpart in the state tells which one a controller was reset from.
    tLogPartialTemplate a(nullptr);
    tLogPartialTemplate b(nullptr);
    a.m_stateMachine = cHandleT<gcStateMachine>(m_machine);
    // A local pointer plays the part of the entity's own entry, so the creation rule is exercised
    // without touching the controller the entity already has.
    gcPartialEntityController* slot = nullptr;

    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, &a, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsA(tLogPartial::Type()));
    EXPECT_EQ(slot->m_pTemplate, &a);
    EXPECT_EQ(slot->GetOwner(), e);
    EXPECT_EQ(slot->m_state.pMachine, m_machine);
    EXPECT_EQ(slot->m_state.hPendingState, m_machine->hInitialState) << "entered at the machine's next handling";
    // A timer of -1 means that none is running.
    EXPECT_EQ(static_cast<int>(slot->m_state.timer), -1);

    // The same template keeps the controller and resets it.
    gcPartialEntityController* first = slot;
    // Switched on first so that the reset has something to undo: activation clears both the
    // inactive flag and the start-due flag, and the reset must set them again.
    slot->Activate(true);
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, &a, &slot);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(slot->m_nFlags, gcPartialEntityController::kFlagInactive | gcPartialEntityController::kFlagStartDue);

    // Another template replaces it; a template naming no partial class leaves the slot empty.
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, &b, &slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_pTemplate, &b);
    EXPECT_EQ(slot->m_state.pMachine, nullptr);
    tLogPartialTemplate wrong(nullptr);
    // An entity type isn't a partial controller type. The slot is occupied at this point, so the
    // null expected below also shows that the previous controller was removed.
    wrong.m_pInstance = gcEntity::Type();
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, &wrong, &slot);
    EXPECT_EQ(slot, nullptr);

    // Fills the slot again, so that the null template is seen emptying an occupied one.
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, &a, &slot);
    ASSERT_NE(slot, nullptr);
    gcPartialEntityControllerTemplate::CreateAndResetInstance(&m_pool, e, nullptr, &slot);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(gcPartialControllerTest, ActivationSendsStartOncePerResetAndActivatedDeactivated)
{
    gcEntity* e = Entity();
    gcPartialEntityController* p = Partial(e);
    ASSERT_NE(p, nullptr);

    p->Activate(false);
    EXPECT_EQ(s_partialLog, Log{}) << "a fresh controller is already inactive";
    p->Activate(true);
    // A second switch-on in a row adds nothing: the log below holds one start and one activated
    // message.
    p->Activate(true);
    EXPECT_EQ(s_partialLog, (Log{"4", "10", "on"})) << "start enters the initial state, then activated";
    EXPECT_TRUE(p->IsActive());
    EXPECT_EQ(p->m_state.hCurrentState, m_machine->hInitialState);

    s_partialLog.clear();
    p->Activate(false);
    p->Activate(true);
    // The order is mirrored: the hook runs before the message on the way off and after it on the
    // way on. There is no second "4", since the start is sent once per reset.
    EXPECT_EQ(s_partialLog, (Log{"off", "11", "10", "on"}));

    // A reset makes the start message due again.
    s_partialLog.clear();
    // The controller is active here, but the reset switches it off silently: the log compared
    // below covers this call too and has neither "off" nor "11".
    p->Reset(&m_pool, true);
    EXPECT_TRUE(p->IsSwitchedOff());
    p->Activate(true);
    EXPECT_EQ(s_partialLog, (Log{"4", "10", "on"}));
}

// The deactivated message is heard with the controller already switched off: a handler that switches it
// off again changes nothing, and one that switches it on again leaves it on.
TEST_F(gcPartialControllerTest, TheDeactivatedMessageHearsTheControllerSwitchedOff)
{
    gcEntity* e = Entity();
    gcPartialEntityController* p = Partial(e);
    ASSERT_NE(p, nullptr);
    // The flag is what the handler passes to Activate while it hears the deactivated message:
    // first a repeated switch-off, then a switch-on.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        p->Activate(true);
        s_partialLog.clear();
        bool done = false;
        s_partialHook = [p, on, &done](int n) {
            if (n == gcStateMessages::kDeactivated && !done) {
                // With on set, this closes the hook before the nested call. With on false it stays
                // open, so a second deactivated message would be handled again and would show in
                // the log.
                done = on;
                EXPECT_FALSE(p->IsActive());
                p->Activate(on);
            }
        };
        p->Activate(false);
        s_partialHook = nullptr;
        // Traced for on: the outer call logs "off" and "11", then the handler's own call logs "10"
        // and "on" before the outer one returns. The start message doesn't come back, as there was
        // no reset.
        EXPECT_EQ(s_partialLog, on ? (Log{"off", "11", "10", "on"}) : (Log{"off", "11"}));
        EXPECT_EQ(p->IsActive(), on);
        // Leaves the controller off, so the switch-on that opens the next pass is a real change.
        p->Activate(false);
    }
}

// A start or activated handler that switches the controller off again leaves it off: the hook that
// drives what the controller works (a look-at entry) is not run after its switch-off.
TEST_F(gcPartialControllerTest, AStartOrActivatedHandlerThatSwitchesItOffLeavesItOff)
{
    for (const int message :
         {static_cast<int>(gcStateMessages::kNoState), static_cast<int>(gcStateMessages::kActivated)}) {
        SCOPED_TRACE(message);
        // A new entity for each message, because the start message goes out only once per reset
        // and the second pass needs it to be due again.
        gcEntity* e = Entity();
        gcPartialEntityController* p = Partial(e);
        ASSERT_NE(p, nullptr);
        s_partialLog.clear();
        s_partialHook = [p, message](int n) {
            if (n == message) {
                p->Activate(false);
            }
        };
        p->Activate(true);
        s_partialHook = nullptr;
        EXPECT_FALSE(p->IsActive());
        // Nothing of the switch-on follows the switch-off: no activated message, no hook.
        const auto off = std::find(s_partialLog.begin(), s_partialLog.end(), "off");
        // Must stop the test on failure: counting from the end of the log would give 0 each time
        // and prove nothing.
        ASSERT_NE(off, s_partialLog.end());
        EXPECT_EQ(std::count(off, s_partialLog.end(), "on"), 0);
        EXPECT_EQ(std::count(off, s_partialLog.end(), "10"), 0);

        // Switched on later, it is heard and hooked once more.
        s_partialLog.clear();
        p->Activate(true);
        // No "4" even when the start handler itself did the switching off: the start counts as
        // used once it was sent.
        EXPECT_EQ(s_partialLog, (Log{"10", "on"}));
    }
}

TEST_F(gcPartialControllerTest, AHandlerThatResetsItsOwnEntityLeavesTheMachineWorking)
{
    gcEntity* e = Entity();
    gcPartialEntityController* p = Partial(e);
    ASSERT_NE(p, nullptr);
    // The activated handler resets the entity, as a reset statement does, in the middle of its send.
    bool reset = false;
    gcStateDefaultHandler* activated = nullptr;
    for (int i = 0; i < m_machine->pDefaultHandlers.GetSize(); ++i) {
        auto* h = static_cast<gcStateDefaultHandler*>(m_machine->pDefaultHandlers[i]);
        // Found by its message rather than by its place in the list, so reordering the handlers in
        // Machine doesn't matter.
        if (h->hMessage == m_system->Get(gcStateMessages::kActivated)) {
            activated = h;
        }
    }
    ASSERT_NE(activated, nullptr);
    gcEvent* event = activated->pActions;
    // Appended behind the logging statement, so "10" is logged before the reset happens.
    event->GetStatements().Append(new (&m_pool) tPartialRun(event, [&] {
        // Limits this to one reset. The statement stays in the machine, and the second switch-on
        // below runs it again.
        if (!reset) {
            reset = true;
            e->Reset(&m_pool, true);
        }
    }));
    p->Activate(true);
    ASSERT_TRUE(reset);
    // The template hasn't changed, so the controller is kept and reset, as in the creation test.
    // That is what lets the test go on using p.
    ASSERT_EQ(Partial(e), p) << "reset in place";
    EXPECT_EQ(p->m_state.nSendDepth, 0) << "the send under way still ended as the outermost one";

    // After the reset the start message enters the initial state again.
    s_partialLog.clear();
    p->Activate(true);
    EXPECT_EQ(s_partialLog, (Log{"4", "10", "on"}));
    EXPECT_EQ(p->m_state.hCurrentState, m_machine->hInitialState);
    // The reset left the initial state pending; entering it must clear the pending reference.
    EXPECT_EQ(p->m_state.hPendingState, gcStateRef());
    EXPECT_EQ(p->m_state.nSendDepth, 0);
}

TEST_F(gcPartialControllerTest, OnAPeerActivationOnlyFlipsTheFlagAndCallsTheHooks)
{
    gcEntity* e = Entity();
    MakeRemote(e);
    ASSERT_FALSE(e->IsLocallyControlled());
    gcPartialEntityController* p = Partial(e);
    p->Activate(true);
    p->Activate(false);
    // The hooks run but no message numbers appear: a controller whose entity is driven elsewhere
    // doesn't send to its machine.
    EXPECT_EQ(s_partialLog, (Log{"on", "off"}));
    EXPECT_TRUE(p->IsSwitchedOff());
    EXPECT_EQ(p->m_nFlags & gcPartialEntityController::kFlagStartDue, 0)
        << "the start was used up, although nobody heard it";
}

TEST_F(gcPartialControllerTest, TheTickSendsTimerThenUpdate)
{
    gcEntity* e = Entity();
    gcPartialEntityController* p = Partial(e);
    p->Activate(true);
    s_partialLog.clear();

    // The timer reaches exactly 0 in this step (10 - 10), which already counts as run out; the
    // timer message precedes the update.
    p->m_state.timer = 10;
    p->Update(10);
    EXPECT_EQ(s_partialLog, (Log{"3", "2"})) << "a timer equal to the step runs out in it";
    s_partialLog.clear();
    // No second "3": a timer that ran out doesn't fire again on the following step.
    p->Update(10);
    EXPECT_EQ(s_partialLog, (Log{"2"}));

    // The entity's update ticks only active controllers.
    s_partialLog.clear();
    p->Activate(false);
    // Cleared again because the switch-off just logged its own entries.
    s_partialLog.clear();
    // Goes through the entity, since the entity's update is what passes over inactive controllers.
    e->Update(10);
    EXPECT_EQ(s_partialLog, Log{});

    // Unhandled updates with no timer stop the tick; a peer's controller never ticks.
    p->m_state.nFlags |= gcStateInfo::kFlagUpdateUnhandled;
    p->Update(10);
    EXPECT_EQ(s_partialLog, Log{});
    // Drops the flag, so it can't be the reason why the next tick stays quiet.
    p->m_state.nFlags = 0;
    MakeRemote(e);
    p->Update(10);
    EXPECT_EQ(s_partialLog, Log{});

    // Without a machine nothing is heard at all.
    gcNetGame::s_nFlags = 0;
    gcEntity* bare = Entity(false);
    Partial(bare)->Activate(true);
    // The hook logs "on" even without a machine, so the log is emptied before the tick.
    s_partialLog.clear();
    Partial(bare)->Update(10);
    EXPECT_EQ(s_partialLog, Log{});
}

TEST_F(gcPartialControllerTest, ReplicationCarriesTheActivationAndTheStateOnFullUpdates)
{
    gcEntity* from = Entity();
    gcPartialEntityController* source = Partial(from);
    source->Activate(true);
    // A value that no reset produces, so finding it in the receiver means that it came through the
    // record.
    source->m_state.timer = 123;

    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "incremental");
        s_partialLog.clear();
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
        writer.SetNetStream(&out, 0, full, false);
        source->Replicate(&writer);
        ASSERT_FALSE(out.HasOverflowed());

        // Built while the session flags are 0 and made remote only afterwards.
        gcEntity* to = Entity();
        MakeRemote(to);
        gcPartialEntityController* target = Partial(to);
        // Tells the two kinds of update apart: a full one overwrites the 7 with the sender's 123,
        // an incremental one leaves it.
        target->m_state.timer = 7;
        s_partialLog.clear();
        cInStream in(m_buffer, out.GetByteSize());
        gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
        reader.SetNetStream(&in, 0, full, false);
        target->Replicate(&reader);
        EXPECT_TRUE(target->IsActive());
        EXPECT_EQ(target->m_nFlags & gcPartialEntityController::kFlagStartDue, 0) << "as the sender had it";
        // Only the hook ran. A "4" or "10" here would mean that the receiver replayed the sender's
        // messages.
        EXPECT_EQ(s_partialLog, Log{"on"}) << "activated silently";
        EXPECT_EQ(static_cast<int>(target->m_state.timer), full ? 123 : 7);
        if (full) {
            EXPECT_EQ(target->m_state.hCurrentState, m_machine->hInitialState);
        }
        // Leaves the client session, so the next pass and the part after the loop start with local
        // entities again.
        gcNetGame::s_nFlags = 0;
    }

    // A sender whose start is still due passes that on; a dry run applies nothing.
    gcEntity* fresh = Entity();
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetNetStream(&out, 0, true, false);
    Partial(fresh)->Replicate(&writer);
    gcEntity* to = Entity();
    gcPartialEntityController* target = Partial(to);
    // With both flags clear the target looks active and started, the opposite of what the record
    // says, so either flag being applied would be noticed.
    target->m_nFlags = 0;
    cInStream dry(m_buffer, out.GetByteSize());
    gcReplicationVisitor checker(gcReplicationVisitor::kModeUpdateRead);
    checker.SetNetStream(&dry, 0, true, false);
    checker.m_bDryRun = true;
    target->Replicate(&checker);
    EXPECT_EQ(target->m_nFlags, 0);
    // A second stream over the same bytes, which starts at the first bit whatever the dry run
    // consumed.
    cInStream in(m_buffer, out.GetByteSize());
    gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
    reader.SetNetStream(&in, 0, true, false);
    s_partialLog.clear();
    target->Replicate(&reader);
    EXPECT_EQ(target->m_nFlags, gcPartialEntityController::kFlagInactive | gcPartialEntityController::kFlagStartDue);
    EXPECT_EQ(s_partialLog, Log{"off"}) << "switched off; a machine that never started hears nothing";
}

TEST_F(gcPartialControllerTest, WithoutAMachineTheRecordIsTheTwoBits)
{
    gcEntity* e = Entity(false);
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    // A full update, the kind that carries machine state when there is a machine, so the three
    // bits below are all there is even then.
    writer.SetNetStream(&out, 0, true, false);
    Partial(e)->Replicate(&writer);
    // A derived controller's part follows these bits, so the offsets and bit counts in the body
    // controller's tests start from this 3.
    EXPECT_EQ(out.GetPosition(), 3) << "the presence bit and the two activation bits";
}

TEST_F(gcPartialControllerTest, EntitiesCarryTheirPartialControllersInTheirState)
{
    gcEntity* from = Entity();
    gcEntity* to = Entity();
    Partial(from)->Activate(true);
    // A whole entity is written here, so the buffer is four times the size of the one used for a
    // single controller's record.
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    // Constructed on the stream itself, with no update mode, network stream or update kind: this
    // writes the entity's state, and the visitor below loads it the same way.
    gcReplicationVisitor save(&out);
    from->Replicate(&save);
    ASSERT_FALSE(out.HasOverflowed());
    cInStream in(buffer, out.GetByteSize());
    gcReplicationVisitor load(&in);
    to->Replicate(&load);
    // Checked first: a refused load would make the flags below say nothing about the record.
    EXPECT_FALSE(load.m_bRefused);
    EXPECT_TRUE(Partial(to)->IsActive());
    // Start-due travels too. The loaded controller counts as already started, so a later switch-on
    // wouldn't send the start again.
    EXPECT_EQ(Partial(to)->m_nFlags & gcPartialEntityController::kFlagStartDue, 0);
}

} // namespace
