// The look-at and curve-target statements: their records, the target each mode gives the controllers, the
// walk over look-at controllers and where it stops, which controllers a curve target takes, and the
// local-control rule.

#include "engine/model/effects/eGeomCurve.h"
#include "engine/world/navigation/ePoint.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/actions/gcDoEntitySetGeomCurveTarget.h"
#include "game/script/actions/gcDoEntitySetLookAtTarget.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/EntityAppearanceTest.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

// A class derived from the curve's controller, which the curve-target statement does not take.
class tCurveController : public gcGeomCurveController
{
    // Gives the class a type object of its own, which GetControllerType returns below and which
    // lets a dcast tell this controller from a plain gcGeomCurveController.
    SNOW_TYPE(tCurveController)
public:
    explicit tCurveController(cBase* owner) : gcGeomCurveController(owner) {}
};

// The base named here makes the class a kind of gcGeomCurveController, so a mere kind-of check
// would accept it. That is what makes it a useful case for the exact-class rule.
SNOW_DEFINE_TYPE(tCurveController, gcGeomCurveController, 747)

namespace {

using snowtools::ChunkFileWriter;

// A curve configuration whose controller is the derived class.
class tCurveConfig : public gcGeomCurveConfig
{
public:
    explicit tCurveConfig(cBase* owner) : gcGeomCurveConfig(owner) {}
    // The controller class comes from this override, so a slot with this configuration gets a
    // tCurveController when the entity is placed; the rest behaves as in the plain curve
    // configuration.
    const cType* GetControllerType() const override { return tCurveController::Type(); }
};

// Fixture for both statements. The helpers fill record data, write it as a chunk and read it back
// as an action, so a test that runs an action has also gone through the record reader. Selector 2
// resolves to m_other in these tests, and the controllers checked are those of m_entity.
class gcDoEntityTargetTest : public EntityAppearanceTest
{
protected:
    // The dcast gives null for a controller of another class and the callers use the result
    // unchecked, so i has to stay below Dress::kNumLookAts.
    gcLookAtController* LookAt(int i) const { return dcast<gcLookAtController*>(m_entity->GetPartialController(i)); }
    // The look-at statement on the dressed entity's controllers of category.
    gcDoEntitySetLookAtTarget* LookAtAction(int mode, int category = 0, const char* node = "")
    {
        // A category is written as two parts, the enumeration and the handle word of one entry in
        // it. Both have to be set, or the record names no category and the statement matches no
        // controller.
        snowtools::EntitySetLookAtTargetData d;
        d.category.enumeration = RefOf(m_dress->GetCategories());
        d.category.sub = m_dress->Category(category).GetSubHandle().GetWord();
        d.mode = mode;
        d.target = snowtools::EntitySelector(2);
        d.node = node;
        return LookAtAction(d);
    }
    gcDoEntitySetLookAtTarget* LookAtAction(const snowtools::EntitySetLookAtTargetData& d)
    {
        // Both overloads end here. A test that needs an object, another selector or another acting
        // entity fills the data itself and calls this one.
        return Read<gcDoEntitySetLookAtTarget>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntitySetLookAtTarget(w, d); });
    }
    gcDoEntitySetGeomCurveTarget* Curve(const snowtools::EntitySetGeomCurveTargetData& d)
    {
        return Read<gcDoEntitySetGeomCurveTarget>(
            [&](ChunkFileWriter& w) { snowtools::WriteEntitySetGeomCurveTarget(w, d); });
    }
    // Leaves the point and the node name at their defaults, so a test adds only what its mode
    // reads. The default slot is the plain curve, which does take a target.
    static snowtools::EntitySetGeomCurveTargetData CurveData(int mode, int subGeom = Dress::kSubCurve)
    {
        snowtools::EntitySetGeomCurveTargetData d;
        d.mode = mode;
        d.subGeom = subGeom;
        d.target = snowtools::EntitySelector(2);
        return d;
    }
};

// ---- Look-at targets ----

TEST_F(gcDoEntityTargetTest, EveryLookAtOfTheCategoryTakesTheTargetUntilOneHasNoEntry)
{
    // The checks below index the controllers by the Dress constants. If the count differed they
    // would read the wrong controller or a null one, so the test stops here.
    ASSERT_EQ(m_entity->GetPartialControllerCount(), Dress::kNumLookAts);
    // Mode 0, on a target controlled elsewhere: node "Tip" of the other entity.
    MakeRemote(m_other);
    // Returns 1 although m_other is remote: local control is asked of the entity whose controllers
    // change, not of the one looked at. "Tip" is looked up in the model of m_other and gives node
    // index 2.
    EXPECT_EQ(Run(LookAtAction(0, 0, Dress::kTipNode)), 1.0f);
    for (int i : {Dress::kLookAtFirst, Dress::kLookAtSecond}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LookAt(i)->m_nMode, gcLookAtController::kModeEntityNode);
        EXPECT_EQ(LookAt(i)->m_entityTarget.Get(), m_other);
        EXPECT_EQ(LookAt(i)->m_nNodeIndex, 2);
        EXPECT_EQ(LookAt(i)->m_pointTarget.Get(), nullptr);
    }
    // The one of the other category, the one without an entry and every one after it are left.
    for (int i : {Dress::kLookAtOther, Dress::kLookAtNoEntry, Dress::kLookAtLast}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LookAt(i)->m_nMode, gcLookAtController::kModeAngles);
        EXPECT_EQ(LookAt(i)->m_entityTarget.Get(), nullptr);
    }
    // The flags are static, so without this reset the remote set-up would last into the runs
    // below.
    gcNetGame::s_nFlags = 0;

    // A node the target lacks is its origin; no target entity is the null handle at -1.
    EXPECT_EQ(Run(LookAtAction(0, 0, "Tail")), 1.0f);
    EXPECT_EQ(LookAt(Dress::kLookAtSecond)->m_entityTarget.Get(), m_other);
    // The first run left 2 here. The -1 shows that a failed lookup overwrites the old index, while
    // the entity target is kept.
    EXPECT_EQ(LookAt(Dress::kLookAtSecond)->m_nNodeIndex, -1);
    // The mode is not set here; the kModeEntityNode result below shows that the default record
    // carries mode 0.
    snowtools::EntitySetLookAtTargetData d;
    d.category.enumeration = RefOf(m_dress->GetCategories());
    d.category.sub = m_dress->Category(1).GetSubHandle().GetWord();
    d.target = snowtools::EntitySelector(0);
    d.node = Dress::kTipNode;
    EXPECT_EQ(Run(LookAtAction(d)), 1.0f);
    // This controller was still at kModeAngles after the earlier runs, so the new mode shows that
    // it was written with an empty target and not skipped.
    EXPECT_EQ(LookAt(Dress::kLookAtOther)->m_nMode, gcLookAtController::kModeEntityNode);
    EXPECT_EQ(LookAt(Dress::kLookAtOther)->m_entityTarget.Get(), nullptr);
    EXPECT_EQ(LookAt(Dress::kLookAtOther)->m_nNodeIndex, -1);
}

TEST_F(gcDoEntityTargetTest, LookAtAnObjectOrAnOwnNode)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));
    snowtools::EntitySetLookAtTargetData d;
    d.category.enumeration = RefOf(m_dress->GetCategories());
    d.category.sub = m_dress->Category(0).GetSubHandle().GetWord();
    d.mode = 1;
    d.object = RefOf(point);
    // A stale entity target is planted so that the null check below proves that mode 1 clears it.
    // A controller holds one kind of target at a time.
    LookAt(0)->m_entityTarget = cHandleT<gcEntity>(m_other);
    EXPECT_EQ(Run(LookAtAction(d)), 1.0f);
    EXPECT_EQ(LookAt(0)->m_nMode, gcLookAtController::kModePoint);
    EXPECT_EQ(LookAt(0)->m_pointTarget.Get(), point);
    EXPECT_EQ(LookAt(0)->m_entityTarget.Get(), nullptr);

    // The controller reads its object as a point: an object of another class is kept from it.
    d.object = RefOf(m_other);
    EXPECT_EQ(Run(LookAtAction(d)), 1.0f);
    EXPECT_EQ(LookAt(0)->m_nMode, gcLookAtController::kModePoint);
    // The mode is set even though the object is refused, and the point from the run before is
    // dropped, so the controller ends in point mode with nothing to look at.
    EXPECT_TRUE(LookAt(0)->m_pointTarget.IsNull());

    // Mode 2: a node of the entity's own model.
    EXPECT_EQ(Run(LookAtAction(2, 0, Dress::kHeadNode)), 1.0f);
    EXPECT_EQ(LookAt(1)->m_nMode, gcLookAtController::kModeOwnNode);
    EXPECT_EQ(LookAt(1)->m_nNodeIndex, 1);
    EXPECT_TRUE(LookAt(1)->m_pointTarget.IsNull());
    EXPECT_TRUE(LookAt(1)->m_entityTarget.IsNull());
}

TEST_F(gcDoEntityTargetTest, AnUnknownModeOrNoMatchLeavesEveryControllerAndIsDone)
{
    // Modes 0 to 2 are the known ones, so 3 and -1 are the values just outside the range. The node
    // and target are valid, which leaves the mode as the sole reason that nothing changes.
    for (int mode : {5, 3, -1}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Run(LookAtAction(mode, 0, Dress::kTipNode)), 1.0f);
        for (int i = 0; i < Dress::kNumLookAts; ++i) {
            EXPECT_EQ(LookAt(i)->m_nMode, gcLookAtController::kModeAngles);
        }
    }
    // The category of a fixed, empty entry matches nothing.
    auto* empty = Make<gcDoEntitySetLookAtTarget>();
    // The result says that the statement had an entity to work on, not that a controller changed,
    // so zero matches still give 1.
    EXPECT_EQ(Run(empty), 1.0f);
    for (int i = 0; i < Dress::kNumLookAts; ++i) {
        EXPECT_EQ(LookAt(i)->m_nMode, gcLookAtController::kModeAngles);
    }
}

// ---- Curve targets ----

TEST_F(gcDoEntityTargetTest, ACurveTargetAtANodeClearsTheFlagsAndAtAPointLeavesThem)
{
    // Controller and curve share one sub-geometry index. The target is kept on the controller and
    // the two flags on the curve, so the test needs both.
    auto* controller = dcast<gcGeomCurveController*>(m_entity->GetSubGeomController(Dress::kSubCurve));
    auto* curve = dcast<eGeomCurve*>(m_entity->GetSubGeom(Dress::kSubCurve));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(curve, nullptr);
    // A reference to the live target, so each run below starts from the state the run before it
    // left.
    gcSubGeomTarget& target = controller->m_target;
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));

    // At a point: the flags stay as they are.
    curve->m_bHasTarget = true;
    curve->m_bReady = true;
    target.m_entity = cHandleT<gcEntity>(m_other);
    snowtools::EntitySetGeomCurveTargetData d = CurveData(1);
    d.point.object = RefOf(point);
    EXPECT_EQ(Run(Curve(d)), 1.0f);
    EXPECT_EQ(target.m_nMode, gcSubGeomTarget::kModePoint);
    EXPECT_EQ(target.m_point.Get(), point);
    EXPECT_EQ(target.m_entity.Get(), nullptr);
    EXPECT_TRUE(curve->m_bHasTarget);
    EXPECT_TRUE(curve->m_bReady);

    // At a node of an entity controlled elsewhere: both flags cleared until the new target is placed.
    MakeRemote(m_other);
    d = CurveData(0);
    d.node = Dress::kHeadNode;
    EXPECT_EQ(Run(Curve(d)), 1.0f);
    EXPECT_EQ(target.m_nMode, gcSubGeomTarget::kModeEntityNode);
    EXPECT_EQ(target.m_entity.Get(), m_other);
    EXPECT_EQ(target.m_nNodeIndex, 1);
    // The point set by the first run is gone, so switching to an entity clears the other kind of
    // target here too.
    EXPECT_EQ(target.m_point.Get(), nullptr);
    EXPECT_FALSE(curve->m_bHasTarget);
    EXPECT_FALSE(curve->m_bReady);

    // Other modes change nothing and are done.
    curve->m_bHasTarget = true;
    curve->m_bReady = true;
    // Mode 2 is a node of the entity's own model for the look-at statement, but the curve
    // statement has no such mode.
    EXPECT_EQ(Run(Curve(CurveData(2))), 1.0f);
    EXPECT_EQ(target.m_nMode, gcSubGeomTarget::kModeEntityNode);
    EXPECT_TRUE(curve->m_bHasTarget);
    EXPECT_TRUE(curve->m_bReady);
}

TEST_F(gcDoEntityTargetTest, OnlyACurveControllerOfExactlyItsClassTakesATarget)
{
    // A derived class, made for an entity whose template gained a configuration for it.
    gcEntityTemplate* tmpl = m_dress->GetTemplate();
    // The old size becomes the index of the new configuration, so it goes at the end and the Dress
    // slot constants keep their meaning.
    const int slot = tmpl->m_geomConfigs.GetSize();
    tmpl->m_geomConfigs.SetSize(slot + 1);
    auto* config = new (&Scene().GetPool()) tCurveConfig(tmpl);
    // Both curve slots use the same geometry template, so the class of the controller is what sets
    // them apart in the runs below.
    config->m_geomTemplate = m_dress->GetTemplate()->m_geomConfigs[Dress::kSubCurve]->m_geomTemplate;
    config->m_bHasController = true;
    tmpl->m_geomConfigs[slot] = config;
    // The entity is placed anew because the configuration was only just added to the template; the
    // assertion below confirms that the new slot got the derived controller.
    m_entity = m_dress->Place(Scene().GetMap(), EntityActionScene::At(0, 5, 0));
    ASSERT_NE(dcast<tCurveController*>(m_entity->GetSubGeomController(slot)), nullptr);

    // The list covers the derived class, slots of other kinds, and the indices just below and just
    // above the valid range. Each gives 0, whereas the look-at statement returns 1 when no
    // controller matches.
    for (int index : {slot, static_cast<int>(Dress::kSubParticles), static_cast<int>(Dress::kSubBare),
                      static_cast<int>(Dress::kSubModel), -1, slot + 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Run(Curve(CurveData(0, index))), 0.0f);
    }
    auto* derived = dcast<tCurveController*>(m_entity->GetSubGeomController(slot));
    EXPECT_TRUE(derived->m_target.m_entity.IsNull());
    // The plain curve on the same entity still takes the target, so the refusals above depend on
    // the slot and not on the entity.
    EXPECT_EQ(Run(Curve(CurveData(0))), 1.0f);
}

// ---- Both statements ----

TEST_F(gcDoEntityTargetTest, ARemoteOrMissingEntityChangesNoTarget)
{
    // Both actions are valid and would return 1 on a local entity, so the zeros below come from
    // the entity alone.
    const gcAction* actions[] = {LookAtAction(0, 0, Dress::kTipNode), Curve(CurveData(0))};
    auto* controller = dcast<gcGeomCurveController*>(m_entity->GetSubGeomController(Dress::kSubCurve));
    MakeRemote(m_entity);
    for (const gcAction* a : actions) {
        EXPECT_EQ(Run(a), 0.0f);
    }
    gcNetGame::s_nFlags = 0;
    for (const gcAction* a : actions) {
        // This run names no initiator, so the entity to act on cannot be resolved. The remote flag
        // is already cleared, which keeps the two causes of a 0 apart.
        EntityActionScene::Run run;
        EXPECT_EQ(a->Evaluate(), 0.0f) << "no initiator";
    }
    EXPECT_EQ(LookAt(0)->m_nMode, gcLookAtController::kModeAngles);
    EXPECT_TRUE(controller->m_target.m_entity.IsNull());
}

TEST_F(gcDoEntityTargetTest, RecordsReadEveryFieldAndCopiesKeepThem)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(0, 0, 0));
    snowtools::EntitySetLookAtTargetData l;
    // The two selectors get different values, 11 here and 3 for the target, so a reader that
    // swapped them would fail the checks for kTempObject1 and kParticipant2.
    l.entity = snowtools::EntitySelector(11);
    l.category.enumeration = RefOf(m_dress->GetCategories());
    l.category.sub = m_dress->Category(1).GetSubHandle().GetWord();
    l.mode = 2;
    l.object = RefOf(point);
    l.target = snowtools::EntitySelector(3);
    l.node = Dress::kHeadNode;
    gcDoEntitySetLookAtTarget* look = LookAtAction(l);
    ASSERT_NE(look, nullptr);
    auto* lookCopy = dcast<gcDoEntitySetLookAtTarget*>(look->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(lookCopy);
    EntityActionScene::Run run;
    // The source is checked again after the copy was made, so the loop also shows that copying
    // took nothing away from it.
    for (const gcDoEntitySetLookAtTarget* x : {look, lookCopy}) {
        EXPECT_EQ(x->entity.m_record.nPrimary, gcDesiredEntityHelper::kTempObject1);
        EXPECT_TRUE(x->category.GetKey() == m_dress->Category(1));
        EXPECT_EQ(x->nMode, 2);
        EXPECT_EQ(x->hTargetObject.Get(), point);
        EXPECT_EQ(x->targetEntity.m_record.nPrimary, gcDesiredEntityHelper::kParticipant2);
        EXPECT_STREQ(x->nodeName.Get(), Dress::kHeadNode);
    }
    // The visit offers the target object.
    int points = 0;
    // The callback has no captures, so the counter travels through the context pointer. Objects of
    // other classes are not counted; the total of 1 means the point is offered exactly once.
    lookCopy->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) {
            *static_cast<int*>(context) += dcast<ePoint*>(object) != nullptr ? 1 : 0;
        },
        &points, 0);
    EXPECT_EQ(points, 1);

    // The action is only read and copied, never evaluated, so sub-geometry 7 does not have to
    // exist on any entity.
    snowtools::EntitySetGeomCurveTargetData c = CurveData(1, 7);
    c.point.object = RefOf(point);
    c.target = snowtools::EntitySelector(4);
    c.node = Dress::kTipNode;
    gcDoEntitySetGeomCurveTarget* curve = Curve(c);
    ASSERT_NE(curve, nullptr);
    auto* curveCopy = dcast<gcDoEntitySetGeomCurveTarget*>(curve->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(curveCopy);
    for (const gcDoEntitySetGeomCurveTarget* x : {curve, curveCopy}) {
        EXPECT_EQ(x->nSubGeom, 7);
        EXPECT_EQ(x->nMode, 1);
        EXPECT_EQ(x->point.Get(true), point);
        EXPECT_EQ(x->targetEntity.m_record.nPrimary, gcDesiredEntityHelper::kParticipant3);
        EXPECT_STREQ(x->nodeName.Get(), Dress::kTipNode);
    }
}

} // namespace
