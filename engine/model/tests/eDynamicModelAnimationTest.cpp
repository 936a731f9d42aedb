// Playback of a model's animation layers and partial-body slots, and the node frames they give.

#include "engine/model/eDynamicModel.h"
#include "engine/model/tests/AnimationTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>

#include <random>

namespace {

using snowtools::AnimationData;
using snowtools::AnimationNodeKeys;
using snowtools::AnimationQuatData;
using snowtools::AnimationVec3Data;

// Components are raw clip steps, not units: with the translationUnit of 1/64 used below, 64 stands
// for one unit. The casts are needed because brace initialisation rejects narrowing from int to
// int16_t, so a value past 32767 would not survive.
AnimationVec3Data V(int x, int y, int z)
{
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
}

// A clip of nodes nodes, each with constant keys (identity rotation, no translation) and node 1 moving along x
// one unit per key frame.
AnimationData Still(int nodes, int length, bool looping, int frames = 2, bool partialOnly = false)
{
    AnimationData d;
    d.frameCount = static_cast<int16_t>(frames);
    // The last key lands on the clip's end: 11 frames over 100 ticks give 10 ticks per frame, and
    // key 10 falls at tick 100. The division is an integer one, so a length should be a multiple
    // of frames - 1. A single frame skips it, as it would divide by zero.
    d.ticksPerFrame = frames > 1 ? length / (frames - 1) : length;
    d.length = length;
    d.looping = looping;
    d.partialOnly = partialOnly;
    d.translationUnit = 1.0f / 64.0f;
    std::vector<AnimationNodeKeys> keys(static_cast<std::size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
        keys[n].flags = 0x01 | 0x08;
        // Components are stored in 1/16384 steps, so a w of 16384 is 1.0 and the quaternion is the
        // identity. One rotation key serves the whole clip, while the translations get one entry
        // per frame.
        keys[n].rotations = {{0, 0, 0, 16384}};
        for (int k = 0; k < frames; ++k) {
            // Index 0 carries the motion, x = 64 * k steps or k units at key k. Every index also
            // holds z at 64 steps, which is one unit.
            keys[n].translations.push_back(V(n == 0 ? 64 * k : 0, 0, 64));
        }
    }
    snowtools::SetAnimationNodes(d, keys, false);
    return d;
}

// Builds small meshes, models and clips in code, so that layer times and weights can be checked
// against simple numbers. A test makes a mesh, then a model on it, then plays registered clips and
// steps the model with Update in ticks. The fixture keeps the models and deletes them itself.
class ModelAnimationTest : public AnimationFixture
{
protected:
    // The models go first, newest to oldest, while the templates they point to are still held in
    // m_owned. Clearing the list leaves no dangling pointers behind before the base fixture tears
    // down the rest.
    void TearDown() override
    {
        for (auto it = m_models.rbegin(); it != m_models.rend(); ++it) {
            delete *it;
        }
        m_models.clear();
        AnimationFixture::TearDown();
    }

    // A chain of count nodes, each one unit above its parent.
    eDynamicMesh* MakeMesh(int count, const std::vector<int>& parents = {})
    {
        eDynamicMesh* mesh = NewMesh(1);
        mesh->m_fRadius = 2.0f;
        mesh->m_nodes.SetSize(count, eDynamicMeshNode{});
        for (int i = 0; i < count; ++i) {
            // Without a parents list node i hangs from node i - 1, which gives node 0 the parent
            // -1 that marks the root. A list that is given needs at least count entries, since it
            // is indexed without a check.
            mesh->m_nodes[i].m_nParent = parents.empty() ? i - 1 : parents[static_cast<std::size_t>(i)];
            mesh->m_nodes[i].m_localFrame = mOCS::Identity();
            mesh->m_nodes[i].m_localFrame.origin.Set(0.0f, 0.0f, i > 0 ? 1.0f : 0.0f);
        }
        return mesh;
    }

    // The order matters: the mesh and the slot count are in the template before its Reset, and the
    // model has its template before its own Reset. The slot count set here bounds the indices that
    // PlayPartialAnimation accepts later.
    eDynamicModel* MakeModel(eDynamicMesh* mesh, int partialSlots = 0)
    {
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_owned.push_back(t);
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        t->m_nPartialSlotCount = partialSlots;
        t->Reset(&m_pool, false);
        auto* model = new (&m_pool) eDynamicModel(nullptr);
        m_models.push_back(model);
        model->m_pTemplate = t;
        model->Reset(&m_pool, true);
        return model;
    }

    cHandleT<eAnimation> Handle(const AnimationData& d)
    {
        eAnimation* clip = Clip(d);
        // The running number gives each clip of a test its own id from 100 upwards, so two clips
        // with the same content can still be told apart by handle.
        Register(clip, 100 + m_nextClip++);
        return cHandleT<eAnimation>(clip);
    }

    static bool Moving(const eDynamicModel* model)
    {
        return (model->GetDynamicGeomFlags() & eDynamicGeom::kDynMoved) != 0;
    }

    std::vector<eDynamicModel*> m_models;
    uint32_t m_nextClip = 0;
};

TEST_F(ModelAnimationTest, TheStackKeepsFourLayersAndDropsTheOldest)
{
    eDynamicModel* model = MakeModel(MakeMesh(2));
    std::vector<cHandleT<eAnimation>> clips;
    for (int i = 0; i < 5; ++i) {
        // Each clip has its own length, 60 to 64, so the value returned by PlayAnimation shows
        // that the right clip was started.
        clips.push_back(Handle(Still(2, 60 + i, false)));
        EXPECT_EQ(model->PlayAnimation(clips.back(), 0, 1, -1), 60 + i);
    }
    EXPECT_EQ(model->m_nAnimationLayerCount, 4);
    for (int i = 0; i < 4; ++i) {
        // Index 0 is the newest layer, so layer i holds clip 4 - i. Clip 0 was pushed out by the
        // fifth play.
        EXPECT_EQ(model->m_animationLayers[i].m_animation, clips[static_cast<std::size_t>(4 - i)]) << i;
    }
    ASSERT_NE(model->GetAnimationState(), nullptr);
    EXPECT_EQ(model->GetAnimationState()->m_animation, clips[4]);
    // No Update has run yet, so the newest layer has not begun its fade over the older ones and
    // still weighs nothing.
    EXPECT_FLOAT_EQ(model->GetAnimationState()->m_fWeight, 0.0f);
}

TEST_F(ModelAnimationTest, StartTimesClampAndLoopingClipsTakeThePhaseOfTheNewestLayer)
{
    struct Case
    {
        bool oldLooping;
        bool newLooping;
        int start;
        int expected;
    };
    const Case cases[] = {
        {true, true, 10, 50},    // 30 of 60 is half of 100
        {false, true, 10, 10},   // the older clip does not loop
        {true, false, 10, 10},   // the new clip does not loop
        {true, true, -5, 0},     // a negative start: 0 and no matching
        {false, false, 500, 100} // past the length: the length
    };
    for (const Case& c : cases) {
        // A fresh model for each case leaves exactly one older layer to match against. Its own
        // start of 30 is kept as given, since nothing was playing before it.
        eDynamicModel* model = MakeModel(MakeMesh(2));
        ASSERT_EQ(model->PlayAnimation(Handle(Still(2, 60, c.oldLooping)), 30, 1, -1), 60);
        EXPECT_EQ(model->m_animationLayers[0].GetTime(), 30);
        ASSERT_EQ(model->PlayAnimation(Handle(Still(2, 100, c.newLooping)), c.start, 1, -1), 100);
        // The new clip is now layer 0 and the older one layer 1. The requested start of 10 differs
        // from the matched 50, so the result tells which rule was applied.
        EXPECT_EQ(model->m_animationLayers[0].GetTime(), c.expected) << c.start;
    }
}

TEST_F(ModelAnimationTest, ClipsOfTheWrongKindChangeNothing)
{
    // With one partial slot the valid index is 0, so the indices 1 and -1 used below lie just past
    // either end.
    eDynamicModel* model = MakeModel(MakeMesh(2), 1);
    const cHandleT<eAnimation> partial = Handle(Still(2, 60, true, 2, true));
    const cHandleT<eAnimation> full = Handle(Still(2, 60, true));
    // The moved bit is cleared first (nothing switched on, kDynMoved switched off). If it is still
    // clear at the end, none of the refused calls has woken the model.
    model->SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynMoved);
    EXPECT_EQ(model->PlayAnimation(partial, 0, 1, -1), -1);
    EXPECT_EQ(model->PlayAnimation(cHandleT<eAnimation>(), 0, 1, -1), -1);
    EXPECT_EQ(model->m_nAnimationLayerCount, 0);
    EXPECT_EQ(model->PlayPartialAnimation(full, 0, 0), -1);
    EXPECT_EQ(model->PlayPartialAnimation(partial, 1, 0), -1);
    EXPECT_EQ(model->PlayPartialAnimation(partial, -1, 0), -1);
    EXPECT_EQ(model->GetPartialAnimationState(0), nullptr);
    EXPECT_FALSE(Moving(model));
    EXPECT_EQ(model->GetAnimationState(), nullptr);
}

TEST_F(ModelAnimationTest, ANewLayerFadesInOverAHundredTicksAndThenDropsTheOlderOnes)
{
    eDynamicModel* model = MakeModel(MakeMesh(2));
    model->PlayAnimation(Handle(Still(2, 60, true)), 0, 1, -1);
    model->Update(10);
    EXPECT_FLOAT_EQ(model->m_animationLayers[0].m_fWeight, 1.0f) << "alone it is the bottom";
    // Both clips loop, so the start of 0 is replaced by the older layer's phase: 10 of 60 ticks
    // gives 10 of 60. With an advance of 0 the time then stays at 10 through the following
    // updates.
    model->PlayAnimation(Handle(Still(2, 60, true)), 0, 0, -1);
    model->Update(50);
    EXPECT_EQ(model->m_nAnimationLayerCount, 2);
    // The fade takes 100 ticks, so 50 of them give a weight of 0.5. The next 50 bring it to 1,
    // where the layer below no longer shows and is removed.
    EXPECT_NEAR(model->m_animationLayers[0].m_fWeight, 0.5f, 1e-5f);
    EXPECT_EQ(model->m_animationLayers[0].GetTime(), 10) << "advance 0 holds the start pose";
    model->Update(50);
    EXPECT_FLOAT_EQ(model->m_animationLayers[0].m_fWeight, 1.0f);
    EXPECT_EQ(model->m_nAnimationLayerCount, 1);
}

TEST_F(ModelAnimationTest, AnEndTimeStopsTheLayerAndItFinishesOnTheUpdateAfter)
{
    eDynamicModel* model = MakeModel(MakeMesh(2));
    model->PlayAnimation(Handle(Still(2, 120, false)), 0, 1, 60);
    model->Update(40);
    // The first update reaches 40, and this one would reach 80 but stops at the end time of 60.
    // Being finished is noticed only when an update begins with the time already there, hence the
    // third call.
    model->Update(40);
    EXPECT_EQ(model->GetAnimationState()->GetTime(), 60);
    EXPECT_FALSE(model->GetAnimationState()->IsFinished());
    model->Update(40);
    EXPECT_EQ(model->GetAnimationState()->GetTime(), 60);
    EXPECT_TRUE(model->GetAnimationState()->IsFinished());
    EXPECT_TRUE(Moving(model)) << "held below its length the layer keeps the model updating";
}

TEST_F(ModelAnimationTest, TheUpdateFlagClearsOnceALoneLayerHasReachedItsLength)
{
    eDynamicModel* model = MakeModel(MakeMesh(3));
    model->m_lookAtControllers.SetSize(1, eModelLookAtController{});
    // The look-at controller is present but inactive at first, so in the first half it must not
    // keep the model updating.
    model->m_lookAtControllers[0].Reset();
    model->PlayAnimation(Handle(Still(3, 60, false)), 0, 1, -1);
    model->Update(60);
    EXPECT_TRUE(Moving(model)) << "the time was below the length at the start of the update";
    // This update begins with the time already at 60, the clip's length, and nothing else is
    // active, so the flag is dropped.
    model->Update(10);
    EXPECT_FALSE(Moving(model));
    const mOCS before = model->m_nodeMatrices[2];
    model->Update(10);
    EXPECT_EQ(model->m_nodeMatrices[2].origin.z, before.origin.z);

    // An active look-at keeps it updating.
    model->PlayAnimation(Handle(Still(3, 60, false)), 60, 1, -1);
    model->m_lookAtControllers[0].m_nFlags = eModelLookAtController::kActive;
    // The clip starts at its length, and 100 ticks complete its fade and leave it as the lone
    // layer. From then on the flag would clear as it did above, were it not for the active
    // look-at.
    model->Update(100);
    model->Update(10);
    model->Update(10);
    EXPECT_TRUE(Moving(model));
}

TEST_F(ModelAnimationTest, AClearedPartialSlotFadesOutAndEmpties)
{
    eDynamicModel* model = MakeModel(MakeMesh(2), 2);
    const cHandleT<eAnimation> partial = Handle(Still(2, 60, true, 2, true));
    model->PlayAnimation(Handle(Still(2, 60, true)), 0, 1, -1);
    EXPECT_EQ(model->PlayPartialAnimation(partial, 1, 0), 60);
    EXPECT_FLOAT_EQ(model->m_partialAnimationControllers[1].m_states[3].m_fWeight, 1.0f);
    EXPECT_EQ(model->m_partialAnimationControllers[1].m_states[1].m_animation, cHandleT<eAnimation>())
        << "an entry of weight 0 is replaced, not shifted";
    // The partial fade also runs over 100 ticks, so 50 give a weight of 0.5.
    model->Update(50);
    ASSERT_NE(model->GetPartialAnimationState(1), nullptr);
    EXPECT_NEAR(model->GetPartialAnimationState(1)->m_fWeight, 0.5f, 1e-5f);
    model->ClearPartialAnimationController(1);
    // Clearing starts a fade back from the current weight of 0.5: after 25 ticks a part of it is
    // left and the slot still reports a state, after 50 it has reached 0 and the slot is empty.
    model->Update(25);
    EXPECT_NE(model->GetPartialAnimationState(1), nullptr);
    model->Update(25);
    EXPECT_EQ(model->GetPartialAnimationState(1), nullptr);
    EXPECT_EQ(model->m_partialAnimationControllers[1].m_states[0].m_animation, cHandleT<eAnimation>());

    // A second push over an entry with weight shifts it down.
    model->PlayPartialAnimation(partial, 0, 0);
    // These ticks give the first entry some weight. Without them the second push would replace it,
    // as in slot 1 above, instead of moving it to entry 1.
    model->Update(10);
    model->PlayPartialAnimation(partial, 0, 0);
    EXPECT_EQ(model->m_partialAnimationControllers[0].m_states[1].m_animation, partial);
    // Unlike clearing, a reset empties the slot at once, with no update in between.
    model->ResetPartialAnimationController(0);
    EXPECT_EQ(model->GetPartialAnimationState(0), nullptr);
}

TEST_F(ModelAnimationTest, RootMotionBlendsTheNewestLayerAtThisFramesWeight)
{
    eDynamicModel* model = MakeModel(MakeMesh(2));
    // The two clips move at different speeds: in 10 ticks a covers one unit (11 keys, 10 ticks
    // apart) and b covers 0.2 (3 keys, 50 ticks apart). A wrong blend weight therefore shows in x.
    const cHandleT<eAnimation> a = Handle(Still(2, 100, true, 11));
    const cHandleT<eAnimation> b = Handle(Still(2, 100, true, 3));
    model->PlayAnimation(a, 0, 1, -1);
    model->PlayAnimation(b, 0, 1, -1);
    model->m_animationLayers[0].m_fWeight = 0.3f;

    mVec3 move;
    mQuat turn;
    model->CalcNodeDelta(10, 0, &move, &turn);

    mVec3 expected(0.0f, 0.0f, 0.0f);
    mQuat expectedTurn(0.0f, 0.0f, 0.0f, 1.0f);
    // The expected motion is built from the oldest layer up: a at full weight as the bottom, then
    // b blended over the result. The same two accumulators go through both calls, so the order
    // cannot be swapped.
    a->CalcNodeDelta(0, model->m_animationLayers[1].GetTime(), model->m_animationLayers[1].GetTime() + 10, 1.0f,
                     &expected, &expectedTurn);
    // The weight is 0.4 and not the stored 0.3, because the 10 ticks asked for also advance the
    // 100-tick fade by 0.1.
    b->CalcNodeDelta(0, model->m_animationLayers[0].GetTime(), model->m_animationLayers[0].GetTime() + 10, 0.4f,
                     &expected, &expectedTurn);
    EXPECT_FLOAT_EQ(move.x, expected.x);
    EXPECT_FLOAT_EQ(move.y, expected.y);
    EXPECT_FLOAT_EQ(move.z, expected.z);
    EXPECT_FLOAT_EQ(model->m_animationLayers[0].m_fWeight, 0.3f) << "nothing in the model changes";
}

// Row-vector frames as GLM column-vector matrices: p' = M p.
glm::dmat4 Reference(const mQuat& q, const mVec3& t)
{
    // The transpose of a rotation is its inverse. It is needed because the engine's frames turn
    // the opposite way from GLM's mat3_cast for the same quaternion.
    const glm::dmat3 r = glm::transpose(glm::dmat3(glm::mat3_cast(G(q))));
    glm::dmat4 m(r);
    m[3] = glm::dvec4(t.x, t.y, t.z, 1.0);
    return m;
}

TEST_F(ModelAnimationTest, NodeFramesComposeFromTheRootDownOnRandomHierarchies)
{
    std::mt19937 rng(54);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        const int count = 2 + static_cast<int>(rng() % 30);
        std::vector<int> parents(static_cast<std::size_t>(count), -1);
        for (int n = 1; n < count; ++n) {
            // A parent's index is below its child's, so one pass in index order can build the
            // reference frames. The divisor n is at least 1.
            parents[static_cast<std::size_t>(n)] = static_cast<int>(rng() % static_cast<unsigned int>(n));
        }
        AnimationData d;
        d.frameCount = 2;
        d.ticksPerFrame = 20;
        d.length = 20;
        d.translationUnit = 1.0f / 64.0f;
        std::vector<AnimationNodeKeys> keys(static_cast<std::size_t>(count));
        for (AnimationNodeKeys& k : keys) {
            glm::quat q = glm::normalize(glm::quat(unit(rng), unit(rng), unit(rng), unit(rng)));
            k.flags = 0x01 | 0x02 | 0x08;
            // The reference below reads these quantised values back instead of using q, so both
            // sides share the same rounding and the tolerance covers arithmetic alone.
            k.rotations = {{QuantiseUnit(q.x), QuantiseUnit(q.y), QuantiseUnit(q.z), QuantiseUnit(q.w)}};
            k.translations = {V(static_cast<int>(unit(rng) * 200), static_cast<int>(unit(rng) * 200),
                                static_cast<int>(unit(rng) * 200))};
        }
        snowtools::SetAnimationNodes(d, keys, false);
        eDynamicModel* model = MakeModel(MakeMesh(count, parents));
        mOCS place;
        // A turn of 45 degrees about z: the two numbers are the sine and cosine of 22.5 degrees.
        place.SetQuat(mQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f));
        place.origin.Set(3.0f, -2.0f, 5.0f);
        model->m_local = place;
        model->m_localToWorld = place;
        model->PlayAnimation(Handle(d), 0, 1, -1);
        model->Update(1);

        std::vector<glm::dmat4> world(static_cast<std::size_t>(count));
        // The root takes the model's placement, and keys[0] does not enter its frame. That is why
        // the loop that reads the keys starts at node 1.
        world[0] = Reference(mQuat(0.0f, 0.0f, 0.38268343f, 0.92387953f), mVec3(3.0f, -2.0f, 5.0f));
        for (int n = 1; n < count; ++n) {
            const AnimationNodeKeys& k = keys[static_cast<std::size_t>(n)];
            const float u = 1.0f / 16384.0f;
            const mQuat q(k.rotations[0][0] * u, k.rotations[0][1] * u, k.rotations[0][2] * u, k.rotations[0][3] * u);
            const mVec3 t(k.translations[0][0] / 64.0f, k.translations[0][1] / 64.0f, k.translations[0][2] / 64.0f);
            // With column vectors the parent stands on the left, so the local frame is applied
            // first.
            world[static_cast<std::size_t>(n)] =
                world[static_cast<std::size_t>(parents[static_cast<std::size_t>(n)])] * Reference(q, t);
        }
        for (int n = 0; n < count; ++n) {
            const mOCS& ours = model->m_nodeMatrices[n];
            const glm::dmat4& ref = world[static_cast<std::size_t>(n)];
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // ours[r] is a row of the engine's matrix and ref[r] a column of GLM's. The
                    // two conventions are transposes of each other, so equal indices name the same
                    // element.
                    ASSERT_NEAR(ours[r][c], ref[r][c], 1e-4) << "node " << n << " row " << r;
                }
            }
            ASSERT_NEAR(ours.origin.x, ref[3][0], 1e-3);
            ASSERT_NEAR(ours.origin.y, ref[3][1], 1e-3);
            ASSERT_NEAR(ours.origin.z, ref[3][2], 1e-3);
        }
    }
}

} // namespace
