// The map's dynamically loaded objects: the queue, its loads on the background loader with the
// reports to the requesting entity, the two-phase delete of a group, the start-of-map report and
// the save-capture forms.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/objects/cManager.h"
#include "engine/platform/eMemCard.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/loading/gcDoObjectLoad.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "platform/disc/DVDControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/entity/templates/gcEntityTemplate.h"

// An entity template as the map's entity-template group holds it: its own data file, only the object's record,
// whose flags word may carry the property flag.
class tObjectTemplate : public gcEntityTemplate
{
    SNOW_TYPE(tObjectTemplate)
public:
    explicit tObjectTemplate(cBase* owner) : gcEntityTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool* pool) override { return cObject::Read(file, pool); }
};
SNOW_DEFINE_TYPE(tObjectTemplate, gcEntityTemplate, 716)

namespace {

using gctest::GuidText;

// Records what an OnObjectLoaded run was given.
class tNoteLoaded : public gcAction
{
public:
    explicit tNoteLoaded(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        s_runs.push_back({params->pObject[0], params->pObject[1], gcEvent::GetCurStackData()->fArg[0]});
        return 1.0f;
    }
    struct tRun
    {
        cBase* object0;
        cBase* object1;
        float arg;
    };
    static std::vector<tRun> s_runs;
};
std::vector<tNoteLoaded::tRun> tNoteLoaded::s_runs;

// What an entity's message handler heard: the receiver (the first object), the system message and
// the second object and first number it came with.
struct tMessage
{
    cBase* entity;
    int message;
    cBase* object1;
    float arg;
};

// The statement of a recording handler's event.
class tNoteMessage : public gcAction
{
public:
    tNoteMessage(cBase* owner, int message) : gcAction(owner), m_message(message) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventParams* params = gcEvent::GetCurParams();
        s_heard->push_back({params->pObject[0], m_message, params->pObject[1], gcEvent::GetCurStackData()->fArg[0]});
        return 1.0f;
    }
    int m_message;
    static std::vector<tMessage>* s_heard;
};
std::vector<tMessage>* tNoteMessage::s_heard = nullptr;

class ObjectLoadingTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        gcBackgroundLoader::SetSynchronous(true);
        gcBackgroundLoader::Get().PreLoad();
        gcEvent::s_nEnableEvents = 1;
        tObjectTemplate::Type();
        ResetQueue();
        s_messages.clear();
        tNoteLoaded::s_runs.clear();
        tNoteMessage::s_heard = &s_messages;
        // The game's system messages, which the map's reports to entities are entries of.
        m_game = new gcGame(nullptr);
        gcGame::s_pGame = m_game;
        m_systemMessages = new (&m_mapPool) gcEnumeration(nullptr);
        m_systemMessages->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        ASSERT_TRUE(cManager::Add(m_systemMessages));
        m_systemMessages->nFlags = gcEnumeration::kFlagIndexed;
        m_systemMessages->nCount = 64;
        m_game->SetReference(gcGame::kRefSystemMessages, m_systemMessages);
        // Entities hear messages only while they have a template.
        m_entityTemplate = new (&m_mapPool) tObjectTemplate(nullptr);
        ASSERT_TRUE(cManager::Add(m_entityTemplate));

        m_map = new (&m_mapPool) gcMap(nullptr);
        m_templates = FindTemplateGroup();
        m_entityGroup = new (&m_mapPool) gcEntityGroup(nullptr);
        m_requester = NewEntity(cGUID(0xE, 1));
    }

    void TearDown() override
    {
        gcBackgroundLoader::Get().WaitForFinish();
        gcBackgroundLoader::Get().PreLoad();
        // What a test left in the world goes with the pool, as when the map's pools are reset.
        gcEntity::OnMemPoolResetAll(&m_mapPool, 0);
        gcGame::s_pGame = nullptr;
        delete m_game;
        cManager::Remove(m_systemMessages);
        delete m_systemMessages;
        cManager::Remove(m_entityTemplate);
        delete m_entityTemplate;
        tNoteMessage::s_heard = nullptr;
        delete m_entityGroup;
        delete m_map;
        ResetQueue();
        GameCoreTest::TearDown();
    }

    static void ResetQueue()
    {
        for (gcMap::cObjectLoad& record : gcMap::s_objectsToLoad) {
            record = gcMap::cObjectLoad();
        }
        gcMap::s_nObjectsToLoad = 0;
        gcMap::s_nObjectDeleteGroup = 0;
    }

    // Gives entity handlers that record the system messages the map and the world send it.
    void Listen(gcEntity* entity)
    {
        for (gcStateMessages::gcSystemMessage message :
             {gcStateMessages::kAddedToWorld, gcStateMessages::kDestroyed, gcStateMessages::kDynamicObjectLoaded}) {
            auto* handler = new (&m_mapPool) gcMessageHandler(entity);
            handler->message = m_systemMessages->Get(message);
            handler->nKind = gcMessageHandler::kRunEvent;
            auto* event = new (&m_mapPool) gcEvent(handler);
            event->GetStatements().Append(new (&m_mapPool) tNoteMessage(event, message));
            handler->pEvent.Store(event);
            cBaseArrayT<gcMessageHandler*>& handlers = entity->GetMessageHandlers();
            const int n = handlers.GetSize();
            ASSERT_TRUE(handlers.SetSize(n + 1));
            handlers[n] = handler;
        }
    }

    cGroup* FindTemplateGroup() const
    {
        int count = 0;
        cGroup** groups = m_map->GetGroups(&count);
        for (int i = 0; i < count; ++i) {
            if (groups[i] != nullptr && groups[i]->GetType() == gcEntityTemplateGroup::Type()) {
                return groups[i];
            }
        }
        return nullptr;
    }

    gcEntity* NewEntity(const cGUID& guid)
    {
        auto* entity = new (&m_mapPool) gcEntity(m_entityGroup);
        m_entityGroup->AddObject(entity, guid, false, false);
        entity->SetTemplate(m_entityTemplate);
        Listen(entity);
        return entity;
    }

    // A template in the map's group, as a load of a group leaves it: the group's visit bits and
    // the property flag.
    cObject* NewTemplate(const cGUID& guid, unsigned int flags)
    {
        auto* object = new (&m_mapPool) tObjectTemplate(m_templates);
        m_templates->AddObject(object, guid, false, false);
        object->AddFlags(flags);
        return object;
    }

    void PutTemplate(const cGUID& guid, unsigned short flags = cObject::kFlagProperty)
    {
        ASSERT_TRUE(Put("EntityTemplates/" + GuidText(guid) + ".et", gctest::TemplateFile(GuidText(guid), flags)));
    }

    // Begins a batch as the object-load script action does.
    void BeginBatch(gcEntity* requester)
    {
        m_map->SetObjectLoadRequester(cHandleT<gcEntity>(requester));
        gcMap::s_nObjectsToLoad = 0;
        m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kObjectLoadRequested);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_map->HandleObjectLoading();
        }
    }

    unsigned int ObjectBits() const
    {
        return m_map->GetStateFlags() & (gcMap::kObjectLoadInProgress | gcMap::kObjectLoadRequested |
                                         gcMap::kObjectDeleteRequested | gcMap::kObjectDeleteSecondPhase);
    }

    cObject* Find(const cGUID& guid) const { return m_map->FindObject(tObjectTemplate::Type(), guid, false); }

    // The game's settings ready for captures and save files, the map named (every capture names its map), and
    // each OnGameSaved heard as the message kSaved.
    gcGameSettings& UseCaptures()
    {
        gcGameSettings& settings = m_game->m_settings;
        gctest::ReadyCaptures(settings, m_mapPool);
        m_map->SetGUID(cGUID(0x4D415000, 0x0B));
        m_game->GetEvent(gcGame::kEventGameSaved).GetStatements().Append(new tNoteMessage(nullptr, kSaved));
        return settings;
    }

    // A batch of templates of group 0 handed to the loader's thread, which reads them from a slow disc.
    gcBackgroundLoader& StartSlowBatch(const std::vector<cGUID>& batch)
    {
        BeginBatch(m_requester);
        for (const cGUID& guid : batch) {
            PutTemplate(guid);
            gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), guid);
        }
        gcBackgroundLoader::SetSynchronous(false);
        platform::disc::SetReadLatency(20000);
        Frames(1);
        return gcBackgroundLoader::Get();
    }
    // The capture step of a frame's update.
    static void FrameCapture(gcGameSettings& settings)
    {
        if ((settings.m_nStateFlags & gcGameSettings::kCaptureRequested) != 0) {
            settings.SaveGameCapture();
        }
    }
    static void EndSlowBatch()
    {
        platform::disc::SetReadLatency(0);
        gcBackgroundLoader::SetSynchronous(true);
    }

    static std::vector<int> HeardMessages()
    {
        std::vector<int> heard;
        for (const tMessage& m : s_messages) {
            heard.push_back(m.message);
        }
        return heard;
    }

    // The GUIDs of the dynamically loaded set a capture holds, in its order.
    std::vector<cGUID> CapturedSet(const cArray<unsigned char>& capture)
    {
        cInStream in(capture.GetData(), capture.GetSize());
        gcSaveGameHeader header;
        gcGameSettings::ReadSaveGameHeader(in, header);
        EXPECT_EQ(header.map, m_map->GetGUID());
        EXPECT_TRUE(m_game->m_settings.m_scratchProfile.ReadSaveGameVariables(in));
        std::vector<cGUID> set;
        if (m_map->ReadDynamicallyLoadedObjects(in)) {
            for (int i = 0; i < gcMap::s_nObjectsToLoad; ++i) {
                set.push_back(gcMap::s_objectsToLoad[i].guid);
            }
        }
        ResetQueue();
        return set;
    }

    // What a test's OnGameSaved statement is heard as.
    static constexpr int kSaved = -1;

    static std::vector<tMessage> s_messages;

    cDynamicMemPool m_mapPool{"Map", 0x100000, 0};
    gcMap* m_map = nullptr;
    cGroup* m_templates = nullptr;
    gcEntityGroup* m_entityGroup = nullptr;
    gcEntity* m_requester = nullptr;
    gcGame* m_game = nullptr;
    gcEnumeration* m_systemMessages = nullptr;
    cObject* m_entityTemplate = nullptr;
};
std::vector<tMessage> ObjectLoadingTest::s_messages;

TEST_F(ObjectLoadingTest, TheQueueTakesAHundredRecordsOfGroupsZeroToThree)
{
    const cType* type = tObjectTemplate::Type();
    // Ignored: a zero GUID, groups outside 0 to 3.
    gcMap::LoadObjectBackgroundAdd(0, type, cGUID());
    for (int group : {-1, 4, 31, 1000}) {
        gcMap::LoadObjectBackgroundAdd(group, type, cGUID(0xBAD, static_cast<unsigned int>(group)));
    }
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    for (int i = 0; i < 101; ++i) {
        gcMap::LoadObjectBackgroundAdd(i % 4, type, cGUID(0x100, static_cast<unsigned int>(i)));
    }
    ASSERT_EQ(gcMap::s_nObjectsToLoad, 100);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gcMap::s_objectsToLoad[i].nVisitMask, 0x200u << i);
        EXPECT_EQ(gcMap::s_objectsToLoad[i].pManagedType, type);
        EXPECT_EQ(gcMap::s_objectsToLoad[i].pObject, nullptr);
    }
    EXPECT_EQ(gcMap::s_objectsToLoad[99].guid, cGUID(0x100, 99));
}

TEST_F(ObjectLoadingTest, ABatchReportsEachLoadedObjectThenTheEnd)
{
    // Record 1 names a file that is not there; records 0 and 2 name one object.
    PutTemplate(cGUID(0x100, 1));
    BeginBatch(m_requester);
    gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), cGUID(0x100, 1));
    gcMap::LoadObjectBackgroundAdd(1, tObjectTemplate::Type(), cGUID(0x100, 2));
    gcMap::LoadObjectBackgroundAdd(2, tObjectTemplate::Type(), cGUID(0x100, 1));

    Frames(1);
    // Handed to the loader: the queue is empty and the load in progress.
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID());
    EXPECT_EQ(ObjectBits(), gcMap::kObjectLoadInProgress | gcMap::kObjectLoadRequested);
    EXPECT_TRUE(s_messages.empty());

    Frames(1);
    cObject* loaded = Find(cGUID(0x100, 1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Find(cGUID(0x100, 2)), nullptr);
    // Both records' groups reach the object.
    EXPECT_EQ(loaded->GetFlags() & gcMap::kObjectGroupBits, 0x200u | 0x800u);
    ASSERT_EQ(s_messages.size(), 3u);
    for (const tMessage& m : s_messages) {
        EXPECT_EQ(m.entity, m_requester);
        EXPECT_EQ(m.message, 44);
    }
    EXPECT_EQ(s_messages[0].object1, loaded);
    EXPECT_EQ(s_messages[0].arg, 0.0f);
    EXPECT_EQ(s_messages[1].object1, loaded);
    EXPECT_EQ(s_messages[1].arg, 2.0f);
    EXPECT_EQ(s_messages[2].object1, nullptr);
    EXPECT_EQ(s_messages[2].arg, 0.0f);

    // Back to idle, the loader's records cleared.
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_TRUE(m_map->GetObjectLoadRequester().IsNull());
    const gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    EXPECT_EQ(loader.GetObjectJobCount(), 0);
    EXPECT_FALSE(loader.IsFailed());
    EXPECT_EQ(loader.GetObjectJobs()[0].pObject, nullptr);
    Frames(3);
    EXPECT_EQ(s_messages.size(), 3u);
}

TEST_F(ObjectLoadingTest, ACaptureAskedForDuringABatchIsTakenByTheFrameOnceTheBatchIsReported)
{
    ASSERT_NE(gcConfiguration::Create(), nullptr);
    gcGameSettings& settings = UseCaptures();
    // A template of an earlier batch is in the map's group, which the capture walks; a new batch of three is read
    // from a slow disc on the loader thread and linked into that group.
    NewTemplate(cGUID(0xC00, 9), 0x200 | cObject::kFlagProperty);
    const std::vector<cGUID> batch = {cGUID(0xC00, 1), cGUID(0xC00, 2), cGUID(0xC00, 3)};
    gcBackgroundLoader& loader = StartSlowBatch(batch);

    // A script asks for it: answered, but not taken while the thread links the batch, nor once the thread has
    // ended with the batch not yet reported (it is in neither the queue nor the loaded set).
    EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveCapture), 1.0f);
    int frames = 0;
    do {
        FrameCapture(settings);
        ++frames;
    } while (loader.IsRunning());
    EndSlowBatch();
    EXPECT_GE(frames, 1);
    FrameCapture(settings);
    EXPECT_FALSE(settings.m_captureValid[0]);
    EXPECT_NE(settings.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);
    EXPECT_TRUE(s_messages.empty());

    // The frame that reports the batch takes it after the report, with the batch among its objects.
    Frames(1);
    ASSERT_EQ(ObjectBits(), 0u);
    FrameCapture(settings);
    EXPECT_TRUE(settings.m_captureValid[0]);
    EXPECT_EQ(settings.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);
    EXPECT_EQ(HeardMessages(), (std::vector<int>{44, 44, 44, 44, kSaved}));
    EXPECT_EQ(CapturedSet(settings.m_captures[0]),
              (std::vector<cGUID>{cGUID(0xC00, 9), cGUID(0xC00, 1), cGUID(0xC00, 2), cGUID(0xC00, 3)}));
    EXPECT_TRUE(settings.GetGameSaveAvailOnDisk(0));
}

TEST_F(ObjectLoadingTest, ASaveFileWrittenRightAfterACaptureAskedForDuringABatchHoldsThatCapture)
{
    ASSERT_NE(gcConfiguration::Create(), nullptr);
    gcGameSettings& settings = UseCaptures();
    ASSERT_TRUE(eMemCard::Initialize());
    settings.GetCurrentProfile()->Save(false, true, false);
    ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    // An earlier capture is in the buffer and on disk.
    settings.SaveGameCapture(0);
    ASSERT_TRUE(settings.m_captureValid[0]);
    s_messages.clear();
    const std::vector<cGUID> batch = {cGUID(0xC10, 1), cGUID(0xC10, 2)};
    StartSlowBatch(batch);

    // The save file waits for the capture, and the capture for the batch's end and report.
    EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveCapture), 1.0f);
    EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveFileOverwrite), 1.0f);
    EndSlowBatch();
    EXPECT_FALSE(gcBackgroundLoader::Get().IsRunning());
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_EQ(settings.m_nStateFlags & gcGameSettings::kCaptureRequested, 0u);
    EXPECT_EQ(HeardMessages(), (std::vector<int>{44, 44, 44, kSaved}));
    EXPECT_EQ(settings.m_saveGameHeaders[0].map, m_map->GetGUID());

    // Loaded back, the file gives that capture.
    const cArray<unsigned char> capture = settings.m_captures[0];
    std::fill(settings.m_captures[0].GetData(), settings.m_captures[0].GetData() + capture.GetSize(), 0xEE);
    EXPECT_EQ(gctest::SaveGameOperation(gcDoSaveGameOp::kLoadFile), 1.0f);
    EXPECT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
    EXPECT_TRUE(std::equal(capture.GetData(), capture.GetData() + capture.GetSize(), settings.m_captures[0].GetData()));
    EXPECT_EQ(CapturedSet(capture), batch);
}

TEST_F(ObjectLoadingTest, ACancelOfAnEmptyBatchLeavesTheBatchOnTheThreadToEndAndBeReportedAtTheMapsEnd)
{
    // A batch of one template, handed to the loader's own thread and held there while it reads.
    const cGUID held(0xC10, 1);
    PutTemplate(held);
    BeginBatch(m_requester);
    gcMap::LoadObjectBackgroundAdd(0, tHoldTemplate::Type(), held);
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gctest::tHoldPoint hold;
    hold.Arm();
    gcBackgroundLoader::SetSynchronous(false);
    Frames(1);
    const bool arrived = hold.WaitForArrival(loader);

    // A script's "cancel if empty" finds the queue empty: the batch is on the thread.
    gcDoObjectLoad cancel(nullptr);
    cancel.m_nOperation = gcDoObjectLoad::kCancelEmptyBatch;
    cancel.Evaluate();
    const unsigned int afterCancel = ObjectBits();
    hold.Release();
    // The map's end waits for the loader and the map's loads.
    loader.OnExit();
    gcBackgroundLoader::SetSynchronous(true);

    ASSERT_TRUE(arrived);
    EXPECT_EQ(afterCancel, gcMap::kObjectLoadRequested | gcMap::kObjectLoadInProgress);
    EXPECT_EQ(ObjectBits(), 0u);
    cObject* loaded = m_map->FindObject(tHoldTemplate::Type(), held, false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[0].object1, loaded);
    EXPECT_EQ(s_messages[1].object1, nullptr);

    // A batch that is only requested, with nothing queued, is still cancelled and reports nothing.
    BeginBatch(m_requester);
    cancel.Evaluate();
    Frames(2);
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_EQ(s_messages.size(), 2u);
}

TEST_F(ObjectLoadingTest, AHundredAndFirstRequestIsNotLoaded)
{
    BeginBatch(m_requester);
    for (int i = 0; i < 101; ++i) {
        PutTemplate(cGUID(0x200, static_cast<unsigned int>(i)));
        gcMap::LoadObjectBackgroundAdd(3, tObjectTemplate::Type(), cGUID(0x200, static_cast<unsigned int>(i)));
    }
    Frames(2);
    EXPECT_EQ(Find(cGUID(0x200, 100)), nullptr);
    ASSERT_EQ(s_messages.size(), 101u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(s_messages[i].object1, Find(cGUID(0x200, static_cast<unsigned int>(i))));
        EXPECT_EQ(s_messages[i].arg, static_cast<float>(i));
    }
    EXPECT_EQ(s_messages[100].object1, nullptr);
}

TEST_F(ObjectLoadingTest, AnAllFailingBatchStillEndsWithANullObject)
{
    BeginBatch(m_requester);
    gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), cGUID(0x300, 1));
    gcMap::LoadObjectBackgroundAdd(1, tObjectTemplate::Type(), cGUID(0x300, 2));
    Frames(2);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].message, 44);
    EXPECT_EQ(s_messages[0].entity, m_requester);
    EXPECT_EQ(s_messages[0].object1, nullptr);
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_FALSE(gcBackgroundLoader::Get().IsFailed());

    // A requester that is gone by then hears nothing; the batch still ends.
    gcEntity* gone = NewEntity(cGUID(0xE, 2));
    BeginBatch(gone);
    gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), cGUID(0x300, 3));
    Frames(1);
    delete gone;
    Frames(1);
    EXPECT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(ObjectBits(), 0u);
}

TEST_F(ObjectLoadingTest, ALoadWaitsForARegionOrCinematicLoadAndForTheRequest)
{
    PutTemplate(cGUID(0x400, 1));
    gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), cGUID(0x400, 1));
    // Not requested: nothing starts.
    Frames(2);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 1);
    EXPECT_EQ(ObjectBits(), 0u);

    m_map->SetObjectLoadRequester(cHandleT<gcEntity>(m_requester));
    m_map->SetStateFlags(gcMap::kObjectLoadRequested);
    for (unsigned int busy : {0x4u, 0x8u}) {
        SCOPED_TRACE(busy);
        m_map->SetStateFlags(gcMap::kObjectLoadRequested | busy);
        Frames(3);
        EXPECT_EQ(gcMap::s_nObjectsToLoad, 1);
        EXPECT_EQ(ObjectBits(), gcMap::kObjectLoadRequested);
        EXPECT_EQ(Find(cGUID(0x400, 1)), nullptr);
    }
    m_map->SetStateFlags(gcMap::kObjectLoadRequested);
    Frames(2);
    EXPECT_NE(Find(cGUID(0x400, 1)), nullptr);
    EXPECT_EQ(s_messages.size(), 2u);
}

TEST_F(ObjectLoadingTest, TheForegroundLoadRunsTheQueueToItsEnd)
{
    m_map->HandleObjectLoadingForeground();
    EXPECT_EQ(ObjectBits(), 0u);

    PutTemplate(cGUID(0x500, 1));
    m_map->SetObjectLoadRequester(cHandleT<gcEntity>(m_requester));
    gcMap::LoadObjectBackgroundAdd(2, tObjectTemplate::Type(), cGUID(0x500, 1));
    m_map->HandleObjectLoadingForeground();
    EXPECT_NE(Find(cGUID(0x500, 1)), nullptr);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    EXPECT_EQ(ObjectBits(), 0u);
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[1].object1, nullptr);
}

TEST_F(ObjectLoadingTest, ADeleteDestroysTheEntitiesAFrameBeforeTheTemplates)
{
    cObject* group0 = NewTemplate(cGUID(0x600, 0), 0x200 | cObject::kFlagProperty);
    cObject* group1 = NewTemplate(cGUID(0x600, 1), 0x400 | cObject::kFlagProperty);
    // Also reached by the map itself: it stays.
    cObject* shared = NewTemplate(cGUID(0x600, 2), 0x200 | 0x2000 | cObject::kFlagProperty);
    // Dynamic entities belong to no group; they are in the world, and the removal pass releases the
    // destroyed ones.
    auto newDynamic = [this](cObject* tmpl) {
        auto* entity = new (&m_mapPool) gcEntity(nullptr);
        entity->SetDynamicTemplate(tmpl);
        Listen(entity);
        entity->AddToWorld(nullptr);
        return entity;
    };
    auto inWorld = [](const gcEntity* entity) {
        const gcEntity* e = gcEntity::s_pFirstEntity;
        for (int i = 0; e != nullptr && i < 16; ++i, e = e->GetNextEntity()) {
            if (e == entity) {
                return true;
            }
        }
        return false;
    };
    gcEntity* fromGroup0 = newDynamic(group0);
    gcEntity* fromGroup1 = newDynamic(group1);
    gcEntity* fromShared = newDynamic(shared);
    // Each entity is told as it enters the world.
    ASSERT_EQ(s_messages.size(), 3u);
    for (const tMessage& message : s_messages) {
        EXPECT_EQ(message.message, gcStateMessages::kAddedToWorld);
    }
    s_messages.clear();

    m_map->DeleteDynamicLoadedObjects(0, cHandleT<gcEntity>(m_requester));
    EXPECT_EQ(ObjectBits(), gcMap::kObjectDeleteRequested);
    // A second request while one is pending is ignored.
    m_map->DeleteDynamicLoadedObjects(1, cHandleT<gcEntity>());
    EXPECT_EQ(gcMap::s_nObjectDeleteGroup, 0);
    EXPECT_EQ(m_map->GetObjectDeleteRequester(), cHandleT<gcEntity>(m_requester));

    Frames(1);
    EXPECT_EQ(ObjectBits(), gcMap::kObjectDeleteSecondPhase);
    EXPECT_FALSE(inWorld(fromGroup0)) << "destroyed and released";
    EXPECT_EQ(fromGroup1->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(fromShared->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(Find(cGUID(0x600, 0)), group0);
    // Only the destroyed entity itself was told.
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].message, 7);
    s_messages.clear();
    delete fromGroup1;
    delete fromShared;

    Frames(1);
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_EQ(Find(cGUID(0x600, 0)), nullptr);
    EXPECT_EQ(Find(cGUID(0x600, 1)), group1);
    EXPECT_EQ(Find(cGUID(0x600, 2)), shared);
    EXPECT_EQ(shared->GetFlags() & gcMap::kObjectGroupBits, 0u);
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0].entity, m_requester);
    EXPECT_EQ(s_messages[0].message, 7);
    EXPECT_TRUE(m_map->GetObjectDeleteRequester().IsNull());
}

TEST_F(ObjectLoadingTest, ADeleteGroupSelectsItsBitsAndItsRequesterIsToldWhateverTheGroup)
{
    struct Case
    {
        int group;
        bool kept[4];
    };
    const Case cases[] = {
        {-1, {false, false, false, false}},
        {-7, {false, false, false, false}},
        {3, {true, true, true, false}},
        // Above 3 it would reach the map's and the regions' bits: it deletes nothing, and is still answered.
        {4, {true, true, true, true}},
        {5, {true, true, true, true}},
        {1000, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        s_messages.clear();
        for (unsigned int g = 0; g < 4; ++g) {
            NewTemplate(cGUID(0x700, g), (0x200u << g) | cObject::kFlagProperty);
        }
        // A region's own object without group bits, and one the map reaches too, stay whatever the group.
        NewTemplate(cGUID(0x700, 9), 0x4000);
        cObject* mapObject = NewTemplate(cGUID(0x700, 10), 0x2000);
        m_map->DeleteDynamicLoadedObjects(c.group, cHandleT<gcEntity>(m_requester));
        EXPECT_EQ(ObjectBits(), gcMap::kObjectDeleteRequested);
        Frames(2);
        EXPECT_EQ(ObjectBits(), 0u);
        for (unsigned int g = 0; g < 4; ++g) {
            EXPECT_EQ(Find(cGUID(0x700, g)) != nullptr, c.kept[g]) << g;
        }
        EXPECT_EQ(Find(cGUID(0x700, 9))->GetFlags() & 0x4000u, 0x4000u);
        EXPECT_EQ(Find(cGUID(0x700, 10)), mapObject);
        EXPECT_EQ(mapObject->GetFlags() & 0x2000u, 0x2000u);
        ASSERT_EQ(s_messages.size(), 1u);
        EXPECT_EQ(s_messages[0].entity, m_requester);
        EXPECT_EQ(s_messages[0].message, 7);
        m_templates->RemoveAll();
    }
}

TEST_F(ObjectLoadingTest, ARestoresDeleteOfEveryGroupIsCarriedOutBesideAScriptsDeleteOfOneGroup)
{
    ASSERT_NE(gcConfiguration::Create(), nullptr);
    gcGameSettings& settings = UseCaptures();
    // A capture with no dynamically loaded object.
    settings.SaveGameCapture(0);
    ASSERT_TRUE(settings.m_captureValid[0]);
    for (const bool secondPhase : {false, true}) {
        SCOPED_TRACE(secondPhase ? "the script's delete in its second phase" : "the script's delete requested");
        s_messages.clear();
        NewTemplate(cGUID(0x710, 0), 0x200 | cObject::kFlagProperty);
        cObject* group1 = NewTemplate(cGUID(0x710, 1), 0x400 | cObject::kFlagProperty);
        // A script deletes group 0; the restore of the capture then deletes every group before its objects load.
        m_map->DeleteDynamicLoadedObjects(0, cHandleT<gcEntity>(m_requester));
        if (secondPhase) {
            Frames(1);
            ASSERT_EQ(ObjectBits(), gcMap::kObjectDeleteSecondPhase);
        }
        settings.m_nCaptureSlot = 0;
        settings.SaveGameRestore();
        EXPECT_EQ(gcMap::s_nObjectDeleteGroup, -1);
        EXPECT_EQ(m_map->GetObjectDeleteRequester(), cHandleT<gcEntity>(m_requester));
        // The entities go first, the templates a frame later.
        Frames(1);
        EXPECT_EQ(Find(cGUID(0x710, 1)), group1);
        Frames(1);
        EXPECT_EQ(ObjectBits(), 0u);
        EXPECT_EQ(Find(cGUID(0x710, 0)), nullptr);
        EXPECT_EQ(Find(cGUID(0x710, 1)), nullptr);
        // The script's requester hears of the end once.
        EXPECT_EQ(std::count_if(s_messages.begin(), s_messages.end(),
                                [this](const tMessage& m) { return m.entity == m_requester && m.message == 7; }),
                  1);
    }
}

TEST_F(ObjectLoadingTest, ADeleteWaitsForALoadInProgressAndGoesBeforeALoad)
{
    NewTemplate(cGUID(0x800, 0), 0x200 | cObject::kFlagProperty);
    PutTemplate(cGUID(0x800, 1));
    BeginBatch(m_requester);
    gcMap::LoadObjectBackgroundAdd(1, tObjectTemplate::Type(), cGUID(0x800, 1));
    Frames(1);
    ASSERT_NE(m_map->GetStateFlags() & gcMap::kObjectLoadInProgress, 0u);
    m_map->DeleteDynamicLoadedObjects(0, cHandleT<gcEntity>(m_requester));
    // The load ends first (its report), then the two delete phases.
    Frames(1);
    ASSERT_EQ(s_messages.size(), 2u);
    EXPECT_EQ(s_messages[1].message, 44);
    EXPECT_EQ(ObjectBits(), gcMap::kObjectDeleteRequested);
    Frames(2);
    ASSERT_EQ(s_messages.size(), 3u);
    EXPECT_EQ(s_messages[2].message, 7);
    EXPECT_EQ(Find(cGUID(0x800, 0)), nullptr);
    EXPECT_NE(Find(cGUID(0x800, 1)), nullptr);

    // A load requested beside a delete starts in the frame of the delete's second phase.
    PutTemplate(cGUID(0x800, 2));
    m_map->DeleteDynamicLoadedObjects(1, cHandleT<gcEntity>());
    BeginBatch(m_requester);
    gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), cGUID(0x800, 2));
    Frames(1);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 1);
    EXPECT_NE(Find(cGUID(0x800, 1)), nullptr);
    Frames(1);
    EXPECT_EQ(Find(cGUID(0x800, 1)), nullptr);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    Frames(1);
    EXPECT_NE(Find(cGUID(0x800, 2)), nullptr);
    EXPECT_EQ(ObjectBits(), 0u);
    EXPECT_EQ(s_messages.size(), 5u);
}

TEST_F(ObjectLoadingTest, OnObjectsLoadedRaisesTheEventPerLoadedObjectThenOnce)
{
    m_map->m_onObjectLoaded.GetStatements().Append(new tNoteLoaded(nullptr));
    m_map->OnObjectsLoaded();
    EXPECT_TRUE(tNoteLoaded::s_runs.empty());

    cObject* a = NewTemplate(cGUID(0x900, 1), 0x200);
    cObject* b = NewTemplate(cGUID(0x900, 2), 0x400);
    for (const cGUID& guid : {cGUID(0x900, 1), cGUID(0x900, 3), cGUID(0x900, 2)}) {
        gcMap::LoadObjectBackgroundAdd(0, tObjectTemplate::Type(), guid);
    }
    // What the map's load left in the queue: record 1 failed.
    gcMap::s_objectsToLoad[0].pObject = a;
    gcMap::s_objectsToLoad[2].pObject = b;
    m_map->OnObjectsLoaded();
    ASSERT_EQ(tNoteLoaded::s_runs.size(), 3u);
    EXPECT_EQ(tNoteLoaded::s_runs[0].object0, nullptr);
    EXPECT_EQ(tNoteLoaded::s_runs[0].object1, a);
    EXPECT_EQ(tNoteLoaded::s_runs[0].arg, 0.0f);
    EXPECT_EQ(tNoteLoaded::s_runs[1].object1, b);
    EXPECT_EQ(tNoteLoaded::s_runs[1].arg, 2.0f);
    EXPECT_EQ(tNoteLoaded::s_runs[2].object1, nullptr);
    EXPECT_EQ(tNoteLoaded::s_runs[2].arg, 0.0f);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
}

TEST_F(ObjectLoadingTest, TheSetDiffersOnlyByGUIDs)
{
    const cType* type = tObjectTemplate::Type();
    // Empty queue, no dynamically loaded template (a template without a group bit or without
    // the property flag does not count).
    NewTemplate(cGUID(0xA00, 1), 0x2000 | cObject::kFlagProperty);
    NewTemplate(cGUID(0xA00, 2), 0x200);
    EXPECT_FALSE(m_map->DynamicallyLoadedObjectsSetToLoadDiffer());

    NewTemplate(cGUID(0xA00, 3), 0x200 | cObject::kFlagProperty);
    NewTemplate(cGUID(0xA00, 4), 0x1000 | 0x2000 | cObject::kFlagProperty);
    EXPECT_TRUE(m_map->DynamicallyLoadedObjectsSetToLoadDiffer());
    // The same GUIDs under other groups and another type.
    gcMap::LoadObjectBackgroundAdd(3, nullptr, cGUID(0xA00, 3));
    gcMap::LoadObjectBackgroundAdd(1, type, cGUID(0xA00, 4));
    EXPECT_FALSE(m_map->DynamicallyLoadedObjectsSetToLoadDiffer());
    // One more queued, or one queued that the set lacks.
    gcMap::LoadObjectBackgroundAdd(0, type, cGUID(0xA00, 5));
    EXPECT_TRUE(m_map->DynamicallyLoadedObjectsSetToLoadDiffer());
    gcMap::s_nObjectsToLoad = 1;
    EXPECT_TRUE(m_map->DynamicallyLoadedObjectsSetToLoadDiffer());
}

TEST_F(ObjectLoadingTest, TheSetAndTheQueueGoThroughASaveCapture)
{
    NewTemplate(cGUID(0xB00, 1), 0x200 | cObject::kFlagProperty);
    NewTemplate(cGUID(0xB00, 2), 0x2000);
    NewTemplate(cGUID(0xB00, 3), 0x1000 | 0x4000 | cObject::kFlagProperty);
    unsigned char buffer[1024] = {};
    cOutStream out(buffer, sizeof(buffer));
    m_map->WriteDynamicallyLoadedObjects(out);
    gcMap::LoadObjectBackgroundAdd(2, tObjectTemplate::Type(), cGUID(0xB00, 9));
    m_map->SetObjectLoadRequester(cHandleT<gcEntity>(m_requester));
    m_requester->AddFlags(cObject::kFlagLoaded);
    m_map->WriteDynamicallyLoadedObjectsToLoad(out);
    out.Write(0x5A5u, 12, false);
    ASSERT_FALSE(out.HasOverflowed());

    ResetQueue();
    m_map->SetObjectLoadRequester(cHandleT<gcEntity>());
    cInStream in(buffer, out.GetByteSize());
    ASSERT_TRUE(m_map->ReadDynamicallyLoadedObjects(in));
    ASSERT_EQ(gcMap::s_nObjectsToLoad, 2);
    EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID(0xB00, 1));
    EXPECT_EQ(gcMap::s_objectsToLoad[0].nVisitMask, 0x200u);
    EXPECT_EQ(gcMap::s_objectsToLoad[0].pManagedType, tObjectTemplate::Type());
    EXPECT_EQ(gcMap::s_objectsToLoad[1].guid, cGUID(0xB00, 3));
    EXPECT_EQ(gcMap::s_objectsToLoad[1].nVisitMask, 0x1000u);
    EXPECT_EQ(ObjectBits(), 0u);

    ASSERT_TRUE(m_map->ReadDynamicallyLoadedObjectsToLoad(in));
    ASSERT_EQ(gcMap::s_nObjectsToLoad, 1);
    EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID(0xB00, 9));
    EXPECT_EQ(gcMap::s_objectsToLoad[0].nVisitMask, 0x800u);
    EXPECT_EQ(gcMap::s_objectsToLoad[1].guid, cGUID());
    EXPECT_EQ(m_map->GetObjectLoadRequester(), cHandleT<gcEntity>(m_requester));
    EXPECT_EQ(ObjectBits(), gcMap::kObjectLoadRequested);
    unsigned int tail = 0;
    in.Read(tail, 12, false);
    EXPECT_EQ(tail, 0x5A5u);
}

TEST_F(ObjectLoadingTest, AStreamBeyondTheQueueOrTheTypeTableIsCutToWhatFits)
{
    const unsigned int templateId = tObjectTemplate::Type()->GetTypeId();
    unsigned char buffer[4096] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(103, 32, true);
    for (unsigned int i = 0; i < 103; ++i) {
        // Records 1 to 3 name no registered type: 0, one past the table, a huge id.
        const unsigned int id = i == 1 ? 0u : i == 2 ? 750u : i == 3 ? 0xFFFFFFFFu : templateId;
        out.Write(id, 32, true);
        cGUID(0xC00, i).Write(out);
        out.Write(0x400u, 32, true);
    }
    out.Write(0x3Cu, 8, false);
    ASSERT_FALSE(out.HasOverflowed());

    cInStream in(buffer, out.GetByteSize());
    ASSERT_TRUE(m_map->ReadDynamicallyLoadedObjects(in));
    ASSERT_EQ(gcMap::s_nObjectsToLoad, 100);
    EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID(0xC00, 0));
    EXPECT_EQ(gcMap::s_objectsToLoad[1].guid, cGUID(0xC00, 4));
    EXPECT_EQ(gcMap::s_objectsToLoad[99].guid, cGUID(0xC00, 102));
    // The records past the queue were read, so what follows them is in place.
    unsigned int tail = 0;
    in.Read(tail, 8, false);
    EXPECT_EQ(tail, 0x3Cu);
}

TEST_F(ObjectLoadingTest, AShortStreamLeavesTheQueueAndTheRequestAsTheyWere)
{
    gcMap::LoadObjectBackgroundAdd(1, tObjectTemplate::Type(), cGUID(0xD00, 1));
    gcEntity* other = NewEntity(cGUID(0xE, 3));
    other->AddFlags(cObject::kFlagLoaded);
    m_map->SetObjectLoadRequester(cHandleT<gcEntity>(m_requester));

    // The queue's form with its requester, and the set's form.
    unsigned char forms[2][256] = {};
    int sizes[2] = {};
    for (int form = 0; form < 2; ++form) {
        cOutStream out(forms[form], sizeof(forms[form]));
        if (form == 0) {
            cHandle(static_cast<cObject*>(other)).Write(out);
        }
        out.Write(2, 32, true);
        for (unsigned int i = 0; i < 2; ++i) {
            out.Write(tObjectTemplate::Type()->GetTypeId(), 32, true);
            cGUID(0xD00, 2 + i).Write(out);
            out.Write(0x200u, 32, true);
        }
        sizes[form] = out.GetByteSize();
    }
    for (int form = 0; form < 2; ++form) {
        for (int size : {0, 1, sizes[form] - 1}) {
            SCOPED_TRACE(form * 1000 + size);
            cInStream in(forms[form], size);
            EXPECT_FALSE(form == 0 ? m_map->ReadDynamicallyLoadedObjectsToLoad(in)
                                   : m_map->ReadDynamicallyLoadedObjects(in));
            ASSERT_EQ(gcMap::s_nObjectsToLoad, 1);
            EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID(0xD00, 1));
            EXPECT_EQ(gcMap::s_objectsToLoad[1].guid, cGUID());
            EXPECT_EQ(m_map->GetObjectLoadRequester(), cHandleT<gcEntity>(m_requester));
            EXPECT_EQ(ObjectBits(), 0u);
        }
    }
    // A huge count with nothing behind it ends at the stream's end.
    unsigned char buffer[16] = {};
    cOutStream huge(buffer, sizeof(buffer));
    huge.Write(0x7FFFFFFF, 32, true);
    cInStream in(buffer, huge.GetByteSize());
    EXPECT_FALSE(m_map->ReadDynamicallyLoadedObjects(in));
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 1);
    // A negative count reads as an empty queue.
    cOutStream negative(buffer, sizeof(buffer));
    negative.Write(-5, 32, true);
    cInStream negativeIn(buffer, negative.GetByteSize());
    EXPECT_TRUE(m_map->ReadDynamicallyLoadedObjects(negativeIn));
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
}

} // namespace
