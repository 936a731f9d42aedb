// The cylinder-ball statement: its record, the geometry against a brute-force sampler, the cases the geometry
// turns on (a start touching the side, segments beyond a cap, parallel to the axis or the caps, radii 0, a
// cylinder of no length), contact past the caps, and the event it runs.

#include "game/script/actions/gcDoCylinderBallCollision.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using snowtools::Arg;
using snowtools::ArgumentData;
using snowtools::ChunkFileWriter;
using snowtools::CylinderBallData;
using Cyl = gcDoCylinderBallCollision;

// A marker and not a time, so the tests compare it with == and no tolerance.
constexpr float kNone = gcDoCylinderBallCollision::kNoContact;

// One row of the table: the ball's centre moves from a to b, and the cylinder runs between c and d
// with cap directions nc and nd. Rows are filled by position, so the members with defaults must
// stay last for the short rows to leave them out.
struct Geometry
{
    const char* name;
    mVec3 a, b;
    float ballRadius;
    float cylinderRadius;
    // The fraction of the way from a to b at first contact, from 0 to 1, or kNone.
    float expected;
    // A cylinder along z from 0 to 4 (caps facing out), unless a case says otherwise.
    mVec3 c{0, 0, 4}, nc{0, 0, 1}, d{0, 0, 0}, nd{0, 0, -1};
};

const mVec3 kUp(0, 0, 1);
const mVec3 kDown(0, 0, -1);

TEST(gcDoCylinderBallCollisionGeometry, TheCasesTheTestTurnsOn)
{
    // From x -3 to 5 a radius of 1 is met at x -1, after 2 of 8 units: 0.25. A ball radius of 1
    // moves that to x -2, so 0.125. Down from z 8 to 0 the cap at 4 gives 0.5, and a ball radius
    // of 1 raises it to 5, so 3 / 8 = 0.375. In the row from z 10 to -2 the side is crossed at a
    // third of the way, at z 6 above the cap, so the cap's 6 / 12 counts.
    const Geometry cases[] = {
        {"start touching the side, no cap crossed", {0.5f, 0, 2}, {5, 0, 2}, 0.0f, 1.0f, 0.0f},
        {"a start inside with the ball's radius", {1.4f, 0, 2}, {5, 0, 2}, 0.5f, 1.0f, 0.0f},
        {"the whole segment beyond one cap", {0, 0, 6}, {3, 0, 5}, 0.0f, 1.0f, kNone},
        {"beyond one cap, the caps' directions given inward",
         {0, 0, 6},
         {3, 0, 5},
         0.0f,
         1.0f,
         kNone,
         {0, 0, 4},
         kDown,
         {0, 0, 0},
         kUp},
        {"through the side at a quarter", {-3, 0, 2}, {5, 0, 2}, 0.0f, 1.0f, 0.25f},
        {"the ball's radius adds to the side", {-3, 0, 2}, {5, 0, 2}, 1.0f, 1.0f, 0.125f},
        {"parallel to the axis through the top cap's disc", {0.5f, 0, 8}, {0.5f, 0, 0}, 0.0f, 1.0f, 0.5f},
        {"parallel to the axis beside the discs", {1.5f, 0, 8}, {1.5f, 0, 0}, 0.0f, 1.0f, kNone},
        {"parallel to the axis, the cap lengthened by the ball", {0.5f, 0, 8}, {0.5f, 0, 0}, 1.0f, 0.5f, 0.375f},
        {"parallel to the caps (no cap time) through the side", {-3, 0, 1}, {1, 0, 1}, 0.0f, 1.0f, 0.5f},
        {"radii 0: crossing the axis line", {-2, 0, 1}, {2, 0, 1}, 0.0f, 0.0f, 0.5f},
        {"radii 0: passing the axis line by a little", {-2, 0.01f, 1}, {2, 0.01f, 1}, 0.0f, 0.0f, kNone},
        {"ends under 0.0001 apart: no side test",
         {-3, 0, 2},
         {5, 0, 2},
         0.0f,
         1.0f,
         kNone,
         {0, 0, 2},
         kUp,
         {0, 0, 2.00005f},
         kUp},
        {"the side line crossed past the top cap: the entry is the cap's", {-3, 0, 10}, {3, 0, -2}, 0.0f, 1.0f, 0.5f},
        {"the side line crossed only past a cap: no contact", {-3, 0, 6}, {3, 0, 5.5f}, 0.0f, 1.0f, kNone},
    };
    for (const Geometry& g : cases) {
        // Names the row in a failure message, since every row fails on the same lines.
        SCOPED_TRACE(g.name);
        const float t = Cyl::ContactTime(g.a, g.b, g.c, g.nc, g.d, g.nd, g.ballRadius, g.cylinderRadius);
        if (g.expected == kNone) {
            EXPECT_EQ(t, kNone);
        } else {
            EXPECT_NEAR(t, g.expected, 1e-5f);
        }
    }
}

// Signed distance-like measure of the ball centre p against the cylinder from c to d (caps perpendicular to
// the axis) lengthened by rb at both ends, radius r: at or below 0 inside.
float Inside(const mVec3& p, const mVec3& c, const mVec3& d, float rb, float r)
{
    mVec3 axis;
    // The axis points from d to c, so distances along it are 0 at d and length at c. The two ends
    // must differ, or there is no direction to normalize.
    axis.Sub(c, d);
    const float length = axis.Normalize();
    mVec3 dp;
    dp.Sub(p, d);
    const float along = dp.Dot(axis);
    // Taking the part along the axis out of dp leaves the offset square to it, whose length is the
    // distance from the axis line.
    mVec3 radial = dp;
    radial.AddScaled(axis, -along);
    const float side = std::sqrt(radial.Dot(radial)) - r;
    // Positive past either lengthened cap. With length 4 and rb 1, a point at 5.5 gives max(-6.5,
    // 0.5) = 0.5, and one at 2 gives max(-3, -3) = -3.
    const float caps = std::max(-rb - along, along - (length + rb));
    // The larger of the two is at or below 0 only where the point is within both the side and the
    // caps. Beyond a rim it is less than the true distance, but its sign and its zero still hold.
    return std::max(side, caps);
}

// Moves the ball's centre along random segments in small steps and compares what the steps find
// with ContactTime. The sampler can pass over a brief graze between two steps, so the checks allow
// for one step or for kEdge.
TEST(gcDoCylinderBallCollisionGeometry, AgreesWithABruteForceSamplerOfTheBallCentre)
{
    // The fixed seed repeats the engine's numbers, but the standard leaves the distributions'
    // arithmetic to the library, so the cases may differ between toolchains. The counts at the end
    // are therefore lower bounds and not exact numbers.
    std::mt19937 random(20261215u);
    std::uniform_real_distribution<float> coord(-6.0f, 6.0f);
    std::uniform_real_distribution<float> radius(0.0f, 1.5f);
    // Coordinates span 12 units on each axis, so a segment is at most about 20.8 long and a step
    // at most about 0.0052.
    constexpr int kSteps = 4000;
    constexpr float kEdge = 2e-3f;
    int contacts = 0;
    int misses = 0;
    for (int n = 0; n < 400; ++n) {
        // The upper end has z from 0.8 to 3.2 and the lower one from -3.2 to -0.8. The ends are
        // thus at least 1.6 apart, well above the length under which the side test is left out.
        const mVec3 c(coord(random) * 0.3f, coord(random) * 0.3f, 2.0f + coord(random) * 0.2f);
        const mVec3 d(coord(random) * 0.3f, coord(random) * 0.3f, -2.0f + coord(random) * 0.2f);
        mVec3 up;
        up.Sub(c, d);
        up.Normalize();
        mVec3 down = up;
        down.Scale(-1.0f);
        const float rb = radius(random);
        const float rc = radius(random);
        const float r = rb + rc;
        mVec3 a(coord(random), coord(random), coord(random));
        const mVec3 b(coord(random), coord(random), coord(random));
        // A start inside gives time 0 at a point that need not lie on the surface, which would
        // fail the surface check below. Every random number of the round is drawn before this, so
        // skipping does not shift the later rounds.
        if (Inside(a, c, d, rb, r) <= kEdge) {
            continue; // starts outside only
        }
        // n also picks the cap directions: over six rounds, n % 2 and n % 3 bring up all four
        // pairings of up and down.
        SCOPED_TRACE(n);
        // Caps given with either sign: the test turns them outward itself.
        const float t = Cyl::ContactTime(a, b, c, n % 2 == 0 ? up : down, d, n % 3 == 0 ? up : down, rb, rc);
        // first is the earliest sample at or inside the surface and stays kNone when no sample
        // gets there. deepest is the smallest measure seen, negative once a sample is inside.
        float first = kNone;
        float deepest = 1.0f;
        for (int i = 0; i <= kSteps; ++i) {
            const float s = static_cast<float>(i) / kSteps;
            mVec3 p;
            // This form sets p to the weighted sum of the two points, while the shorter form used
            // in Inside adds to the vector in place.
            p.AddScaled(a, 1.0f - s, b, s);
            const float inside = Inside(p, c, d, rb, r);
            deepest = std::min(deepest, inside);
            if (first == kNone && inside <= 0.0f) {
                first = s;
            }
        }
        if (t == kNone) {
            ++misses;
            // A sample may dip inside by less than kEdge without the miss counting as wrong.
            EXPECT_GT(deepest, -kEdge) << "the sampler found the ball well inside";
            continue;
        }
        ++contacts;
        // Asserted, since the point at t is computed from it below.
        ASSERT_GE(t, 0.0f);
        ASSERT_LE(t, 1.0f);
        mVec3 p;
        p.AddScaled(a, 1.0f - t, b, t);
        EXPECT_NEAR(Inside(p, c, d, rb, r), 0.0f, kEdge) << "contact lies on the surface";
        // When the samples miss a graze that ContactTime found, first is kNone and there is
        // nothing to compare.
        if (first != kNone) {
            EXPECT_LE(t, first + 1.0f / kSteps) << "no later than the sampler's first contact";
        }
        // Nothing well inside before the contact.
        for (int i = 0; i < kSteps && static_cast<float>(i) / kSteps < t - 1.0f / kSteps; ++i) {
            const float s = static_cast<float>(i) / kSteps;
            mVec3 q;
            q.AddScaled(a, 1.0f - s, b, s);
            // Stops at the first bad sample; going on could report thousands of failures for one
            // case.
            ASSERT_GT(Inside(q, c, d, rb, r), -kEdge) << "the ball was inside at " << s;
        }
    }
    // Guards the loop itself: if nearly every case fell to one side, the checks of the other would
    // hardly run.
    EXPECT_GT(contacts, 40);
    EXPECT_GT(misses, 40);
}

// Runs the statement on the same shape as the table's quarter case: with radius 1 the contact is
// at time 0.25 and at x -1, from which the expected numbers below follow.
class gcDoCylinderBallCollisionTest : public EntityActionTest
{
protected:
    // Entities standing for the four points: cylinder ends at z 4 and 0 (both facing up, the test turning the
    // caps outward), the ball from x -3 to x 5 at height 2.
    void SetUp() override
    {
        EntityActionTest::SetUp();
        mOCS at[4] = {EntityActionScene::At(0, 0, 4), EntityActionScene::At(0, 0, 0), EntityActionScene::At(-3, 0, 2),
                      EntityActionScene::At(5, 0, 2)};
        at[0].SetHP(0.0f, 90.0f);
        at[1].SetHP(0.0f, 90.0f);
        for (int i = 0; i < 4; ++i) {
            m_entities[i] = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), at[i], 0);
        }
    }
    // The smallest record that makes contact: four entities by handle and a cylinder radius.
    // Nodes, ball radius and event stay empty, so evaluating it gives the bare time.
    CylinderBallData Data()
    {
        CylinderBallData d;
        for (int i = 0; i < 4; ++i) {
            d.ends[i] = snowtools::EntitySelector(gcDesiredEntityHelper::kHandle);
            d.ends[i].entity = RefOf(m_entities[i]);
        }
        d.cylinderRadius = Arg(1.0f);
        return d;
    }
    // A refused record still gives back a statement, so a test must look at ok to tell the two
    // apart.
    Cyl* ReadCyl(const CylinderBallData& d, bool* ok = nullptr)
    {
        return Read<Cyl>([&](ChunkFileWriter& w) { snowtools::WriteCylinderBall(w, d); }, ok);
    }

    // In the order of the statement's ends: the cylinder's two first, then the ball's start and
    // end. Data and the tests use one index for both arrays.
    gcEntity* m_entities[4] = {};
};

TEST_F(gcDoCylinderBallCollisionTest, TheRecordReadsItsFieldsAndRefusesOtherVersions)
{
    CylinderBallData d = Data();
    d.nodes = {"Root", "Hand", "Muzzle", ""};
    d.nodeIndices[1] = Arg(2.0f);
    d.ballRadius = Arg(0.5f);
    // An event that returns 7 tells its result apart from the contact time, which cannot exceed 1.
    d.onCollide = {snowtools::ReturnObject(snowtools::NumberObject(7.0f))};
    d.eventParams = snowtools::EventParamsObject({snowtools::EntitySelectorObject(1)});
    // Makes its params the current event's while it lives; the statement is evaluated and its
    // selectors are resolved inside it.
    EntityActionScene::Run run;
    bool ok = false;
    Cyl* cyl = ReadCyl(d, &ok);
    ASSERT_NE(cyl, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(cyl->nodes[0].Get(), "Root");
    EXPECT_STREQ(cyl->nodes[1].Get(), "Hand");
    EXPECT_STREQ(cyl->nodes[2].Get(), "Muzzle");
    EXPECT_TRUE(cyl->nodes[3].IsEmpty());
    EXPECT_TRUE(Cyl::IsGiven(cyl->nodeIndices[1]));
    EXPECT_FALSE(Cyl::IsGiven(cyl->nodeIndices[0]));
    EXPECT_EQ(Cyl::GetFloat(cyl->ballRadius), 0.5f);
    EXPECT_EQ(Cyl::GetFloat(cyl->cylinderRadius), 1.0f);
    EXPECT_EQ(cyl->Evaluate(), 7.0f) << "the event's result";
    EXPECT_NE(static_cast<gcDesiredEventParams*>(cyl->eventParams), nullptr);
    EXPECT_EQ(cyl->ends[3].Get(true), m_entities[3]);

    // One version on either side of 1.
    for (uint32_t version : {0u, 2u}) {
        CylinderBallData other = Data();
        other.frame.version = version;
        Cyl* refused = ReadCyl(other, &ok);
        ASSERT_NE(refused, nullptr);
        EXPECT_FALSE(ok);
        // Data gives a cylinder radius, so an empty one here shows that nothing of the refused
        // record was kept.
        EXPECT_FALSE(Cyl::IsGiven(refused->cylinderRadius)) << "a refused record leaves the defaults";
    }
}

TEST_F(gcDoCylinderBallCollisionTest, EntitiesGiveThePointsAndAnEmptyEventGivesTheTime)
{
    EntityActionScene::Run run;
    // The side is reached after 2 of the 8 units.
    EXPECT_NEAR(ReadCyl(Data())->Evaluate(), 0.25f, 1e-5f);

    // Node frames: a name the model lacks is the model's own frame; the muzzles (one ahead, one up).
    CylinderBallData hand = Data();
    hand.nodes[Cyl::kBallStart] = "Hand";
    // Both ball points now come from the start entity. The segment has no length and stays at x
    // -3, outside the radius of 1, so no contact can come of it.
    hand.ends[Cyl::kBallEnd].entity = RefOf(m_entities[Cyl::kBallStart]);
    hand.nodeIndices[Cyl::kBallStart] = Arg(0.0f);
    EXPECT_EQ(ReadCyl(hand)->Evaluate(), kNone) << "\"Hand0\" is not a node: the model's own frame, no motion";
    // Without an index the name is looked up as it stands.
    hand.nodeIndices[Cyl::kBallStart] = ArgumentData{};
    hand.ends[Cyl::kBallEnd].entity = RefOf(m_entities[Cyl::kBallEnd]);
    hand.nodes[Cyl::kBallStart] = "Muzzle";
    hand.nodes[Cyl::kBallEnd] = "Muzzle";
    hand.cylinderRadius = Arg(1.5f);
    // One unit off the axis, a radius of 1.5 is met at x = -sqrt(1.5 * 1.5 - 1) = -sqrt(1.25),
    // about -1.118. That is 1.882 of 8 units, or about 0.235. The height of 3 is still between the
    // caps.
    EXPECT_NEAR(ReadCyl(hand)->Evaluate(), (3.0f - std::sqrt(1.25f)) / 8.0f, 1e-5f)
        << "the segment one unit aside and one up";

    // Each of the four points is needed: losing any one gives no contact, whatever the other three
    // are.
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        CylinderBallData d = Data();
        d.ends[missing] = snowtools::EntitySelector(gcDesiredEntityHelper::kNone);
        EXPECT_EQ(ReadCyl(d)->Evaluate(), kNone);
    }
}

TEST_F(gcDoCylinderBallCollisionTest, AContactRunsOnCollideAtTheContactWithTheTime)
{
    {
        // A return of argument 0 plus 10 gives the action's result.
        CylinderBallData d = Data();
        // 0.25 + 10 = 10.25 shows both that the time arrives as argument 0 and that the event's
        // result replaces the time as the statement's.
        d.onCollide = {snowtools::ReturnObject(
            snowtools::BinaryObject(8, snowtools::ValEventVarObject(0, 0), snowtools::NumberObject(10.0f)))};
        EntityActionScene::Run run;
        EXPECT_NEAR(ReadCyl(d)->Evaluate(), 10.25f, 1e-5f);
    }

    Cyl* cyl = ReadCyl(Data());
    ASSERT_NE(cyl, nullptr);
    mOCS seen = mOCS::Identity();
    bool handled = false;
    // Starts as a real entity, so that the null found later must have come from the event; handled
    // likewise starts false.
    cBase* initiator = m_entities[0];
    // Appended before the pool's size is noted, so the hook's own memory does not count as
    // allocated by the evaluation.
    cyl->onCollide.GetStatements().Append(new (&m_actionPool) tHook(&cyl->onCollide));
    tHook::s_hook = [&](const tHook*) {
        const gcEventParams* params = gcEvent::GetCurParams();
        // Copied, as the checks come after the event has ended and its params are no longer
        // current.
        seen = *params->pTransform;
        handled = params->bHandled;
        initiator = params->pObject[0];
        // The event's result is set here, 0.25 + 20 = 20.25; the 1 returned below is only the hook
        // statement's own value.
        gcEvent::GetCurStackData()->fResult = gcEvent::GetCurStackData()->fArg[0] + 20.0f;
        return 1.0f;
    };

    EntityActionScene::Run run;
    const unsigned int used = m_actionPool.GetAllocator()->GetUsedSize();
    EXPECT_NEAR(cyl->Evaluate(), 20.25f, 1e-5f);
    EXPECT_EQ(m_actionPool.GetAllocator()->GetUsedSize(), used) << "an evaluation allocates nothing";
    // The ball's centre at the contact: -3 + 0.25 * 8 = -1, at the unchanged height of 2.
    EXPECT_NEAR(seen.origin.x, -1.0f, 1e-5f);
    EXPECT_NEAR(seen.origin.z, 2.0f, 1e-5f);
    // The contact gives a place only; its axes are not turned to the surface or to the path.
    EXPECT_EQ(static_cast<const mBasis&>(seen), mBasis::Identity());
    EXPECT_TRUE(handled);
    EXPECT_EQ(initiator, nullptr);
    EXPECT_EQ(gcEvent::GetCurParams(), &run.params) << "the event's frame was taken off again";

    gcEvent::s_nEnableEvents = 0;
    // 0 and not kNone, so a caller can tell a contact whose event did not run from no contact.
    EXPECT_EQ(cyl->Evaluate(), 0.0f) << "events off: the contact is found, nothing runs";
    // The switch is static and would otherwise stay off for later tests.
    gcEvent::s_nEnableEvents = 1;
    // The hook is static too and holds references to this test's locals, so it must not outlive
    // them.
    tHook::s_hook = nullptr;
}

TEST_F(gcDoCylinderBallCollisionTest, ACopyHoldsEveryFieldWithValuesAndObjectsOfItsOwn)
{
    CylinderBallData d = Data();
    d.nodes = {"Root", "Hand", "Muzzle", ""};
    // Four different indices, so that values copied into the wrong slots can be told apart.
    d.nodeIndices = {Arg(1.0f), Arg(2.0f), Arg(3.0f), Arg(4.0f)};
    d.ballRadius = Arg(0.5f);
    d.onCollide = {snowtools::ReturnObject(snowtools::NumberObject(7.0f))};
    d.eventParams = snowtools::EventParamsObject({snowtools::EntitySelectorObject(1)});
    Cyl* read = ReadCyl(d);
    ASSERT_NE(read, nullptr);
    Cyl* copy = CopyOf(read);
    ASSERT_NE(copy, nullptr);
    // Lists the value fields in one fixed order for both statements, so entries at the same
    // position belong together. A new value field must be added here to be checked.
    auto values = [](const Cyl* c) {
        return std::vector<const gcDesiredValue*>{&c->nodeIndices[0], &c->nodeIndices[1], &c->nodeIndices[2],
                                                  &c->nodeIndices[3], &c->cylinderRadius, &c->ballRadius};
    };
    ExpectOwnValues(copy, values(copy), values(read));
    for (int i = 0; i < Cyl::kNumEnds; ++i) {
        EXPECT_STREQ(copy->nodes[i].Get(), read->nodes[i].Get());
    }
    ASSERT_NE(static_cast<gcDesiredEventParams*>(copy->eventParams), nullptr);
    EXPECT_NE(static_cast<gcDesiredEventParams*>(copy->eventParams),
              static_cast<gcDesiredEventParams*>(read->eventParams));
    EntityActionScene::Run run;
    // The selectors are copied but the entities are not: both statements resolve to the same four.
    for (int i = 0; i < Cyl::kNumEnds; ++i) {
        EXPECT_EQ(copy->ends[i].Get(true), m_entities[i]);
    }
    EXPECT_EQ(copy->Evaluate(), 7.0f) << "the copied event's result";
}

} // namespace
