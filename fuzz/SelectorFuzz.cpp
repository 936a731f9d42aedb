// Reads arbitrary bytes as one selector record (the selector base, an entry selector, an enumeration
// selector, an entity selector, an entity-template selector or a camera selector) or as the record of
// one of the statement bases that walk attached entities and switch camera modes, in a data file
// through a factory that holds enumerations, then resolves the selector outside and inside a running
// event, asks its queries, prints it into guarded buffers, copies, visits and deletes it; a statement
// base walks its ring or picks its camera, and is copied, visited and deleted. Before each input the
// factory holds enumerations the records can name (GUID 0x171:low): 1 a list that keys the entities'
// relationship set, 2 indexed, 3 referring to 1, and 4 and 5 referring to each other; entities with a
// template, a parent and an originator fill the players, the map's manager entity and the run's
// slots; the first entity's children form a ring of three, and the viewports' cameras, a player's
// viewport and the current camera name the entities.
//
// Input: a mode byte, a byte choosing the run's frame variables, then the file after its magic and
// format version, which the harness writes; the record's block starts the file. The mode's low two
// bits choose the class: 0 the base record, 1 entry selector, 2 enumeration selector, 3 entity
// selector; bit 2 reads the file a second time over what the first read made; bit 3 gives the
// selector a relationship object before the read; bit 4 makes a map (for the entity selector)
// whose manager entity is one of the scene's; bit 5 has relationship objects relate to the list
// enumeration rather than to an entity. Bit 6 turns the low two bits to the second set of classes: 0
// entity-template selector, 1 camera selector, 2 attached-entity walk, 3 camera-mode statement; bit 7
// then runs a network game in which the first entity belongs to another client.
//
// Bit 6 with bit 4 reads instead one of the typed, string and UI selectors, the file's first byte picking
// the class (modulo 15: the twelve typed members, the dialog, the string and the widget selector).
// These resolve in a run holding points, a timer, a string table, a spawnable dialog with an open
// spawned copy and a plain dialog with widgets, with an interface manager whose focused dialog has
// a focused control and one under the pointer. There bit 2 has the string selector read as an
// older holder's inline record, and bit 7 points the fixed handles (object, table, dialog) at the
// scene's point, table and spawnable dialog after the read.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cManager.h"
#include "engine/world/navigation/ePoint.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/relationships/gcObjectRelationship.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"
#include "game/script/selectors/gcDesiredEnumeration.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredString.h"
#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/statements/gcDoCameraMode.h"
#include "game/script/statements/gcDoEntityFindAttachedBase.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "SelectorFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

class fSelectorFactory : public cFactory
{
    SNOW_TYPE(fSelectorFactory)
public:
    explicit fSelectorFactory(cBase* owner) : cFactory(owner)
    {
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(GetPool(), this));
    }
    ~fSelectorFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = 1;
        return m_groups;
    }

    cGroup* m_groups[1] = {};
};

SNOW_DEFINE_TYPE(fSelectorFactory, cFactory, 749, "SelectorFuzz", "sfz", cType::kFlagExternal)

// A relationship relating to s_target. Record: block 1 { a word }.
class fRelationship : public gcObjectRelationship
{
    SNOW_TYPE(fRelationship)
public:
    explicit fRelationship(cBase* owner) : gcObjectRelationship(owner) {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1) {
            block.Skip();
            return false;
        }
        block.Read(m_word);
        return true;
    }
    void AssignCopy(const cBase* source) override { m_word = static_cast<const fRelationship*>(source)->m_word; }
    cBase* Get(bool, const cType* type) const override
    {
        return s_target != nullptr && s_target->IsA(type) ? s_target : nullptr;
    }
    void Set(cObject*) const override {}

    unsigned int m_word = 0;
    static cBase* s_target;
};

cBase* fRelationship::s_target = nullptr;

SNOW_DEFINE_TYPE(fRelationship, gcObjectRelationship, 740)

// The input's map, made only when the mode asks for one: a map is costly to make. Knows whether it
// still lives.
class fMap : public gcMap
{
public:
    fMap() : gcMap(nullptr) { s_pLive = this; }
    ~fMap() override { s_pLive = nullptr; }

    static fMap* s_pLive;
};

fMap* fMap::s_pLive = nullptr;

gcEnumeration* MakeEnumeration(cFactory* factory, unsigned int low)
{
    auto* e =
        static_cast<gcEnumeration*>(factory->CreateObject(gcEnumeration::Type(), cGUID(0x171, low), false, 0, false));
    Check(e != nullptr);
    return e;
}

// What each input starts from.
struct Scene
{
    static constexpr int kEntities = 6;

    gcEnumeration* list = nullptr;
    gcEnumeration* indexed = nullptr;
    gcEnumeration* referring = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    gcEntity* entities[kEntities] = {};
};

void MakeScene(cFactory* factory, cMemPool* pool, bool withMap, bool relateToList, Scene& scene)
{
    scene.list = MakeEnumeration(factory, 1);
    Check(scene.list->pEntries.SetSize(4));
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            continue;
        }
        auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(pool, scene.list));
        Check(entry != nullptr);
        entry->nId = 0x10000u * static_cast<unsigned int>(i + 1) + static_cast<unsigned int>(i);
        entry->SetName(i == 0 ? "A name of twenty ch" : "Later");
        scene.list->pEntries[i] = entry;
    }
    scene.list->SetName("Relations");
    scene.list->Reset(pool, false);
    scene.indexed = MakeEnumeration(factory, 2);
    scene.indexed->nFlags = gcEnumeration::kFlagIndexed;
    scene.indexed->nCount = 6;
    scene.referring = MakeEnumeration(factory, 3);
    scene.referring->hReference = cHandleT<gcEnumeration>(scene.list);
    gcEnumeration* a = MakeEnumeration(factory, 4);
    gcEnumeration* b = MakeEnumeration(factory, 5);
    a->hReference = cHandleT<gcEnumeration>(b);
    b->hReference = cHandleT<gcEnumeration>(a);

    for (gcEntity*& entity : scene.entities) {
        entity = new (pool) gcEntity(nullptr);
        Check(entity != nullptr && cManager::Add(entity));
    }
    scene.tmpl = new (pool) gcEntityTemplate(nullptr);
    Check(scene.tmpl != nullptr && cManager::Add(scene.tmpl));
    Check(scene.tmpl->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(scene.list)));
    Check(scene.tmpl->m_categories.SetSize(1, scene.list->Get(1)));
    Check(scene.tmpl->m_relationshipTables.SetSize(1, cArray<cHandle>()));
    Check(scene.tmpl->m_relationshipTables[0].SetSize(4, cHandle()));
    scene.tmpl->m_relationshipTables[0][0] = scene.entities[1]->GetHandle();
    scene.tmpl->m_relationshipTables[0][1] = scene.list->GetHandle();
    scene.tmpl->m_relationshipTables[0][3] = scene.entities[2]->GetHandle();

    gcEntity* first = scene.entities[0];
    first->SetTemplate(scene.tmpl);
    Check(first->GetRelationshipTable().SetSize(1, cArray<cHandle>()));
    Check(first->GetRelationshipTable()[0].SetSize(2, cHandle()));
    first->GetRelationshipTable()[0][1] = scene.entities[3]->GetHandle();
    first->AttachToParent(scene.entities[4], -1, false);
    first->SetOriginator(scene.entities[5]);
    scene.entities[4]->SetOriginator(first);
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>(scene.entities[i % 3]));
    }
    if (withMap) {
        (new fMap())->SetManagerEntity(cHandleT<gcEntity>(scene.entities[5]));
    }
    fRelationship::s_target = relateToList ? static_cast<cBase*>(scene.list) : scene.entities[3];

    // The first entity's children: a ring of 1, 2 and 3, the first and third active, the second of
    // the template.
    gcEntity* ring[3] = {scene.entities[1], scene.entities[2], scene.entities[3]};
    for (gcEntity* child : ring) {
        child->AttachToParent(first, -1, false);
    }
    ring[0]->AddToWorld(nullptr);
    ring[2]->AddToWorld(nullptr);
    ring[1]->SetTemplate(scene.tmpl);

    // Viewport 1's camera holds the first entity, player 0 looks through viewport 2, active viewport
    // 3 follows the third; the current camera is viewport 4's.
    gcViewport::s_viewports[1].m_gameCamera.m_hEntity = cHandleT<gcEntity>(first);
    scene.entities[4]->SetPlayerIndex(0);
    gcPlayer::s_players[0].SetViewport(2);
    gcViewport::s_viewports[3].m_bActive = true;
    gcViewport::s_viewports[3].m_gameCamera.Follow(cTimeValue(0), cHandleT<gcEntity>(scene.entities[3]));
    gcCamera::s_pCurCamera = &gcViewport::s_viewports[4].m_gameCamera;
}

void DropScene(Scene& scene)
{
    // Unless the input deleted it already (a game object made from data takes the current map
    // with it when it goes).
    delete fMap::s_pLive;
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
        gcPlayer::s_players[i].SetViewport(-1);
    }
    // Made once: a camera's construction costs more than the copy.
    static const gcCamera s_freshCamera;
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.m_bActive = false;
        viewport.m_gameCamera = s_freshCamera;
    }
    gcCamera::s_pCurCamera = nullptr;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
    for (gcEntity* entity : scene.entities) {
        delete entity;
    }
    delete scene.tmpl;
    fRelationship::s_target = nullptr;
}

// Frame variables the input picks from: in range, fractions, out of range, not a number.
constexpr float kVariables[8] = {2.9f, -0.5f, 8.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e20f, 0.0f, 7.5f};

struct Run
{
    Run(const Scene& scene, uint8_t variables)
    {
        params.pObject[0] = scene.entities[0];
        params.pObject[1] = scene.list;
        params.pObject[2] = scene.entities[4];
        params.pObject[3] = nullptr;
        data.pLoopObject = scene.indexed;
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
            data.pObjects[i] = (i & 1) != 0 ? static_cast<cBase*>(scene.entities[i % Scene::kEntities])
                                            : static_cast<cBase*>(scene.referring);
        }
        for (int i = 0; i < gcEventStackData::kNumVars; ++i) {
            data.fVar[i] = kVariables[(variables >> (i % 3)) & 7];
        }
        data.enumParams[0] = scene.list->Get(3);
        data.enumParams[1] = scene.indexed->Get(5);
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        item.pParams = &params;
        item.pStackData = &data;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    ~Run() { gcEvent::gcStack::s_pCurStackItem = item.pPrev; }

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

// Texts go into a buffer with guard bytes behind its stated size, which must stay untouched.
template <class Print> void Guarded(Print print)
{
    for (int size : {1, 9, 200}) {
        char buffer[212];
        std::memset(buffer, '#', sizeof(buffer));
        // Text already in the buffer, where it fits.
        std::strcpy(buffer, size > 1 ? "<" : "");
        print(buffer, size);
        Check(std::memchr(buffer, '\0', static_cast<std::size_t>(size)) != nullptr);
        for (std::size_t i = static_cast<std::size_t>(size > 2 ? size : 2); i < sizeof(buffer); ++i) {
            Check(buffer[i] == '#');
        }
    }
}

void CountVisit(cBase*, cBase*, void* context)
{
    ++*static_cast<int*>(context);
}

// Everything a holder may ask of a selector, in and out of a run.
void Exercise(gcDesiredObject& selector, const Scene& scene, uint8_t variables)
{
    // Outside a run only a relationship object (which answers by itself here) can select.
    Check(selector.GetObject(false) == nullptr || selector.GetRelationship() != nullptr);
    {
        Run run(scene, variables);
        for (bool validate : {false, true}) {
            cBase* object = selector.GetObject(validate);
            Check(object == nullptr || object->IsA(selector.GetDesiredType()));
        }
        const gcEnumeration::EntryRef entries[] = {scene.list->Get(0), scene.list->Get(1), scene.indexed->Get(2), {}};
        for (const gcEnumeration::EntryRef& entry : entries) {
            selector.HasRelationship(entry, false);
            selector.HasRelationship(entry, true);
            selector.HasCategory(entry);
        }
        cObject* out[5] = {};
        for (int max : {-1, 0, 1, 5}) {
            const int n = selector.GetRelationships(cHandleT<gcEnumeration>(scene.list), max, out);
            Check(n >= 0 && n <= (max > 0 ? max : 0));
        }
    }
    Guarded([&](char* buffer, int size) { selector.GetText(buffer, size); });
    int visits = 0;
    selector.VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 1);
}

void ReadFile(cMemPool* pool, cBase* object, bool twice)
{
    // A second read starts again after the header of the file opened once.
    cFile file;
    Check(file.Open("/Selectors/record.dat"));
    const unsigned int start = file.GetCurrentPos();
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        file.SetCurrentPos(start);
        object->Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
    }
    file.Close(false);
}

// Reads, exercises, copies (by Copy and by assignment) and deletes a selector of class T.
template <class T> void Selector(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables)
{
    auto* selector = static_cast<T*>(T::New(pool, nullptr));
    Check(selector != nullptr);
    if ((mode & 8) != 0) {
        selector->SetRelationship(static_cast<fRelationship*>(fRelationship::New(pool, selector)));
    }
    if ((mode & 67) == 0) {
        // The base record alone.
        cFile file;
        Check(file.Open("/Selectors/record.dat"));
        selector->gcDesiredObject::Read(file, pool);
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    } else {
        ReadFile(pool, selector, (mode & 4) != 0);
    }
    Check(selector->GetRelationship() == nullptr || selector->GetRelationship()->GetOwner() == selector);
    Exercise(*selector, scene, variables);
    auto* copy = static_cast<T*>(selector->Copy(pool, nullptr));
    if (copy == nullptr) {
        // A large read can fill the harness pool; a failed copy is then the expected answer.
        delete selector;
        return;
    }
    Check((copy->GetRelationship() == nullptr) == (selector->GetRelationship() == nullptr));
    Exercise(*copy, scene, variables);
    auto* assigned = static_cast<T*>(T::New(pool, nullptr));
    Check(assigned != nullptr);
    *assigned = *copy;
    const T& same = *assigned;
    *assigned = same;
    delete copy;
    Exercise(*assigned, scene, variables);
    delete assigned;
    delete selector;
}

void EntrySelector(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables)
{
    auto* selector = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(pool, nullptr));
    Check(selector != nullptr);
    ReadFile(pool, selector, (mode & 4) != 0);
    gcEnumeration::EntryRef entry;
    selector->m_record.Get(&entry);
    {
        Run run(scene, variables);
        selector->m_record.Get(&entry);
        if (const gcValue* offset = selector->m_offset.Get()) {
            offset->Evaluate();
        }
    }
    if (const gcEnumeration* enumeration = entry.Get()) {
        gcEnumeration::IsValidEntry(entry);
        enumeration->GetSubObjectHandle(entry.GetSubHandle(), 1);
    }
    for (int flags = 0; flags < 4; ++flags) {
        Guarded([&](char* buffer, int size) { selector->GetTextEx(buffer, size, (flags & 1) != 0, (flags & 2) != 0); });
    }
    Guarded([&](char* buffer, int size) { selector->m_record.GetText(buffer, size, true); });
    int visits = 0;
    selector->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    auto* copy = static_cast<gcDesiredEnumerationEntry*>(selector->Copy(pool, nullptr));
    if (copy == nullptr) {
        // A large read can fill the harness pool; a failed copy is then the expected answer.
        delete selector;
        return;
    }
    Check(copy->m_record.fixedEntry == selector->m_record.fixedEntry);
    Check((copy->m_offset.Get() == nullptr) == (selector->m_offset.Get() == nullptr));
    const gcDesiredEnumerationEntry& same = *copy;
    *copy = same;
    delete selector;
    Guarded([&](char* buffer, int size) { copy->GetTextEx(buffer, size, true, true); });
    delete copy;
}

void CameraSelector(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables)
{
    auto* selector = static_cast<gcDesiredCamera*>(gcDesiredCamera::New(pool, nullptr));
    Check(selector != nullptr);
    ReadFile(pool, selector, (mode & 4) != 0);
    Check(selector->entitySelector.GetOwner() == selector);
    selector->Get(true);
    for (gcEntity* entity : scene.entities) {
        gcDesiredCamera::GetFromEntity(entity, false);
    }
    {
        Run run(scene, variables);
        selector->Get(false);
        selector->Get(true);
    }
    int visits = 0;
    selector->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 2);
    auto* copy = static_cast<gcDesiredCamera*>(selector->Copy(pool, nullptr));
    Check(copy != nullptr && copy->nKind == selector->nKind);
    const gcDesiredCamera& same = *copy;
    *copy = same;
    delete selector;
    {
        Run run(scene, variables);
        copy->Get(true);
    }
    delete copy;
}

// The walk's per-entity operation: destroys every second entity it is handed and stops after as
// many as the run's variables byte allows.
class fFindAttached : public gcDoEntityFindAttachedBase
{
public:
    using gcDoEntityFindAttachedBase::gcDoEntityFindAttachedBase;
    using gcDoEntityFindAttachedBase::Iterate;
    void AssignCopy(const cBase* source) override { *this = *static_cast<const fFindAttached*>(source); }
    float Evaluate() const override { return 0.0f; }
    bool Iterate(gcEvent::gcLoop&, gcEntity* entity, gcEntity*) const override
    {
        Check(entity != nullptr && (entity->GetFlags() & gcEntity::kFlagDestroyed) == 0);
        if ((m_calls & 1) != 0) {
            entity->Destroy();
        }
        return ++m_calls < m_limit;
    }

    mutable int m_calls = 0;
    int m_limit = 0;
};

void FindAttached(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables)
{
    auto* walk = new (pool) fFindAttached(nullptr);
    Check(walk != nullptr);
    ReadFile(pool, walk, (mode & 4) != 0);
    walk->m_limit = 1 + (variables & 7);
    gcEntity* list[8] = {};
    for (int max : {0, 1, 8}) {
        const int n = walk->BuildAttachedList(scene.entities[1], list, max);
        Check(n >= 0 && n <= max);
    }
    auto* copy = new (pool) fFindAttached(nullptr);
    Check(copy != nullptr);
    *copy = *walk;
    Check(copy->categories.GetSize() == walk->categories.GetSize());
    {
        Run run(scene, variables);
        gcEvent::gcLoop loop;
        walk->Iterate(loop);
        Check(walk->m_calls <= walk->m_limit);
        loop.End();
    }
    int visits = 0;
    walk->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 3);
    delete walk;
    copy->m_limit = 1000;
    {
        Run run(scene, variables);
        gcEvent::gcLoop loop;
        copy->Iterate(loop);
    }
    delete copy;
}

// A camera-mode statement that follows the camera's entity, as the derived statements do.
class fCameraMode : public gcDoCameraMode
{
public:
    using gcDoCameraMode::gcDoCameraMode;
    void AssignCopy(const cBase* source) override { *this = *static_cast<const fCameraMode*>(source); }
    float Evaluate() const override
    {
        gcCamera* target = GetTargetCamera();
        if (target == nullptr) {
            return 0.0f;
        }
        target->Follow(GetBlendTime(), target->m_hEntity);
        return 1.0f;
    }
};

void CameraMode(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables)
{
    auto* statement = new (pool) fCameraMode(nullptr);
    Check(statement != nullptr);
    ReadFile(pool, statement, (mode & 4) != 0);
    {
        Run run(scene, variables);
        statement->Evaluate();
    }
    auto* copy = new (pool) fCameraMode(nullptr);
    Check(copy != nullptr);
    *copy = *statement;
    Check(copy->bCameraFlag == statement->bCameraFlag && copy->camera.nKind == statement->camera.nKind);
    Check((copy->blendTime.Get() == nullptr) == (statement->blendTime.Get() == nullptr));
    Check(copy->blendTime.Get() == nullptr || copy->blendTime.Get() != statement->blendTime.Get());
    int visits = 0;
    statement->VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 2);
    delete statement;
    {
        Run run(scene, variables);
        copy->Evaluate();
        copy->GetBlendTime();
    }
    delete copy;
}

// ---- The typed, string and UI selectors ----

// A widget of the harness.
class fWidget : public gcUIWidget
{
    SNOW_TYPE(fWidget)
public:
    explicit fWidget(cBase* owner) : gcUIWidget(owner) {}
    void AssignCopy(const cBase*) override {}
    void Draw(const eCamera&, const eRect&, const eRect&, float, float, float, unsigned int) override {}
};

SNOW_DEFINE_TYPE(fWidget, gcUIWidget, 741)

// What the typed family resolves against, made afresh for each input.
struct TypedScene
{
    static constexpr int kWidgets = 3;

    explicit TypedScene(cMemPool* pool) : ui(nullptr, 0)
    {
        for (ePoint*& point : points) {
            point = Managed(new (pool) ePoint(nullptr));
        }
        points[0]->SetName("Lookout");
        timer = Managed(new (pool) gcTimer(nullptr));
        table = Managed(new (pool) gcStringTable(nullptr));
        table->SetName("Lines");
        Check(table->m_strings.SetSize(4));
        for (int i = 0; i < 4; ++i) {
            if (i == 2) {
                continue;
            }
            auto* string = static_cast<gcString*>(gcString::New(pool, table));
            Check(string != nullptr && string->SetText(i == 0 ? u"A line of text" : u"\u4100\u0041"));
            string->SetHandle(
                cSubHandleT<gcString>(0x10000u * static_cast<unsigned int>(i + 1) + static_cast<unsigned int>(i)));
            table->m_strings[i] = string;
        }
        spawnable = Managed(new (pool) gcUIDialog(nullptr));
        spawnable->SetName("Popup");
        spawnable->m_nFlags = gcUIDialog::kFlagSpawnable;
        // A spawned instance of the template: its widgets take the template widgets' ids.
        copy = Managed(new (pool) gcUIDialog(spawnable));
        copy->m_nRunTimeFlags |= gcUIDialog::kRunSpawned;
        Check(copy->SetNumControls(kWidgets));
        plain = Managed(new (pool) gcUIDialog(nullptr));
        plain->SetName("Hud");
        for (int i = 0; i < kWidgets; ++i) {
            widgets[i] = new (pool) fWidget(spawnable);
            widgets[i]->SetName(i == 0 ? "Ok" : "");
            widgets[i]->InsertIntoDialog(spawnable);
            copies[i] = new (pool) fWidget(&copy->GetRoot());
            *copies[i] = *widgets[i];
            others[i] = new (pool) fWidget(plain);
            others[i]->InsertIntoDialog(plain);
        }
        Check(ui.OpenDialog(plain, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f) == plain);
        Check(ui.OpenDialog(copy, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f) == copy);
        copy->m_focusedControl = widgets[1]->GetHandle();
        copy->GetPointer(-1)->pOver = copies[2];
        gcUI::s_pCurUI = &ui;
    }
    ~TypedScene()
    {
        gcUI::s_pCurUI = nullptr;
        ui.CloseAllDialogs();
        for (int i = 0; i < kWidgets; ++i) {
            delete widgets[i];
            delete copies[i];
            delete others[i];
        }
        delete plain;
        delete copy;
        delete spawnable;
        delete table;
        delete timer;
        for (ePoint* point : points) {
            delete point;
        }
    }
    TypedScene(const TypedScene&) = delete;
    TypedScene& operator=(const TypedScene&) = delete;

    template <class T> static T* Managed(T* object)
    {
        Check(object != nullptr && cManager::Add(object));
        return object;
    }

    gcUI ui;
    ePoint* points[2] = {};
    gcTimer* timer = nullptr;
    gcStringTable* table = nullptr;
    gcUIDialog* spawnable = nullptr;
    gcUIDialog* copy = nullptr;
    gcUIDialog* plain = nullptr;
    fWidget* widgets[kWidgets] = {};
    fWidget* copies[kWidgets] = {};
    fWidget* others[kWidgets] = {};
};

// A run whose slots hold the typed scene's objects.
struct TypedRun
{
    TypedRun(const TypedScene& scene, uint8_t variables)
    {
        params.pObject[0] = scene.timer;
        params.pObject[1] = scene.table;
        params.pObject[2] = scene.others[1];
        params.pObject[3] = scene.table->GetString(0);
        data.pLoopObject = scene.spawnable;
        cBase* const slots[] = {scene.points[0], scene.widgets[0], scene.table, scene.plain, scene.points[1],
                                scene.copies[1], nullptr,          scene.timer, scene.copy,  scene.widgets[2]};
        for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
            data.pObjects[i] = slots[i];
        }
        for (int i = 0; i < gcEventStackData::kNumVars; ++i) {
            data.fVar[i] = kVariables[(variables >> (i % 3)) & 7];
        }
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        item.pParams = &params;
        item.pStackData = &data;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    ~TypedRun() { gcEvent::gcStack::s_pCurStackItem = item.pPrev; }

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};

// What a holder asks of the records themselves, in a run.
void AskRecord(const cBase&) {}

void AskRecord(const gcDesiredString& selector)
{
    for (int offset : {0, 1, -1, 3, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        gcString* string = selector.m_record.GetString(offset, false);
        Check(string == nullptr || string->IsA(gcString::Type()));
    }
    selector.GetOffset();
}

void AskRecord(const gcDesiredUIWidget& selector)
{
    const gcDesiredUIWidgetHelper& record = selector.m_record;
    record.GetEventObject();
    for (const cType* type :
         {gcUIWidget::Type(), fWidget::Type(), gcUIDialog::Type(), static_cast<const cType*>(nullptr)}) {
        gcUIWidget* widget = record.GetWidget(type, true);
        Check(widget == nullptr || widget->IsA(type));
    }
    gcUIDialog* dialog = record.GetDialog(false);
    Check(dialog == nullptr || dialog->IsA(gcUIDialog::Type()));
}

void AskRecord(const gcDesiredUIDialog& selector)
{
    gcUIDialog* dialog = selector.m_record.Get(false);
    Check(dialog == nullptr || dialog->IsA(gcUIDialog::Type()));
}

// Points the fixed handles at the scene's objects.
template <class T> void Aim(T& selector, const TypedScene& scene)
{
    selector.m_record.hObject = scene.points[0]->GetHandle();
}

void Aim(gcDesiredString& selector, const TypedScene& scene)
{
    selector.m_record.hTable = cHandleT<gcStringTable>(scene.table);
}

void Aim(gcDesiredUIWidget& selector, const TypedScene& scene)
{
    selector.m_record.hDialog = cHandleT<gcUIDialog>(scene.spawnable);
}

template <class T> void ExerciseTyped(const T& selector, const Scene& scene, const TypedScene& typed, uint8_t variables)
{
    Check(selector.GetObject(false) == nullptr || selector.GetRelationship() != nullptr);
    {
        TypedRun run(typed, variables);
        for (bool validate : {false, true}) {
            cBase* object = selector.GetObject(validate);
            Check(object == nullptr || object->IsA(selector.GetDesiredType()));
        }
        AskRecord(selector);
        cObject* out[2] = {};
        Check(selector.GetRelationships(cHandleT<gcEnumeration>(scene.list), 2, out) == 0);
    }
    Guarded([&](char* buffer, int size) { selector.GetText(buffer, size); });
    int visits = 0;
    const_cast<T&>(selector).VisitReferences(0x2000, nullptr, CountVisit, &visits, 1);
    Check(visits >= 1);
}

// Reads (an older holder's inline form, for the string selector with mode bit 2), exercises,
// copies and deletes a selector of class T.
template <class T>
void TypedSelector(cMemPool* pool, const Scene& scene, const TypedScene& typed, uint8_t mode, uint8_t variables)
{
    auto* selector = static_cast<T*>(T::New(pool, nullptr));
    Check(selector != nullptr);
    if ((mode & 8) != 0) {
        selector->SetRelationship(static_cast<fRelationship*>(fRelationship::New(pool, selector)));
    }
    cFile file;
    Check(file.Open("/Selectors/record.dat"));
    if constexpr (std::is_same_v<T, gcDesiredString>) {
        if ((mode & 4) != 0) {
            cReadBlock holder(file, 3);
            selector->ReadHandle(holder, 3);
        } else {
            selector->Read(file, pool);
        }
    } else {
        selector->Read(file, pool);
    }
    Check(file.GetCurrentPos() <= file.GetSize());
    file.Close(false);
    if ((mode & 0x80) != 0) {
        Aim(*selector, typed);
    }
    ExerciseTyped(*selector, scene, typed, variables);
    auto* copy = static_cast<T*>(selector->Copy(pool, nullptr));
    if (copy == nullptr) {
        // A large read can fill the harness pool; a failed copy is then the expected answer.
        delete selector;
        return;
    }
    Check((copy->GetRelationship() == nullptr) == (selector->GetRelationship() == nullptr));
    ExerciseTyped(*copy, scene, typed, variables);
    auto* assigned = static_cast<T*>(T::New(pool, nullptr));
    Check(assigned != nullptr);
    *assigned = *copy;
    const T& same = *assigned;
    *assigned = same;
    delete copy;
    ExerciseTyped(*assigned, scene, typed, variables);
    delete assigned;
    delete selector;
}

void TypedSelectors(cMemPool* pool, const Scene& scene, uint8_t mode, uint8_t variables, uint8_t pick)
{
    // The relationship objects relate to the scene's table when they relate to the list.
    const TypedScene typed(pool);
    if ((mode & 32) != 0) {
        fRelationship::s_target = typed.table;
    }
    switch (pick % 15) {
    case 0:
        TypedSelector<gcDesiredPath>(pool, scene, typed, mode, variables);
        break;
    case 1:
        TypedSelector<gcDesiredPoint>(pool, scene, typed, mode, variables);
        break;
    case 2:
        TypedSelector<gcDesiredSoundData>(pool, scene, typed, mode, variables);
        break;
    case 3:
        TypedSelector<gcDesiredSprite>(pool, scene, typed, mode, variables);
        break;
    case 4:
        TypedSelector<gcDesiredStringTable>(pool, scene, typed, mode, variables);
        break;
    case 5:
        TypedSelector<gcDesiredTableTemplate>(pool, scene, typed, mode, variables);
        break;
    case 6:
        TypedSelector<gcDesiredTimer>(pool, scene, typed, mode, variables);
        break;
    case 7:
        TypedSelector<gcDesiredTrigger>(pool, scene, typed, mode, variables);
        break;
    case 8:
        TypedSelector<gcDesiredSkin>(pool, scene, typed, mode, variables);
        break;
    case 9:
        TypedSelector<gcDesiredPortal>(pool, scene, typed, mode, variables);
        break;
    case 10:
        TypedSelector<gcDesiredCustomAnimation>(pool, scene, typed, mode, variables);
        break;
    case 11:
        TypedSelector<gcDesiredCustomAttack>(pool, scene, typed, mode, variables);
        break;
    case 12:
        TypedSelector<gcDesiredUIDialog>(pool, scene, typed, mode, variables);
        break;
    case 13:
        TypedSelector<gcDesiredString>(pool, scene, typed, mode, variables);
        break;
    default:
        TypedSelector<gcDesiredUIWidget>(pool, scene, typed, mode, variables);
        break;
    }
}

void Selectors(uint8_t mode, uint8_t variables, const uint8_t* data, size_t size)
{
    static FuzzDisc disc("selectors");
    static cDynamicMemPool pool("SelectorFuzz", 0x200000, 0);
    // The typed family takes its class from the first byte.
    const bool typed = (mode & 0x50) == 0x50;
    uint8_t pick = 0;
    if (typed && size > 0) {
        pick = data[0];
        ++data;
        --size;
    }
    if (!disc.WriteDataFile("/Selectors/record.dat", nullptr, 0, data, size)) {
        return;
    }

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* factory = new (&pool) fSelectorFactory(nullptr);
    pool.SetOwner(factory);
    Scene scene;
    // Only the entity selector reads the map.
    MakeScene(factory, &pool, (mode & 0x53) == 19, (mode & 32) != 0, scene);
    if ((mode & 0xD0) == 0xC0) {
        gcNetGame::s_nFlags = gcNetGame::kFlagActive;
        gcNetGame::s_nServerClientId = 1;
        scene.entities[0]->SetNetClientId(2);
    }

    if (typed) {
        TypedSelectors(&pool, scene, mode, variables, pick);
    } else {
        switch ((mode & 3) | ((mode & 64) != 0 ? 4 : 0)) {
        case 0:
        case 2:
            Selector<gcDesiredEnumeration>(&pool, scene, mode, variables);
            break;
        case 1:
            EntrySelector(&pool, scene, mode, variables);
            break;
        case 3:
            Selector<gcDesiredEntity>(&pool, scene, mode, variables);
            break;
        case 4:
            Selector<gcDesiredEntityTemplate>(&pool, scene, mode, variables);
            break;
        case 5:
            CameraSelector(&pool, scene, mode, variables);
            break;
        case 6:
            FindAttached(&pool, scene, mode, variables);
            break;
        default:
            CameraMode(&pool, scene, mode, variables);
            break;
        }
    }

    DropScene(scene);
    pool.SetOwner(nullptr);
    delete factory;
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fSelectorFactory::Type();
    fRelationship::Type();
    fWidget::Type();
    const FuzzInput scope;
    if (size < 2 || size > 0x10000) {
        return 0;
    }
    Selectors(data[0], data[1], data + 2, size - 2);
    return 0;
}
