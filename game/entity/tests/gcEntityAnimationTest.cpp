// Animation configurations and their events: the records read from data and copied, the entity's
// transition step, its frame events and the template's rumble.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "core/tests/DataFileFixture.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eModelAnimationState.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/core/gcGame.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/ui/managers/gcViewport.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AnimationConfigWriter.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Shared by the log statements and the tests: tags land here in the order the statements run, so
// comparing the whole vector checks the order of events as well as which ones ran. SetUp empties
// it, and tests empty it again between steps.
std::vector<std::string> s_animLog;
// The first object of the event parameters in force when a log statement or slot expression last
// ran, or null if there were none. Tests compare it with the entity to show that scripts run in a
// frame naming it.
cBase* s_pLastInitiator = nullptr;

} // namespace

// A statement that logs its tag (and the run's initiator) and runs a hook.
class tAnimStatement : public gcAction
{
    SNOW_TYPE(tAnimStatement)
public:
    explicit tAnimStatement(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase* source) override
    {
        // The cast is unchecked, so the source must be a tAnimStatement. The hook is copied along
        // with the tag, so a copied statement acts like its source.
        const auto* other = static_cast<const tAnimStatement*>(source);
        m_tag = other->m_tag;
        m_hook = other->m_hook;
    }
    float Evaluate() const override
    {
        // Logged before the hook runs, so a statement that asks for another configuration appears
        // ahead of whatever that request causes.
        s_animLog.push_back(m_tag);
        const gcEventParams* params = gcEvent::GetCurParams();
        s_pLastInitiator = params != nullptr ? params->pObject[0] : nullptr;
        if (m_hook) {
            m_hook();
        }
        return 0.0f;
    }
    std::string m_tag;
    std::function<void()> m_hook;
};

// A sound slot expression of a fixed value.
class tSlotValue : public gcValue
{
    SNOW_TYPE(tSlotValue)
public:
    explicit tSlotValue(cBase* owner) : gcValue(owner) {}
    // The value has to travel with the copy: the deep copy test reads 3.0 back from an expression
    // that was made by copying.
    void AssignCopy(const cBase* source) override { m_value = static_cast<const tSlotValue*>(source)->m_value; }
    float Evaluate() const override
    {
        // Noting the initiator here lets a test see that the expression was evaluated, even when
        // its value leads to no sound.
        const gcEventParams* params = gcEvent::GetCurParams();
        s_pLastInitiator = params != nullptr ? params->pObject[0] : nullptr;
        return m_value;
    }
    float m_value = 0.0f;
};

// A controller whose move does nothing but hand the frame's time to HandleNextAnimation, which
// gives the entity a primary controller without movement of its own.
class tAnimController : public gcEntityController
{
    SNOW_TYPE(tAnimController)
public:
    explicit tAnimController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override { HandleNextAnimation(dt); }
};

// Sound data with no content. The tests tell sounds apart by address, so identity and a registered
// GUID are enough.
class tSoundData : public eSoundData
{
    SNOW_TYPE(tSoundData)
public:
    explicit tSoundData(cBase* owner) : eSoundData(owner) {}
    void AssignCopy(const cBase*) override {}
};

// The template side of tAnimController: GetInstanceType names the controller type that belongs to
// it, and SetUp puts one in the entity template's single controller slot.
class tAnimControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tAnimControllerTemplate)
public:
    explicit tAnimControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tAnimControllerTemplate*>(source)); }
    const cType* GetInstanceType() const override { return tAnimController::Type(); }
};

// The ids 710 to 714 are distinct from one another and from the record ids checked further down
// (176, 177, 377 and 419). A type added here needs a free id too.
SNOW_DEFINE_TYPE(tAnimStatement, gcAction, 710)
SNOW_DEFINE_TYPE(tSlotValue, gcValue, 711)
SNOW_DEFINE_TYPE(tAnimController, gcEntityController, 712)
SNOW_DEFINE_TYPE(tAnimControllerTemplate, gcEntityControllerTemplate, 713)
SNOW_DEFINE_TYPE(tSoundData, eSoundData, 714)

namespace {

using Log = std::vector<std::string>;

// One sound found in an entity's slot after a step. The pointer is not owned; the fixture keeps
// the sound data until TearDown.
struct SoundPlayed
{
    int slot;
    const eSoundData* sound;
};
// Filled by TakeSounds after a step and added to until a test clears it, so a test that runs
// several steps can count across them.
std::vector<SoundPlayed> s_sounds;

// Appends a log statement to the event. The statement is allocated from the pool that holds the
// event, found from the event's address, so the event must lie in a pool, as the records made
// below do. The returned pointer stays in the event's list and is not the caller's to delete.
tAnimStatement* AddStatement(gcEvent& event, const std::string& tag, std::function<void()> hook = {})
{
    auto* statement = new (cMemPool::GetPoolFromPtr(&event)) tAnimStatement(event.GetStatements().GetOwner());
    statement->m_tag = tag;
    statement->m_hook = std::move(hook);
    event.GetStatements().Append(statement);
    return statement;
}

// Builds the smallest world a transition step needs: system messages reached through the game, a
// state machine that logs two of them, a template with a controller and sound slots, and one
// entity. Tests add clips, sounds and configurations through the Make helpers, which record them
// for TearDown, then drive the entity through Step.
class gcEntityAnimationTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        s_animLog.clear();
        s_sounds.clear();
        s_pLastInitiator = nullptr;
        // These are statics that outlive a test, so they are set again here rather than trusted to
        // hold what the previous test left.
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        // The completion cases are worked out from this value: a clip of 100 ticks has its
        // ease-out point at 100 - 80 = 20. Changing it moves their expected results.
        eAnimation::easeOutTime = 80;

        // The system messages, indexed, through the game's reference.
        m_system = new (&m_pool) gcEnumeration(nullptr);
        m_system->SetGUID(cGUID(1, 2));
        ASSERT_TRUE(cManager::Add(m_system));
        m_system->nFlags = gcEnumeration::kFlagIndexed;
        // Must exceed 15, since the handlers below look up entries 14 and 15.
        m_system->nCount = 20;
        // The fields were filled in by hand, so the object is marked as loaded without a data file
        // behind it. The machine below is treated the same way.
        m_system->AddFlags(cObject::kFlagLoaded);
        m_game = new gcGame(nullptr);
        gcGame::s_pGame = m_game;
        // The enumeration has to be in the game's reference before a step sends a message, and the
        // handlers take their message handles from the same object, so the two match.
        m_game->SetReference(gcGame::kRefSystemMessages, m_system);

        // One machine whose state logs messages 14 and 15.
        m_machine = new (&m_pool) gcStateMachine(nullptr);
        m_machine->SetGUID(cGUID(0x182, 1));
        ASSERT_TRUE(cManager::Add(m_machine));
        m_machine->AddFlags(cObject::kFlagLoaded);
        ASSERT_TRUE(m_machine->pStates.SetSize(1));
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, m_machine));
        // The same id goes into the current state reference of both state infos below; if they
        // differed, the reference would not name this state.
        state->nId = 0x10000;
        m_machine->pStates[0] = state;
        for (int message : {14, 15}) {
            auto* handler = static_cast<gcStateHandler*>(gcStateHandler::New(&m_pool, state));
            handler->hMessage = m_system->Get(message);
            handler->nKind = gcStateHandlerBase::kRunActions;
            auto* actions = new (&m_pool) gcEvent(handler);
            AddStatement(*actions, "msg" + std::to_string(message));
            handler->pActions.Store(actions);
            // Grows the handler array by one for each message, so message 14 is at index 0 and 15
            // at index 1.
            const int n = state->pHandlers.GetSize();
            ASSERT_TRUE(state->pHandlers.SetSize(n + 1));
            state->pHandlers[n] = handler;
        }
        // Both infos point at the same machine and state, so a message sent to the two of them
        // runs the same handler twice. That is why expected logs hold "msg14", "msg14" rather than
        // one entry.
        for (gcStateInfo& info : m_infos) {
            info.pMachine = m_machine;
            info.hCurrentState = gcStateRef(cHandleT<gcStateMachine>(m_machine), cSubHandleT<gcState>(state->nId));
        }

        m_template = new (&m_pool) gcEntityTemplate(nullptr);
        ASSERT_TRUE(cManager::Add(m_template));
        m_template->m_controllerTemplates.SetSize(1);
        // Gives the entity the primary controller whose end time the completion test sets and
        // reads.
        m_template->m_controllerTemplates[0] = new (&m_pool) tAnimControllerTemplate(m_template);
        // Three sound slots, so that an expression can choose one past the first.
        m_template->m_soundConfigs.SetSize(3);
        for (int i = 0; i < 3; ++i) {
            m_template->m_soundConfigs[i] = new (&m_pool) gcEntitySoundConfig(m_template);
        }
        m_entity = MakeEntity();
    }

    // Takes things down users first: entities before their template, configurations before the
    // clips and sounds they name, and the game before the enumeration it refers to. Registered
    // objects are removed from the manager before they are deleted, so that it does not keep a
    // dangling pointer.
    void TearDown() override
    {
        // The test that turns events off does not turn them on again itself; without this line,
        // later tests would log nothing.
        gcEvent::s_nEnableEvents = 1;
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            delete *it;
        }
        for (gcEntityAnimationConfig* config : m_configs) {
            delete config;
        }
        // Holds the clips, the sounds and the enumeration of the set test, all of them registered
        // with the manager when they were made.
        for (cObject* object : m_objects) {
            cManager::Remove(object);
            delete object;
        }
        cManager::Remove(m_template);
        delete m_template;
        cManager::Remove(m_machine);
        delete m_machine;
        gcGame::s_pGame = nullptr;
        delete m_game;
        cManager::Remove(m_system);
        delete m_system;
        gcNetGame::s_nFlags = 0;
        // Rumble adds to what is already there, so a leftover intensity would show up in the next
        // test's numbers.
        for (auto& state : eInputJoystick::s_state) {
            state.m_rumbleIntensity = 0.0f;
        }
        // The players are reached through a static lookup and outlive the test, so their entity
        // handles and controller ids are put back here.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
            gcPlayer::Get(i)->SetControllerId(0);
        }
    }

    // Makes an entity in the world and records it for TearDown. The template has to be set before
    // Reset, which takes the number of sound slots from it; a test that empties the template's
    // sound list calls Reset again to see the change.
    gcEntity* MakeEntity()
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetTemplate(m_template);
        e->Reset(&m_pool, false);
        e->AddToWorld(nullptr);
        m_entities.push_back(e);
        return e;
    }

    // Makes a registered clip that handles can resolve. It stays owned by the fixture.
    eAnimation* MakeClip(int length, bool looping, bool partial = false)
    {
        auto* clip = new (&m_pool) eAnimation(nullptr);
        // The second half counts the objects made so far and the first half differs from that of
        // sounds. A clip made first gets (0x300, 1) and a sound made after it (0x400, 2), so no
        // two collide.
        clip->SetGUID(cGUID(0x300, static_cast<unsigned int>(m_objects.size() + 1)));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(cManager::Add(clip));
        clip->m_nLength = length;
        clip->m_bLooping = looping;
        clip->m_bPartialOnly = partial;
        m_objects.push_back(clip);
        return clip;
    }

    // Like MakeClip, but under its own GUID prefix. Each call gives a distinct object, so a test
    // can tell which sound was picked by comparing pointers.
    eSoundData* MakeSound()
    {
        auto* sound = new (&m_pool) tSoundData(nullptr);
        sound->SetGUID(cGUID(0x400, static_cast<unsigned int>(m_objects.size() + 1)));
        EXPECT_TRUE(cManager::Add(sound));
        m_objects.push_back(sound);
        return sound;
    }

    // A configuration of clip whose four events log "<event>:<name>".
    gcEntityAnimationConfig* MakeConfig(const std::string& name, const eAnimation* clip, int sounds = 1)
    {
        auto* config = new (&m_pool) gcEntityAnimationConfig(nullptr);
        // A null clip is allowed and leaves a handle that resolves to nothing, which is how the
        // unresolved clip test builds its configuration.
        config->m_animation = cHandleT<eAnimation>(clip);
        // The event set belongs to the configuration, so deleting the configuration in TearDown
        // covers it too.
        config->m_pEvents = new (&m_pool) gcAnimationEvents(config);
        AddStatement(config->m_pEvents->m_onStarted, "Started:" + name);
        AddStatement(config->m_pEvents->m_onUpdated, "Updated:" + name);
        AddStatement(config->m_pEvents->m_onCompleted, "Completed:" + name);
        AddStatement(config->m_pEvents->m_onStopped, "Stopped:" + name);
        // A sound is made for every slot, so a random pick never lands on an empty handle.
        config->m_sounds.SetSize(sounds, cHandleT<eSoundData>());
        for (int i = 0; i < sounds; ++i) {
            config->m_sounds[i] = cHandleT<eSoundData>(MakeSound());
        }
        // The fixture owns the configuration from here on. Something that deletes what it holds,
        // such as a set, must be given a copy.
        m_configs.push_back(config);
        return config;
    }

    // A timed event of config at time that logs tag.
    void AddTimed(gcEntityAnimationConfig* config, int time, const std::string& tag)
    {
        // Events are stored in the order they are added, not sorted by time, and the frame event
        // tests rely on that order in the log. A failed assertion here leaves this helper only,
        // and the calling test goes on.
        const int n = config->m_timedEvents.GetSize();
        ASSERT_TRUE(config->m_timedEvents.SetSize(n + 1));
        auto* event = new (&m_pool) gcAnimationEvent(config);
        event->m_time = time;
        AddStatement(event->m_event, tag);
        config->m_timedEvents[n] = event;
    }

    // Builds the model state a step looks at. An end time of -1 means none is set, so the
    // completion point comes from the clip's length and flags.
    static eModelAnimationState State(const eAnimation* clip, int position, int endTime = -1, bool finished = false)
    {
        eModelAnimationState state;
        state.Reset();
        state.m_animation = cHandleT<eAnimation>(clip);
        state.SetTime(position);
        state.SetFinished(finished);
        state.m_endTime = endTime;
        return state;
    }

    // Notes the sounds the step put in the entity's slots, in slot order, and empties the slots again so
    // that the next step's sound shows even when it is the same one.
    void TakeSounds()
    {
        // The slot count is asked for on each call because one test empties the template's slots
        // and resets the entity, after which this loop does nothing.
        for (int slot = 0; slot < m_entity->GetSoundCount(); ++slot) {
            eSound* sound = m_entity->GetSound(slot);
            // A slot may hold no sound object, or one with no data set; neither counts as a sound
            // played.
            if (sound != nullptr && sound->m_soundData.Get() != nullptr) {
                s_sounds.push_back({slot, sound->m_soundData.Get()});
                sound->m_soundData = cHandleT<eSoundData>();
            }
        }
    }

    // Runs one transition step on the entity and collects the sounds it set. Both pointers are
    // references the step may rewrite: on a switch, current becomes the new configuration and the
    // request is used up. The result is 0 when a switch took place, even to the same
    // configuration, and 1 when current was left running.
    int Step(const gcEntityAnimationConfig*& current, const gcEntityAnimationConfig*& next,
             const eModelAnimationState* state, int dt = 10, gcEntityAttackState* attack = nullptr)
    {
        // Two infos are passed, so a message the step sends is logged twice.
        const int result = m_entity->UpdateAnimationState(dt, current, next, state, attack, m_infos, 2);
        TakeSounds();
        return result;
    }

    // Writes a record to a file, reads it into the object and returns what Read returned. Through
    // atEnd it also tells whether the file got to the end of the record, which has to hold for
    // refused records too, or whatever follows them in a file would be read from the wrong place.
    template <class F> bool ReadRecord(cBase& object, F write, bool* atEnd)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        write(w);
        // Taken before EndFile, so it marks where the record's own bytes stop.
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Entities/anim.ent", w).c_str()));
        bool ok = false;
        {
            // The inner scope closes the file's outer block before the position is compared and
            // the file is closed.
            cReadBlock outer(file, 1);
            ok = object.Read(file, &m_pool);
        }
        *atEnd = file.GetCurrentPos() >= end;
        file.Close(true);
        return ok;
    }

    // Declared ahead of the other members and so destroyed after them, since members are destroyed
    // in reverse order. Most of the fixture's objects live in it; 0x400000 bytes is 4 MiB.
    cDynamicMemPool m_pool{"AnimationTest", 0x400000, 0};
    gcEnumeration* m_system = nullptr;
    gcGame* m_game = nullptr;
    gcStateMachine* m_machine = nullptr;
    // Handed to each step as the receivers of its messages; both name the state built in SetUp.
    gcStateInfo m_infos[2];
    gcEntityTemplate* m_template = nullptr;
    gcEntity* m_entity = nullptr;
    std::vector<gcEntity*> m_entities;
    std::vector<gcEntityAnimationConfig*> m_configs;
    // Registered objects other than entities. Its size also numbers the GUIDs of new clips and
    // sounds, so entries must not be taken out during a test.
    std::vector<cObject*> m_objects;
};

// ---- Records ----

TEST_F(gcEntityAnimationTest, RecordsRegisterWithTheirIdsAndNames)
{
    // The ids are part of the data format: in the set test below, the number 176 ahead of an entry
    // tells the reader that a configuration follows. Changing an id would break existing data.
    EXPECT_EQ(gcEntityAnimationConfig::Type()->GetTypeId(), 176u);
    EXPECT_EQ(gcEntityAnimationConfigSet::Type()->GetTypeId(), 177u);
    EXPECT_EQ(gcEntityAnimationConfigSet::Type()->GetParentType(), gcNamedSet::Type());
    EXPECT_EQ(gcAnimationEvents::Type()->GetTypeId(), 419u);
    EXPECT_EQ(gcAnimationEvent::Type()->GetTypeId(), 377u);
    for (const cType* type : {gcEntityAnimationConfig::Type(), gcEntityAnimationConfigSet::Type(),
                              gcAnimationEvents::Type(), gcAnimationEvent::Type()}) {
        // Without a creation function, a reader that has just a type id could not build the
        // object.
        EXPECT_NE(type->GetNewFunc(), nullptr);
    }
    gcAnimationEvents events(nullptr);
    EXPECT_STREQ(events.m_onStarted.GetName(), "OnStarted");
    EXPECT_STREQ(events.m_onUpdated.GetName(), "OnUpdated");
    EXPECT_STREQ(events.m_onCompleted.GetName(), "OnCompleted");
    EXPECT_STREQ(events.m_onStopped.GetName(), "OnStopped");
    gcAnimationEvent timed(nullptr);
    EXPECT_STREQ(timed.m_event.GetName(), "Animation Event");
    EXPECT_EQ(static_cast<int>(timed.m_time), 0);
    gcEntityRumbleConfig rumble(nullptr);
    // These defaults carry weight further down: a refused rumble record must leave them in place,
    // and the adding-up test uses an untouched configuration as a rumble of full strength.
    EXPECT_EQ(rumble.m_fFalloffDistance, 10.0f);
    EXPECT_EQ(rumble.m_fStrength, 1.0f);
    EXPECT_EQ(rumble.m_fShake, 0.0f);
    gcEntitySoundConfig sound(nullptr);
    // Starting at 1 makes the sound record test meaningful, because the 0 in its data can be told
    // apart from a field that was not read.
    EXPECT_EQ(sound.m_nFlags, 1);
}

// A configuration record with two sounds, flags 0x14 and timed events at 5 and -5.
snowtools::AnimationConfigData BaseConfig()
{
    snowtools::AnimationConfigData d;
    d.flags = 0x14;
    d.times = {5, -5};
    return d;
}

// Each case changes one field of a good record. Three things are checked: whether the read
// succeeds, whether the file ends in step, and how much of the object was filled in before a
// failure.
TEST_F(gcEntityAnimationTest, ConfigurationReadsVersion5AndFailsOnDamage)
{
    struct Case
    {
        const char* what;
        snowtools::AnimationConfigData record;
        bool ok;
    };
    snowtools::AnimationConfigData base = BaseConfig();
    snowtools::AnimationConfigData v4 = base;
    v4.version = 4;
    snowtools::AnimationConfigData v6 = base;
    v6.version = 6;
    snowtools::AnimationConfigData noEvents = base;
    noEvents.events = false;
    snowtools::AnimationConfigData anyExpressionVersion = base;
    anyExpressionVersion.expressionVersion = 7;
    snowtools::AnimationConfigData countPastEnd = base;
    // That is 1,073,741,824 sounds, far more than the bytes of the block can hold. The count has
    // to be checked against the block before the array is sized.
    countPastEnd.soundCount = 0x40000000u;
    snowtools::AnimationConfigData badEvents = base;
    badEvents.eventsVersion = 2;
    for (const Case& c :
         {Case{"v5", base, true}, Case{"v4", v4, false}, Case{"v6", v6, false}, Case{"no events", noEvents, true},
          Case{"expression block of any version", anyExpressionVersion, true},
          Case{"sound count past the block", countPastEnd, false},
          // A refused event set costs only itself: the timed events after it are still read.
          Case{"events of another version", badEvents, true}}) {
        SCOPED_TRACE(c.what);
        gcEntityAnimationConfig config(nullptr);
        // A marker that differs from the record's 0x14, so the checks can tell whether the flags
        // were written.
        config.m_nFlags = 0xABCD;
        bool atEnd = false;
        EXPECT_EQ(
            ReadRecord(
                config, [&](snowtools::ChunkFileWriter& w) { snowtools::WriteAnimationConfig(w, c.record); }, &atEnd),
            c.ok);
        EXPECT_TRUE(atEnd) << "the file stays in step";
        // A refused version must leave the object as it was, so the marker is still there and
        // nothing further is worth checking.
        if (c.record.version != 5) {
            EXPECT_EQ(config.m_nFlags, 0xABCDu);
            continue;
        }
        // The two counts differ just in the damaged case, where the announced number no longer
        // matches the sounds written.
        if (c.record.soundCount != static_cast<uint32_t>(c.record.sounds)) {
            EXPECT_EQ(config.m_sounds.GetSize(), 0) << "nothing allocated for a damaged count";
            continue;
        }
        EXPECT_EQ(config.m_sounds.GetSize(), 2);
        EXPECT_EQ(config.m_nFlags, 0x14u);
        if (c.ok) {
            // This covers the refused event set as well: its record is present, so the object
            // exists even though its content was turned down.
            EXPECT_EQ(config.m_pEvents != nullptr, c.record.events);
            ASSERT_EQ(config.m_timedEvents.GetSize(), 2);
            EXPECT_EQ(static_cast<int>(config.m_timedEvents[0]->m_time), 5);
            // Times are signed and kept as read; a negative one is not clamped to 0.
            EXPECT_EQ(static_cast<int>(config.m_timedEvents[1]->m_time), -5);
            // No case yields a slot expression, not even the one whose expression block has
            // version 7, which still reads successfully.
            EXPECT_EQ(config.m_pSoundSlot, nullptr);
        }
    }
}

// A set carries two versions, its own and that of the named set block nested in it, and both must
// be 1. The second half checks how Reset fits the entries to an enumeration.
TEST_F(gcEntityAnimationTest, SetReadsItsBlocksAndFitsTheEnumeration)
{
    struct Case
    {
        uint32_t version;
        uint32_t setVersion;
        bool ok;
    };
    for (const Case c :
         {Case{1, 1, true}, Case{0, 1, false}, Case{2, 1, false}, Case{1, 0, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.setVersion);
        gcEntityAnimationConfigSet set(nullptr);
        bool atEnd = false;
        const bool ok = ReadRecord(
            set,
            [&](snowtools::ChunkFileWriter& w) {
                w.BeginBlock(c.version);
                w.BeginBlock(c.setVersion);
                // A null reference means no enumeration, so the entry count in the data decides
                // the size.
                snowtools::WriteNullReference(w);
                w.EndBlock();
                // Two entries follow, each led by a type id: 176 for a configuration with its
                // record after it, then -1 for an empty slot with no record.
                w.U32(2);
                w.S32(176);
                snowtools::WriteAnimationConfig(w, BaseConfig());
                w.S32(-1);
                w.EndBlock();
            },
            &atEnd);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(atEnd) << "the file stays in step";
        // Without an enumeration the set keeps the size its data gave.
        EXPECT_EQ(set.GetSize(), c.ok ? 2 : 0);
        if (c.ok) {
            EXPECT_NE(set.Get(0), nullptr);
            EXPECT_EQ(set.Get(1), nullptr);
            // Index 2 is one past the end of a set of two; Get answers null there, just as it does
            // for the empty slot 1.
            EXPECT_EQ(set.Get(2), nullptr);
        }
    }

    // With its enumeration the set takes one slot per entry.
    auto* enumeration = new (&m_pool) gcEnumeration(nullptr);
    enumeration->SetGUID(cGUID(0x500, 1));
    ASSERT_TRUE(cManager::Add(enumeration));
    enumeration->nFlags = gcEnumeration::kFlagIndexed;
    enumeration->nCount = 3;
    enumeration->AddFlags(cObject::kFlagLoaded);
    // Hands the enumeration to the fixture, which removes it from the manager and deletes it in
    // TearDown.
    m_objects.push_back(enumeration);
    gcEntityAnimationConfigSet set(nullptr);
    // One slot against an enumeration of three, so Reset has to grow the set to 3 and keep the
    // configuration already in slot 0.
    set.SetSize(1);
    set.m_configs[0] = new (&m_pool) gcEntityAnimationConfig(&set);
    set.hEnumeration = cHandleT<gcEnumeration>(enumeration);
    set.Reset(&m_pool, false);
    EXPECT_EQ(set.GetSize(), 3);
    EXPECT_NE(set.Get(0), nullptr);
}

// Four small record types go through the same check: the good version reads, its neighbours on
// either side are refused, and the file stays in step in all three cases.
TEST_F(gcEntityAnimationTest, SoundRumbleAndEventRecordsReadTheirVersionsOnly)
{
    struct Case
    {
        const char* what;
        // Makes a fresh object for each version tried, so that values from an earlier read cannot
        // hide a field that was skipped.
        std::function<cBase*()> make;
        std::function<void(snowtools::ChunkFileWriter&, uint32_t)> write;
        uint32_t good;
    };
    const Case cases[] = {
        {"sound", [this] { return new (&m_pool) gcEntitySoundConfig(nullptr); },
         [](snowtools::ChunkFileWriter& w, uint32_t v) {
             // The fields are written in the order the reader takes them: reference, node name,
             // start time, then 16-bit flags.
             w.BeginBlock(v);
             snowtools::WriteNullReference(w);
             w.Name("node");
             w.S32(120);
             w.U16(0);
             w.EndBlock();
         },
         2},
        {"rumble", [this] { return new (&m_pool) gcEntityRumbleConfig(nullptr); },
         [](snowtools::ChunkFileWriter& w, uint32_t v) {
             // The five values all differ, so a reader that mixed up two fields would fail the
             // checks below.
             w.BeginBlock(v);
             w.S32(60);
             w.S32(600);
             w.F32(5.0f);
             w.F32(0.5f);
             w.F32(0.25f);
             w.EndBlock();
         },
         1},
        {"events", [this] { return new (&m_pool) gcAnimationEvents(nullptr); },
         [](snowtools::ChunkFileWriter& w, uint32_t v) {
             w.BeginBlock(v);
             snowtools::WriteEmptyEventRecord(w);
             snowtools::WriteEmptyEventRecord(w, 3); // an event's own failure does not fail the set
             snowtools::WriteEmptyEventRecord(w);
             snowtools::WriteEmptyEventRecord(w);
             w.EndBlock();
         },
         1},
        {"timed event", [this] { return new (&m_pool) gcAnimationEvent(nullptr); },
         [](snowtools::ChunkFileWriter& w, uint32_t v) {
             // The nested event has a version its reader refuses, yet the timed event still
             // succeeds and keeps its time of -30.
             w.BeginBlock(v);
             w.S32(-30);
             snowtools::WriteEmptyEventRecord(w, 3);
             w.EndBlock();
         },
         1},
    };
    for (const Case& c : cases) {
        // For the sound record, whose good version is 2, this tries 1, 2 and 3; for the others it
        // tries 0, 1 and 2.
        for (uint32_t v : {c.good - 1, c.good, c.good + 1}) {
            SCOPED_TRACE(testing::Message() << c.what << " v" << v);
            cBase* object = c.make();
            bool atEnd = false;
            EXPECT_EQ(ReadRecord(
                          *object, [&](snowtools::ChunkFileWriter& w) { c.write(w, v); }, &atEnd),
                      v == c.good);
            EXPECT_TRUE(atEnd);
            if (v == c.good) {
                // Picks the field checks by the object's actual type. The event set has no branch,
                // so for it the result and the file position are what is checked.
                if (auto* sound = dcast<gcEntitySoundConfig*>(object)) {
                    EXPECT_STREQ(sound->m_node.Get(), "node");
                    EXPECT_EQ(static_cast<int>(sound->m_startTime), 120);
                    EXPECT_EQ(sound->m_nFlags, 0);
                } else if (auto* rumble = dcast<gcEntityRumbleConfig*>(object)) {
                    EXPECT_EQ(static_cast<int>(rumble->m_start), 60);
                    EXPECT_EQ(static_cast<int>(rumble->m_end), 600);
                    EXPECT_EQ(rumble->m_fFalloffDistance, 5.0f);
                    EXPECT_EQ(rumble->m_fStrength, 0.5f);
                    EXPECT_EQ(rumble->m_fShake, 0.25f);
                } else if (auto* timed = dcast<gcAnimationEvent*>(object)) {
                    EXPECT_EQ(static_cast<int>(timed->m_time), -30);
                }
            }
            delete object;
        }
    }
}

TEST_F(gcEntityAnimationTest, AShortRumbleRecordIsRefusedAndItsHolderReadsOnAtItsEnd)
{
    // A rumble block holding only its start and end, inside a holder with more fields after it.
    snowtools::ChunkFileWriter w;
    // The three floats after start and end are left out. A reader that did not stop at the end of
    // the block would take the first three filler words in their place.
    w.BeginFile();
    w.BeginBlock(1);
    w.S32(60);
    w.S32(600);
    w.EndBlock();
    for (uint32_t i = 0; i < 8; ++i) {
        w.U32(0xC0DE0000u + i);
    }
    w.EndFile();
    cFile file;
    ASSERT_TRUE(file.Open(Put("Entities/rumble.ent", w).c_str()));
    gcEntityRumbleConfig rumble(nullptr);
    unsigned int next = 0;
    {
        cReadBlock outer(file, 1);
        EXPECT_FALSE(rumble.Read(file, &m_pool));
        // Read straight after the refusal. Getting the first filler word shows that the file was
        // moved to the end of the rumble block, neither short of it nor past it.
        EXPECT_TRUE(file.Read(next));
    }
    file.Close(true);
    EXPECT_EQ(next, 0xC0DE0000u);
    // The record did hold a start of 60, so a start of 0 shows that a short record is refused as a
    // whole and leaves no half-read values behind.
    EXPECT_EQ(static_cast<int>(rumble.m_start), 0);
    EXPECT_EQ(rumble.m_fFalloffDistance, 10.0f);
}

// Contrast with the refused events above: an event of the wrong version that ends inside its
// holder costs only itself, while one whose stated end lies beyond the holder makes the holder's
// read fail. In both cases the holder leaves the file at its own end.
TEST_F(gcEntityAnimationTest, AnEventRunningPastItsHoldersBlockFailsTheReadAndLeavesTheFileAtItsEnd)
{
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "timed event" : "events");
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        if (timed) {
            w.S32(-30);
        }
        // A timed event holds one event after its time; the event set holds four in a row.
        for (int i = 0; i < (timed ? 1 : 4); ++i) {
            snowtools::WriteEmptyEventRecord(w);
        }
        w.EndBlock();
        // Counted back from the holder's block, which was closed last, 1 gives the last event
        // inside it.
        const std::size_t event = w.ClosedBlock(1);
        // The marker directly follows the holder. The 64 zero bytes after it leave room for the
        // false end, which falls 32 bytes into them and so still inside the file.
        w.U32(0xC0FFEE);
        w.Zeros(64);
        // The last event: a version its reader refuses and an end inside the bytes after the record.
        w.Runaway(event, static_cast<uint32_t>(w.Position() - 32));
        w.EndFile();
        cFile file;
        ASSERT_TRUE(file.Open(Put("Entities/anim.ent", w).c_str()));
        cBase* object = timed ? static_cast<cBase*>(new (&m_pool) gcAnimationEvent(nullptr))
                              : static_cast<cBase*>(new (&m_pool) gcAnimationEvents(nullptr));
        {
            cReadBlock outer(file, 1);
            EXPECT_FALSE(object->Read(file, &m_pool));
            unsigned int marker = 0;
            // If the holder had followed the event's false end, this would read a zero from the
            // padding instead of the marker.
            EXPECT_TRUE(file.Read(marker));
            EXPECT_EQ(marker, 0xC0FFEEu) << "the record was not left at its end";
        }
        file.Close(true);
        delete object;
    }
}

TEST_F(gcEntityAnimationTest, CopiesAreDeepAndInTheirOwnPool)
{
    // A pool apart from the fixture's, so that an owned part allocated in the source's pool shows
    // up in the address checks below.
    cDynamicMemPool other{"AnimationCopy", 0x40000, 0};
    gcEntityAnimationConfig* source = MakeConfig("A", MakeClip(100, true), 2);
    source->m_nFlags = 0x21;
    source->m_pSoundSlot = new (&m_pool) tSlotValue(source);
    static_cast<tSlotValue*>(source->m_pSoundSlot)->m_value = 3.0f;
    AddTimed(source, 40, "T40");

    auto* copy = new (&other) gcEntityAnimationConfig(nullptr);
    copy->AssignCopy(source);
    // Clips and sounds are shared through handles and not duplicated: the copy resolves to the
    // same objects as its source.
    EXPECT_EQ(copy->m_animation.Get(), source->m_animation.Get());
    EXPECT_EQ(copy->m_nFlags, 0x21u);
    ASSERT_EQ(copy->m_sounds.GetSize(), 2);
    EXPECT_EQ(copy->m_sounds[1].Get(), source->m_sounds[1].Get());
    ASSERT_NE(copy->m_pEvents, nullptr);
    ASSERT_NE(copy->m_pSoundSlot, nullptr);
    ASSERT_EQ(copy->m_timedEvents.GetSize(), 1);
    // Two levels are checked: the records the copy owns, and the statements inside their events. A
    // copy that shared either with its source would have two owners for one object.
    for (const void* p : {static_cast<const void*>(copy->m_pEvents), static_cast<const void*>(copy->m_pSoundSlot),
                          static_cast<const void*>(copy->m_timedEvents[0]),
                          static_cast<const void*>(copy->m_pEvents->m_onStarted.GetStatements().GetHead()),
                          static_cast<const void*>(copy->m_timedEvents[0]->m_event.GetStatements().GetHead())}) {
        EXPECT_EQ(cMemPool::GetPoolFromPtr(p), &other);
    }
    EXPECT_EQ(static_cast<tSlotValue*>(copy->m_pSoundSlot)->m_value, 3.0f);
    EXPECT_EQ(static_cast<int>(copy->m_timedEvents[0]->m_time), 40);
    // The event names have to be there on the copy as well, since they are set by the records that
    // hold the events.
    EXPECT_STREQ(copy->m_timedEvents[0]->m_event.GetName(), "Animation Event");
    EXPECT_STREQ(copy->m_pEvents->m_onStopped.GetName(), "OnStopped");

    // An empty source slot empties the copy's.
    gcEntityAnimationConfig empty(nullptr);
    // Assigning over a filled configuration has to clear what it held, not merely add to it or
    // leave parts the source lacks.
    copy->AssignCopy(&empty);
    EXPECT_EQ(copy->m_pEvents, nullptr);
    EXPECT_EQ(copy->m_pSoundSlot, nullptr);
    EXPECT_EQ(copy->m_timedEvents.GetSize(), 0);
    EXPECT_EQ(copy->m_sounds.GetSize(), 0);
    // Has to come before the end of the test, where the copy's pool is destroyed.
    delete copy;
}

// VisitReferences reports pairs of referrer and object. The checks ask for exact pairs, because a
// clip reported under the wrong referrer would misstate who holds it.
TEST_F(gcEntityAnimationTest, VisitsReachTheClipSoundsAndOwnedRecords)
{
    gcEntityAnimationConfig* config = MakeConfig("A", MakeClip(100, true), 2);
    config->m_pSoundSlot = new (&m_pool) tSlotValue(config);
    AddTimed(config, 10, "T10");
    struct Visit
    {
        cBase* referrer;
        cBase* object;
    };
    std::vector<Visit> visits;
    // The lambda captures nothing so that it can be passed as a plain callback; the vector reaches
    // it through the context pointer.
    auto note = [](cBase* referrer, cBase* object, void* context) {
        static_cast<std::vector<Visit>*>(context)->push_back({referrer, object});
    };
    config->VisitReferences(0, nullptr, note, &visits, 0);
    // Looks for one exact pair anywhere in the list, so the order of the visits is left open.
    auto seen = [&](const cBase* object, const cBase* referrer) {
        for (const Visit& v : visits) {
            if (v.object == object && v.referrer == referrer) {
                return true;
            }
        }
        return false;
    };
    // The object reports itself first hand, with the referrer its caller passed in, here null.
    EXPECT_TRUE(seen(config, nullptr));
    EXPECT_TRUE(seen(config->m_animation.Get(), config));
    EXPECT_TRUE(seen(config->m_sounds[0].Get(), config));
    EXPECT_TRUE(seen(config->m_sounds[1].Get(), config));
    EXPECT_TRUE(seen(config->m_pSoundSlot, config));
    EXPECT_TRUE(seen(config->m_pEvents, config));
    // Events embedded in a record are visited too, and their referrer is the record that holds
    // them, not the configuration above it.
    EXPECT_TRUE(seen(&config->m_pEvents->m_onStopped, config->m_pEvents));
    EXPECT_TRUE(seen(config->m_timedEvents[0], config));
    EXPECT_TRUE(seen(&config->m_timedEvents[0]->m_event, config->m_timedEvents[0]));

    gcEntityAnimationConfigSet set(nullptr);
    // Slot 0 stays null, so this also shows that a visit passes over empty slots.
    set.SetSize(2);
    // A copy, because the fixture already owns the original and the set is the owner of what is in
    // its slots.
    set.m_configs[1] = static_cast<gcEntityAnimationConfig*>(config->Copy(&m_pool, &set));
    visits.clear();
    set.VisitReferences(0, nullptr, note, &visits, 0);
    EXPECT_TRUE(seen(set.m_configs[1], &set));
    EXPECT_TRUE(seen(config->m_animation.Get(), set.m_configs[1]));

    gcEntitySoundConfig sound(nullptr);
    sound.m_sound = config->m_sounds[0];
    visits.clear();
    sound.VisitReferences(0, nullptr, note, &visits, 0);
    EXPECT_TRUE(seen(config->m_sounds[0].Get(), &sound));
}

// ---- Transition step ----

TEST_F(gcEntityAnimationTest, LoopingClipContinuesWithItselfOrSwitchesAtOnce)
{
    eAnimation* loop = MakeClip(100, true);
    gcEntityAnimationConfig* a = MakeConfig("A", loop);
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(50, true));
    // Position 30 is in the middle of the clip, so the switch below shows that a looping clip
    // gives way without waiting for its end.
    const eModelAnimationState state = State(loop, 30);

    const gcEntityAnimationConfig* current = a;
    const gcEntityAnimationConfig* next = a;
    EXPECT_EQ(Step(current, next, &state), 1);
    EXPECT_EQ(current, a);
    EXPECT_EQ(next, a) << "nothing to do: the request stays";
    EXPECT_TRUE(s_animLog.empty());
    EXPECT_TRUE(s_sounds.empty());

    next = b;
    EXPECT_EQ(Step(current, next, &state), 0);
    EXPECT_EQ(current, b);
    EXPECT_EQ(next, nullptr);
    // The old configuration is told it stopped before the new one is told it started.
    EXPECT_EQ(s_animLog, (Log{"Stopped:A", "Started:B"}));
    EXPECT_EQ(s_pLastInitiator, m_entity);
    ASSERT_EQ(s_sounds.size(), 1u);
    // With no slot expression, the sound goes to slot 0.
    EXPECT_EQ(s_sounds[0].slot, 0);
    EXPECT_EQ(s_sounds[0].sound, b->m_sounds[0].Get());

    // Nothing current, nothing next: unchanged.
    current = nullptr;
    next = nullptr;
    EXPECT_EQ(Step(current, next, &state), 1);
}

// The frame reaches from position - dt to position, both ends included. With dt 10, a point at 100
// is met at positions 100 and 110 but not at 99 or 111. With ease-out taken off the point is 20,
// so position 25 meets it in the frame from 15 to 25, and position 31 does not.
TEST_F(gcEntityAnimationTest, CompletionFiresWhenThePointFallsInsideTheFrame)
{
    struct Case
    {
        const char* what;
        int length;
        bool partial;
        // With 0x4 the point is the clip's full length. Without it the ease-out time is subtracted
        // and the result held at 0: 50 - 80 gives 0, which the frame from -5 to 5 meets.
        unsigned int flags;
        int position;
        int dt;
        // When set, it replaces the point worked out from the clip, except for a partial clip.
        // With 60, position 60 completes and position 25 does not, although 20 lies in its frame.
        int endTime;
        bool finished;
        bool completes;
    };
    // Ease-out is 80 ticks: a clip of 100 completes at 20, or at 100 with flag 0x4.
    const Case cases[] = {
        {"point on position", 100, false, 0x4, 100, 10, -1, false, true},
        {"point on position - dt", 100, false, 0x4, 110, 10, -1, false, true},
        {"point past position", 100, false, 0x4, 99, 10, -1, false, false},
        {"point before position - dt", 100, false, 0x4, 111, 10, -1, false, false},
        {"ease-out taken off", 100, false, 0, 25, 10, -1, false, true},
        {"ease-out, frame past it", 100, false, 0, 31, 10, -1, false, false},
        {"ease-out, frame at the end", 100, false, 0, 100, 10, -1, false, false},
        {"clip shorter than the ease-out completes at 0", 50, false, 0, 5, 10, -1, false, true},
        {"shorter clip, frame past 0", 50, false, 0, 11, 10, -1, false, false},
        {"the state's end time", 100, false, 0, 60, 10, 60, false, true},
        {"the state's end time, not the ease-out point", 100, false, 0, 25, 10, 60, false, false},
        {"a partial clip ignores the end time", 100, true, 0, 25, 10, 60, false, true},
        {"finished state", 100, false, 0x4, 100, 10, -1, true, false},
        {"frame shorter than a tick", 100, false, 0x4, 100, 0, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_animLog.clear();
        eAnimation* clip = MakeClip(c.length, false, c.partial);
        gcEntityAnimationConfig* a = MakeConfig("A", clip);
        a->m_nFlags = c.flags;
        const eModelAnimationState state = State(clip, c.position, c.endTime, c.finished);
        const gcEntityAnimationConfig* current = a;
        const gcEntityAnimationConfig* next = nullptr;
        // Nothing is requested, so current stays whether or not the clip completes, and the result
        // is 1 in all cases.
        EXPECT_EQ(Step(current, next, &state, c.dt), 1);
        EXPECT_EQ(current, a);
        EXPECT_EQ(s_animLog, c.completes ? (Log{"Completed:A", "msg14", "msg14"}) : Log{});
    }

    // Once: the frame after a point on position - dt has left it behind.
    s_animLog.clear();
    eAnimation* clip = MakeClip(100, false);
    gcEntityAnimationConfig* a = MakeConfig("A", clip);
    const gcEntityAnimationConfig* current = a;
    const gcEntityAnimationConfig* next = nullptr;
    int fired = 0;
    // Positions run 15, 25 and so on to 105 in steps of dt. The point at 20 falls in the frame
    // from 15 to 25 and in no other.
    for (int position = 10; position <= 100; position += 10) {
        const eModelAnimationState state = State(clip, position + 5);
        s_animLog.clear();
        Step(current, next, &state);
        // Counts frames that logged something, not single entries, because one completion logs
        // three.
        fired += s_animLog.empty() ? 0 : 1;
    }
    EXPECT_EQ(fired, 1);
}

// Completing a full clip resets the end time stored on the entity's primary controller. A partial
// clip leaves it alone, in line with the earlier case where such a clip ignores the end time.
TEST_F(gcEntityAnimationTest, CompletionClearsThePrimaryControllersEndTime)
{
    gcEntityController* primary = m_entity->GetPrimaryController();
    ASSERT_NE(primary, nullptr);
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial);
        primary->m_animationEndTime = 90;
        eAnimation* clip = MakeClip(100, false, partial);
        gcEntityAnimationConfig* a = MakeConfig("A", clip);
        a->m_nFlags = gcEntityAnimationConfig::kFlagCompleteAtEnd;
        // No end time is given in the state, so the point is the clip's end at 100, which this
        // position meets.
        const eModelAnimationState state = State(clip, 100);
        const gcEntityAnimationConfig* current = a;
        const gcEntityAnimationConfig* next = nullptr;
        Step(current, next, &state);
        EXPECT_EQ(static_cast<int>(primary->m_animationEndTime), partial ? 90 : -600);
    }
}

// What follows a completed clip depends on whether an attack is current. The same state is used
// throughout; what changes is the attack state, the requested configuration and who controls the
// entity.
TEST_F(gcEntityAnimationTest, AttackClipWithoutAChainEndsTheChainOrdinaryClipSwitches)
{
    eAnimation* clip = MakeClip(100, false);
    gcEntityAnimationConfig* a = MakeConfig("A", clip);
    a->m_nFlags = gcEntityAnimationConfig::kFlagCompleteAtEnd;
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(100, true));
    const eModelAnimationState state = State(clip, 100);
    // An empty attack record, so it offers nothing to chain into.
    gcEntityAttack attackRecord(nullptr);

    // An attack's clip: the chain has nothing, so the caller's next is dropped and 15 follows 14.
    gcEntityAttackState attack;
    attack.m_pCurrentAttack = &attackRecord;
    const gcEntityAnimationConfig* current = a;
    const gcEntityAnimationConfig* next = b;
    EXPECT_EQ(Step(current, next, &state, 10, &attack), 1);
    EXPECT_EQ(current, a);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(s_animLog, (Log{"Completed:A", "msg14", "msg14", "msg15", "msg15"}));
    EXPECT_EQ(attack.m_pCurrentAttack, nullptr) << "the ended chain leaves the state empty";

    // Not controlled here: the event runs, no messages go.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    // With a network game active and a server client id of 0 from SetUp, client id 3 makes the
    // entity one that is not controlled here.
    m_entity->SetNetClientId(3);
    s_animLog.clear();
    attack.m_pCurrentAttack = &attackRecord;
    next = b;
    EXPECT_EQ(Step(current, next, &state, 10, &attack), 1);
    EXPECT_EQ(s_animLog, (Log{"Completed:A"}));
    // Back to no network game, as the cases below expect the messages to be sent again.
    gcNetGame::s_nFlags = 0;

    // An ordinary clip: 14 only, and the caller's next starts in the same call.
    s_animLog.clear();
    s_sounds.clear();
    next = b;
    // Completion comes first, then the switch: the log shows A completed, its messages, A stopped
    // and B started, all from one call.
    EXPECT_EQ(Step(current, next, &state), 0);
    EXPECT_EQ(current, b);
    EXPECT_EQ(s_animLog, (Log{"Completed:A", "msg14", "msg14", "Stopped:A", "Started:B"}));
    EXPECT_EQ(s_sounds.size(), 1u);

    // The switch takes the pending attack as the current one.
    gcEntityAttack pending(nullptr);
    attack.m_pCurrentAttack = nullptr;
    attack.m_pPendingAttack = &pending;
    // Current is B by now, whose clip loops, so the request for A is taken at once and no
    // completion is needed for the pending attack to move up.
    next = a;
    EXPECT_EQ(Step(current, next, &state, 10, &attack), 0);
    EXPECT_EQ(attack.m_pCurrentAttack, &pending);
    EXPECT_EQ(attack.m_pPendingAttack, nullptr);
}

TEST_F(gcEntityAnimationTest, UnresolvedClipSwitchesAtOnce)
{
    gcEntityAnimationConfig* a = MakeConfig("A", nullptr);
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(10, true));
    const gcEntityAnimationConfig* current = a;
    // A request for itself. On a looping clip this would be left alone; here it stops and starts A
    // again, so the result is 0 although current has not changed.
    const gcEntityAnimationConfig* next = a;
    EXPECT_EQ(Step(current, next, nullptr), 0) << "a clip that does not resolve is no looping clip";
    EXPECT_EQ(s_animLog, (Log{"Stopped:A", "Started:A"}));
    s_animLog.clear();
    next = b;
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_EQ(current, b);
}

TEST_F(gcEntityAnimationTest, ScriptsThatStoreANextConfigurationAreFollowed)
{
    gcEntityAnimationConfig* a = MakeConfig("A", MakeClip(100, true));
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(100, true));
    gcEntityAnimationConfig* c = MakeConfig("C", MakeClip(100, true));
    // These two are the very variables the step works on. A hook that captures next by reference
    // changes the request while the step is still running, as a script action would.
    const gcEntityAnimationConfig* current = a;
    const gcEntityAnimationConfig* next = b;
    // B's start asks for C, as a play-animation action would.
    AddStatement(b->m_pEvents->m_onStarted, "B asks for C", [&] { next = c; });
    // One call makes both switches, from A to B and from B to C, and the request is empty at the
    // end.
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_EQ(current, c);
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(s_animLog, (Log{"Stopped:A", "Started:B", "B asks for C", "Stopped:B", "Started:C"}));
    // B's sound played and gave way to C's in the same slot.
    ASSERT_EQ(s_sounds.size(), 1u);
    EXPECT_EQ(s_sounds[0].sound, c->m_sounds[0].Get());

    // Events off: the switch still happens, silently.
    s_animLog.clear();
    gcEvent::s_nEnableEvents = 0;
    next = a;
    // Both pointers move exactly as with events on; just the log stays empty.
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_EQ(current, a);
    EXPECT_TRUE(s_animLog.empty());
}

TEST_F(gcEntityAnimationTest, AConfigurationThatAsksForItselfOnStartingDoesNotHoldTheFrame)
{
    // The clip must not loop: a looping one that asks for itself counts as nothing to do, and the
    // repeated switching this test is about would not arise.
    gcEntityAnimationConfig* a = MakeConfig("A", MakeClip(100, false));
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(100, false));
    const gcEntityAnimationConfig* current = b;
    const gcEntityAnimationConfig* next = a;
    // A's start asks for A again, as a play-animation action naming its own configuration would; the
    // count only keeps a step that never ends from running on for good.
    int asked = 0;
    AddStatement(a->m_pEvents->m_onStarted, "A asks for A", [&] {
        if (++asked < 1000) {
            next = a;
        }
    });
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_EQ(current, a);
    // Far below the 1000 at which the hook gives up, so the bound comes from the step and not from
    // the test.
    EXPECT_LE(asked, 16);
    // What is still asked for waits for the next step, which again ends.
    EXPECT_EQ(next, a);
    const int before = asked;
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_LE(asked - before, 16);
}

TEST_F(gcEntityAnimationTest, ConfigurationsThatAskForEachOtherOnStartDoNotHoldTheFrame)
{
    gcEntityAnimationConfig* a = MakeConfig("A", MakeClip(100, true));
    gcEntityAnimationConfig* b = MakeConfig("B", MakeClip(100, true));
    // Starting from no configuration, so the first switch has no stop event ahead of it.
    const gcEntityAnimationConfig* current = nullptr;
    const gcEntityAnimationConfig* next = a;
    // Each start asks for the other, as play-animation actions in data may (the test gives up after
    // a thousand rounds so that an unbounded step ends).
    int starts = 0;
    AddStatement(a->m_pEvents->m_onStarted, "A asks for B", [&] { next = ++starts < 1000 ? b : nullptr; });
    AddStatement(b->m_pEvents->m_onStarted, "B asks for A", [&] { next = ++starts < 1000 ? a : nullptr; });
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_LE(starts, 64) << "the switches of one step are bounded";
    ASSERT_NE(current, nullptr);
    EXPECT_NE(next, nullptr) << "the request left over waits for the next frame";
    // The pair takes turns, so whichever one is current at the cut-off, the request left over is
    // for the other.
    EXPECT_NE(next, current);

    // The next frame takes the request up again, and is bounded the same way.
    const int before = starts;
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_GT(starts, before);
    EXPECT_LE(starts - before, 64);
}

TEST_F(gcEntityAnimationTest, SoundPickStaysInRangeAndTheSlotComesFromTheExpression)
{
    gcEntityAnimationConfig* one = MakeConfig("One", MakeClip(10, true), 1);
    gcEntityAnimationConfig* three = MakeConfig("Three", MakeClip(10, true), 3);
    // A fixed seed makes the counts below the same on each run.
    cSetRandomSeed(12345, 0);
    std::map<const eSoundData*, int> picks;
    for (int i = 0; i < 300; ++i) {
        for (gcEntityAnimationConfig* config : {one, three}) {
            const gcEntityAnimationConfig* current = nullptr;
            const gcEntityAnimationConfig* next = config;
            // Current is null each time, so the step starts the configuration and plays one of its
            // sounds: 300 rounds of two configurations give 600 sounds, with even entries from the
            // first and odd ones from the second.
            Step(current, next, nullptr);
        }
    }
    ASSERT_EQ(s_sounds.size(), 600u);
    for (std::size_t i = 0; i < s_sounds.size(); i += 2) {
        EXPECT_EQ(s_sounds[i].sound, one->m_sounds[0].Get()) << "one sound: index 0 always";
        ++picks[s_sounds[i + 1].sound];
    }
    EXPECT_EQ(picks.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // An even pick gives about 100 out of 300 for each sound. The bound of 50 is loose on
        // purpose: it catches a sound that is rarely or never chosen, not small differences.
        EXPECT_GT(picks[three->m_sounds[k].Get()], 50);
    }

    // The expression's value, truncated; NaN or a value no integer holds has no slot, and nothing plays.
    struct Case
    {
        float value;
        int slot;
    };
    auto* value = new (&m_pool) tSlotValue(one);
    // The configuration takes over the expression, which therefore needs no delete here.
    one->m_pSoundSlot = value;
    // Truncation goes toward zero: 2.9 gives 2, the last of the three slots, and -0.5 gives 0,
    // while -1.5 gives -1. The value 3.0e9 is above 2,147,483,647, the largest 32-bit int, so it
    // has to be rejected before it is converted.
    for (const Case c : {Case{2.9f, 2}, Case{-0.5f, 0}, Case{-1.5f, -1}, Case{std::nanf(""), -1}, Case{3.0e9f, -1},
                         Case{-3.0e9f, -1}, Case{std::numeric_limits<float>::infinity(), -1}}) {
        SCOPED_TRACE(c.value);
        s_sounds.clear();
        // Cleared so that the check at the end of the loop proves this step evaluated the
        // expression, also when no sound came of it.
        s_pLastInitiator = nullptr;
        value->m_value = c.value;
        const gcEntityAnimationConfig* current = nullptr;
        const gcEntityAnimationConfig* next = one;
        Step(current, next, nullptr);
        if (c.slot < 0) {
            EXPECT_TRUE(s_sounds.empty()) << "no slot plays";
        } else {
            ASSERT_EQ(s_sounds.size(), 1u);
            EXPECT_EQ(s_sounds[0].slot, c.slot);
        }
        EXPECT_EQ(s_pLastInitiator, m_entity) << "evaluated in a frame naming the entity";
    }

    // An entity without sound slots plays nothing.
    m_template->m_soundConfigs.SetSize(0);
    // The entity took its slots from the template earlier, so it has to be reset to notice that
    // there are none now.
    m_entity->Reset(&m_pool, false);
    ASSERT_EQ(m_entity->GetSoundCount(), 0);
    s_sounds.clear();
    const gcEntityAnimationConfig* current = nullptr;
    const gcEntityAnimationConfig* next = one;
    // Having nowhere to play the sound does not hold up the switch.
    EXPECT_EQ(Step(current, next, nullptr), 0);
    EXPECT_TRUE(s_sounds.empty());
}

// ---- Frame events ----

TEST_F(gcEntityAnimationTest, FrameEventsRunTheUpdateThenTheTimedEventsOfTheWindow)
{
    // Both clips have length 100. The configuration names the looping one, but it is the clip in
    // the model state that decides whether a frame wraps, so one configuration serves all the
    // cases.
    eAnimation* loop = MakeClip(100, true);
    eAnimation* once = MakeClip(100, false);
    gcEntityAnimationConfig* a = MakeConfig("A", loop);
    AddTimed(a, 0, "T0");
    AddTimed(a, 25, "T25");
    AddTimed(a, -5, "Tneg");
    AddTimed(a, 99, "T99");
    ASSERT_TRUE(a->m_timedEvents.SetSize(5)); // a null slot is passed over

    struct Case
    {
        const char* what;
        const eAnimation* clip;
        int position;
        int dt;
        Log log;
    };
    // Here the frame begins at the position and runs to position + dt, end excluded, unlike the
    // completion check, where the position is the frame's end. From 95 with dt 10 it covers 95 to
    // 99 and then 0 to 4. The log then has T0 ahead of T99, because the events run in stored order
    // and not by time.
    const Case cases[] = {
        {"start inclusive, end exclusive", loop, 25, 10, {"Updated:A", "T25"}},
        {"window ending on the time", loop, 15, 10, {"Updated:A"}},
        {"wrapping past the end", loop, 95, 10, {"Updated:A", "T0", "T99"}},
        {"ending exactly at the duration: 0 waits", loop, 90, 10, {"Updated:A", "T99"}},
        {"the next frame starts at 0", loop, 0, 10, {"Updated:A", "T0"}},
        {"a clip that plays once does not wrap", once, 95, 10, {"Updated:A", "T99"}},
        {"an unresolved clip does not wrap", nullptr, 95, 10, {"Updated:A", "T99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_animLog.clear();
        const eModelAnimationState state = State(c.clip, c.position);
        // Position and frame length come from the case, the events from the configuration; the
        // update is logged first even when no timed event falls in the frame.
        m_entity->ApplyAnimationUpdateEvents(a, &state, c.dt);
        EXPECT_EQ(s_animLog, c.log);
    }

    // Without a model state only the update runs; without a configuration nothing.
    s_animLog.clear();
    m_entity->ApplyAnimationUpdateEvents(a, nullptr, 10);
    m_entity->ApplyAnimationUpdateEvents(nullptr, nullptr, 10);
    EXPECT_EQ(s_animLog, (Log{"Updated:A"}));
}

// Each tick of a looping clip's position lies in exactly one frame's window, however the frames
// cut the time: a brute-force scan over the ticks must see the same events per frame.
TEST_F(gcEntityAnimationTest, TimedEventsMatchATickByTickScanOverRandomFrames)
{
    // A fixed seed, so a failing round can be run again.
    std::mt19937 rng(81);
    for (int round = 0; round < 40; ++round) {
        const int length = std::uniform_int_distribution<int>(8, 300)(rng);
        eAnimation* clip = MakeClip(length, true);
        gcEntityAnimationConfig* a = MakeConfig(snowtools::Numbered("A", round), clip);
        std::vector<int> times;
        for (int i = 0; i < 8; ++i) {
            // The first two times are set to the edges of the loop, 0 and length - 1, where
            // wrapping is easiest to get wrong. The rest are random and may be negative.
            const int t = i == 0 ? 0 : (i == 1 ? length - 1 : std::uniform_int_distribution<int>(-10, length - 1)(rng));
            times.push_back(t);
            AddTimed(a, t, std::to_string(i));
        }
        std::vector<int> fired(times.size(), 0);
        int position = std::uniform_int_distribution<int>(0, length - 1)(rng);
        long long ticks = 0;
        while (ticks < 5LL * length) {
            // Kept below the clip's length, so a frame passes over a tick at most once and an
            // event can fire no more than once in it.
            const int dt = std::uniform_int_distribution<int>(1, length - 1)(rng);
            s_animLog.clear();
            const eModelAnimationState state = State(clip, position);
            m_entity->ApplyAnimationUpdateEvents(a, &state, dt);
            // Compared without regard to order, because events run in stored order while the scan
            // finds them by tick. Duplicates still count.
            std::multiset<std::string> got(s_animLog.begin(), s_animLog.end());
            // Takes out the update entry, leaving the timed events, whose tags are plain indices.
            got.erase("Updated:" + std::string("A") + std::to_string(round));
            std::multiset<std::string> expected;
            // With length 100, position 95 and dt 10, k runs from 95 to 104 and k % length gives
            // 95 to 99, then 0 to 4. The remainder is not negative here, so negative times are
            // never expected.
            for (int k = position; k < position + dt; ++k) {
                for (std::size_t i = 0; i < times.size(); ++i) {
                    if (times[i] == k % length) {
                        expected.insert(std::to_string(i));
                    }
                }
            }
            ASSERT_EQ(got, expected) << "length " << length << " position " << position << " dt " << dt;
            for (const std::string& tag : got) {
                ++fired[std::stoul(tag)];
            }
            // The next frame starts where this one ended, so the frames leave no gap and do not
            // overlap.
            position = (position + dt) % length;
            ticks += dt;
        }
        for (std::size_t i = 0; i < times.size(); ++i) {
            if (times[i] < 0) {
                EXPECT_EQ(fired[i], 0) << "a negative time never fires";
            } else {
                // The frames cover at least five full lengths, so each tick of the loop is passed
                // at least five times; the bound of 4 leaves one to spare.
                EXPECT_GE(fired[i], 4) << "once per loop";
            }
        }
    }
}

// ---- Rumble ----

TEST_F(gcEntityAnimationTest, RumbleFadesOverTimeAndDistance)
{
    gcEntity* other = MakeEntity();
    // The player refers to this entity through a handle, so it is registered to let the handle
    // resolve.
    other->SetGUID(cGUID(0x600, 1));
    ASSERT_TRUE(cManager::Add(other));
    gcPlayer* player = gcPlayer::Get(0);

    struct Case
    {
        const char* what;
        int channel;
        int start;
        int end;
        float falloff;
        int elapsed;
        float distance; // < 0: no player entity
        bool otherActive;
        float rumble;
    };
    const Case cases[] = {
        {"end 0: full strength at any time", 1, 0, 0, 10.0f, 5000, -1.0f, true, 0.8f},
        {"half way through the fade", 1, 0, 600, 10.0f, 300, -1.0f, true, 0.4f},
        {"the fade divides by end", 1, 300, 600, 10.0f, 450, -1.0f, true, 0.6f},
        {"before the start, clamped", 1, 300, 600, 10.0f, 0, -1.0f, true, 0.8f},
        {"past the end", 1, 0, 600, 10.0f, 601, -1.0f, true, 0.0f},
        {"half the falloff distance", 1, 0, 0, 10.0f, 0, 5.0f, true, 0.4f},
        {"at the falloff distance", 1, 0, 0, 10.0f, 0, 10.0f, true, 0.0f},
        {"beyond the falloff distance", 1, 0, 0, 10.0f, 0, 25.0f, true, 0.0f},
        {"an inactive player entity is no distance", 1, 0, 0, 10.0f, 0, 5.0f, false, 0.8f},
        {"falloff 0 at distance 0: full, not 0 / 0", 1, 0, 0, 0.0f, 0, 0.0f, true, 0.8f},
        {"falloff 0 at a distance: none", 1, 0, 0, 0.0f, 0, 3.0f, true, 0.0f},
        {"no remote channel", -1, 0, 0, 10.0f, 0, -1.0f, true, 0.0f},
        {"a channel past the remotes", 4, 0, 0, 10.0f, 0, -1.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The intensities add up over calls, so each case has to start from zero.
        for (auto& state : eInputJoystick::s_state) {
            state.m_rumbleIntensity = 0.0f;
        }
        gcEntityRumbleConfig config(nullptr);
        config.m_start = c.start;
        config.m_end = c.end;
        config.m_fFalloffDistance = c.falloff;
        config.m_fStrength = 0.8f;
        config.m_fShake = 0.5f;
        player->SetControllerId(c.channel);
        // A negative distance means the player gets an empty handle, and distance then plays no
        // part in the result.
        player->SetEntity(c.distance >= 0.0f ? cHandleT<gcEntity>(other) : cHandleT<gcEntity>());
        const unsigned int active = gcEntity::kFlagActive;
        // The first argument holds the flags to set and the second those to clear, so the active
        // flag goes into one or the other.
        other->SetFlagsOnOff(c.otherActive ? active : 0u, c.otherActive ? 0u : active);
        const mVec3 at(0.0f, c.distance >= 0.0f ? c.distance : 0.0f, 0.0f);
        other->GetModel().m_local.origin = at;
        // Both transforms are set because nothing here updates the model between placing it and
        // measuring the distance.
        other->GetModel().m_localToWorld.origin = at;
        m_entity->SetElapsedActiveTime(c.elapsed);
        m_entity->CalcRumble(&config, player);
        // Channels -1 and 4 have no entry in the state array, so the result is taken as 0 without
        // indexing it.
        const float got = c.channel >= 0 && c.channel < eInputJoystick::kMaxControllers
                              ? eInputJoystick::s_state[c.channel].m_rumbleIntensity
                              : 0.0f;
        EXPECT_NEAR(got, c.rumble, 1e-6f);
        EXPECT_FALSE(std::isnan(got));
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
            if (i != c.channel) {
                EXPECT_EQ(eInputJoystick::s_state[i].m_rumbleIntensity, 0.0f) << "only the player's remote";
            }
        }
    }

    // Rumbles add up without a limit.
    gcEntityRumbleConfig full(nullptr);
    player->SetControllerId(2);
    player->SetEntity(cHandleT<gcEntity>());
    eInputJoystick::s_state[2].m_rumbleIntensity = 0.0f;
    // A configuration with default values gives 1.0 per call here, so two calls make 2.0.
    m_entity->CalcRumble(&full, player);
    m_entity->CalcRumble(&full, player);
    EXPECT_EQ(eInputJoystick::s_state[2].m_rumbleIntensity, 2.0f);

    // The player's camera shakes by the faded amount, weighted by the distance from the camera when
    // the player has no entity, and never past 1.0 in all.
    gcCamera& camera = gcViewport::s_viewports[0].m_gameCamera;
    camera = gcCamera();
    player->SetViewport(0);
    // The entity is at the origin and the camera 5 away, half the falloff of 10.
    camera.GetCamera()->m_cameraToWorld.origin = mVec3(0.0f, 5.0f, 0.0f);
    gcEntityRumbleConfig shaking(nullptr);
    shaking.m_end = 600;
    shaking.m_fShake = 0.8f;
    shaking.m_fFalloffDistance = 10.0f;
    // Half of the 600 tick fade. Together with the half from the distance, the shake is 0.8 * 0.5
    // * 0.5 = 0.2.
    m_entity->SetElapsedActiveTime(300);
    m_entity->CalcRumble(&shaking, player);
    EXPECT_NEAR(camera.m_fShake, 0.8f * 0.5f * 0.5f, 1e-6f);
    // With no fade and no distance each call is worth the full 0.8. Added to the 0.2 already
    // there, three calls would make 2.6, so a result of exactly 1.0 shows the limit at work.
    shaking.m_end = 0;
    camera.GetCamera()->m_cameraToWorld.origin = mVec3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        m_entity->CalcRumble(&shaking, player);
    }
    EXPECT_EQ(camera.m_fShake, 1.0f);
    // The viewport's camera is static, so both it and the player's link to it are put back for
    // later tests.
    player->SetViewport(-1);
    camera = gcCamera();
    // TearDown deletes entities without removing them from the manager, so the one registered here
    // has to be removed before that.
    cManager::Remove(other);
}

} // namespace
