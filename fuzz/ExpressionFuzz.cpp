// Reads arbitrary bytes as the record of one class of the game-flow values and statements, then evaluates
// it outside any run, in a plain frame and inside a state machine's delivery, copies it into another
// machine's statement list, visits and deletes everything. The pool, the interpreter's stack, the current
// delivery and the call nesting must be empty again after each input.
//
// Input: a byte choosing the class from kClasses (its index modulo the table's size), a mode byte (bit 0:
// the record is read twice, the second read over the first object; bit 1: events are disabled while it
// runs; bit 2: the run's parameters carry a text; bit 3: the test lobby and stats service stand in for the
// online services the console lacks), then the record from the class's own block on; the
// harness writes the file header and the class's type id before it (so that the record's blocks stand where
// a data file puts them) and makes the object of the class that reads it. References in the record resolve
// through the harness's factory: the messages (enumeration 0x171:1, entries 0 to 4 the system messages,
// 5 to 7 user messages), two functions (0x116:1 loops, breaks and returns 2; 0x116:2 calls itself) and
// two machines: M (0x182:1, states A 0x10000, B 0x10001 and C 0x10002, state function 0x10000 returning 3)
// and D (0x182:2, deriving from M, state X 0x20000 overriding M.B). Each input runs D in X; X's handler of
// message 5 evaluates the record's object, B's returns 1.
//
// The entity classes read an entity made once (the entity-action scene's prop, equipped by the entity values'
// scene), the run's third object (primary kind 3), standing in water at the origin, attacking on its primary
// controller, half-way through its clip, moving at (3, 4, 12); the fourth object (kind 4) is a dry neighbour.
// Their sets are keyed by enumerations of a factory of their own, the parent of each input's factory, which a
// reference with its load flag set reaches: numbers 0x171:0x20 (3 entries; variables and constants), clocks
// 0x21 (2; time since), moves 0x22 (3; animations for entries 0 and 1), arms 0x23 (2; the partial-body
// controller's category is entry 0), links 0x24 (3 relationship slots: the neighbour, none, the body
// template) and crowd 0x25 (150 slots, the neighbour in each); 0x26 (3) is listed nowhere. The entities'
// numbers and relationships are put back after each input.
//
// The camera and world classes act on the five viewports' cameras (camera kinds 1 to 5 and 7), a trigger (the
// frame's object slot 1, primary kind 8; switched off), a portal (slot 2, kind 9; open) and a point (slot 3,
// kind 10, at (2, 3, 4) turned by 30 degrees). The viewports, their cameras, the full-screen faders, the trigger
// and the portal are put back after each input. The entities have three sound slots, whose offsets, volumes and
// ramp bits are put back too.
//
// The controller values also read three props of their own in the frame's object slots 4 to 6 (primary kinds 18,
// 22 and 23): a walker (a player biped whose model walks on its ball), a flyer, and a watcher whose look-at
// controller (arms entry 1) drives the look-at entry on its model's root, tracking the neighbour. The walker's
// vertical motion scale and wall walking and the watcher's tracking are put back after each input.
//
// The interface values act on a small dialog made for each of their inputs (ValueDialog below), whose widgets stand in
// the run's temporary object slots 7 to 9 (primary kinds 16 to 18).
// The interface statements act on a small dialog made for each of their inputs and open on the full-screen manager: its
// root's four cells hold a text control (the frame's object slot 7, primary kind 16), an edit box (slot 8, kind
// 17), a 2 x 2 group of two text controls (slot 9, kind 18) and a 1 x 2 widget list over a generic subscriber of
// four slots (the run's loop object, kind 5).
//
// The game lists two maps and the map two region sets (its two regions; one of them
// with a region on no disc) for the loading classes; the game's next-map request, the map's flags, region request
// and object queue, and the entities' remembered navigation positions are put back after each input.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/text/cListSubscriber.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/audio/eSound.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/ePortal.h"
#include "core/objects/cManager.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "engine/world/tests/NavTestSupport.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzScriptWork.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcTrigger.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcGameGroups.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcNPCFlyingController.h"
#include "game/entity/controllers/gcPCBipedController.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/statements/gcDoBreak.h"
#include "game/script/statements/gcDoFunction.h"
#include "game/script/statements/gcDoObjectForEachRelationship.h"
#include "game/script/statements/gcDoReturn.h"
#include "game/script/statements/gcDoWhile.h"
#include "game/script/statements/gcScriptCall.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "game/script/tests/support/EntityValueScene.h"
#include "engine/render/text/eSprite.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/widgets/gcUIWidgetList.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidgetList.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mOCS.h"
#include "platform/flash/NANDControl.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

// The classes an input may name, by type id. Each family of the game-flow values and statements adds
// its classes here (and its seeds in tools/fuzzseeds/ExpressionSeeds.cpp).
constexpr int32_t kClasses[] = {
    245, 119, 115, 113, // break, return, function call, log
    194, 201, 694,      // state change, state function, parent handler
    340, 246, 509,      // entry parameter, object slot, object slot from a list
    158, 157, 358, 159, // data values: constant, variable, external variable, event variable
    341, 282, 279,      // enumeration entry, random number, state timer
    444, 320, 307, 321, // object valid, relation, category, compare
    492, 527,           // string compare, string index
    228, 344, 415, 439, // entity valid, active, locally controlled, attacking
    590, 457, 273, 626, // entity in fluid, primary controller, has animation, animation offset
    311, 210, 212, 272, // entity velocity, variable, constant, time since
    211, 213, 274,      // entity has variables, constants, time since
    312, 420,           // set relationship, for each relationship
    362, 338, 249,      // play cinematic, play movie, 2-D sound
    479, 480, 523, 678, // console op, console info, drive status, snapshot
    520,                // point value
    423, 438, 449, 436, // save-game operation, save-game value, storage status, game setting
    648, 649,           // user operation, user status
    331, 167, 168, 476, // player controller, entity, viewport, warp
    593, 594, 592, 589, // camera follow, look from a node, look from a point, camera operation
    595, 455, 207, 202, // camera variable, camera valid, the two retired camera values
    477,                // cinematic info
    251, 550, 169,      // trigger, portal, viewport operation
    482,                // entity sound frequency
    525, 526,           // keyboard state, mouse state
    529, 628, 524,      // input operation, custom basis, mouse operation
    536, 584, 538,      // table entry, table info, table query
    384, 223,           // set string value, timer activate
    164, 227,           // path direction, distance
    229, 240,           // entity distance, direction
    203, 216, 432, 417, // entity, biped, flying and rigid-body controller variables
    519, 271, 456,      // partial-body weight, look-at angles, has a partial controller
    178, 180, 586, 400, // load map, load region set, object load, map loading
    364, 250,           // entity screen value, navigation-mesh direction
    231, 232, 510,      // stats-tracking operation and value, headset
    424, 330,           // network operation, network state
    386, 414, 496, 389, // lobby connection, session and status codes, lobby information
    484, 390, 500, 458, // lobby options, game, mail and user information
    453,                // friend and message service
    292, 295,           // lobby scoreboard and scoreboard row
    394, 454, 499, 459, // lobby game settings, friend, mail and user operations
    385, 291,           // lobby operation, scoreboard operation
    138,                // show dialog
    148, 147, 198, 144, // interface values: visible, enabled, pointed at, checked
    149, 199, 219, 151, // opacity, group wrap, scrollable, text parameter
    152, 145, 146, 150, // interface variable, position, size, texture coordinate
    497,                // list information
    253, 236, 506, 230, // set text, font, text colour, anchor
    367, 627, 337, 516, // set sprite, frame sprite, focus, effect
    445, 514, 353, 372, // widget state, send message, fade, edit box operation
    466, 478,           // widget loop, list operation
};
constexpr int kNumClasses = static_cast<int>(sizeof(kClasses) / sizeof(kClasses[0]));

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "ExpressionFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// The object under test, evaluated by X's handler.
const gcExpression* s_pSubject = nullptr;

// Evaluates the subject (and sets it when it is assignable) in the running frame.
class fEvaluate : public gcAction
{
    SNOW_TYPE(fEvaluate)
public:
    explicit fEvaluate(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        if (s_pSubject == nullptr) {
            return 0.0f;
        }
        const float value = s_pSubject->Evaluate();
        if (const auto* assignable = dcast<const gcLValue*>(static_cast<const cBase*>(s_pSubject))) {
            const_cast<gcLValue*>(assignable)->Set(value);
        }
        return value;
    }
};

class fExpressionFactory : public cFactory
{
    SNOW_TYPE(fExpressionFactory)
public:
    static constexpr int kGroups = 3;

    explicit fExpressionFactory(cBase* owner) : cFactory(owner)
    {
        m_groups[0] = static_cast<cGroup*>(gcEnumerationGroup::New(GetPool(), this));
        m_groups[1] = static_cast<cGroup*>(gcStateMachineGroup::New(GetPool(), this));
        m_groups[2] = static_cast<cGroup*>(gcFunctionGroup::New(GetPool(), this));
    }
    ~fExpressionFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = kGroups;
        return m_groups;
    }

    cGroup* m_groups[kGroups] = {};
};

// Made by the harness only: data that names it finds no creation function (it would evaluate the subject
// inside itself).
SNOW_DEFINE_ABSTRACT_TYPE(fEvaluate, gcAction, 748)
SNOW_DEFINE_TYPE(fExpressionFactory, cFactory, 749, "ExpressionFuzz", "exz", cType::kFlagExternal)

template <class T> T* Make(cFactory* factory, unsigned int high, unsigned int low)
{
    auto* object = static_cast<T*>(factory->CreateObject(T::Type(), cGUID(high, low), false, 0, false));
    Check(object != nullptr);
    object->AddFlags(cObject::kFlagLoaded);
    return object;
}

template <class T> T* Add(cBase* owner)
{
    auto* object = static_cast<T*>(T::New(cMemPool::GetPoolFromPtr(owner), owner));
    Check(object != nullptr);
    return object;
}

gcValue* Number(cBase* owner, float value)
{
    auto* number = Add<gcValNumber>(owner);
    number->SetValue(value);
    return number;
}

gcState* AddState(gcStateMachine* machine, int slot, unsigned int id)
{
    auto* state = Add<gcState>(machine);
    state->nId = id;
    if (machine->pStates.GetSize() <= slot) {
        Check(machine->pStates.SetSize(slot + 1));
    }
    machine->pStates[slot] = state;
    return state;
}

// A handler of state for message running the statement it returns the list of.
gcExpressionList& Handle(gcState* state, const gcEnumeration::EntryRef& message)
{
    auto* handler = Add<gcStateHandler>(state);
    handler->hMessage = message;
    handler->nKind = gcStateHandlerBase::kRunActions;
    auto* event = Add<gcEvent>(handler);
    handler->pActions.Store(event);
    const int n = state->pHandlers.GetSize();
    Check(state->pHandlers.SetSize(n + 1));
    state->pHandlers[n] = handler;
    return event->GetStatements();
}

// Made once; references in the records may add objects to the factory, and then the world is made again
// (see Harness::Reset) so that every input starts from the same factory.
struct World
{
    cDynamicMemPool& pool;
    gcGame* game = nullptr;
    fExpressionFactory* factory = nullptr;
    gcEnumeration* messages = nullptr;
    gcStateMachine* m = nullptr;
    gcStateMachine* d = nullptr;
    gcState* x = nullptr;
    // Owners of the subject and of its copy: statement lists that D's and M's states hold.
    gcEvent* home = nullptr;
    gcEvent* away = nullptr;

    World(cDynamicMemPool& memory, gcGame* theGame, cFactory* parent) : pool(memory), game(theGame)
    {
        gcGame::s_pGame = game;
        factory = new (&pool) fExpressionFactory(parent);
        pool.SetOwner(factory);

        messages = Make<gcEnumeration>(factory, 0x171, 1);
        Check(messages->pEntries.SetSize(8));
        for (int i = 0; i < 8; ++i) {
            auto* entry = Add<gcEnumerationEntry>(messages);
            entry->nId = 0x10000u | static_cast<unsigned int>(i);
            messages->pEntries[i] = entry;
        }
        messages->Reset(&pool, false);
        game->SetReference(gcGame::kRefSystemMessages, messages);

        // 0x116:1: while 1 { break }; return 2. 0x116:2: call itself.
        auto* loops = Make<gcFunction>(factory, 0x116, 1);
        auto* loop = Add<gcDoWhile>(&loops->event);
        loop->SetCondition(Number(loop, 1.0f));
        loop->GetStatements().Append(Add<gcDoBreak>(loop));
        loops->event.GetStatements().Append(loop);
        auto* ret = Add<gcDoReturn>(&loops->event);
        ret->SetValue(Number(ret, 2.0f));
        loops->event.GetStatements().Append(ret);
        auto* recursive = Make<gcFunction>(factory, 0x116, 2);
        auto* call = Add<gcDoFunction>(&recursive->event);
        call->GetFunction() = cHandleT<gcFunction>(recursive);
        recursive->event.GetStatements().Append(call);

        m = Make<gcStateMachine>(factory, 0x182, 1);
        AddState(m, 0, 0x10000);
        gcState* b = AddState(m, 1, 0x10001);
        AddState(m, 2, 0x10002);
        auto* function = Add<gcStateFunction>(m);
        function->nId = 0x10000;
        Check(m->pFunctions.SetSize(1));
        m->pFunctions[0] = function;
        auto* three = Add<gcDoReturn>(&function->event);
        three->SetValue(Number(three, 3.0f));
        function->event.GetStatements().Append(three);
        d = Make<gcStateMachine>(factory, 0x182, 2);
        d->hParent = cHandleT<gcStateMachine>(m);
        x = AddState(d, 0, 0x20000);
        x->hBaseState = gcStateRef(cHandleT<gcStateMachine>(m), cSubHandleT<gcState>(0x10001));
        m->BuildVTable();
        d->BuildVTable();

        Handle(x, messages->Get(5)).Append(new (&pool) fEvaluate(x));
        auto* one = Add<gcDoReturn>(b);
        one->SetValue(Number(one, 1.0f));
        Handle(b, messages->Get(5)).Append(one);
        home = Add<gcEvent>(x->pHandlers[0]);
        away = Add<gcEvent>(b->pHandlers[0]);
    }
    ~World()
    {
        delete away;
        delete home;
        game->SetReference(gcGame::kRefSystemMessages, nullptr);
        pool.SetOwner(nullptr);
        delete factory;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The objects the factory holds, which an input's references may add to.
    int CountObjects() const
    {
        int count = 0;
        for (const cGroup* group : factory->m_groups) {
            count += group->GetNumObjects();
        }
        return count;
    }
};

// The small dialog the interface values act on, made for each input and open on the full-screen manager: a
// check box, a widget list of 2 x 2 (a generic subscriber of three items, the second selected) holding a text
// control with two numeric parameters, and a button, each showing one sprite. The runs' temporary object slots 7 to 9
// (primary kinds 16 to 18) hold the check box, the group and the text control.
struct ValueDialog
{
    cDynamicMemPool& pool;
    gcUIDialog* dialog = nullptr;
    eSprite* sprite = nullptr;
    gcUIWidget* objects[3] = {};

    template <class T> T* Place(gcUIWidgetGroup& group, int cell)
    {
        auto* widget = new (&pool) T(dialog);
        group.InsertInDrawOrder(cell, widget, nullptr);
        widget->InsertIntoDialog(dialog);
        return widget;
    }

    explicit ValueDialog(cDynamicMemPool& memory) : pool(memory)
    {
        sprite = new (&pool) eSprite(nullptr);
        Check(cManager::Add(sprite));
        dialog = new (&pool) gcUIDialog(nullptr);
        Check(cManager::Add(dialog));
        gcUIWidgetGroup& root = dialog->GetRoot();
        Check(root.SetDimensions(1, 3));
        auto* box = Place<gcUICheckBox>(root, 0);
        auto* group = Place<gcUIWidgetList>(root, 1);
        Check(group->SetDimensions(2, 2));
        auto* items = new (&pool) gcGenericSubscriber(group);
        group->SetSubscriber(items);
        for (int i = 0; i < 3; ++i) {
            items->OnAdded(gcGenericSubscriber::MakeItem(static_cast<float>(i)));
        }
        items->SetNumVisible(4);
        items->Select(1);
        auto* text = Place<gcUITextControl>(*group, 3);
        Check(text->GetNumbers().SetSize(2, 1.5f));
        auto* button = Place<gcUIButton>(root, 2);
        for (gcUIControl* control :
             {static_cast<gcUIControl*>(box), static_cast<gcUIControl*>(text), static_cast<gcUIControl*>(button)}) {
            control->m_sprites[0] = cHandleT<eSprite>(sprite);
            control->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
        }
        objects[0] = box;
        objects[1] = group;
        objects[2] = text;
        gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 1.0f, 2.0f, 3.0f);
    }
    ~ValueDialog()
    {
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcUI::s_fullscreenUI.FreeQueuedDialogs();
        cManager::Remove(dialog);
        delete dialog;
        cManager::Remove(sprite);
        delete sprite;
    }
    ValueDialog(const ValueDialog&) = delete;
    ValueDialog& operator=(const ValueDialog&) = delete;
};
const ValueDialog* s_pValueDialog = nullptr;

bool ReadsValueDialog(int32_t typeId)
{
    for (int32_t id : {148, 147, 198, 144, 149, 199, 219, 151, 152, 145, 146, 150, 497}) {
        if (id == typeId) {
            return true;
        }
    }
    return false;
}

// Evaluations an object may need at worst: each object counts once, a call 100 times (its callee is out
// of the visit's sight), all of it times 10000 under every while. The engine ends every run within its own
// work cap (gcEvent::kMaxWork); this lower budget only keeps each input quick to run.
constexpr double kWorkBudget = 200000.0;

double Passes(const cBase* holder)
{
    if (dcast<const gcDoObjectForEachRelationship*>(holder) != nullptr) {
        return gcDoObjectForEachRelationship::kMaxObjects;
    }
    return dcast<const gcDoWhile*>(holder) != nullptr ? gcDoWhile::kMaxPasses : 1.0;
}

double Cost(const cBase* object)
{
    const unsigned int id = object->GetType()->GetTypeId();
    return id == 115 || id == 201 || id == 694 ? 100.0 : 1.0;
}

bool Affordable(cBase& object)
{
    return FuzzScriptWork(object, Passes, Cost) <= kWorkBudget;
}

void CheckQuiet()
{
    Check(gcEvent::gcStack::s_pCurStackItem == nullptr);
    Check(gcStateInfo::s_pCurStateInfo == nullptr);
    Check(gcScriptCall::CanNest());
}

// The entities the entity classes read, made once (see the top).
struct EntityWorld
{
    explicit EntityWorld(cDynamicMemPool& pool) : keys(new (&pool) fExpressionFactory(nullptr))
    {
        EntityValueScene::Keys k;
        gcEnumeration** slots[] = {&k.numbers, &k.clocks, &k.moves, &k.arms, &k.links, &k.crowd};
        const int sizes[] = {3, 2, 3, 2, 3, 150};
        for (int i = 0; i < 6; ++i) {
            *slots[i] = Indexed(0x20 + static_cast<unsigned int>(i), sizes[i]);
        }
        Indexed(0x26, 3);
        values = std::make_unique<EntityValueScene>(scene, k);
        // Three sound slots with their emitters for the sound-slot value.
        Check(values->GetTemplate()->m_soundConfigs.SetSize(kSoundSlots));
        entity = values->Place(EntityActionScene::At(0.0f, 0.0f, 0.0f));
        neighbour = values->Place(EntityActionScene::At(3.0f, 0.0f, 5.0f));
        Check(entity != nullptr && neighbour != nullptr);
        cArray<cArray<cHandle>>& tables = values->GetTemplate()->m_relationshipTables;
        tables[0][0] = cHandle(neighbour);
        tables[0][2] = cHandle(scene.GetBodyTemplate());
        for (int i = 0; i < tables[1].GetSize(); ++i) {
            tables[1][i] = cHandle(neighbour);
        }
        values->SetAttacking(entity, false, true);
        Check(EntityValueScene::PlayAnimation(entity, 0, EntityValueScene::kClipLength / 2));
        // The previous primary controller is controller 0.
        entity->SetPrimaryController(0, true);
        entity->SetPrimaryController(EntityValueScene::kPrimary, true);
        entity->GetCommonControllerState()->m_velocity = mVec3(3.0f, 4.0f, 12.0f);

        trigger = scene.Keep(static_cast<gcTrigger*>(gcTrigger::New(&scene.GetPool(), nullptr)));
        trigger->volume.m_nShape = eVolume::kBox;
        trigger->volume.m_size = mVec3(2.0f, 2.0f, 2.0f);
        trigger->volume.m_fRadius = 1.8f;
        trigger->volume.m_localToWorld = mOCS::Identity();
        portal = scene.Keep(new (&scene.GetPool()) ePortal(nullptr));
        point = scene.AddPoint(EntityActionScene::At(2.0f, 3.0f, 4.0f, 30.0f));
        RestoreViewports();
        // A short banked path, followed back toward its start.
        path = std::make_unique<ePath>(nullptr);
        path->SetGUID(cGUID(0xF0A7, 1));
        cManager::Add(path.get());
        path->m_points.SetSize(4, ePathPoint());
        for (int i = 0; i < 4; ++i) {
            path->m_points[i].m_pos.Set(2.0f * static_cast<float>(i), 5.0f, 1.0f);
            path->m_points[i].m_fDistance = 2.0f * static_cast<float>(i);
            path->m_points[i].m_fRoll = 10.0f * static_cast<float>(i);
        }
        path->m_fLength = 6.0f;
        ePathController& follower = entity->GetCommonControllerState()->m_pathController;
        follower.m_path = cHandleT<ePath>(path.get());
        follower.m_fTarget = 1.5f;
        follower.m_fCurrent = 2.0f;
        follower.m_fEnd = 0.0f;
        // A floor half a unit under the entity.
        cManager::Add(&floor);
        navtest::Fill(&floor, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2}, {0, 2, 3}}, -2.5f, -2.0f,
                      -0.5f);
        floor.Activate(true);
        // The current camera, above and behind.
        camera.m_eyePosition = mVec3(0.0f, -6.0f, 4.0f);
        gcCamera::s_pCurCamera = &camera;

        cMemPool& own = scene.GetPool();
        gcEntityTemplate* walks = Driven("Walker", new (&own) gcPCBipedControllerTemplate(nullptr));
        auto* walkModel = Model(walks);
        auto* physics = new (&own) eBipedControllerTemplate(walkModel);
        Check(physics->m_configs.SetSize(1));
        auto* config = new (&own) eBipedControllerConfig(physics);
        config->m_name.SetText("Ball");
        physics->m_configs[0] = config;
        Check(walkModel->m_physicsControllerTemplates.SetSize(1));
        walkModel->m_physicsControllerTemplates[0] = physics;
        walkModel->Reset(&own, false);
        walker = scene.Place(scene.GetMap(), walks, EntityActionScene::At(-3.0f, 0.0f, 0.0f), 0);
        flyer = scene.Place(scene.GetMap(), Driven("Flyer", new (&own) gcNPCFlyingControllerTemplate(nullptr)),
                            EntityActionScene::At(0.0f, -3.0f, 2.0f), 0);

        gcEntityTemplate* watches = scene.AddPropTemplate("Watcher");
        Check(watches != nullptr);
        auto* watchModel = Model(watches);
        eDynamicMesh* mesh = watchModel->m_mesh.Get();
        Check(mesh != nullptr && mesh->m_lookAts.SetSize(1, eDynamicMeshLookAt{}));
        mesh->m_lookAts[0].m_nNode = 0;
        Check(watchModel->m_lookAtTemplates.SetSize(1));
        watchModel->m_lookAtTemplates[0] = new (&own) eDynamicModelLookAtTemplate(watchModel);
        watchModel->Reset(&own, false);
        auto* looks = new (&own) gcLookAtControllerTemplate(watches);
        looks->m_nLookAtIndex = 0;
        looks->m_category = k.arms->Get(1);
        Check(watches->m_partialControllerTemplates.SetSize(1));
        watches->m_partialControllerTemplates[0] = looks;
        watcher = scene.Place(scene.GetMap(), watches, EntityActionScene::At(0.0f, 3.0f, 0.0f), 0);
        Check(walker != nullptr && flyer != nullptr && watcher != nullptr);
        Check(dcast<gcPCBipedController*>(walker->GetPrimaryController()) != nullptr);
        Check(dcast<gcNPCFlyingController*>(flyer->GetPrimaryController()) != nullptr);
        Check(LookAt() != nullptr && LookAt()->GetLookAt() != nullptr);
        LookAt()->SetEntityTarget(neighbour, cName());
        // The loading classes: two maps in the game's list; the map's region sets 0x5E7:1 (its two loaded
        // regions) and 0x5E7:2 (a loaded one and one on no disc), a null set and a null group.
        gcGame* game = gcGame::s_pGame;
        Check(game->GetMaps().SetSize(2, cGUIDT<gcMap>(cGUID(0x1A0, 1))));
        game->GetMaps()[1] = cGUIDT<gcMap>(cGUID(0x1A0, 2));
        game->SetStartMap(game->GetMaps()[1]);
        game->m_nextMap = game->GetMaps()[0];
        gcMap* map = scene.GetMap();
        cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
        Check(groups.SetSize(2));
        auto* group = new (&scene.GetPool()) gcRegionSetGroup(map);
        groups[0] = group;
        Check(group->m_regionSets.SetSize(3));
        for (unsigned int i = 0; i < 2; ++i) {
            auto* set = new (&scene.GetPool()) gcRegionSet(group);
            set->m_nId = 0x5E7 + i;
            set->m_firstRegion = cGUIDT<gcRegion>(scene.GetRegion(0)->GetGUID());
            set->m_secondRegion =
                i == 0 ? cGUIDT<gcRegion>(scene.GetRegion(1)->GetGUID()) : cGUIDT<gcRegion>(cGUID(0x1A1, 9));
            group->m_regionSets[static_cast<int>(i)] = set;
        }
        SaveLoadingState();
        for (int i = 0; i < 2; ++i) {
            const gcEntityControllerCommonState* state = (i == 0 ? entity : neighbour)->GetCommonControllerState();
            commonFlags[i] = state != nullptr ? state->m_nFlags : 0;
        }
    }
    ~EntityWorld()
    {
        gcCamera::s_pCurCamera = nullptr;
        floor.Activate(false);
    }
    EntityWorld(const EntityWorld&) = delete;
    EntityWorld& operator=(const EntityWorld&) = delete;

    // A prop of its own whose primary controller is controller.
    gcEntityTemplate* Driven(const char* name, gcEntityControllerTemplate* controller)
    {
        gcEntityTemplate* t = scene.AddPropTemplate(name);
        Check(t != nullptr && controller != nullptr);
        delete t->m_controllerTemplates[EntityActionScene::kPropDefaultPrimary];
        t->m_controllerTemplates[EntityActionScene::kPropDefaultPrimary] = controller;
        return t;
    }
    static eDynamicModelTemplate* Model(const gcEntityTemplate* t)
    {
        auto* model = dcast<eDynamicModelTemplate*>(t->m_geomTemplate.Get());
        Check(model != nullptr);
        return model;
    }
    gcLookAtController* LookAt() const { return dcast<gcLookAtController*>(watcher->GetPartialController(0)); }

    gcEnumeration* Indexed(unsigned int low, int count)
    {
        auto* e = Make<gcEnumeration>(keys, 0x171, low);
        e->nFlags = gcEnumeration::kFlagIndexed;
        e->nCount = count;
        return e;
    }
    // What the statements may have changed goes back.
    void Restore()
    {
        EntityValueScene::Restore(entity);
        EntityValueScene::Restore(neighbour);
        auto* biped = static_cast<gcPCBipedController*>(walker->GetPrimaryController());
        biped->m_fVerticalRootMotionScale = 1.0f;
        if (eBipedController* physics = biped->GetBipedPhysics()) {
            physics->EnableWallWalk(false);
        }
        LookAt()->SetEntityTarget(neighbour, cName());
        trigger->Activate(false);
        portal->Activate(true);
        for (gcEntity* e : {entity, neighbour}) {
            for (int i = 0; i < e->GetSoundCount(); ++i) {
                eSound* sound = e->GetSound(i);
                sound->m_fFrequencyOffset = 0.0f;
                sound->m_fVolume = 1.0f;
                sound->SetSoundFlagsOnOff(0, eSound::kFlagSmoothVolume | eSound::kFlagSmoothOffset);
            }
        }
        RestoreViewports();
        RestoreLoadingState();
        // The navigation values remember goals and positions in the controllers' shared state.
        for (gcEntity* e : {entity, neighbour}) {
            if (gcEntityControllerCommonState* state = e->GetCommonControllerState()) {
                state->m_currentNavMeshPos = eNavMeshPos();
                state->m_queriedNavMeshPos = eNavMeshPos();
                state->m_nFlags = commonFlags[e == entity ? 0 : 1];
            }
        }
    }
    // The game's next-map request, the map's flags and the statics the loading classes write.
    void SaveLoadingState()
    {
        const gcGame* game = gcGame::s_pGame;
        nextMap = game->m_nextMap;
        nextLoadingScreen = game->m_nextLoadingScreen;
        mapLoadTag = game->m_nMapLoadTag;
        mapFlags = scene.GetMap()->GetStateFlags();
    }
    void RestoreLoadingState()
    {
        gcGame* game = gcGame::s_pGame;
        game->m_nextMap = nextMap;
        game->m_nextLoadingScreen = nextLoadingScreen;
        game->m_nMapLoadTag = mapLoadTag;
        gcMap* map = scene.GetMap();
        // Forgets the requests (and the statements' events they name) without carrying them out.
        map->CancelRegionRequests();
        map->SetStateFlags(mapFlags);
        map->SetObjectLoadRequester(cHandleT<gcEntity>());
        if (gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated()) {
            loader->SetRegionWait(false);
        }
        for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
            region = cGUIDT<gcRegion>();
        }
        gcMap::s_nInitialRegionSetGroup = -1;
        gcMap::s_nInitialRegionSetIndex = -1;
        gcMap::s_nObjectsToLoad = 0;
        gcMap::s_nObjectDeleteGroup = 0;
    }
    static void RestoreViewports()
    {
        for (gcViewport& viewport : gcViewport::s_viewports) {
            gcCamera& camera = viewport.m_gameCamera;
            camera.Reset();
            camera.m_hEntity = cHandleT<gcEntity>();
            camera.m_ambientTint = gcCamera::gcXYZMotion();
            viewport.GetCamera().m_renderTarget = cHandle();
            viewport.m_bActive = false;
            viewport.m_bDrawWorld = true;
            viewport.m_bListener = true;
        }
        gcViewport::s_curConfig = gcViewport::kConfigSingle;
        gcViewport::s_prevConfig = gcViewport::kConfigSingle;
        gcViewport::s_bFullscreen = true;
        gcUI::s_fullscreenUI.GetLetterboxFader().Reset();
        gcUI::s_fullscreenUI.GetScreenFader().Reset();
    }

    EntityActionScene scene;
    fExpressionFactory* keys;
    std::unique_ptr<EntityValueScene> values;
    std::unique_ptr<ePath> path;
    eNavMesh floor{nullptr};
    gcCamera camera;
    gcEntity* entity = nullptr;
    gcEntity* neighbour = nullptr;
    gcEntity* walker = nullptr;
    gcEntity* flyer = nullptr;
    gcEntity* watcher = nullptr;
    static constexpr int kSoundSlots = 3;
    gcTrigger* trigger = nullptr;
    ePortal* portal = nullptr;
    ePoint* point = nullptr;
    cGUIDT<gcMap> nextMap;
    cGUIDT<gcLoadingScreen> nextLoadingScreen;
    unsigned int mapLoadTag = 0;
    unsigned int mapFlags = 0;
    unsigned int commonFlags[2] = {};
};

// The interface statements' dialog, made in pool and opened on the full-screen manager; closed and deleted
// with everything the statements did to it.
struct DialogWorld
{
    DialogWorld(cMemPool& pool, const cListSubscriber& subscriber)
    {
        dialog = new (&pool) gcUIDialog(nullptr);
        gcUIWidgetGroup& root = dialog->GetRoot();
        Check(root.SetDimensions(1, 4));
        text = Add<gcUITextControl>(pool, root, 0);
        Check(text->SetCapacity(32));
        box = Add<gcUIEditBox>(pool, root, 1);
        Check(box->SetCapacity(16));
        group = Add<gcUIWidgetGroup>(pool, root, 2);
        Check(group->SetDimensions(2, 2));
        Add<gcUITextControl>(pool, *group, 0);
        Add<gcUITextControl>(pool, *group, 3);
        list = Add<gcUIWidgetList>(pool, root, 3);
        Check(list->SetDimensions(1, 2));
        Add<gcUITextControl>(pool, *list, 0);
        Add<gcUITextControl>(pool, *list, 1);
        list->SetSubscriber(static_cast<cListSubscriber*>(subscriber.Copy(&pool, list)));
        Check(gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f) == dialog);
    }
    ~DialogWorld()
    {
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcUI::s_fullscreenUI.FreeQueuedDialogs();
        gcUI::s_fullscreenUI.ForgetDialog(dialog);
        delete dialog;
    }
    DialogWorld(const DialogWorld&) = delete;
    DialogWorld& operator=(const DialogWorld&) = delete;

    template <class T> T* Add(cMemPool& pool, gcUIWidgetGroup& into, int cell)
    {
        auto* widget = new (&pool) T(dialog);
        into.InsertInDrawOrder(cell, widget, nullptr);
        widget->InsertIntoDialog(dialog);
        return widget;
    }

    gcUIDialog* dialog = nullptr;
    gcUITextControl* text = nullptr;
    gcUIEditBox* box = nullptr;
    gcUIWidgetGroup* group = nullptr;
    gcUIWidgetList* list = nullptr;
};
const DialogWorld* s_pDialogs = nullptr;

// The subscriber every input's list copies: a generic one of four slots, read once from its record.
cListSubscriber* MakeListSubscriber(const FuzzDisc& disc, cMemPool& pool)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    snowtools::ListSubscriber(snowtools::kGenericSubscriberTypeId, 2, 4)(w);
    w.EndFile();
    std::FILE* out = disc.Create("/Scripts/subscriber.dat");
    Check(out != nullptr);
    std::fwrite(w.Data().data(), 1, w.Data().size(), out);
    std::fclose(out);
    cFile file;
    Check(file.Open("/Scripts/subscriber.dat"));
    cBase* object = nullptr;
    {
        cReadBlock outer(file, 1);
        Check(outer.ReadBase(&pool, nullptr, object));
    }
    file.Close(false);
    Check(dcast<cListSubscriber*>(object) != nullptr);
    return static_cast<cListSubscriber*>(object);
}

bool ActsOnDialogs(int32_t typeId)
{
    for (int32_t id : {253, 236, 506, 230, 367, 627, 337, 516, 445, 514, 353, 372, 466, 478}) {
        if (id == typeId) {
            return true;
        }
    }
    return false;
}

// Evaluates subject outside any run, in a frame of its own and inside D's delivery of message 5 in X.
void Evaluate(World& world, const EntityWorld& entities, const gcExpression* subject, bool withText)
{
    s_pSubject = subject;
    char16_t text[gcEventParams::kTextSize] = u"fuzz";
    mOCS frame = mOCS::Identity();
    gcEventParams params;
    params.pObject[0] = world.messages;
    params.pObject[1] = world.d;
    params.pObject[2] = entities.entity;
    params.pObject[3] = entities.neighbour;
    params.pTransform = &frame;
    params.pText = withText ? text : nullptr;
    gcEventStackData data;
    data.pObjects[0] = world.messages;
    data.pObjects[1] = entities.trigger;
    data.pObjects[2] = entities.portal;
    data.pObjects[3] = entities.point;
    data.pObjects[4] = entities.walker;
    data.pObjects[5] = entities.flyer;
    data.pObjects[6] = entities.watcher;
    if (s_pValueDialog != nullptr) {
        for (int i = 0; i < 3; ++i) {
            data.pObjects[7 + i] = s_pValueDialog->objects[i];
        }
    } else if (const DialogWorld* dialogs = s_pDialogs) {
        data.pObjects[7] = dialogs->text;
        data.pObjects[8] = dialogs->box;
        data.pObjects[9] = dialogs->group;
        data.pLoopObject = dialogs->list;
    }
    data.enumParams[0] = world.messages->Get(6);

    fEvaluate direct(nullptr);
    direct.Evaluate();
    CheckQuiet();
    gcEvent::EvaluateInStackItem(&direct, params, data);
    CheckQuiet();

    gcStateInfo info;
    info.pMachine = world.d;
    info.hCurrentState = gcStateRef(cHandleT<gcStateMachine>(world.d), cSubHandleT<gcState>(0x20000));
    gcEventStackData sent;
    info.Send(world.messages->Get(5), params, sent);
    CheckQuiet();
    Check(info.nSendDepth == 0 && info.pDeferredChange == nullptr);
    Check(text[gcEventParams::kTextSize - 1] == 0);
    s_pSubject = nullptr;
}

// Reads the record of the class typeId, evaluates the object and its copy, and deletes both.
void ReadAndRun(World& world, const EntityWorld& entities, int32_t typeId, uint8_t mode)
{
    const cType* type = cType::FromId(typeId);
    Check(type != nullptr && type->GetNewFunc() != nullptr);
    cBase* object = type->GetNewFunc()(&world.pool, world.home);
    Check(object != nullptr);
    // A second read starts again after the header of the file opened once.
    cFile file;
    Check(file.Open("/Scripts/expression.dat"));
    const unsigned int start = file.GetCurrentPos();
    for (int pass = 0; pass < ((mode & 1) != 0 ? 2 : 1); ++pass) {
        file.SetCurrentPos(start);
        int32_t written = 0;
        file.Read(written);
        object->Read(file, &world.pool);
        Check(file.GetCurrentPos() <= file.GetSize());
    }
    file.Close(false);
    if (Affordable(*object)) {
        if ((mode & 2) != 0) {
            --gcEvent::s_nEnableEvents;
        }
        Evaluate(world, entities, static_cast<gcExpression*>(object), (mode & 4) != 0);
        cBase* copy = object->Copy(&world.pool, world.away);
        if (copy != nullptr) {
            int visits = 0;
            copy->VisitReferences(
                0x2000, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &visits, 1);
            Check(visits >= 1);
            Evaluate(world, entities, static_cast<gcExpression*>(copy), (mode & 4) != 0);
            delete copy;
        }
        if ((mode & 2) != 0) {
            ++gcEvent::s_nEnableEvents;
        }
    }
    delete object;
}

// What lives across inputs, made before the first input's scope opens.
// The save-game classes write, list and delete in a flash home of the target's own, removed at exit (the
// harness itself is never destroyed).
struct FlashHome
{
    std::string root = FuzzTempFolder("expressions_flash");
    FlashHome()
    {
        static std::string s_root;
        s_root = root;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(s_root, error);
        });
        platform::flash::SetHomeFolder(root);
        eMemCard::Initialize();
    }
};

struct Harness
{
    FuzzDisc disc{"expressions"};
    FlashHome flash;
    cDynamicMemPool pool{"ExpressionFuzz", 0x400000, 0};
    // The game names the system messages; each input's factory supplies the enumeration.
    gcGame* game = new gcGame(nullptr);
    EntityWorld entities{pool};
    cListSubscriber* subscriber = MakeListSubscriber(disc, pool);
    // Built once: making it for every input cost more than most inputs' own work.
    std::optional<World> world{std::in_place, pool, game, entities.keys};
    const int worldObjects = world->CountObjects();

    // Makes the world again when an input left objects in its factory.
    void Reset()
    {
        if (world->CountObjects() != worldObjects) {
            world.reset();
            world.emplace(pool, game, entities.keys);
            pool.SetOwner(nullptr);
        }
    }
};

Harness& TheHarness()
{
    static Harness* const s_harness = new Harness();
    return *s_harness;
}

void Run(const uint8_t* data, size_t size)
{
    Harness& harness = TheHarness();
    const FuzzDisc& disc = harness.disc;
    cDynamicMemPool& pool = harness.pool;
    const int32_t typeId = kClasses[data[0] % kNumClasses];
    const uint8_t mode = data[1];
    const uint8_t id[4] = {static_cast<uint8_t>(typeId >> 24), static_cast<uint8_t>(typeId >> 16),
                           static_cast<uint8_t>(typeId >> 8), static_cast<uint8_t>(typeId)};
    if (!disc.WriteDataFile("/Scripts/expression.dat", id, sizeof(id), data + 2, size - 2)) {
        return;
    }

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        std::unique_ptr<snowtools::FakeLobby> lobby;
        std::unique_ptr<snowtools::FakeStatsTracking> stats;
        if ((mode & 8) != 0) {
            lobby = std::make_unique<snowtools::FakeLobby>();
            stats = std::make_unique<snowtools::FakeStatsTracking>();
            stats->state = 2;
        }
        World& world = *harness.world;
        // The input's reads resolve through the world's factory, as a level's loads through theirs.
        pool.SetOwner(world.factory);
        // Made only for the classes that act on them: the others run at full speed.
        std::optional<ValueDialog> values;
        if (ReadsValueDialog(typeId)) {
            values.emplace(pool);
            s_pValueDialog = &*values;
        }
        std::optional<DialogWorld> dialogs;
        if (ActsOnDialogs(typeId)) {
            dialogs.emplace(pool, *harness.subscriber);
            s_pDialogs = &*dialogs;
        }
        ReadAndRun(world, harness.entities, typeId, mode);
        s_pDialogs = nullptr;
        s_pValueDialog = nullptr;
    }
    pool.SetOwner(nullptr);
    harness.Reset();
    harness.entities.Restore();
    Check(FuzzPoolUseIsBack(pool.GetAllocator()->GetUsedSize(), usedBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fEvaluate::Type();
    fExpressionFactory::Type();
    TheHarness();
    const FuzzInput scope;
    if (size < 2 || size > 0x10000) {
        return 0;
    }
    Run(data, size);
    return 0;
}
