// The appearance statements (skin, scale, opacity, sub-geometry operations): their records, what each mode and
// operation changes on a dressed entity, and the local-control rule.

#include "core/objects/eConfigBase.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eDynamicModel.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/navigation/ePoint.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/actions/gcDoEntitySetOpacity.h"
#include "game/script/actions/gcDoEntitySetScale.h"
#include "game/script/actions/gcDoEntitySetSkin.h"
#include "game/script/actions/gcDoEntitySubGeomOp.h"
#include "game/script/tests/EntityAppearanceTest.h"
#include "net/gcNetGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// Fixture for the appearance statements. A helper fills the plain data struct for one statement,
// writes it as a record and reads it back as an action, so a test that runs the action also goes
// through the record reader. The test then compares the entity's model, or one of its
// sub-geometries, with entries of m_dress.
class gcDoEntityAppearanceTest : public EntityAppearanceTest
{
protected:
    gcDoEntitySetScale* Scale(const snowtools::ArgumentData& scale, int mode)
    {
        snowtools::EntitySetScaleData d;
        d.scale = scale;
        d.mode = mode;
        return Read<gcDoEntitySetScale>([&](ChunkFileWriter& w) { snowtools::WriteEntitySetScale(w, d); });
    }
    gcDoEntitySetOpacity* Opacity(const snowtools::ArgumentData& opacity)
    {
        snowtools::EntitySetOpacityData d;
        d.opacity = opacity;
        return Read<gcDoEntitySetOpacity>([&](ChunkFileWriter& w) { snowtools::WriteEntitySetOpacity(w, d); });
    }
    // The ok pointer is handed on to Read, so a test can see whether the record was accepted. It
    // may be left out when the outcome is not under test.
    gcDoEntitySetSkin* Skin(const snowtools::EntitySetSkinData& d, bool* ok = nullptr)
    {
        return Read<gcDoEntitySetSkin>([&](ChunkFileWriter& w) { snowtools::WriteEntitySetSkin(w, d); }, ok);
    }
    gcDoEntitySubGeomOp* SubGeomOp(const snowtools::EntitySubGeomOpData& d)
    {
        return Read<gcDoEntitySubGeomOp>([&](ChunkFileWriter& w) { snowtools::WriteEntitySubGeomOp(w, d); });
    }
    // The index goes through a float because the argument holds a number, not an integer. Value,
    // fade time, point and attractor stay empty, and a test fills in what its operation needs.
    static snowtools::EntitySubGeomOpData Op(int operation, int subGeom)
    {
        snowtools::EntitySubGeomOpData d;
        d.operation = operation;
        d.subGeom = Arg(static_cast<float>(subGeom));
        return d;
    }

    // What a model shows of its skin: the skin, the material set (the blend's target while one runs), the blend
    // length and the surface set.
    struct Look
    {
        const eSkin* skin;
        const eMaterialSet* materialSet;
        int blend;
        const eSurfaceSet* surfaceSet;
    };
    // Reads the fields directly, so it also works on a sub-geometry's model. Ticks left on the
    // blend decide which material set counts: with 300 ticks left the result is the set being
    // blended to, and with none left it is the settled one.
    static Look LookOf(const eDynamicModel& model)
    {
        const bool blending = model.m_nBlendTimeLeft > 0;
        return {model.m_skin.Get(), blending ? model.m_blendMaterialSet.Get() : model.m_materialSet.Get(),
                model.m_nBlendTime, model.m_surfaceSet.Get()};
    }
    // Resolves the indices through m_dress and compares pointers, so a right index under the wrong
    // skin still fails. Mind the argument order: the blend length comes before the surface set
    // here, while the SetSkin calls in these tests pass the surface set before the blend.
    void ExpectLook(const eDynamicModel& model, int skin, int materialSet, int blend, int surfaceSet) const
    {
        const Look look = LookOf(model);
        EXPECT_EQ(look.skin, m_dress->GetSkin(skin));
        EXPECT_EQ(look.materialSet, m_dress->GetMaterialSet(skin, materialSet));
        EXPECT_EQ(look.blend, blend);
        EXPECT_EQ(look.surfaceSet, m_dress->GetSurfaceSet(skin, surfaceSet));
    }
};

// ---- Scale and opacity ----

TEST_F(gcDoEntityAppearanceTest, ScaleTakesItsFloorAndReplacesOnlyTheScaleAxes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Of the flag byte, 0x20, 0x40 and 0x80 are the scale axes. A case's expected flags are its
    // old low five bits plus the axes of its mode: mode 6 picks 0xA0, so 0xFF becomes 0x1F + 0xA0
    // = 0xBF, and mode 2 turns 0xFF into 0x5F. Axis bits set earlier are dropped, not added to.
    const struct Case
    {
        snowtools::ArgumentData scale;
        int mode;
        unsigned int flagsBefore;
        float expectedScale;
        unsigned int expectedFlags;
    } cases[] = {
        {{}, 0, 0x01, 0.00001f, 0xE1}, // an empty value is the floor
        {Arg(0.0f), 1, 0x00, 0.00001f, 0x20}, {Arg(-3.0f), 2, 0x00, 0.00001f, 0x40},
        {Arg(nan), 3, 0x00, 0.00001f, 0x80}, // a NaN too
        {Arg(2.5f), 4, 0x00, 2.5f, 0x60},     {Arg(0.00001f), 5, 0x00, 0.00001f, 0xC0},
        {Arg(1.5f), 6, 0xFF, 1.5f, 0xBF},     {Arg(1.0f), 9, 0x00, 1.0f, 0xE0}, // other modes scale all three axes
        {Arg(1.0f), -1, 0x1F, 1.0f, 0xFF},    {Arg(3.0f), 2, 0xFF, 3.0f, 0x5F}, // the low five bits stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        eDynamicModel& model = m_entity->GetModel();
        // The cases share one model, so the flags are preset for each; otherwise the axes left by
        // the previous case would hide whether old bits are cleared.
        model.m_nGeomFlags = static_cast<unsigned char>(c.flagsBefore);
        EXPECT_EQ(Run(Scale(c.scale, c.mode)), 1.0f);
        EXPECT_EQ(model.m_fScale, c.expectedScale);
        EXPECT_EQ(model.GetGeomFlags(), c.expectedFlags);
    }
}

// A value above 1 becomes 1, while a negative, empty or NaN value ends at 0. NaN needs its own
// case because it compares false with both bounds, so an ordinary clamp could let it through.
TEST_F(gcDoEntityAppearanceTest, OpacityIsClampedToZeroToOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        snowtools::ArgumentData opacity;
        float expected;
    } cases[] = {{Arg(1.7f), 1.0f}, {Arg(-0.5f), 0.0f}, {Arg(0.25f), 0.25f}, {{}, 0.0f}, {Arg(nan), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Starting from 0.5, which no case expects, means a statement that did nothing would fail
        // every case.
        m_entity->GetModel().m_fOpacity = 0.5f;
        EXPECT_EQ(Run(Opacity(c.opacity)), 1.0f);
        EXPECT_EQ(m_entity->GetModel().GetOpacity(), c.expected);
    }
}

// ---- Skin ----

TEST_F(gcDoEntityAppearanceTest, SkinByIndexKeepsWhatIsLeftEmpty)
{
    eDynamicModel& model = m_entity->GetModel();
    ExpectLook(model, 0, 0, 0, 0);

    // Every index given, over a blend of half a second.
    snowtools::EntitySetSkinData d;
    // Indices are truncated, not rounded, so 1.9 selects skin 1. The blend time becomes ticks at
    // 600 a second: 0.5 s gives the 300 expected below.
    d.skinIndex = Arg(1.9f);
    d.materialSetIndex = Arg(2.0f);
    d.surfaceSetIndex = Arg(1.0f);
    d.blendTime = Arg(0.5f);
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 1, 2, 300, 1);

    // An empty skin index keeps the current skin by index and applies the given sets over the blend.
    model.SetSkin(0, 0, 0, 0);
    // The same data is reused, so each field that matters is set again. Here 0.25 s comes to 150
    // ticks, and skin 0 must remain although the previous run had asked for skin 1.
    d.skinIndex = {};
    d.materialSetIndex = Arg(1.0f);
    d.surfaceSetIndex = Arg(1.0f);
    d.blendTime = Arg(0.25f);
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 0, 1, 150, 1);

    // Empty set indices keep the model's own.
    model.SetSkin(1, 2, 1, 0);
    // Resetting the whole struct also empties the blend time, which is why the expected blend is
    // 0. The material and surface indices 2 and 1 carry over from skin 1 and are looked up again
    // under skin 0.
    d = {};
    d.skinIndex = Arg(0.0f);
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 0, 2, 0, 1);

    // A negative index keeps the skin by handle, even one the template does not list, and changes the sets.
    model.SetSkin(cHandleT<eSkin>(m_dress->GetSkin(1)), 0, 0, 0);
    d = {};
    // This differs from an empty skin index, which goes through the current index. The handle path
    // is needed for a model whose skin was set by handle, as just above. The surface set index is
    // left empty and stays 0.
    d.skinIndex = Arg(-1.0f);
    d.materialSetIndex = Arg(2.0f);
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 1, 2, 0, 0);

    // Modes outside 0-2 change nothing and are done.
    for (int mode : {3, -1}) {
        d = {};
        d.mode = mode;
        d.skinIndex = Arg(1.0f);
        // The look is set before each run to sets that differ from the defaults, so both a change
        // to skin 1 and a reset to 0 would show. The result is still 1.0, which means an unknown
        // mode does not count as a failure.
        model.SetSkin(0, 1, 1, 0);
        EXPECT_EQ(Run(Skin(d)), 1.0f);
        ExpectLook(model, 0, 1, 0, 1);
    }
}

// Mode 1 takes its skin from another entity. The changed model keeps its own indices 2 and 1, but
// they are resolved under the new skin, so the actual set objects differ from those it had before.
TEST_F(gcDoEntityAppearanceTest, SkinOfASourceTakesOnlyTheSkinAndNeedsALocalSource)
{
    eDynamicModel& model = m_entity->GetModel();
    model.SetSkin(0, 2, 1, 0);
    m_other->GetModel().SetSkin(1, 0, 0, 0);

    snowtools::EntitySetSkinData d;
    d.mode = 1;
    d.source = snowtools::EntitySelector(2);
    // The set indices are the changed model's own, not the source's.
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 1, 2, 0, 1);

    // A source controlled elsewhere, or none: nothing changes.
    model.SetSkin(0, 2, 1, 0);
    // Only the source becomes remote here; the changed entity is still local. The 0.0 therefore
    // comes from the source, and the model must keep skin 0 with sets 2 and 1.
    MakeRemote(m_other);
    EXPECT_EQ(Run(Skin(d)), 0.0f);
    ExpectLook(model, 0, 2, 0, 1);
    d.source = snowtools::EntitySelector(0);
    EXPECT_EQ(Run(Skin(d)), 0.0f);
    ExpectLook(model, 0, 2, 0, 1);
}

// Mode 2 takes the skin from an object selector instead of an index. One data struct is carried
// through the three parts, so the set indices 1 and 0 given at the start apply to each of them.
TEST_F(gcDoEntityAppearanceTest, SkinBySelectorAndTheVersionSixReference)
{
    eDynamicModel& model = m_entity->GetModel();
    snowtools::EntitySetSkinData d;
    d.mode = 2;
    d.materialSetIndex = Arg(1.0f);
    d.surfaceSetIndex = Arg(0.0f);
    d.skin.primary = 7;
    d.skin.object = RefOf(m_dress->GetSkin(1));
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(model, 1, 1, 0, 0);

    // A selector naming nothing (the initiator is no skin) passes the null handle: no skin, hence no sets.
    d.skin = {};
    d.skin.version = 2;
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    // The statement still reports 1.0 when the selector resolves to nothing, and the model ends up
    // without a skin. Sets belong to a skin, so the given indices 1 and 0 cannot find any and both
    // set handles end null too.
    EXPECT_EQ(model.m_skin.Get(), nullptr);
    EXPECT_EQ(model.m_materialSet.Get(), nullptr);
    EXPECT_EQ(model.m_surfaceSet.Get(), nullptr);

    // Version 6 reads the skin as a plain reference, which the selector then names directly.
    d.frame.version = 6;
    d.skin.object = RefOf(m_dress->GetSkin(0));
    // A sub-geometry is put in the data on purpose. If the version-6 reader took it, the run would
    // leave the entity's own model alone and the look expected at the end would not appear.
    d.subGeom = Arg(0.0f); // not in a version-6 record
    bool ok = false;
    gcDoEntitySetSkin* old = Skin(d, &ok);
    ASSERT_TRUE(ok);
    // The old record carries no selector kind, so the reader has to fill in the handle kind
    // itself. With the default, the initiator, the reference would not be used.
    EXPECT_EQ(old->skin.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_FALSE(gcEntityAction::IsGiven(old->subGeom));
    EXPECT_EQ(Run(old), 1.0f);
    ExpectLook(model, 0, 1, 0, 0);
}

// With a sub-geometry index, the statement works on that geometry's model in place of the entity's
// own. Both models are checked in every step, so a change landing on the wrong one is noticed.
TEST_F(gcDoEntityAppearanceTest, SkinOfASubGeometryNeedsADynamicModelThere)
{
    snowtools::EntitySetSkinData d;
    d.skinIndex = Arg(1.0f);
    d.materialSetIndex = Arg(1.0f);
    d.surfaceSetIndex = Arg(1.0f);
    d.subGeom = Arg(static_cast<float>(Dress::kSubModel));
    auto* sub = dcast<eDynamicModel*>(m_entity->GetSubGeom(Dress::kSubModel));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Run(Skin(d)), 1.0f);
    ExpectLook(*sub, 1, 1, 0, 1);
    ExpectLook(m_entity->GetModel(), 0, 0, 0, 0);

    // An index outside the geometries, or a geometry that is no model: nothing read or changed.
    for (float index : {-1.0f, static_cast<float>(Dress::kNumSubGeoms), static_cast<float>(Dress::kSubParticles)}) {
        SCOPED_TRACE(index);
        sub->SetSkin(0, 0, 0, 0);
        d.subGeom = Arg(index);
        EXPECT_EQ(Run(Skin(d)), 0.0f);
        ExpectLook(*sub, 0, 0, 0, 0);
        ExpectLook(m_entity->GetModel(), 0, 0, 0, 0);
    }
}

// ---- Sub-geometry operations ----

TEST_F(gcDoEntityAppearanceTest, FadeStepsOverTheUpdatesTheTimeSpans)
{
    gcSubGeomController* controller = m_entity->GetSubGeomController(Dress::kSubModel);
    ASSERT_NE(controller, nullptr);
    const struct
    {
        int updateTicks;
        float seconds;
        float expectedStep;
    } cases[] = {{20, 0.5f, -1.0f / 15.0f}, {10, 0.5f, -1.0f / 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateTicks);
        // The update time is a static that the fade reads when the statement runs, so it has to be
        // set before the run.
        eConfigBase::s_updateTime = cTimeValue(c.updateTicks);
        controller->m_fFade = 1.0f;
        controller->m_fFadeTarget = 1.0f;
        controller->m_fFadeStep = 0.0f;
        snowtools::EntitySubGeomOpData d = Op(gcDoEntitySubGeomOp::kFade, Dress::kSubModel);
        d.value = Arg(0.0f);
        d.fadeTime = Arg(c.seconds);
        EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
        // Running the statement moves nothing yet. It sets the target and the step, and the
        // current value stays at 1 until the controller is updated.
        EXPECT_EQ(controller->m_fFade, 1.0f);
        EXPECT_EQ(controller->m_fFadeTarget, 0.0f);
        EXPECT_FLOAT_EQ(controller->m_fFadeStep, c.expectedStep);
    }

    // No time, or one that truncates to no tick, sets current and target at once.
    for (float seconds : {0.0f, 0.001f, -2.0f}) {
        SCOPED_TRACE(seconds);
        // A step left over from an earlier fade must be cleared, or the controller would have a
        // step while already at its target. As for the times, 0.001 s is 0.6 of a tick and
        // truncates to 0, and a negative time is treated like none.
        controller->m_fFadeStep = 0.5f;
        snowtools::EntitySubGeomOpData d = Op(gcDoEntitySubGeomOp::kFade, Dress::kSubModel);
        d.value = Arg(0.25f);
        d.fadeTime = Arg(seconds);
        EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
        EXPECT_EQ(controller->m_fFade, 0.25f);
        EXPECT_EQ(controller->m_fFadeTarget, 0.25f);
        EXPECT_EQ(controller->m_fFadeStep, 0.0f);
    }
}

// A sub-geometry can exist without a controller, so a valid geometry index is not enough. These
// cases return 0.0, unlike an operation the controller cannot carry out, which returns 1.0.
TEST_F(gcDoEntityAppearanceTest, AnOperationNeedsAControllerAtTheIndex)
{
    // Outside the sub-geometries, or a geometry without a controller: missing.
    for (int index : {-1, static_cast<int>(Dress::kNumSubGeoms), static_cast<int>(Dress::kSubBare)}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Run(SubGeomOp(Op(gcDoEntitySubGeomOp::kFade, index))), 0.0f);
    }
    // An empty index is sub-geometry 0.
    gcSubGeomController* controller = m_entity->GetSubGeomController(0);
    snowtools::EntitySubGeomOpData d = Op(gcDoEntitySubGeomOp::kFade, 0);
    // Op has filled in index 0, so it is emptied again here to test the default. With no fade time
    // given, the value 0.5 takes effect at once and can be read straight after the run.
    d.subGeom = {};
    d.value = Arg(0.5f);
    EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
    EXPECT_EQ(controller->m_fFade, 0.5f);
}

// The controller keeps one attract target, which is either a point or an entity node. Setting one
// kind must clear the other, so the steps run in sequence on the same target and check the field
// that should have become null.
TEST_F(gcDoEntityAppearanceTest, AttractorsOnlyOnAParticleController)
{
    auto* particles = dcast<gcParticleSystemController*>(m_entity->GetSubGeomController(Dress::kSubParticles));
    ASSERT_NE(particles, nullptr);
    // A reference into the controller, so the checks after each run see the new state without
    // fetching it again.
    gcSubGeomTarget& target = particles->m_target;
    ePoint* point = Scene().AddPoint(EntityActionScene::At(1, 2, 3));

    // At a point: the entity is forgotten.
    target.m_entity = cHandleT<gcEntity>(m_other);
    snowtools::EntitySubGeomOpData d = Op(gcDoEntitySubGeomOp::kAttractToPoint, Dress::kSubParticles);
    d.point.object = RefOf(point);
    EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
    EXPECT_EQ(target.m_nMode, gcSubGeomTarget::kModePoint);
    EXPECT_EQ(target.m_point.Get(), point);
    EXPECT_EQ(target.m_entity.Get(), nullptr);

    // At a node of an entity, which need not be local; a name its model lacks is its origin.
    MakeRemote(m_other);
    const struct
    {
        // The tip node is found at index 2 of the attractor's model. A name that is not found
        // gives -1 and the statement still succeeds, with the entity kept as the attractor.
        const char* node;
        int expected;
    } nodes[] = {{Dress::kTipNode, 2}, {"Tail", -1}, {"", -1}};
    for (const auto& n : nodes) {
        SCOPED_TRACE(n.node);
        d = Op(gcDoEntitySubGeomOp::kAttractToEntityNode, Dress::kSubParticles);
        d.attractor = snowtools::EntitySelector(2);
        d.node = n.node;
        EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
        EXPECT_EQ(target.m_nMode, gcSubGeomTarget::kModeEntityNode);
        EXPECT_EQ(target.m_entity.Get(), m_other);
        EXPECT_EQ(target.m_nNodeIndex, n.expected);
        EXPECT_EQ(target.m_point.Get(), nullptr);
    }
    gcNetGame::s_nFlags = 0;
    // No attractor entity: the null handle at node -1.
    d.attractor = snowtools::EntitySelector(0);
    // The node name is one that resolved to 2 just above, so the -1 expected now is due to the
    // missing entity and not to the name. The previous attractor must be dropped as well.
    d.node = Dress::kTipNode;
    EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
    EXPECT_EQ(target.m_entity.Get(), nullptr);
    EXPECT_EQ(target.m_nNodeIndex, -1);

    // A scale on a particle controller, or an attractor on a model's, changes nothing and is done.
    const float scale = particles->m_pGeometry->m_fScale;
    d = Op(gcDoEntitySubGeomOp::kScaleX, Dress::kSubParticles);
    d.value = Arg(4.0f);
    EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
    EXPECT_EQ(particles->m_pGeometry->m_fScale, scale);
    // The controller at this index belongs to a model, so the point is of no use to it. The result
    // is 1.0 because a controller of the wrong kind counts as done; only a missing controller
    // gives 0.0.
    d = Op(gcDoEntitySubGeomOp::kAttractToPoint, Dress::kSubModel);
    d.point.object = RefOf(point);
    EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
    // Operations outside 0-6 are done too.
    EXPECT_EQ(Run(SubGeomOp(Op(7, Dress::kSubParticles))), 1.0f);
}

// Operations 3 to 6 follow the rules of the scale statement: 3 sets all three axes, 4 to 6 one
// axis each, and an empty or negative value becomes the floor of 0.00001.
TEST_F(gcDoEntityAppearanceTest, ScaleOperationsOnASubModel)
{
    eGeom* sub = m_entity->GetSubGeom(Dress::kSubModel);
    const struct
    {
        int operation;
        snowtools::ArgumentData value;
        float expectedScale;
        unsigned int expectedBits;
    } cases[] = {{3, Arg(2.0f), 2.0f, 0xE0},
                 {4, Arg(0.5f), 0.5f, 0x20},
                 {5, {}, 0.00001f, 0x40},
                 {6, Arg(-1.0f), 0.00001f, 0x80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        snowtools::EntitySubGeomOpData d = Op(c.operation, Dress::kSubModel);
        d.value = c.value;
        EXPECT_EQ(Run(SubGeomOp(d)), 1.0f);
        EXPECT_EQ(sub->m_fScale, c.expectedScale);
        // Masking leaves just the axis bits, so other flags the sub-model may carry do not matter.
        // The cases run one after another on the same geometry; 0x20 after 0xE0 shows that the old
        // axes are replaced.
        EXPECT_EQ(sub->GetGeomFlags() & gcDoEntitySetScale::kScaleBits, c.expectedBits);
    }
    EXPECT_EQ(m_entity->GetModel().m_fScale, 1.0f) << "the entity's own model is not the sub-model";
}

// ---- Every statement of the family ----

TEST_F(gcDoEntityAppearanceTest, ARemoteOrMissingEntityChangesNothing)
{
    snowtools::EntitySetSkinData skin;
    skin.skinIndex = Arg(1.0f);
    snowtools::EntitySubGeomOpData fade = Op(gcDoEntitySubGeomOp::kFade, Dress::kSubModel);
    // The actions are built once and run against different entities, so a different result must
    // come from the entity and not from the record.
    const gcAction* actions[] = {Scale(Arg(3.0f), 0), Opacity(Arg(0.5f)), Skin(skin), SubGeomOp(fade)};
    const gcSubGeomController* controller = m_entity->GetSubGeomController(Dress::kSubModel);
    const auto unchanged = [&] {
        const eDynamicModel& model = m_entity->GetModel();
        EXPECT_EQ(model.m_fScale, 1.0f);
        EXPECT_EQ(model.GetOpacity(), 1.0f);
        ExpectLook(model, 0, 0, 0, 0);
        EXPECT_EQ(controller->m_fFade, 1.0f);
    };
    // This pass shows that all four statements work when their entity is local. Without it, the
    // 0.0 results below could also be explained by a broken record.
    for (const gcAction* a : actions) {
        EXPECT_EQ(Run(a, m_other), 1.0f) << "the other entity is local";
    }
    MakeRemote(m_entity);
    for (const gcAction* a : actions) {
        EXPECT_EQ(Run(a), 0.0f);
        unchanged();
    }
    // The network flags are cleared first, so the 0.0 results now stem from the missing initiator
    // and not from the remote entity set up above.
    gcNetGame::s_nFlags = 0;
    for (const gcAction* a : actions) {
        EntityActionScene::Run run;
        EXPECT_EQ(a->Evaluate(), 0.0f) << "no initiator";
        unchanged();
    }
}

// Both statements are filled, read and copied, and the original and the copy go through the same
// checks. A field that the reader or the copy forgets shows up as a default or an empty value.
TEST_F(gcDoEntityAppearanceTest, RecordsReadEveryFieldAndCopiesAreDeep)
{
    snowtools::EntitySubGeomOpData d;
    d.entity = snowtools::EntitySelector(11);
    d.subGeom = Arg(2.0f);
    d.point.object = RefOf(Scene().AddPoint(EntityActionScene::At(0, 0, 0)));
    d.attractor = snowtools::EntitySelector(3);
    d.node = Dress::kHeadNode;
    d.operation = 5;
    d.value = Arg(0.75f);
    d.fadeTime = Arg(1.5f);
    gcDoEntitySubGeomOp* a = SubGeomOp(d);
    ASSERT_NE(a, nullptr);
    auto* c = dcast<gcDoEntitySubGeomOp*>(a->Copy(&m_actionPool, nullptr));
    ASSERT_NE(c, nullptr);
    m_actions.emplace_back(c);
    // Selectors and arguments are evaluated in the loop below, so this run stays in scope until
    // the checks are over.
    EntityActionScene::Run run;
    for (const gcDoEntitySubGeomOp* x : {a, c}) {
        EXPECT_EQ(x->entity.m_record.nPrimary, gcDesiredEntityHelper::kTempObject1);
        EXPECT_EQ(gcEntityAction::GetInt(x->subGeom), 2);
        EXPECT_NE(x->point.Get(true), nullptr);
        EXPECT_EQ(x->attractorEntity.m_record.nPrimary, gcDesiredEntityHelper::kParticipant2);
        EXPECT_STREQ(x->nodeName.Get(), Dress::kHeadNode);
        EXPECT_EQ(x->nOperation, 5);
        EXPECT_EQ(gcEntityAction::GetFloat(x->value), 0.75f);
        // At 600 ticks a second, 1.5 s is 900 ticks.
        EXPECT_EQ(gcEntityAction::GetTicks(x->fadeTime), 900);
    }
    // The two values are equal but must be separate objects, and the copied one must name the copy
    // as its owner. A shared argument would tie the copy to the lifetime of the original.
    EXPECT_NE(c->value.Get(), a->value.Get());
    EXPECT_EQ(c->value.Get()->GetOwner(), c);

    snowtools::EntitySetSkinData s;
    s.source = snowtools::EntitySelector(4);
    s.skin.primary = 7;
    s.skin.object = RefOf(m_dress->GetSkin(1));
    s.mode = 2;
    s.blendTime = Arg(1.0f);
    s.subGeom = Arg(1.0f);
    gcDoEntitySetSkin* skin = Skin(s);
    ASSERT_NE(skin, nullptr);
    auto* skinCopy = dcast<gcDoEntitySetSkin*>(skin->Copy(&m_actionPool, nullptr));
    m_actions.emplace_back(skinCopy);
    for (const gcDoEntitySetSkin* x : {skin, skinCopy}) {
        EXPECT_EQ(x->sourceEntity.m_record.nPrimary, gcDesiredEntityHelper::kParticipant3);
        EXPECT_EQ(x->skin.Get(true), m_dress->GetSkin(1));
        EXPECT_EQ(x->nMode, 2);
        EXPECT_EQ(gcEntityAction::GetTicks(x->blendTime), 600);
        EXPECT_EQ(gcEntityAction::GetInt(x->subGeom), 1);
        // The skin index was not set in the data. It must still count as not given after reading
        // and copying, because empty and 0 mean different things to the statement.
        EXPECT_FALSE(gcEntityAction::IsGiven(x->skinIndex));
    }
    // The visit reaches the skin selector's skin.
    int skins = 0;
    // The callback captures nothing, so the counter travels through the context pointer. Exactly 1
    // is expected: 0 would mean that the skin selector is skipped, and 2 that the same skin is
    // reported twice.
    skinCopy->VisitReferences(
        0, nullptr,
        [](cBase*, cBase* object, void* context) {
            *static_cast<int*>(context) += dcast<eSkin*>(object) != nullptr ? 1 : 0;
        },
        &skins, 0);
    EXPECT_EQ(skins, 1);
}

// These actions come straight from New with no record read, so the values are those of the
// constructors. The two selectors differ: the skin selector starts as the initiator, the point
// selector as a handle.
TEST(gcDoEntityAppearanceDefaults, NewActionsHoldTheirDefaults)
{
    // Declared before the actions so that it is destroyed after them; they are allocated from this
    // pool.
    cDynamicMemPool pool("AppearanceDefaults", 0x10000, 0);
    std::unique_ptr<gcDoEntitySetSkin> skin(static_cast<gcDoEntitySetSkin*>(gcDoEntitySetSkin::New(&pool, nullptr)));
    EXPECT_EQ(skin->nMode, 0);
    EXPECT_EQ(skin->skin.m_record.nPrimary, gcDesiredObjectHelper::kInitiator);
    EXPECT_TRUE(skin->skin.m_record.hObject.IsNull());
    std::unique_ptr<gcDoEntitySubGeomOp> op(
        static_cast<gcDoEntitySubGeomOp*>(gcDoEntitySubGeomOp::New(&pool, nullptr)));
    EXPECT_EQ(op->nOperation, 0);
    EXPECT_EQ(op->point.m_record.nPrimary, gcDesiredObjectHelper::kHandle);
    EXPECT_TRUE(op->nodeName.IsEmpty());
    std::unique_ptr<gcDoEntitySetScale> scale(
        static_cast<gcDoEntitySetScale*>(gcDoEntitySetScale::New(&pool, nullptr)));
    EXPECT_EQ(scale->nMode, 0);
    EXPECT_FALSE(gcEntityAction::IsGiven(scale->scale));
}

} // namespace
