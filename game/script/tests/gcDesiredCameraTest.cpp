/*
 * Checks which camera gcDesiredCamera picks, given its kind number or, for kind 0, an entity found
 * by its entity selector. Expected viewport cameras are addresses inside gcViewport::s_viewports,
 * so comparing pointers identifies the viewport. The inputs live in globals (viewports, player
 * slots, the current camera, network flags), which the tests set directly and the fixture resets
 * around each test. Entities reach the selector through pObject in the run's parameters, while
 * GetFromEntity is also called directly to pin the order of its lookups.
 */
#include "game/cinematic/gcCamera.h"
#include "game/core/gcMap.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

namespace {

using snowtools::ChunkFileWriter;

gcCamera* ViewportCamera(int i)
{
    return &gcViewport::s_viewports[i].m_gameCamera;
}

} // namespace

// Viewports, players, the current camera and the network session are global: each test starts
// from and leaves them clean.
class gcDesiredCameraTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        Clean();
    }
    void TearDown() override
    {
        // Reset before the base fixture tears down, so the globals stop referring to the test's
        // entities first.
        Clean();
        SelectorTest::TearDown();
    }
    static void Clean()
    {
        for (gcViewport& viewport : gcViewport::s_viewports) {
            viewport.m_bActive = false;
            viewport.m_gameCamera = gcCamera();
        }
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::s_players[i].SetViewport(-1);
        }
        // A test may point this at a camera on its own stack, which is gone once the test body
        // returns.
        gcCamera::s_pCurCamera = nullptr;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
    }
};

TEST_F(gcDesiredCameraTest, EachKindNamesItsCamera)
{
    gcCamera current;
    gcCamera::s_pCurCamera = &current;
    struct Case
    {
        int kind;
        gcCamera* expected;
    };
    // Kinds 2 to 5 give viewport kind - 2, so 5 gives viewport 3. Kind 1 shares viewport 0 with
    // kind 2, 6 gives the current camera and 7 viewport 4. The last three are outside the known
    // kinds and must give null rather than index anything.
    const Case kCases[] = {
        {1, ViewportCamera(0)}, {2, ViewportCamera(0)}, {3, ViewportCamera(1)}, {4, ViewportCamera(2)},
        {5, ViewportCamera(3)}, {6, &current},          {7, ViewportCamera(4)}, {8, nullptr},
        {-1, nullptr},          {0x7FFFFFFF, nullptr},
    };
    gcDesiredCamera selector(nullptr);
    for (const Case& c : kCases) {
        selector.nKind = c.kind;
        // Viewports in use or not.
        EXPECT_EQ(selector.Get(true), c.expected) << c.kind;
    }
    selector.nKind = gcDesiredCamera::kCurrent;
    gcCamera::s_pCurCamera = nullptr;
    EXPECT_EQ(selector.Get(true), nullptr);
}

TEST_F(gcDesiredCameraTest, KindZeroNeedsAnEntityThisMachineControls)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    ViewportCamera(2)->m_hEntity = cHandleT<gcEntity>(entity);
    // nKind is left at its default, which must be 0 for this test. A viewport camera alone is not
    // enough: pObject[0] has to name the entity first.
    gcDesiredCamera selector(nullptr);
    EXPECT_EQ(selector.Get(true), nullptr);
    EXPECT_EQ(selector.entitySelector.GetOwner(), &selector);

    run.params.pObject[0] = entity;
    EXPECT_EQ(selector.Get(true), ViewportCamera(2));

    // In a network game, owned by another client: nothing, though a viewport shows it.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    // This machine is client 1: an entity owned by 3 gives nothing, one owned by 1 gives the
    // camera.
    gcNetGame::s_nServerClientId = 1;
    entity->SetNetClientId(3);
    EXPECT_EQ(selector.Get(true), nullptr);
    // Owned here.
    entity->SetNetClientId(1);
    EXPECT_EQ(selector.Get(true), ViewportCamera(2));

    // While a full-screen cinematic shows, an entity nobody owns plays here.
    entity->SetNetClientId(0);
    EXPECT_EQ(selector.Get(true), nullptr);
    // The map is not handed to the selector; constructing it is enough for its state flags to
    // count.
    gcMap map(nullptr);
    map.SetStateFlags(gcMap::kCinematicFullScreen);
    EXPECT_EQ(selector.Get(true), nullptr);
    // Both flags are needed: kCinematicFullScreen alone changed nothing above. Client id 2 still
    // gives nothing below, because the exception is for id 0.
    map.SetStateFlags(gcMap::kCinematicFullScreen | gcMap::kFullScreenCinematicShowing);
    EXPECT_EQ(selector.Get(true), ViewportCamera(2));
    entity->SetNetClientId(2);
    EXPECT_EQ(selector.Get(true), nullptr);
}

TEST_F(gcDesiredCameraTest, AnEntitysCameraByViewportThenPlayerThenFollowingViewport)
{
    gcEntity* hero = MakeEntity();
    hero->SetPlayerIndex(1);
    gcPlayer::s_players[1].SetViewport(1);
    gcEntity* sword = MakeEntity();
    // The sword has no player index of its own and reaches viewport 1 through its parent.
    sword->AttachToParent(hero, -1, false);
    gcEntity* stranger = MakeEntity();

    EXPECT_EQ(gcDesiredCamera::GetFromEntity(nullptr, true), nullptr);
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), nullptr);
    // The player's camera, also for what is attached to the player's entity.
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(hero, true), ViewportCamera(1));
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(sword, false), ViewportCamera(1));

    // A viewport camera holding the entity wins, the first in viewport order.
    ViewportCamera(4)->m_hEntity = cHandleT<gcEntity>(hero);
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(hero, true), ViewportCamera(4));
    ViewportCamera(3)->m_hEntity = cHandleT<gcEntity>(hero);
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(hero, true), ViewportCamera(3));
    // The viewport cameras hold the hero, and that match is not passed on to what is attached to
    // it, so the sword still gets the player's camera.
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(sword, true), ViewportCamera(1));

    // Without a viewport or player camera: the active viewport whose camera follows the entity.
    ViewportCamera(0)->Follow(cTimeValue(0), cHandleT<gcEntity>(stranger));
    // Viewport 0 follows the stranger but is not active, so it does not count. Once active, it
    // comes before viewport 2, being lower in order.
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), nullptr);
    gcViewport::s_viewports[2].m_bActive = true;
    ViewportCamera(2)->FollowWithAvoidance(cTimeValue(60), cHandleT<gcEntity>(stranger));
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), ViewportCamera(2));
    gcViewport::s_viewports[0].m_bActive = true;
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), ViewportCamera(0));
    // A state that only looks at it does not follow it.
    ViewportCamera(0)->NewState(gcCamera::kModeLookFromPointAtEntity, cTimeValue(0), cHandleT<gcEntity>(stranger));
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), ViewportCamera(2));

    // A player slot past the eighth, or a player without a viewport, gives no player camera.
    stranger->SetPlayerIndex(8);
    // The valid slots are 0 to 7, so 8 is the first one past the end. The result still comes from
    // viewport 2 following the stranger.
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(stranger, true), ViewportCamera(2));
    gcPlayer::s_players[1].SetViewport(-1);
    EXPECT_EQ(gcDesiredCamera::GetFromEntity(sword, true), nullptr);
}

TEST_F(gcDesiredCameraTest, ReadsVersionOneOnly)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    // Primary 3, written below, reads pObject[2]: the slot is the primary minus one.
    run.params.pObject[2] = entity;
    ViewportCamera(0)->m_hEntity = cHandleT<gcEntity>(entity);
    auto* selector = Make<gcDesiredCamera>();
    sWrite::Entity third;
    third.primary = 3;
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::CameraSelector(w, 0, third); }));
    EXPECT_EQ(selector->nKind, 0);
    EXPECT_EQ(selector->Get(true), ViewportCamera(0));

    // The entity selector's own failure does not fail the record.
    sWrite::Entity broken;
    broken.version = 4;
    EXPECT_TRUE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::CameraSelector(w, 7, broken); }));
    EXPECT_EQ(selector->nKind, 7);

    // The last argument is the record's version. Kind 3 must not replace the 7 already read.
    EXPECT_FALSE(ReadInto(*selector, [&](ChunkFileWriter& w) { sWrite::CameraSelector(w, 3, third, 2); }));
    EXPECT_EQ(selector->nKind, 7);
    delete selector;
}

TEST_F(gcDesiredCameraTest, CopiesAndVisitsItsEntitySelector)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    run.params.pObject[1] = entity;
    ViewportCamera(1)->m_hEntity = cHandleT<gcEntity>(entity);
    auto* source = Make<gcDesiredCamera>();
    source->entitySelector.m_record.nPrimary = gcDesiredEntityHelper::gcPrimary(2);

    gcDesiredCamera target(nullptr);
    target.nKind = 5;
    target.AssignCopy(source);
    EXPECT_EQ(target.nKind, 0);
    EXPECT_EQ(target.entitySelector.m_record.nPrimary, gcDesiredEntityHelper::gcPrimary(2));
    EXPECT_EQ(target.Get(true), ViewportCamera(1));

    auto* copy = static_cast<gcDesiredCamera*>(source->Copy(&m_pool.pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Get(true), ViewportCamera(1));
    EXPECT_EQ(copy->entitySelector.GetOwner(), copy);

    tVisits visits;
    cBase* const holder = MakeThing();
    source->VisitReferences(0, holder, tNoteVisit, &visits, 0);
    // At least two, because the entity selector may report references of its own after these.
    ASSERT_GE(visits.size(), 2u);
    EXPECT_EQ(visits[0], std::make_pair(holder, static_cast<cBase*>(source)));
    EXPECT_EQ(visits[1], std::make_pair(static_cast<cBase*>(source), static_cast<cBase*>(&source->entitySelector)));
    delete copy;
    delete source;
}
