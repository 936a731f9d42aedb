// The attach statement, the two attached-entity loops and the loop over entity populations, in the entity-action
// scene with records written as data holds them.

#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/actions/gcDoEntityAttach.h"
#include "game/script/actions/gcDoEntityFindAttached.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/tests/CameraActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityLoopWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using Entities = std::vector<cBase*>;

// Selector values as the records hold them. 1 picks the first entity handed to Run, which is
// params.pObject[0], and 2 picks the second.
constexpr int8_t kInitiator = 1;
constexpr int8_t kParticipant1 = 2;

// Builds each statement by writing its record and reading it back, then runs it on entities placed
// in the scene. The loops are observed through tSeeLoop, a body statement that notes the current
// loop entity in the static list s_seen. That list, the player slots and the mouse drag outlive a
// single test, so SetUp and TearDown reset them.
class gcDoEntityLoopTest : public CameraActionTest
{
protected:
    void SetUp() override
    {
        CameraActionTest::SetUp();
        tResetLogs();
        tSeeLoop::s_seen.clear();
    }
    // The player slots and the drag are released before the base class tears down its own part.
    // EndDrag is called for every test, also for those that began no drag.
    void TearDown() override
    {
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>());
        }
        eInputMouse::EndDrag();
        CameraActionTest::TearDown();
    }

    // Places an entity on the x axis. Without a template it gets the scene's prop template, so a
    // change to that template reaches most entities these tests place.
    gcEntity* Place(float x, bool active = true, gcEntityTemplate* tmpl = nullptr)
    {
        return Scene().Place(Scene().GetMap(), tmpl != nullptr ? tmpl : Scene().GetPropTemplate(),
                             EntityActionScene::At(x, 0.0f, 0.0f), 0, active);
    }
    // An index or speed of nullopt leaves that argument empty in the record. That is not the same
    // as passing 0: an empty index adds no digits to the node name, while an index that truncates
    // to 0 adds "0".
    gcDoEntityAttach* Attach(int32_t operation, const std::string& node = "", std::optional<float> index = std::nullopt,
                             std::optional<float> speed = std::nullopt)
    {
        snowtools::EntityAttachData d;
        d.operation = operation;
        d.child = snowtools::EntitySelector(kInitiator);
        d.parent = snowtools::EntitySelector(kParticipant1);
        d.node = node;
        if (index) {
            d.nodeIndex = snowtools::Arg(*index);
        }
        if (speed) {
            d.detachSpeed = snowtools::Arg(*speed);
        }
        return Read<gcDoEntityAttach>([&](ChunkFileWriter& w) { snowtools::WriteEntityAttach(w, d); });
    }
    // A walk from the initiator.
    static snowtools::AttachedWalkData Walk(int32_t mode, int32_t active = 2, int32_t direction = 0)
    {
        snowtools::AttachedWalkData walk;
        walk.entity = snowtools::EntitySelector(kInitiator);
        walk.mode = mode;
        walk.active = active;
        walk.direction = direction;
        return walk;
    }
    // The slot is written unchecked, so that tests can also ask for slots outside the result
    // array.
    gcDoEntityFindAttached* Find(const snowtools::AttachedWalkData& walk, int32_t slot)
    {
        snowtools::EntityFindAttachedData d;
        d.walk = walk;
        d.resultSlot = slot;
        return Read<gcDoEntityFindAttached>([&](ChunkFileWriter& w) { snowtools::WriteEntityFindAttached(w, d); });
    }
    // The entities the body saw, one loop over the initiator's attachments.
    Entities EachAttached(const snowtools::AttachedWalkData& walk, cBase* initiator)
    {
        snowtools::EntityForEachAttachedData d;
        d.walk = walk;
        d.body = {tWrite::SeeLoop()};
        auto* loop =
            Read<gcDoEntityForEachAttached>([&](ChunkFileWriter& w) { snowtools::WriteEntityForEachAttached(w, d); });
        EXPECT_NE(loop, nullptr);
        // The list is static and is cleared right before the run, so it holds this loop's entities
        // only. It is returned by value, and later loops do not change a result already taken.
        tSeeLoop::s_seen.clear();
        Run(loop, initiator);
        return tSeeLoop::s_seen;
    }
    // Screen 0 leaves the population unlimited by the mouse drag, and a null template leaves the
    // record's template reference unset.
    gcDoEntityForEach* ForEach(int32_t selection, const std::vector<tWrite::Body>& body, int32_t screen = 0,
                               const cObject* tmpl = nullptr)
    {
        snowtools::EntityForEachData d;
        d.selection = selection;
        d.screenSelection = screen;
        if (tmpl != nullptr) {
            d.entityTemplate.object = RefOf(tmpl);
        }
        d.body.assign(body.begin(), body.end());
        return Read<gcDoEntityForEach>([&](ChunkFileWriter& w) { snowtools::WriteEntityForEach(w, d); });
    }
    // The entities one loop's body saw.
    static Entities Seen(const gcExpression* loop)
    {
        // No initiator is passed to Run, because these loops choose their entities from a
        // population and not from a selected entity.
        tSeeLoop::s_seen.clear();
        Run(loop);
        return tSeeLoop::s_seen;
    }
};

} // namespace

TEST_F(gcDoEntityLoopTest, AttachNamesTheNodeFromNameIndexOrTemplate)
{
    // The name with the truncated index.
    const struct
    {
        std::optional<float> index;
        const char* name;
    } names[] = {{std::nullopt, "Gun"}, {1.9f, "Gun1"}, {-0.5f, "Gun0"}, {-2.5f, "Gun-2"}};
    for (const auto& c : names) {
        cName node;
        // GetAttachNode is called without running the statement, so only the name is tested. The
        // index is truncated toward zero: 1.9 gives 1, -0.5 gives 0 with no minus sign, and -2.5
        // gives -2, where rounding down would give -3.
        Attach(gcDoEntityAttach::kAttach, "Gun", c.index)->GetAttachNode(&node);
        EXPECT_STREQ(node.Get(), c.name);
    }

    // The parent's node: by name, else the child's template's attach node ("Hand"), else the root (-1).
    gcEntity* parent = Place(0.0f);
    gcEntityTemplate* prop = Scene().GetPropTemplate();
    const struct
    {
        const char* node;
        const char* templateNode;
        int expected;
    } nodes[] = {
        {"Muzzle", "Hand", 1},
        {"", "Hand", 2},
        {"", "", -1},
        {"Gun", "Hand", -1},
    };
    // The template's node is used only when the statement names none. "Gun" is a name the parent
    // lacks, and it ends at the root (-1) instead of falling back to "Hand".
    for (const auto& c : nodes) {
        prop->m_attachNode.SetText(c.templateNode);
        // A new child for each row, so that no row starts out attached by the one before. It must
        // be placed after the template's node is set.
        gcEntity* child = Place(5.0f);
        EXPECT_EQ(Run(Attach(gcDoEntityAttach::kAttach, c.node), child, parent), 1.0f) << c.node;
        EXPECT_EQ(child->GetParent(), parent) << c.node;
        EXPECT_EQ(child->GetParentNode(), c.expected) << c.node << " / " << c.templateNode;
    }
    // The loop edits the template that Place uses by default, so the scene's own node name is put
    // back.
    prop->m_attachNode.SetText(EntityActionScene::kHandNode);
}

TEST_F(gcDoEntityLoopTest, AttachWithoutParentOrOnARemoteChild)
{
    gcEntity* parent = Place(0.0f);
    gcEntity* child = Place(5.0f);
    // No parent: done, nothing changes; an unknown operation likewise.
    EXPECT_EQ(Run(Attach(gcDoEntityAttach::kAttach, "Muzzle"), child, nullptr), 1.0f);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(Run(Attach(7), child, parent), 1.0f);
    EXPECT_EQ(child->GetParent(), nullptr);
    // No child.
    EXPECT_EQ(Run(Attach(gcDoEntityAttach::kAttach), nullptr, parent), 0.0f);

    // A child another client controls is missing.
    child->SetNetClientId(2);
    // The remote case takes both the client id set above and an active net game.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    EXPECT_EQ(Run(Attach(gcDoEntityAttach::kAttach, "Muzzle"), child, parent), 0.0f);
    EXPECT_EQ(child->GetParent(), nullptr);
    // The flags are static and must not leak out of this test. The checks above are EXPECTs, which
    // carry on after a failure, so this line is still reached.
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcDoEntityLoopTest, DetachThrowsAlongTheForwardAxisOnlyWithASpeed)
{
    gcEntity* parent = Place(0.0f);
    gcEntity* child = Place(0.0f);
    gcEntityControllerCommonState* state = child->GetCommonControllerState();
    ASSERT_NE(state, nullptr);

    child->AttachToParent(parent, -1, false);
    // A velocity that is not zero makes the first detach meaningful: with speed 0 it has to come
    // through unchanged.
    state->m_velocity.Set(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Run(Attach(gcDoEntityAttach::kDetach, "", std::nullopt, 0.0f), child), 1.0f);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(state->m_velocity, mVec3(1.0f, 1.0f, 1.0f));

    child->AttachToParent(parent, -1, false);
    EXPECT_EQ(Run(Attach(gcDoEntityAttach::kDetach, "", std::nullopt, 3.0f), child), 1.0f);
    EXPECT_EQ(child->GetParent(), nullptr);
    // The throw replaces the velocity instead of adding to it. Added to (1, 1, 1), a speed of 3
    // along y would have given (1, 4, 1).
    EXPECT_EQ(state->m_velocity, mVec3(0.0f, 3.0f, 0.0f));
}

TEST_F(gcDoEntityLoopTest, FindAttachedStoresTheFirstMatchAndAnswersZeroWhenFound)
{
    gcEntity* parent = Place(0.0f);
    gcEntity* first = Place(1.0f, false);
    gcEntity* second = Place(2.0f);
    first->AttachToParent(parent, -1, false);
    second->AttachToParent(parent, -1, false);

    // Children of active ones only: the inactive first child is passed over.
    EntityActionScene::Run run;
    // The statements below are evaluated directly, so the test fills in the initiator itself and
    // reads the result slots from the same run.
    run.params.pObject[0] = parent;
    // The answer is the reverse of what one may expect: 0.0 when an entity was found and 1.0 when
    // none was.
    EXPECT_EQ(Find(Walk(0, 0), 3)->Evaluate(), 0.0f);
    EXPECT_EQ(run.data.pObjects[3], second);
    // Any activity: the first child.
    EXPECT_EQ(Find(Walk(0), 3)->Evaluate(), 0.0f);
    EXPECT_EQ(run.data.pObjects[3], first);
    // Siblings of the first child: itself is passed over.
    run.params.pObject[0] = first;
    EXPECT_EQ(Find(Walk(1), 4)->Evaluate(), 0.0f);
    EXPECT_EQ(run.data.pObjects[4], second);

    // An unattached entity has no siblings: nothing stored, the slot cleared, 1.0.
    gcEntity* alone = Place(5.0f);
    run.params.pObject[0] = alone;
    // Slot 4 still holds the second child from the search before, so the null below shows that a
    // failed search clears its slot.
    EXPECT_EQ(Find(Walk(1), 4)->Evaluate(), 1.0f);
    EXPECT_EQ(run.data.pObjects[4], nullptr);
    // Children of an entity without any, and an unknown mode, find nothing.
    EXPECT_EQ(Find(Walk(0), 3)->Evaluate(), 1.0f);
    run.params.pObject[0] = parent;
    EXPECT_EQ(Find(Walk(2), 3)->Evaluate(), 1.0f);

    // A slot outside the ten writes none of them and finds nothing.
    for (cBase*& object : run.data.pObjects) {
        // All slots start empty here, so that a write to any of them would show in the loop below.
        object = nullptr;
    }
    // The valid slots are 0 to 9. These are the values just below and just above that range, and
    // the largest int.
    for (int32_t slot : {-1, 10, 0x7FFFFFFF}) {
        // The parent is still selected and has children, so the 1.0 comes from the bad slot and
        // not from an empty walk.
        EXPECT_EQ(Find(Walk(0), slot)->Evaluate(), 1.0f) << slot;
        for (cBase* object : run.data.pObjects) {
            EXPECT_EQ(object, nullptr) << slot;
        }
    }
}

TEST_F(gcDoEntityLoopTest, ForEachAttachedWalksInAttachOrderOrFirstThenNewest)
{
    gcEntity* parent = Place(0.0f);
    gcEntity* a = Place(1.0f);
    gcEntity* b = Place(2.0f, false);
    gcEntity* c = Place(3.0f);
    for (gcEntity* child : {a, b, c}) {
        child->AttachToParent(parent, -1, false);
    }
    EXPECT_EQ(EachAttached(Walk(0), parent), (Entities{a, b, c}));
    // Direction 1 also begins with the first child, then follows the ring backwards: from a to the
    // newest, c, and then to b.
    EXPECT_EQ(EachAttached(Walk(0, 2, 1), parent), (Entities{a, c, b}));
    EXPECT_EQ(EachAttached(Walk(0, 0), parent), (Entities{a, c}));
    // Among siblings the selected entity itself takes its turn first.
    EXPECT_EQ(EachAttached(Walk(1), b), (Entities{b, c, a}));
    // An unattached entity is its own only sibling.
    gcEntity* alone = Place(5.0f);
    EXPECT_EQ(EachAttached(Walk(1), alone), (Entities{alone}));
    EXPECT_TRUE(EachAttached(Walk(0), alone).empty());

    // Made by code, the loops take entities of every kind and activity; the walk's own default is narrower.
    EXPECT_EQ(Make<gcDoEntityForEachAttached>()->nFilter, 3);
    EXPECT_EQ(Make<gcDoEntityForEachAttached>()->nActive, 2);
    EXPECT_EQ(Make<gcDoEntityFindAttached>()->nFilter, 3);
    EXPECT_EQ(Make<gcDoEntityFindAttached>()->nActive, 2);
}

TEST_F(gcDoEntityLoopTest, AttachedLoopsRefuseAWalkOfAnotherVersion)
{
    for (uint32_t own : {1u, 2u}) {
        for (uint32_t walk : {1u, 2u, 3u}) {
            snowtools::EntityFindAttachedData d;
            d.version = own;
            d.walk = Walk(1);
            d.walk.version = walk;
            d.resultSlot = 6;
            bool ok = false;
            auto* find = Read<gcDoEntityFindAttached>(
                [&](ChunkFileWriter& w) { snowtools::WriteEntityFindAttached(w, d); }, &ok);
            ASSERT_NE(find, nullptr);
            // Of the six pairs only one is accepted: the loop's own record at version 1 holding a
            // walk at version 2.
            const bool accepted = own == 1 && walk == 2;
            EXPECT_EQ(ok, accepted) << own << " " << walk;
            // After a refusal the statement still exists, but its fields are 0 and not the 6 and 1
            // the record held.
            EXPECT_EQ(find->nResultSlot, accepted ? 6 : 0);
            EXPECT_EQ(find->nMode, accepted ? 1 : 0);
        }
    }
}

TEST_F(gcDoEntityLoopTest, ForEachChoosesItsPopulation)
{
    gcEntity* a = Place(0.0f);
    gcEntity* off = Place(1.0f, false);
    gcEntity* body = Place(2.0f, true, Scene().GetBodyTemplate());
    gcEntity* b = Place(3.0f);

    // The active list, unfiltered, and by template.
    EXPECT_EQ(Seen(ForEach(7, {tWrite::SeeLoop()})), (Entities{a, body, b}));
    EXPECT_EQ(Seen(ForEach(gcDoEntityForEach::kTemplate, {tWrite::SeeLoop()}, 0, Scene().GetBodyTemplate())),
              (Entities{body}));
    // Every entity, active or not.
    const Entities all = Seen(ForEach(gcDoEntityForEach::kEveryEntity, {tWrite::SeeLoop()}));
    // The size together with the search for the inactive entity is enough here; the order of this
    // population is not checked.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_NE(std::find(all.begin(), all.end(), off), all.end());
    // No categories match nothing.
    EXPECT_TRUE(Seen(ForEach(gcDoEntityForEach::kAnyCategory, {tWrite::SeeLoop()})).empty());

    // The players' entities: slot order, inactive and unresolved slots passed over, categories ignored.
    gcPlayer::s_players[0].SetEntity(cHandleT<gcEntity>(b));
    gcPlayer::s_players[3].SetEntity(cHandleT<gcEntity>(off));
    gcPlayer::s_players[5].SetEntity(cHandleT<gcEntity>(a));
    gcPlayer::s_players[7].SetEntity(cHandleT<gcEntity>(b));
    // b sits in slots 0 and 7 and is seen twice: the loop goes by slot and does not drop repeats.
    // Slot 3 holds the inactive entity and is passed over.
    EXPECT_EQ(Seen(ForEach(gcDoEntityForEach::kPlayers, {tWrite::SeeLoop()})), (Entities{b, a, b}));
}

TEST_F(gcDoEntityLoopTest, ForEachEndsOnBreakOrReturnAndRestoresTheIterator)
{
    gcEntity* a = Place(0.0f);
    Place(1.0f);
    Place(2.0f);
    int sentinel = 0;
    // Only the address matters. It stands for the loop object of an outer loop and is compared,
    // not dereferenced, in this test.
    auto* marker = reinterpret_cast<cBase*>(&sentinel);

    EntityActionScene::Run run;
    run.data.pLoopObject = marker;
    tSeeLoop::s_seen.clear();
    // The second SeeLoop must not run. If the break only took effect at the end of the body, a
    // would be seen twice.
    EXPECT_EQ(ForEach(7, {tWrite::SeeLoop(), tWrite::Break(), tWrite::SeeLoop()})->Evaluate(), 0.0f);
    EXPECT_EQ(tSeeLoop::s_seen, (Entities{a}));
    // The loop clears the break flag itself; left set, it would end an enclosing loop too.
    EXPECT_EQ(run.data.nFlags & gcEventStackData::kBreak, 0u);
    EXPECT_EQ(run.data.pLoopObject, marker);

    tSeeLoop::s_seen.clear();
    EXPECT_EQ(ForEach(7, {tWrite::SeeLoop(), tWrite::Return(tWrite::Number(5.0f))})->Evaluate(), 5.0f);
    EXPECT_EQ(tSeeLoop::s_seen, (Entities{a}));
    // Unlike a break, a return stays flagged after the loop, and its value 5.0 becomes the loop's
    // result, so the code around the loop can end as well.
    EXPECT_NE(run.data.nFlags & gcEventStackData::kReturn, 0u);
    EXPECT_EQ(run.data.pLoopObject, marker);
}

TEST_F(gcDoEntityLoopTest, ScreenSelectionTakesTheActiveEntitiesInsideTheDrag)
{
    gcEntity* centre = Place(0.0f);
    gcEntity* right = Place(2.0f);
    gcEntity* far = Place(40.0f);
    for (gcEntity* e : {centre, right, far}) {
        mOCS frame = e->GetLocalToWorld();
        // The three entities keep their x of 0, 2 and 40 and move to y 10. The first two must land
        // on the screen, or the asserts on their screen points below stop the test.
        frame.origin.y = 10.0f;
        e->SnapTo(frame, true);
    }
    // One loop serves all the cases below, since the drag is looked up when the loop runs and not
    // when it is read.
    gcDoEntityForEach* loop = ForEach(7, {tWrite::SeeLoop()}, 1);

    // No drag: nothing runs.
    EXPECT_FALSE(eInputMouse::IsDragging());
    EXPECT_TRUE(Seen(loop).empty());

    // A drag from the centre entity's screen point to the right one's: both edges count, the far one is out.
    const eCamera& camera = gcViewport::Get(0)->GetCamera();
    mVec3 a;
    mVec3 b;
    mVec3 c;
    ASSERT_TRUE(camera.XformWorldToScreen(centre->GetLocalToWorld().origin, &a, -1, -1));
    ASSERT_TRUE(camera.XformWorldToScreen(right->GetLocalToWorld().origin, &b, -1, -1));
    // The drags below run from left to right, and the halfway point is computed on that basis.
    ASSERT_GT(b.x, a.x);
    const bool farOnScreen = camera.XformWorldToScreen(far->GetLocalToWorld().origin, &c, -1, -1);
    // The far entity may miss the screen altogether. If it does project, it has to lie right of
    // the drag, and c is read only in that case.
    EXPECT_TRUE(!farOnScreen || c.x > b.x);
    eInputMouse::BeginDrag(mVec2(a.x, a.y), eColor(0xFFFFFFFFu), cHandleT<eMaterial>());
    // The drag starts exactly on the centre entity's point and ends at the right one's x, so both
    // lie on its edges. The extra 1 in y keeps the rectangle from having no height.
    eInputMouse::UpdateDrag(mVec2(b.x, b.y + 1.0f));
    EXPECT_EQ(Seen(loop), (Entities{centre, right}));
    // Only the centre one.
    eInputMouse::UpdateDrag(mVec2(a.x + 0.5f * (b.x - a.x), a.y + 1.0f));
    // The drag now ends halfway between the two points. With screen x of 100 and 180 it would end
    // at 140, which leaves the right entity outside.
    EXPECT_EQ(Seen(loop), (Entities{centre}));
}
