// The entity record, its frame passes and the controller framework.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "net/gcNetGame.h"
#include "net/messages/nwMsg.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by the controllers below, which have no pointer to the fixture. Each entry is a step
// letter, a colon and the entity's name, such as "U:b". SetUp clears it, so a test can compare the
// whole log.
std::vector<std::string> s_log;

// A controller without an entity logs "?" instead of reading a name through null.
std::string NameOf(const gcEntity* e)
{
    return e != nullptr ? e->GetName().Get() : "?";
}

} // namespace

// A movement controller that records its steps; physics-driven when asked.
class tController : public gcEntityController
{
    SNOW_TYPE(tController)
public:
    explicit tController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Update(cTimeValue dt) override
    {
        // Recorded before the base Update runs, so an entry marks when a step was entered, not
        // when it ended.
        s_log.push_back("U:" + NameOf(GetEntity()));
        gcEntityController::Update(dt);
    }
    // Replaces the base Move, calling HandleNextAnimation directly so that the animation step
    // still runs in a frame.
    void Move(cTimeValue dt) override
    {
        s_log.push_back("M:" + NameOf(GetEntity()));
        HandleNextAnimation(dt);
    }
    // Records only. In the pass-order test it is reached just for the entity whose controller
    // carries kFlagPhysics.
    void PostPhysicsMove(cTimeValue) override { s_log.push_back("P:" + NameOf(GetEntity())); }
};

class tControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(tControllerTemplate)
public:
    explicit tControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    // The cast is unchecked: source must be a tControllerTemplate.
    void AssignCopy(const cBase* source) override { CopyBase(*static_cast<const tControllerTemplate*>(source)); }
    // Ties the template to its controller: an entity reset with this template gets a tController,
    // which is how the steps of test entities reach s_log.
    const cType* GetInstanceType() const override { return tController::Type(); }
};

// A partial controller whose final step records the entity's final update.
class tPartial : public gcPartialEntityController
{
    SNOW_TYPE(tPartial)
public:
    explicit tPartial(cBase* owner) : gcPartialEntityController(owner) {}
    // The base reset goes first so that the zero written afterwards is what m_nFlags holds when
    // Reset returns, whatever the base stored there.
    void Reset(cMemPool* pool, bool full) override
    {
        gcPartialEntityController::Reset(pool, full);
        m_nFlags = 0;
    }
    // The cast holds only while the owner is a gcEntity; a partial controller owned by anything
    // else would be read as the wrong type.
    void PostUpdateFinal() override { s_log.push_back("F:" + NameOf(static_cast<gcEntity*>(GetOwner()))); }
};

class tPartialTemplate : public gcPartialEntityControllerTemplate
{
    SNOW_TYPE(tPartialTemplate)
public:
    explicit tPartialTemplate(cBase* owner) : gcPartialEntityControllerTemplate(owner) {}
    const cType* GetInstanceType() const override { return tPartial::Type(); }
};

// A sub-geometry controller that counts its instances.
class tSubGeomController : public gcSubGeomController
{
    SNOW_TYPE(tSubGeomController)
public:
    explicit tSubGeomController(cBase* owner) : gcSubGeomController(owner) { ++s_nLive; }
    ~tSubGeomController() override { --s_nLive; }
    // Constructions minus destructions. SetUp does not clear it, so a test that expects an
    // absolute count relies on earlier tests having destroyed all their instances.
    static int s_nLive;
};
int tSubGeomController::s_nLive = 0;

class tGeomConfig : public gcEntityGeomConfig
{
    SNOW_TYPE(tGeomConfig)
public:
    explicit tGeomConfig(cBase* owner) : gcEntityGeomConfig(owner) {}
    const cType* GetControllerType() const override { return tSubGeomController::Type(); }
};

SNOW_DEFINE_TYPE(tSubGeomController, gcSubGeomController, 664)
SNOW_DEFINE_TYPE(tGeomConfig, gcEntityGeomConfig, 665)
SNOW_DEFINE_TYPE(tController, gcEntityController, 660)
SNOW_DEFINE_TYPE(tControllerTemplate, gcEntityControllerTemplate, 661)
SNOW_DEFINE_TYPE(tPartial, gcPartialEntityController, 662)
SNOW_DEFINE_TYPE(tPartialTemplate, gcPartialEntityControllerTemplate, 663)

namespace {

class gcEntityTest : public DataFileTest
{
protected:
    // These are statics that outlive a test, so a test that failed halfway could otherwise pass
    // its active count or network flags on to the next one. The ring's first entity is not cleared
    // here; TearDown checks that it is null instead.
    void SetUp() override
    {
        DataFileTest::SetUp();
        s_log.clear();
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
    }
    void TearDown() override
    {
        // Entities go before the templates they were built from, newest first. An entity that
        // something else has already deleted must not be in this list, or it would be deleted
        // twice.
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            delete *it;
        }
        // Each template leaves the manager before its memory goes, so that no lookup can return a
        // deleted object.
        for (gcEntityTemplate* t : m_templates) {
            cManager::Remove(t);
            delete t;
        }
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        // These run after the deletions, so they check that destroying the entities also took them
        // out of the active table and the ring. A test may therefore end with active entities, as
        // the pass-order test does.
        EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
        EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
    }

    // Builds a template that is registered with the manager and deleted by TearDown. Zero
    // controllers gives entities that have neither controllers nor a common state; partial adds
    // one tPartial, whose final step shows up in s_log.
    gcEntityTemplate* MakeTemplate(int controllers = 1, bool partial = false)
    {
        auto* t = new (&m_pool) gcEntityTemplate(nullptr);
        EXPECT_TRUE(cManager::Add(t));
        t->SetName("Tmpl");
        t->m_controllerTemplates.SetSize(controllers);
        for (int i = 0; i < controllers; ++i) {
            t->m_controllerTemplates[i] = new (&m_pool) tControllerTemplate(t);
        }
        if (partial) {
            t->m_partialControllerTemplates.SetSize(1);
            t->m_partialControllerTemplates[0] = new (&m_pool) tPartialTemplate(t);
        }
        m_templates.push_back(t);
        return t;
    }
    // A built, world-added entity named name; kept for deletion unless it is released by the test.
    gcEntity* MakeEntity(const char* name, gcEntityTemplate* t)
    {
        // The order matters: Reset builds the controllers and sub-geometries from the template, so
        // the template must be set first. The entity comes back inactive, and a test activates it
        // when it wants it in the frame passes.
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetName(name);
        e->SetTemplate(t);
        e->Reset(&m_pool, false);
        e->AddToWorld(nullptr);
        m_entities.push_back(e);
        return e;
    }
    // Writes d as a file, reads it back into e and returns the result of the read. atEnd is set
    // whether or not the read succeeded, so a test can check that a refused entity was still
    // skipped as a whole.
    bool ReadEntity(gcEntity& e, const snowtools::EntityData& d, bool* atEnd)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile();
        snowtools::WriteEntity(w, d);
        // Taken before EndFile, so it marks the end of the entity and leaves out what the file
        // writer adds after it. The position is compared with >= because closing the block may
        // move the file past this mark.
        const std::size_t end = w.Position();
        w.EndFile();
        cFile file;
        EXPECT_TRUE(file.Open(Put("Entities/test.ent", w).c_str()));
        bool ok = false;
        {
            // The inner scope makes the block's destructor run before the position is taken;
            // without it the file would still stand wherever the read stopped.
            cReadBlock outer(file, 1);
            ok = e.Read(file, &m_pool);
            // The block closes on its trailer; the file then lies at the block's end.
        }
        *atEnd = file.GetCurrentPos() >= end;
        file.Close(true);
        return ok;
    }

    // The fixture destroys its members only after TearDown, so the pool is still there while the
    // entities and templates in it are deleted.
    cDynamicMemPool m_pool{"EntityTest", 0x400000, 0};
    std::vector<gcEntityTemplate*> m_templates;
    std::vector<gcEntity*> m_entities;
};

// Cases 12 and 17 lie just outside the accepted range, so both of its ends are checked.
TEST_F(gcEntityTest, ReadAcceptsVersions13To16WithTheirExtraWords)
{
    struct Case
    {
        uint32_t version;
        bool ok;
    };
    for (const Case c :
         {Case{12, false}, Case{13, true}, Case{14, true}, Case{15, true}, Case{16, true}, Case{17, false}}) {
        SCOPED_TRACE(c.version);
        // A fresh entity for each case: a refused read must leave the data word at its initial 0,
        // which a value left by an earlier case would hide.
        gcEntity e(nullptr);
        snowtools::EntityData d;
        d.version = c.version;
        d.dataWord = 0x12345678u;
        // The first three numbers are the origin, of which x = 5 is checked below; the other nine
        // are the rows of an identity rotation.
        d.frame = {5, 6, 7, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        bool atEnd = false;
        EXPECT_EQ(ReadEntity(e, d, &atEnd), c.ok);
        EXPECT_TRUE(atEnd) << "the file stays in step";
        EXPECT_EQ(e.GetDataWord(), c.ok ? 0x12345678u : 0u);
        if (c.ok) {
            EXPECT_EQ(e.GetLocalToWorld().origin.x, 5.0f);
        }
    }
}

TEST_F(gcEntityTest, ReadFailsOnCountsPastTheBlock)
{
    // Pass 0 spoils the handler count, pass 1 the relationship count. 0x00FFFFFF is 16,777,215,
    // which is positive even as a signed number, so a test for negative counts alone would not
    // refuse it.
    for (int which = 0; which < 2; ++which) {
        gcEntity e(nullptr);
        snowtools::EntityData d;
        (which == 0 ? d.handlerCount : d.relationshipCount) = 0x00FFFFFFu;
        bool atEnd = false;
        EXPECT_FALSE(ReadEntity(e, d, &atEnd));
        EXPECT_TRUE(atEnd);
    }
}

// Resolves the references of a read to the objects a test lists, by class and GUID, while the
// test's pool stands for a factory.
class tListedReferences
{
public:
    // The resolver in force is saved before it is replaced. The object list is static, so only one
    // instance may exist at a time: a second would overwrite the first one's list and clear it on
    // leaving.
    tListedReferences(cMemPool& pool, std::vector<cObject*> objects) : m_pool(pool), m_saved(cReferenceResolver::s_pResolver)
    {
        s_objects = std::move(objects);
        cReferenceResolver::s_pResolver = &kResolver;
        m_pool.SetOwner(&m_pool);
    }
    // Puts the saved resolver back, but sets the pool's owner to null rather than to an earlier
    // value, so the pool must have had no owner before. The listed objects are not owned; only the
    // pointers are dropped.
    ~tListedReferences()
    {
        m_pool.SetOwner(nullptr);
        cReferenceResolver::s_pResolver = m_saved;
        s_objects.clear();
    }
    // A copy would restore the resolver a second time and clear the list while the other instance
    // still needed it.
    tListedReferences(const tListedReferences&) = delete;
    tListedReferences& operator=(const tListedReferences&) = delete;

private:
    // Accepts an object of the requested type or of one derived from it; the first match in list
    // order wins. A reference to an object that is not listed yields null.
    static cObject* Find(void*, const cType* type, const cGUID& guid, bool)
    {
        for (cObject* object : s_objects) {
            if (object->GetType()->IsDerivedFrom(type) && object->GetGUID() == guid) {
                return object;
            }
        }
        return nullptr;
    }
    // Load and Create always yield null, so a reference that Find does not know stays unresolved
    // and no object is made for it.
    static cObject* Load(void*, const cType*, const cGUID&, unsigned int, cFile*, bool) { return nullptr; }
    static cObject* Create(void*, const cType*, const cGUID&, bool, unsigned int, bool) { return nullptr; }

    // Static because the resolver takes plain functions, which have no instance to read the list
    // from.
    static inline std::vector<cObject*> s_objects;
    static constexpr cReferenceResolver kResolver{Find, Load, Create};
    cMemPool& m_pool;
    const cReferenceResolver* m_saved;
};

// Puts a handler that must be refused between two good ones and checks that the last handler, the
// states, the relationships and the model still come out right. A reader that lost its place after
// the refusal would spoil one of them.
TEST_F(gcEntityTest, ARefusedMessageHandlerCostsOnlyItself)
{
    gcEntityTemplate* t = MakeTemplate(2);
    // The manager files objects by their GUID: it is given while the template is out of it.
    cManager::Remove(t);
    t->SetGUID(cGUID(0x142, 1));
    ASSERT_TRUE(cManager::Add(t));
    // Two relationship keys that name no enumeration: the entity's rows stay as read.
    ASSERT_TRUE(t->m_relationshipSetKeys.SetSize(2, cHandleT<gcEnumeration>()));
    // The two halves repeat the GUID given to the template above, which is how Find matches this
    // reference to it.
    snowtools::EntityRef templateRef;
    templateRef.type = snowtools::kEntityTemplateTypeId;
    templateRef.high = 0x142;
    templateRef.low = 1;

    struct Case
    {
        const char* why;
        snowtools::MessageHandlerData refused;
    };
    snowtools::MessageHandlerData otherVersion;
    // Writes the whole handler object itself, with version 3. The word inside must be skipped by
    // way of the block's end; read as data, it would put the next handler out of step.
    otherVersion.replacement = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(snowtools::kMessageHandlerTypeId, 3);
        w.U32(0xBADBAD);
        w.EndBlock();
    };
    snowtools::MessageHandlerData refusedEvent;
    // The entries 0x20, 0x21 and 0x22 tell the three handlers apart, so the checks can see which
    // one ended up at which index.
    refusedEvent.entry = 0x21;
    refusedEvent.event = [](snowtools::ChunkFileWriter& w) {
        w.BeginObject(snowtools::kEventTypeId, 9);
        w.U32(0xBADBAD);
        w.EndBlock();
    };
    // An event block whose end lies past the file, or inside the next handler: the handler is refused, the
    // records after it are read from their own place.
    const auto emptyEvent = [](snowtools::ChunkFileWriter& w) {
        w.S32(snowtools::kEventTypeId);
        snowtools::WriteEventBlock(w, {});
    };
    snowtools::MessageHandlerData eventPastTheFile;
    eventPastTheFile.entry = 0x21;
    // Captures emptyEvent by reference and runs only when ReadEntity writes the file, so
    // emptyEvent must outlive the loop below.
    eventPastTheFile.event = [&](snowtools::ChunkFileWriter& w) {
        snowtools::WriteClaimingMore(w, emptyEvent, snowtools::kEndPastTheFile);
    };
    snowtools::MessageHandlerData eventIntoTheNext;
    eventIntoTheNext.entry = 0x21;
    eventIntoTheNext.event = [&](snowtools::ChunkFileWriter& w) { snowtools::WriteClaimingMore(w, emptyEvent, 24); };
    for (const Case& c : {Case{"a handler of another version", otherVersion},
                          Case{"a handler whose event is of another version", refusedEvent},
                          Case{"a handler whose event block ends past the file", eventPastTheFile},
                          Case{"a handler whose event block ends inside the next handler", eventIntoTheNext}}) {
        SCOPED_TRACE(c.why);
        snowtools::MessageHandlerData first;
        first.entry = 0x20;
        snowtools::MessageHandlerData last;
        last.entry = 0x22;
        snowtools::EntityData d;
        d.templateRef = templateRef;
        // Holds first, last and c by reference; it is called within this same pass of the loop,
        // while all three exist.
        d.handlers = [&](snowtools::ChunkFileWriter& w) {
            snowtools::WriteMessageHandlers(w, {first, c.refused, last});
        };
        d.states = {0x10005u, 0x30007u};
        // Row 0 holds the template and an empty reference, row 1 holds nothing. The table must
        // keep both rows and both cells of row 0, while the related objects list only the one
        // reference that resolved.
        d.relationships = {{templateRef, snowtools::EntityRef{}}, {}};
        d.model.userWord = 0x5EED;
        d.model.hasColors = false;
        // In the pool, which the relationship cells are resolved through.
        auto* entity = new (&m_pool) gcEntity(nullptr);
        // Listed before the read, so that TearDown deletes the entity even when an ASSERT below
        // leaves the test early.
        m_entities.push_back(entity);
        gcEntity& e = *entity;
        bool atEnd = false;
        {
            // The listed resolver and the pool's owner are in force for the read alone; the checks
            // below run with the previous state restored.
            tListedReferences refs(m_pool, {t});
            EXPECT_TRUE(ReadEntity(e, d, &atEnd));
        }
        EXPECT_TRUE(atEnd) << "the file stays in step";
        EXPECT_EQ(e.GetEntityTemplate(), t);
        // The refused handler keeps its slot: the count stays 3 and the last handler stays at
        // index 2. Slot 1 is not looked into.
        ASSERT_EQ(e.GetMessageHandlers().GetSize(), 3);
        EXPECT_EQ(e.GetMessageHandlers()[0]->message.GetSubHandle().GetWord(), 0x20u);
        EXPECT_EQ(e.GetMessageHandlers()[2]->message.GetSubHandle().GetWord(), 0x22u);
        EXPECT_EQ(e.GetStartingState(0).GetSubHandle().GetWord(), 0x10005u);
        EXPECT_EQ(e.GetStartingState(1).GetSubHandle().GetWord(), 0x30007u);
        ASSERT_EQ(e.GetRelationshipTable().GetSize(), 2);
        EXPECT_EQ(e.GetRelationshipTable()[0].GetSize(), 2);
        ASSERT_EQ(e.GetRelatedObjects().GetSize(), 1);
        EXPECT_EQ(e.GetRelatedObjects()[0].Get(), t);
        EXPECT_EQ(e.GetModel().m_nUserWord, 0x5EEDu) << "the model read its own block";
        // Built with its controllers by the read's reset.
        EXPECT_EQ(e.GetControllerCount(), 2);
        EXPECT_NE(e.GetCommonControllerState(), nullptr);
        EXPECT_NE(e.GetFlags() & gcEntity::kFlagFirstUpdatePending, 0u);
    }
}

TEST_F(gcEntityTest, ResetBuildsFromTheTemplate)
{
    gcEntityTemplate* t = MakeTemplate(2);
    // Only the second of the two templates has the bit, so the reset has to look past the first
    // one to set kFlagQueriesTriggers.
    static_cast<tControllerTemplate*>(t->m_controllerTemplates[1])->m_nTemplateFlags = 1;
    struct Case
    {
        int mode;
        unsigned int bits;
    };
    // The mask 0x1E000 keeps bits 13 to 16. Modes 0, 1 and 2 set one bit each, mode 3 sets two
    // (0x4000 and 0x8000, together 0xC000), and mode 5 sets none.
    for (const Case c : {Case{0, 0x2000}, Case{1, 0x4000}, Case{2, 0x10000}, Case{3, 0xC000}, Case{5, 0}}) {
        SCOPED_TRACE(c.mode);
        t->m_nReplicationMode = c.mode;
        gcEntity e(nullptr);
        e.SetTemplate(t);
        e.Reset(&m_pool, false);
        EXPECT_EQ(e.GetFlags() & 0x1E000u, c.bits);
        EXPECT_NE(e.GetFlags() & gcEntity::kFlagQueriesTriggers, 0u) << "from a template's bit 0";
        EXPECT_NE(e.GetFlags() & gcEntity::kFlagFirstUpdatePending, 0u);
        ASSERT_EQ(e.GetControllerCount(), 2);
        EXPECT_NE(e.GetCommonControllerState(), nullptr);
    }

    // Same-template controllers survive a reset; no controller templates frees the common state.
    gcEntity e(nullptr);
    e.SetTemplate(t);
    e.Reset(&m_pool, false);
    gcEntityController* first = e.GetController(0);
    e.Reset(&m_pool, false);
    EXPECT_EQ(e.GetController(0), first);
    // The entity does not follow the template by itself; the controllers go with the next Reset.
    t->m_controllerTemplates.SetSize(0);
    e.Reset(&m_pool, false);
    EXPECT_EQ(e.GetCommonControllerState(), nullptr);
    EXPECT_EQ(e.GetControllerCount(), 0);

    // Without a template: empty lists and activation refused.
    gcEntity orphan(nullptr);
    orphan.Reset(&m_pool, false);
    EXPECT_EQ(orphan.GetControllerCount(), 0);
    orphan.Activate(true);
    EXPECT_EQ(orphan.GetFlags() & (gcEntity::kFlagActive | gcEntity::kFlagActivationRequested), 0u);
}

// Entity a is activated first but its template has kFlagUpdateLast, so it updates after b and c;
// its move and final step then follow at once, ahead of the other moves. Entity b alone has a
// physics step, which comes after all moves. Child c gets its final step before its parent b.
TEST_F(gcEntityTest, UpdateAllRunsThePassesInOrder)
{
    gcEntityTemplate* plain = MakeTemplate(1, true);
    gcEntityTemplate* last = MakeTemplate(1, true);
    last->m_nTemplateFlags = gcEntityTemplate::kFlagUpdateLast;
    gcEntity* a = MakeEntity("a", last);
    gcEntity* b = MakeEntity("b", plain);
    gcEntity* child = MakeEntity("c", plain);
    child->AttachToParent(b, -1, false);
    for (gcEntity* e : {a, b, child}) {
        e->Activate(true);
    }
    ASSERT_TRUE(child->IsActive());
    // Set on the controller of b alone, which is why the expected log holds a single P entry.
    b->GetPrimaryController()->m_nControllerFlags = gcEntityController::kFlagPhysics;

    gcEntity::UpdateAll(0);
    EXPECT_TRUE(s_log.empty()) << "a zero frame runs nothing";

    gcEntity::UpdateAll(10);
    const std::vector<std::string> expected = {"U:b", "U:c", "U:a", "M:a", "F:a", "M:b", "M:c", "P:b", "F:c", "F:b"};
    EXPECT_EQ(s_log, expected);
    b->Detach(true, false);
}

TEST_F(gcEntityTest, DestroyAndRemoval)
{
    gcEntityTemplate* t = MakeTemplate();
    gcEntity* now = MakeEntity("now", t);
    gcEntity* later = MakeEntity("later", t);
    now->Activate(true);
    later->Activate(true);
    gcEntity::UpdateAll(1);

    // Destroy(0) deactivates at once, but the entity stays in the active table until a removal
    // pass. For the other entity the 600 ticks run down with the frames: 300 leave it active, and
    // the next 300 end it.
    now->Destroy(0);
    EXPECT_FALSE(now->IsActive());
    later->Destroy(600);
    gcEntity::UpdateAll(300);
    EXPECT_TRUE(later->IsActive());
    EXPECT_EQ(gcEntity::s_nActiveEntities, 1) << "the deactivated entity left in that frame's removal";
    gcEntity::UpdateAll(300);
    EXPECT_FALSE(later->IsActive());
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0);

    // A mode-0 dynamic entity is released by the removal pass with one destroy message.
    static int s_sent;
    s_sent = 0;
    // Counts only messages of type 22, so other traffic from the entity does not disturb the
    // result. TearDown closes the socket.
    snowtools::OpenGameSocket([](const nwSocket&, nwConnection::nwSendMethod, const nwMsg& msg, unsigned int,
                                nwConnectionHandle, void*) { s_sent += msg.GetTypeId() == 22 ? 1 : 0; },
                             nullptr);
    // Not put into m_entities: the removal pass releases it, and TearDown would delete it again.
    auto* dyn = new (&m_pool) gcEntity(nullptr);
    dyn->SetDynamicTemplate(t);
    dyn->Reset(&m_pool, false);
    dyn->SetDynamicTemplate(t);
    dyn->AddToWorld(nullptr);
    dyn->Activate(true);
    dyn->Destroy(0);
    // After this call dyn points to a released object, so the checks below read only static
    // values.
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(s_sent, 1);
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
}

TEST_F(gcEntityTest, DestroyWithANegativeTimeGoesAtOnce)
{
    gcEntityTemplate* t = MakeTemplate();
    auto* dyn = new (&m_pool) gcEntity(nullptr);
    dyn->SetDynamicTemplate(t);
    dyn->Reset(&m_pool, false);
    dyn->SetDynamicTemplate(t);
    dyn->AddToWorld(nullptr);
    dyn->Activate(true);
    gcEntity::UpdateAll(1);
    ASSERT_EQ(gcEntity::s_nActiveEntities, 1);

    // A negative time acts like no delay and starts no fade. The entity is inactive but still
    // exists until the next removal pass, so its flags have to be checked before UpdateAll.
    dyn->Destroy(-60);
    EXPECT_FALSE(dyn->IsActive());
    EXPECT_EQ(dyn->GetFlags() & (gcEntity::kFlagFadingIn | gcEntity::kFlagFadingOut), 0u);
    gcEntity::UpdateAll(1);
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0) << "released in the frame's removal pass";
}

TEST_F(gcEntityTest, FadeOutKeepsTheProportionOfAFadeIn)
{
    // After 300 of 600 ticks the fade in is half done. The fade out must begin at the same half of
    // its own length, 1200 / 2 = 600; carrying the 300 over would make the brightness jump.
    gcEntity* e = MakeEntity("e", MakeTemplate());
    e->FadeIn(600, false);
    e->UpdateFading(300);
    e->FadeOut(1200, false);
    EXPECT_EQ(e->GetFadeLevel(), 600);
    EXPECT_NE(e->GetFlags() & gcEntity::kFlagFadingOut, 0u);
}

TEST_F(gcEntityTest, TableLimitsAndChildActivation)
{
    gcEntityTemplate* t = MakeTemplate(0);
    gcEntity* parent = MakeEntity("p", t);
    gcEntity* child = MakeEntity("c", t);
    child->AttachToParent(parent, -1, false);
    // The request is not lost: activating the parent below also activates the child, with no
    // second call.
    child->Activate(true);
    EXPECT_FALSE(child->IsActive()) << "waits for its parent";
    parent->Activate(true);
    EXPECT_TRUE(child->IsActive());
    // Valid indices run from 0 to the count minus 1. With two entities listed, -1 and 2 are the
    // nearest values outside, and both give null.
    EXPECT_EQ(gcEntity::GetActiveEntity(-1), nullptr);
    EXPECT_EQ(gcEntity::GetActiveEntity(gcEntity::s_nActiveEntities), nullptr);
    parent->Detach(true, false);

    // Two adjacent inactive entries both go in one pass.
    parent->Activate(false);
    child->Activate(false);
    // A pass that closed the gap after a removal and then stepped on regardless would skip the
    // second entry.
    gcEntity::RemoveAllInactive();
    EXPECT_EQ(gcEntity::s_nActiveEntities, 0);

    // The 1001st activation is active but unlisted.
    gcEntity::s_nActiveEntities = gcEntity::kMaxActiveEntities;
    parent->Activate(true);
    EXPECT_TRUE(parent->IsActive());
    EXPECT_EQ(parent->GetFlags() & gcEntity::kFlagListed, 0u);
    gcEntity::s_nActiveEntities = 0;
    parent->Activate(false);
}

TEST_F(gcEntityTest, TimeScaleAndPlayerLookups)
{
    gcEntity* e = MakeEntity("e", MakeTemplate());
    e->GetCommonControllerState()->m_fTimeScale = 0.5f;
    e->Activate(true);
    // 21 ticks at a scale of 0.5 are 10.5, and the controller receives 10: the fraction is
    // dropped. An even number of ticks would not show that.
    gcEntity::UpdateAll(21);
    EXPECT_EQ(e->GetElapsedActiveTime(), 21) << "the entity's own time is unscaled";
    EXPECT_EQ(e->GetController(0)->m_ticksSinceNavMeshSearch, 10);

    e->SetPlayerIndex(8);
    EXPECT_EQ(e->GetPlayer(), nullptr);
    e->SetPlayerIndex(-1);
    e->Activate(false);
    gcEntity::RemoveAllInactive();
}

TEST_F(gcEntityTest, ControllerSmoothingAndRemoteTicks)
{
    gcEntityTemplate* t = MakeTemplate();
    t->m_controllerTemplates[0]->m_fRootMotionScaleSmoothing = 0.9f;
    gcEntity* e = MakeEntity("e", t);
    gcEntityController* c = e->GetController(0);
    c->m_fRootMotionScale = 0.0f;
    int updates = 0;
    // The exact comparison can end the loop only because the value snaps to 1. The limit of 200
    // keeps the test from hanging if it never gets there, and the check for more than 10 updates
    // shows that the approach is gradual.
    while (c->m_fRootMotionScale != 1.0f && updates < 200) {
        c->Update(1);
        ++updates;
    }
    EXPECT_EQ(c->m_fRootMotionScale, 1.0f) << "snaps within 0.001";
    EXPECT_GT(updates, 10);

    // Not controlled here: no messages, but the ticks still count.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    e->SetNetClientId(3);
    // Compared as a difference, because the smoothing loop above has already added ticks.
    const cTimeValue before = c->m_ticksSinceNavMeshSearch;
    c->Update(5);
    EXPECT_EQ(c->m_ticksSinceNavMeshSearch, before + 5);
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcEntityTest, AttackNodesBeyondTheSlotsAreNotStored)
{
    gcEntityTemplate* t = MakeTemplate();
    // Set before the entity is made: the controller gets an attack state only if its template has
    // an attack set at the time of the reset.
    t->m_controllerTemplates[0]->m_attackSets.SetSize(1);
    gcEntity* e = MakeEntity("e", t);
    gcEntityController* c = e->GetController(0);
    ASSERT_NE(c->m_pAttackState, nullptr);
    gcEntityAttack attack(nullptr);
    attack.m_hitSpheres.SetSize(12);
    for (int i = 0; i < 12; ++i) {
        attack.m_hitSpheres[i] = new (&m_pool) gcEntityAttackHelper(&attack);
    }
    // The attack state keeps a plain pointer to an object on the stack, while the entity lives on
    // until TearDown. Clear must therefore run before this test returns.
    c->m_pAttackState->m_pCurrentAttack = &attack;
    c->HandleNextAnimation(1);
    c->m_pAttackState->Clear();
    t->m_controllerTemplates[0]->m_attackSets.SetSize(0);
    e->Reset(&m_pool, false);
    EXPECT_EQ(e->GetController(0)->m_pAttackState, nullptr);
}

TEST_F(gcEntityTest, ASubGeometryWhoseTemplateStopsResolvingTakesItsControllerAlong)
{
    auto* model = new (&m_pool) eDynamicModelTemplate(nullptr);
    ASSERT_TRUE(cManager::Add(model));
    gcEntityTemplate* t = MakeTemplate();
    auto* config = new (&m_pool) tGeomConfig(t);
    config->m_geomTemplate = cHandleT<eGeomTemplate>(model);
    config->m_bHasController = true;
    // The last UpdateAll runs 700 ticks, past this start time, so a controller left behind would
    // come to act on its geometry.
    config->m_startTime = 600;
    t->m_geomConfigs.SetSize(1);
    t->m_geomConfigs[0] = config;

    gcEntity* e = MakeEntity("e", t);
    ASSERT_NE(e->GetSubGeom(0), nullptr);
    gcSubGeomController* controller = e->GetSubGeomController(0);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->m_pGeometry, e->GetSubGeom(0));
    EXPECT_EQ(tSubGeomController::s_nLive, 1);

    // Only the lookup is taken away; the model itself still exists. It is in none of the fixture's
    // lists, so the test deletes it at the end, once the entity has let go of its geometry.
    cManager::Remove(model);
    e->Reset(&m_pool, false);
    EXPECT_EQ(e->GetSubGeom(0), nullptr);
    EXPECT_EQ(e->GetSubGeomController(0), nullptr);
    EXPECT_EQ(tSubGeomController::s_nLive, 0);
    // Updates after it reach no deleted geometry.
    e->Activate(true);
    gcEntity::UpdateAll(700);
    e->Activate(false);
    gcEntity::RemoveAllInactive();
    delete model;
}

TEST_F(gcEntityTest, EntitiesOfAResetPoolLeaveTheRingAndTheTable)
{
    gcEntityTemplate* t = MakeTemplate(0);
    gcEntity* kept = MakeEntity("kept", t);
    kept->Activate(true);
    {
        // Entities from this pool are not put into m_entities, because their memory goes with the
        // pool and TearDown must not touch it.
        cDynamicMemPool doomed{"Doomed", 0x40000, 0};
        gcEntity* entities[3];
        for (gcEntity*& e : entities) {
            e = new (&doomed) gcEntity(nullptr);
            e->SetTemplate(t);
            e->Reset(&doomed, false);
            e->AddToWorld(nullptr);
            e->Activate(true);
        }
        // A link across the two pools: kept would go on pointing at a child in freed memory unless
        // the pool reset cuts it, in both the entity and the model tree.
        entities[1]->AttachToParent(kept, -1, false);
        ASSERT_EQ(gcEntity::s_nActiveEntities, 4);
        ASSERT_EQ(kept->GetModel().GetFirstChild(), &entities[1]->GetModel());

        // Also when the first of the ring goes: the walk must still reach every entity.
        gcEntity::s_pFirstEntity = entities[0];
        // Called while the memory is still valid, since unlinking has to read the entities. Of the
        // four listed only kept remains, and a ring of one has itself as the next entity.
        gcEntity::OnMemPoolResetAll(&doomed, 0);
        EXPECT_EQ(gcEntity::s_pFirstEntity, kept);
        EXPECT_EQ(kept->GetNextEntity(), kept);
        ASSERT_EQ(gcEntity::s_nActiveEntities, 1);
        EXPECT_EQ(gcEntity::GetActiveEntity(0), kept);
        EXPECT_EQ(kept->GetFirstChild(), nullptr);
        EXPECT_EQ(kept->GetModel().GetFirstChild(), nullptr);
        // The pool's memory goes now, without the entities' destructors.
    }
    // Walks the table, the ring and the children after the pool is gone; a link that had been left
    // behind would now lead into freed memory.
    gcEntity::UpdateAll(10);
    gcEntity::DestroyAllDynamic();
    kept->Activate(false);
    gcEntity::RemoveAllInactive();
}

} // namespace

// The loader's thread builds a map's entities while the loading screen's scripts run on the main thread, and one
// of them may stop or start the network session: each entity takes the client id of the session as it found it.
TEST_F(gcEntityTest, EntitiesBuiltOnTheLoadersThreadWhileAScriptStopsTheSessionTakeOneSessionsClientId)
{
    gcNetGame::s_nServerClientId = 3;
    std::atomic<bool> built{false};
    std::vector<int> ids;
    // Only this thread touches ids and the pool until the join, so neither needs a lock. Each
    // entity is deleted before the next is built.
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            auto* entity = new (&m_pool) gcEntity(nullptr);
            ids.push_back(entity->GetNetClientId());
            delete entity;
        }
        built = true;
    });
    // Flips the flag for as long as the loader builds, so that changes can fall in the middle of a
    // construction. Each turn ends with the flag cleared.
    while (!built) {
        gcNetGame::s_nFlags |= gcNetGame::kFlagBufferedSends;
        gcNetGame::s_nFlags &= ~static_cast<unsigned int>(gcNetGame::kFlagBufferedSends);
    }
    // Nothing before this line may leave the test early: destroying a thread that has not been
    // joined ends the program. The join also makes the loader's writes to ids visible here.
    loader.join();
    ASSERT_EQ(ids.size(), 200u);
    // Either id is right, depending on when the entity looked. Any other value would mean that it
    // combined two different states of the session.
    for (const int id : ids) {
        EXPECT_TRUE(id == 0 || id == 3) << id;
    }
}
