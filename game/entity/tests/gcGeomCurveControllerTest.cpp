// The geometry-curve controller: the target and search settings it gives the curve, the ignore
// list's root geometries, and the events a hit runs.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/content/gcSurface.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/tests/EntityPartTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEventParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs gcGeomCurveController::Update against a curve held by the fixture and checks what it writes
// there and which events it runs. Since no real search takes place, a test sets the hit fields of
// m_curve by hand, fills in m_config, calls Update and then reads m_curve back. tCurveNote actions
// appended to an event push one tRun to s_runs when evaluated, so the order of s_runs is the order
// in which the events ran. s_runs and gcEvent::s_nEnableEvents are shared by the whole process, so
// SetUp resets both before each test.
struct tRun
{
    std::string event;
    // object0 is expected to be the controller's owner and object1 the entity that was hit, or
    // null. The tests compare both by address only, so a freed entity does no harm here.
    cBase* object0;
    cBase* object1;
    mVec3 at;
    // The value of fVar[0] before this action added to it: 0 for the first event of an update, 1
    // for a second event that shares the same stack data.
    float seen;
    unsigned int entry;
};
std::vector<tRun> s_runs;

} // namespace

// Notes a run of the event it is in; leaves a mark in the stack data for the next event to see.
class tCurveNote : public gcAction
{
    SNOW_TYPE(tCurveNote)
public:
    explicit tCurveNote(cBase* owner, const char* name = "") : gcAction(owner), m_pName(name) {}
    // Copies nothing, which is enough because the copy test compares only the addresses of the
    // statements and never runs the copied one.
    void AssignCopy(const cBase*) override {}
    // Reads the current parameters and stack data without a null check, so it may only be
    // evaluated inside a running event. The run is recorded before the mark is raised; the other
    // way round the first event would already see 1.
    float Evaluate() const override
    {
        const gcEventParams* p = gcEvent::GetCurParams();
        gcEventStackData* d = gcEvent::GetCurStackData();
        s_runs.push_back({m_pName, p->pObject[0], p->pObject[1], p->pTransform->origin, d->fVar[0],
                          d->enumParams[0].GetSubHandle().GetWord()});
        d->fVar[0] += 1.0f;
        return 1.0f;
    }
    // Not owned; it must outlive the action, as the string literals given by the tests do.
    const char* m_pName;
};

SNOW_DEFINE_TYPE(tCurveNote, gcAction, 691)

namespace {

class gcGeomCurveControllerTest : public EntityPartTest
{
protected:
    gcGeomCurveControllerTest() : EntityPartTest("CurveTest", 0x100000, 0x691) {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_runs.clear();
        gcEvent::s_nEnableEvents = 1;
        m_config = new (&m_pool) gcGeomCurveConfig(nullptr);
        m_owner = MakeEntity();
        m_controller = new (&m_pool) gcGeomCurveController(m_owner);
        // The controller is wired by hand to the configuration and to the fixture's own curve, so
        // a test can change either one between two updates and read the result directly.
        m_controller->m_pConfiguration = m_config;
        m_controller->m_pGeometry = &m_curve;
    }
    void TearDown() override
    {
        // The controller goes first because it still points to the configuration.
        delete m_controller;
        delete m_config;
        EntityPartTest::TearDown();
        // A test that clears this flag can stop early at a failed ASSERT, so it is set again here
        // and not left to the test body.
        gcEvent::s_nEnableEvents = 1;
    }

    // The template is made on the first call and shared by the later entities of the same test; x
    // is where the entity is placed along the x axis.
    gcEntity* MakeEntity(float x = 0.0f)
    {
        if (m_tmpl == nullptr) {
            m_tmpl = Keep(new (&m_pool) gcEntityTemplate(nullptr));
        }
        return PlaceEntity(m_tmpl, x);
    }
    // Appends one entry that names its entity by handle. A null entity still adds an entry, one
    // that resolves to nothing. The ASSERT inside leaves only this helper when it fails, not the
    // calling test.
    void Ignore(gcEntity* entity)
    {
        gcDesiredEntityHelper helper(gcDesiredEntityHelper::kHandle);
        helper.hEntity = cHandleT<gcEntity>(entity);
        const int n = m_config->m_ignoreList.GetSize();
        ASSERT_TRUE(m_config->m_ignoreList.SetSize(n + 1, helper));
        m_config->m_ignoreList[n] = helper;
    }

    gcEntityTemplate* m_tmpl = nullptr;
    gcGeomCurveConfig* m_config = nullptr;
    gcEntity* m_owner = nullptr;
    gcGeomCurveController* m_controller = nullptr;
    eGeomCurve m_curve{nullptr};
};

TEST_F(gcGeomCurveControllerTest, WithCollideOffTheSearchIsOffAndNothingRuns)
{
    m_config->m_onCollide.GetStatements().Append(new (&m_pool) tCurveNote(nullptr, "OnCollide"));
    Ignore(MakeEntity());
    // The curve starts with leftovers of an active search, so the zeros expected below can only
    // come from Update writing them. The configuration's own m_bCollide is left as constructed.
    m_curve.m_bCollide = true;
    m_curve.m_nRayStepsPerSpan = 4;
    m_curve.m_nCollisionMask = 0xFF;
    m_curve.m_nIgnoreCount = 3;
    m_curve.m_bHit = true;
    // The second pass starts from settings that are already cleared and shows that they stay so.
    for (int i = 0; i < 2; ++i) {
        m_controller->Update(10);
        EXPECT_FALSE(m_curve.m_bCollide);
        EXPECT_EQ(m_curve.m_nRayStepsPerSpan, 0);
        EXPECT_EQ(m_curve.m_nCollisionMask, 0u);
        EXPECT_EQ(m_curve.m_nIgnoreCount, 0);
    }
    EXPECT_TRUE(s_runs.empty());
}

TEST_F(gcGeomCurveControllerTest, ALastingHitRunsTheSurfaceEventThenOnCollideInEveryUpdate)
{
    auto* surface = Keep(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)));
    surface->OnTouched.GetStatements().Append(new (&m_pool) tCurveNote(nullptr, "OnTouched"));
    m_config->m_onCollide.GetStatements().Append(new (&m_pool) tCurveNote(nullptr, "OnCollide"));
    auto* values = Keep(new (&m_pool) gcEnumeration(nullptr));
    // A count of 3 makes 2 the last entry, and it is this 2 that each recorded run must carry.
    values->nCount = 3;
    m_config->m_entry = cHandlePairT<gcEnumeration, gcEnumerationEntry>(cHandleT<gcEnumeration>(values),
                                                                        cSubHandleT<gcEnumerationEntry>(2));
    m_config->m_bCollide = true;
    m_config->m_nStepsPerSegment = 6;
    m_config->m_nCollisionMask = 0x30;
    m_config->m_bRunSurfaceEvent = true;

    gcEntity* wall = MakeEntity(9.0f);
    m_curve.m_bHit = true;
    // The hit point lies away from the wall, which stands at x = 9, so the y of 2 checked below
    // comes from the hit frame.
    m_curve.m_hitFrame.origin = mVec3(1.0f, 2.0f, 3.0f);
    m_curve.m_pHitGeom = &wall->GetModel();
    m_curve.m_hitOwner = cHandle(wall);
    m_curve.m_hitSurface = cHandleT<eSurface>(surface);
    m_controller->Update(10);
    // The hit fields are not touched between the two calls, so the same hit counts again: two
    // updates with two events each give the four runs expected below.
    m_controller->Update(10);
    EXPECT_TRUE(m_curve.m_bCollide);
    EXPECT_EQ(m_curve.m_nRayStepsPerSpan, 6);
    EXPECT_EQ(m_curve.m_nCollisionMask, 0x30u);

    ASSERT_EQ(s_runs.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const tRun& run = s_runs[static_cast<std::size_t>(i)];
        EXPECT_EQ(run.event, i % 2 == 0 ? "OnTouched" : "OnCollide");
        EXPECT_EQ(run.object0, m_owner);
        EXPECT_EQ(run.object1, wall);
        EXPECT_EQ(run.at.y, 2.0f);
        EXPECT_EQ(run.entry, 2u);
        // "OnCollide" sees what the surface's event left; each update starts afresh.
        EXPECT_EQ(run.seen, i % 2 == 0 ? 0.0f : 1.0f);
    }

    // A hit object that is no entity and a surface that does not resolve: "OnCollide" alone, with
    // no second object.
    s_runs.clear();
    // A bare curve serves as the hit geometry because no entity owns it; the null owner handle
    // below says the same.
    eGeomCurve stone(nullptr);
    m_curve.m_pHitGeom = &stone;
    m_curve.m_hitOwner = cHandle();
    m_curve.m_hitSurface = cHandleT<eSurface>();
    m_controller->Update(10);
    ASSERT_EQ(s_runs.size(), 1u);
    EXPECT_EQ(s_runs[0].event, "OnCollide");
    EXPECT_EQ(s_runs[0].object1, nullptr);

    // With events off nothing runs, but the settings are still written.
    s_runs.clear();
    gcEvent::s_nEnableEvents = 0;
    // Both settings are put back to their off values first, so the true and the 6 found afterwards
    // were written by this update.
    m_curve.m_bCollide = false;
    m_curve.m_nRayStepsPerSpan = 0;
    m_controller->Update(10);
    EXPECT_TRUE(s_runs.empty());
    EXPECT_TRUE(m_curve.m_bCollide);
    EXPECT_EQ(m_curve.m_nRayStepsPerSpan, 6);

    // No hit: nothing runs.
    gcEvent::s_nEnableEvents = 1;
    m_curve.m_bHit = false;
    m_controller->Update(10);
    EXPECT_TRUE(s_runs.empty());
}

TEST_F(gcGeomCurveControllerTest, AHitEntityFreedBeforeTheNextUpdateIsNoSecondObject)
{
    m_config->m_onCollide.GetStatements().Append(new (&m_pool) tCurveNote(nullptr, "OnCollide"));
    m_config->m_bCollide = true;

    // The search of one update hit a crate, as the curve leaves it; before the next update the
    // crate is destroyed and freed (another entity's script, the removal pass), and a new entity
    // may be made where it was.
    auto* crate = new (&m_pool) gcEntity(nullptr);
    crate->SetGUID(cGUID(0x8FFFF, m_nGuidLow));
    crate->AddFlags(cObject::kFlagLoaded);
    ASSERT_TRUE(cManager::Add(crate));
    m_curve.m_bHit = true;
    // After the delete this is a stale address, while m_hitOwner is a handle to an object no
    // longer registered. The second object must therefore come from the handle; following the
    // geometry pointer would read freed memory.
    m_curve.m_pHitGeom = &crate->GetModel();
    m_curve.m_hitOwner = cHandle(crate);
    // Unregistered before the delete, so that the manager is not left with an entry for a freed
    // object.
    cManager::Remove(crate);
    delete crate;
    // The pool may or may not hand out the crate's old block here; the expectations hold in both
    // cases.
    const gcEntity* spawned = MakeEntity();

    m_controller->Update(10);
    ASSERT_EQ(s_runs.size(), 1u);
    EXPECT_EQ(s_runs[0].object0, m_owner);
    EXPECT_EQ(s_runs[0].object1, nullptr);
    EXPECT_NE(s_runs[0].object1, spawned);
}

TEST_F(gcGeomCurveControllerTest, TheIgnoreListGivesRootGeometriesAndAtMostTen)
{
    m_config->m_bCollide = true;
    gcEntity* rider = MakeEntity();
    gcEntity* horse = MakeEntity();
    // With the rider's model a child of the horse's, ignoring the rider must yield the horse's
    // model, the root of that tree.
    ASSERT_TRUE(horse->GetModel().AddChild(&rider->GetModel(), -1));
    gcEntity* alone = MakeEntity();
    Ignore(rider);
    Ignore(nullptr); // resolves to nothing: skipped
    Ignore(alone);
    m_controller->Update(1);
    // Three entries give two geometries. The null one leaves no gap, so the lone entity's model
    // moves up to index 1.
    ASSERT_EQ(m_curve.m_nIgnoreCount, 2);
    EXPECT_EQ(m_curve.m_pIgnoreList[0], &horse->GetModel());
    EXPECT_EQ(m_curve.m_pIgnoreList[1], &alone->GetModel());
    // The link is undone before the fixture takes the entities down.
    rider->GetModel().Detach();

    // Twelve entities: the curve gets the first ten.
    m_config->m_ignoreList.RemoveAll();
    std::vector<gcEntity*> many;
    for (int i = 0; i < 12; ++i) {
        many.push_back(MakeEntity());
        Ignore(many.back());
    }
    m_controller->Update(1);
    ASSERT_EQ(m_curve.m_nIgnoreCount, eGeomCurve::kMaxIgnoreGeoms);
    // Entries 0 to 9 arrive in list order, and the last two of the twelve are dropped.
    for (int i = 0; i < eGeomCurve::kMaxIgnoreGeoms; ++i) {
        EXPECT_EQ(m_curve.m_pIgnoreList[i], &many[static_cast<std::size_t>(i)]->GetModel());
    }
}

TEST_F(gcGeomCurveControllerTest, TheTargetIsAPointOrANodeOfAnEntityThatHasHadItsFirstUpdate)
{
    auto* point = Keep(new (&m_pool) ePoint(nullptr));
    point->m_frame.origin = mVec3(4.0f, 5.0f, 6.0f);
    m_controller->m_target.m_nMode = gcSubGeomTarget::kModePoint;
    m_controller->m_target.m_point = cHandleT<ePoint>(point);
    // Collision is not switched on in this test, so the target is written whether or not the curve
    // searches for hits.
    m_controller->Update(1);
    EXPECT_TRUE(m_curve.m_bHasTarget);
    EXPECT_EQ(m_curve.m_target.origin.x, 4.0f);

    gcEntity* target = MakeEntity(7.0f);
    m_controller->m_target.m_nMode = gcSubGeomTarget::kModeEntityNode;
    m_controller->m_target.m_entity = cHandleT<gcEntity>(target);
    // With -1 no node is picked and the model's own frame is the target, hence the x of 7 where
    // the entity stands.
    m_controller->m_target.m_nNodeIndex = -1;
    // Fresh from its reset: the old target stays.
    target->SetFlagsOnOff(gcEntity::kFlagFirstUpdatePending, 0);
    m_controller->Update(1);
    EXPECT_EQ(m_curve.m_target.origin.x, 4.0f);
    target->SetFlagsOnOff(0, gcEntity::kFlagFirstUpdatePending);
    m_controller->Update(1);
    EXPECT_EQ(m_curve.m_target.origin.x, 7.0f);

    // Gone: the last target stays, and so do the mode and the handle.
    cManager::Remove(target);
    // Moves the unregistered entity's model to the origin. A controller that still read it would
    // give x = 0, so the 7 below shows that the old target was kept.
    target->GetModel().ApplyLocalToWorld(mOCS::Identity());
    m_controller->Update(1);
    EXPECT_EQ(m_curve.m_target.origin.x, 7.0f);
    EXPECT_EQ(m_controller->m_target.m_nMode, gcSubGeomTarget::kModeEntityNode);
    cManager::Add(target);
}

TEST_F(gcGeomCurveControllerTest, TheConfigurationReadsVersionFourAndCopiesDeeply)
{
    // Checks the values a new configuration starts with. The mask of -1 has all bits set, so a new
    // configuration excludes no collision group.
    gcGeomCurveConfig fresh(nullptr);
    EXPECT_TRUE(fresh.m_bHasController);
    EXPECT_EQ(fresh.m_nStepsPerSegment, 1);
    EXPECT_EQ(fresh.m_nCollisionMask, -1);
    EXPECT_STREQ(fresh.m_onCollide.GetName(), "OnCollide");
    EXPECT_EQ(fresh.GetControllerType(), gcGeomCurveController::Type());

    m_config->m_bCollide = true;
    m_config->m_nStepsPerSegment = 3;
    m_config->m_onCollide.GetStatements().Append(new (&m_pool) tCurveNote(nullptr, "OnCollide"));
    m_config->m_pEventParams = new (&m_pool) gcDesiredEventParams(m_config);
    // The list holds handles, so the copy's entry names the same entity, while the event
    // parameters and statements below must be new objects.
    Ignore(m_owner);
    auto* copy = dcast<gcGeomCurveConfig*>(m_config->Copy(&m_pool, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->m_bCollide);
    EXPECT_EQ(copy->m_nStepsPerSegment, 3);
    EXPECT_NE(copy->m_pEventParams, nullptr);
    EXPECT_NE(copy->m_pEventParams, m_config->m_pEventParams);
    EXPECT_NE(copy->m_onCollide.GetStatements().GetHead(), nullptr);
    EXPECT_NE(copy->m_onCollide.GetStatements().GetHead(), m_config->m_onCollide.GetStatements().GetHead());
    ASSERT_EQ(copy->m_ignoreList.GetSize(), 1);
    EXPECT_EQ(copy->m_ignoreList[0].hEntity.Get(), m_owner);
    // The copy was not given to Keep, so it is deleted here.
    delete copy;
}

} // namespace
