// Sampling clips into poses: times to key frames, decoding through index arrays or straight from the pools, blends
// against GLM's slerp and lerp, partial-body clips, morph weights, and the root-motion change of a node.

#include "engine/model/tests/AnimationTestSupport.h"
#include "math/mBasis.h"
#include "tools/testsupport/Digest.h"

#include <glm/gtx/compatibility.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

using snowtools::AnimationData;
using snowtools::AnimationNodeKeys;
using snowtools::AnimationQuatData;
using snowtools::AnimationVec3Data;

namespace {

using AnimationSampleTest = AnimationFixture;

constexpr float kUnit = 1.0f / 64.0f;
const mQuat kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

AnimationVec3Data V(int x, int y, int z)
{
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
}

// A clip's timing: frames key frames, ticksPerFrame apart, over length ticks.
AnimationData ClipTiming(int frames, int ticksPerFrame, int length, bool looping)
{
    AnimationData d;
    d.frameCount = static_cast<int16_t>(frames);
    d.ticksPerFrame = ticksPerFrame;
    d.length = length;
    d.looping = looping;
    return d;
}

// One node whose translation x is the key frame number (in steps of 1/64) and whose other channels are constant.
AnimationData FrameCounter(int frames, int ticksPerFrame, int length, bool looping, bool indexed)
{
    AnimationData d = ClipTiming(frames, ticksPerFrame, length, looping);
    d.translationUnit = kUnit;
    std::vector<AnimationNodeKeys> nodes(1);
    nodes[0].flags = 0x05;
    nodes[0].rotations = {{0, 0, 0, 16384}};
    nodes[0].scales = {V(64, 64, 64)};
    for (int k = 0; k < frames; ++k) {
        nodes[0].translations.push_back(V(64 * k, 0, 0));
    }
    snowtools::SetAnimationNodes(d, nodes, indexed);
    return d;
}

float SampleX(const eAnimation& clip, int time)
{
    std::vector<eAnimationKey> keys = Pose(1, kIdentity, mVec3(-1.0f, -1.0f, -1.0f), mVec3(0.0f, 0.0f, 0.0f));
    eModelMorphState morphs;
    clip.Apply(time, 1.0f, keys.data(), &morphs, false);
    return keys[0].m_translation.x;
}

// The clip of one node turning from key a to key b over one key frame of 100 ticks; the other channels constant.
AnimationData Turn(const AnimationQuatData& a, const AnimationQuatData& b)
{
    AnimationData d;
    d.frameCount = 2;
    d.ticksPerFrame = 100;
    d.length = 100;
    std::vector<AnimationNodeKeys> nodes(1);
    nodes[0].flags = 0x0E;
    nodes[0].rotations = {a, b};
    nodes[0].translations = {V(0, 0, 0)};
    snowtools::SetAnimationNodes(d, nodes, false);
    return d;
}

AnimationQuatData RandomUnitKey(std::mt19937& rng)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    glm::quat q(n(rng), n(rng), n(rng), n(rng));
    q = glm::normalize(q);
    return {QuantiseUnit(q.x), QuantiseUnit(q.y), QuantiseUnit(q.z), QuantiseUnit(q.w)};
}

AnimationQuatData RandomKey(std::mt19937& rng)
{
    std::uniform_int_distribution<int> c(-16384, 16384);
    return {static_cast<int16_t>(c(rng)), static_cast<int16_t>(c(rng)), static_cast<int16_t>(c(rng)),
            static_cast<int16_t>(c(rng))};
}

AnimationQuatData Negated(const AnimationQuatData& k)
{
    return {static_cast<int16_t>(-k[0]), static_cast<int16_t>(-k[1]), static_cast<int16_t>(-k[2]),
            static_cast<int16_t>(-k[3])};
}

// What the engine's slerp gives, in GLM: the first when both are equal, slerp off the near-parallel band, else a
// lerp toward the nearer sign of the second.
glm::quat Oracle(const glm::quat& a, const glm::quat& b, float t, bool* exact)
{
    *exact = a == b;
    if (*exact) {
        return a;
    }
    const float c = glm::dot(a, b);
    if (1.0f - std::fabs(c) > 1e-4f) {
        return glm::slerp(a, b, t);
    }
    return glm::lerp(a, c < 0.0f ? -b : b, t);
}

// The rows of the engine's basis of q dotted with d: d in the frame of q.
glm::vec3 InFrameOf(const glm::quat& q, const glm::vec3& d)
{
    const glm::mat3 m = glm::mat3_cast(glm::conjugate(q));
    return glm::transpose(m) * d;
}

::testing::AssertionResult VecNear(const mVec3& ours, const glm::vec3& theirs, float tolerance)
{
    if (std::fabs(ours.x - theirs.x) <= tolerance && std::fabs(ours.y - theirs.y) <= tolerance &&
        std::fabs(ours.z - theirs.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << ours.x << ", " << ours.y << ", " << ours.z << ") vs (" << theirs.x
                                         << ", " << theirs.y << ", " << theirs.z << ")";
}

// A node's stream entries for its flags, each key drawn from the given sets (a small set repeats neighbours).
AnimationNodeKeys NodeKeys(uint8_t flags, int frames, bool partialOnly, const std::vector<AnimationQuatData>& quats,
                           const std::vector<AnimationVec3Data>& vecs, std::mt19937& rng)
{
    AnimationNodeKeys node;
    node.flags = flags;
    if (partialOnly && (flags & 0x10) != 0) {
        return node;
    }
    std::uniform_int_distribution<std::size_t> quat(0, quats.size() - 1);
    std::uniform_int_distribution<std::size_t> vec(0, vecs.size() - 1);
    const int r = (flags & 0x01) != 0 ? 1 : frames;
    const int t = (flags & 0x02) != 0 ? 1 : frames;
    const int s = (flags & 0x08) != 0 ? 0 : ((flags & 0x04) != 0 ? 1 : frames);
    for (int k = 0; k < r; ++k) {
        node.rotations.push_back(quats[quat(rng)]);
    }
    for (int k = 0; k < t; ++k) {
        node.translations.push_back(vecs[vec(rng)]);
    }
    for (int k = 0; k < s; ++k) {
        node.scales.push_back(vecs[vec(rng)]);
    }
    return node;
}

// A mixed clip of five nodes over six key frames with many repeated keys: keyed, constant, without scale, and
// every mix of constant channels.
AnimationData Mixed(bool indexed, bool looping)
{
    std::mt19937 rng(7);
    const std::vector<AnimationQuatData> quats = {RandomUnitKey(rng), RandomUnitKey(rng), RandomUnitKey(rng)};
    const std::vector<AnimationVec3Data> vecs = {V(10, -20, 30), V(64, 64, 64), V(-300, 5, 17)};
    AnimationData d;
    d.frameCount = 6;
    d.ticksPerFrame = 20;
    d.length = 100;
    d.looping = looping;
    d.hasScale = true;
    d.translationUnit = 0.125f;
    d.scaleUnit = kUnit;
    std::vector<AnimationNodeKeys> nodes;
    for (uint8_t flags : {0x00, 0x07, 0x08, 0x05, 0x0A}) {
        nodes.push_back(NodeKeys(flags, 6, false, quats, vecs, rng));
    }
    snowtools::SetAnimationNodes(d, nodes, indexed);
    return d;
}

std::vector<eAnimationKey> RandomPose(int count, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::vector<eAnimationKey> keys(static_cast<std::size_t>(count));
    for (eAnimationKey& k : keys) {
        const glm::quat q = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        k.m_rotation = M(q);
        k.m_translation = mVec3(u(rng), u(rng), u(rng));
        k.m_scale = mVec3(u(rng), u(rng), u(rng));
        k.m_translation.w = 0.0f;
        k.m_scale.w = 0.0f;
    }
    return keys;
}

bool SamePose(const std::vector<eAnimationKey>& a, const std::vector<eAnimationKey>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(eAnimationKey)) == 0;
}

} // namespace

TEST_F(AnimationSampleTest, TimesBecomeKeyFramesAndFractions)
{
    const struct
    {
        int frames;
        int length;
        bool looping;
        int time;
        float x;
    } cases[] = {
        // Looping over 40 ticks of five key frames.
        {5, 40, true, 0, 0.0f},
        {5, 40, true, 15, 1.5f},
        {5, 40, true, 39, 3.9f},
        {5, 40, true, 40, 0.0f},
        {5, 40, true, 45, 0.5f},
        {5, 40, true, 125, 0.5f},
        // Not looping: held at the length, without interpolation.
        {5, 40, false, 35, 3.5f},
        {5, 40, false, 40, 4.0f},
        {5, 40, false, 1000, 4.0f},
        {5, 25, false, 24, 2.4f},
        {5, 25, false, 25, 2.0f},
        {5, 25, false, 70, 2.0f},
        // Length 0: key frame 0 at every time.
        {5, 0, true, 0, 0.0f},
        {5, 0, true, 15, 0.0f},
        {5, 0, false, 1000, 0.0f},
        // One key frame.
        {1, 0, true, 0, 0.0f},
        {1, 0, false, 600, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, length " << c.length << ", time " << c.time
                                          << (c.looping ? ", looping" : ""));
        const eAnimation* direct = Clip(FrameCounter(c.frames, 10, c.length, c.looping, false));
        const eAnimation* indexed = Clip(FrameCounter(c.frames, 10, c.length, c.looping, true));
        ASSERT_GT(indexed->m_translationIndices.GetSize(), 0);
        EXPECT_NEAR(SampleX(*direct, c.time), c.x, 1e-5f);
        EXPECT_EQ(SampleX(*direct, c.time), SampleX(*indexed, c.time));
    }
}

TEST_F(AnimationSampleTest, TimesOutsideTheClipNeverSampleOutsideIt)
{
    // A negative time (a wrapped sum) samples the start, not half a frame before it.
    const eAnimation* looping = Clip(FrameCounter(5, 10, 40, true, false));
    EXPECT_EQ(SampleX(*looping, -5), 0.0f);
    EXPECT_EQ(SampleX(*looping, -1000000), 0.0f);

    // Frames of 2^25 + 1 ticks: in single precision the time 2^25 already lands on key frame 1, the last. The entry
    // after node 0's last one is node 1's constant key, whose translation overflows to infinity: reading it would
    // turn node 0's translation into NaN.
    AnimationData d;
    d.frameCount = 2;
    d.ticksPerFrame = 33554433;
    d.length = 33554433;
    d.translationUnit = 3.0e38f;
    std::vector<AnimationNodeKeys> nodes(2);
    nodes[0].flags = 0x0D;
    nodes[0].rotations = {{0, 0, 0, 16384}};
    nodes[0].translations = {V(0, 0, 0), V(1, 0, 0)};
    nodes[1].flags = 0x0F;
    nodes[1].rotations = {{0, 0, 0, 16384}};
    nodes[1].translations = {V(32767, 0, 0)};
    snowtools::SetAnimationNodes(d, nodes, false);
    for (bool loops : {true, false}) {
        d.looping = loops;
        const eAnimation* clip = Clip(d);
        for (int time : {33554432, 33554431}) {
            std::vector<eAnimationKey> keys = Pose(2, kIdentity, mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
            eModelMorphState morphs;
            clip->Apply(time, 1.0f, keys.data(), &morphs, false);
            EXPECT_EQ(keys[0].m_translation.x, 3.0e38f) << time;
        }
    }
}

TEST_F(AnimationSampleTest, OneKeyFrameNeverReadsASecond)
{
    // Two nodes of one key frame each: reading a second frame of node 0 would give node 1's key.
    AnimationData d;
    d.frameCount = 1;
    d.translationUnit = 1.0f;
    std::vector<AnimationNodeKeys> nodes(2);
    for (int n = 0; n < 2; ++n) {
        nodes[static_cast<std::size_t>(n)].flags = 0x0D;
        nodes[static_cast<std::size_t>(n)].rotations = {{0, 0, 0, 16384}};
        nodes[static_cast<std::size_t>(n)].translations = {V(1 + 6 * n, 0, 0)};
    }
    snowtools::SetAnimationNodes(d, nodes, false);
    const eAnimation* clip = Clip(d);
    for (int time : {0, 1, 19, 20, 1000}) {
        std::vector<eAnimationKey> keys = Pose(2, kIdentity, mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
        eModelMorphState morphs;
        clip->Apply(time, 1.0f, keys.data(), &morphs, false);
        EXPECT_EQ(keys[0].m_translation.x, 1.0f) << time;
        EXPECT_EQ(keys[1].m_translation.x, 7.0f) << time;
    }
}

TEST_F(AnimationSampleTest, IndexedAndDirectClipsSampleAlike)
{
    for (bool looping : {true, false}) {
        const eAnimation* direct = Clip(Mixed(false, looping));
        const eAnimation* indexed = Clip(Mixed(true, looping));
        ASSERT_GT(indexed->m_rotationIndices.GetSize(), 0);
        ASSERT_GT(indexed->m_translationIndices.GetSize(), 0);
        ASSERT_GT(indexed->m_scaleIndices.GetSize(), 0);
        ASSERT_LT(indexed->m_rotationKeys.GetSize(), direct->m_rotationKeys.GetSize());
        std::mt19937 rng(11);
        for (int time = 0; time <= 130; time += 7) {
            for (float weight : {1.0f, 0.37f}) {
                const std::vector<eAnimationKey> start = RandomPose(5, rng);
                std::vector<eAnimationKey> a = start;
                std::vector<eAnimationKey> b = start;
                eModelMorphState morphs;
                direct->Apply(time, weight, a.data(), &morphs, false);
                indexed->Apply(time, weight, b.data(), &morphs, false);
                EXPECT_TRUE(SamePose(a, b)) << time << " " << weight;
            }
            for (int node = 0; node < 5; ++node) {
                mVec3 ta(0.5f, 0.5f, 0.5f);
                mVec3 tb = ta;
                mQuat ra(0.0f, 0.0f, 0.0f, 1.0f);
                mQuat rb = ra;
                direct->CalcNodeDelta(node, time, time + 33, 0.6f, &ta, &ra);
                indexed->CalcNodeDelta(node, time, time + 33, 0.6f, &tb, &rb);
                EXPECT_TRUE(ta.x == tb.x && ta.y == tb.y && ta.z == tb.z) << time << " " << node;
                EXPECT_TRUE(ra.x == rb.x && ra.y == rb.y && ra.z == rb.z && ra.w == rb.w) << time << " " << node;
            }
        }
    }
}

TEST_F(AnimationSampleTest, DecodedRotationsAreGlmSlerpsOfTheDequantisedKeys)
{
    std::mt19937 rng(3);
    std::vector<std::pair<AnimationQuatData, AnimationQuatData>> pairs;
    for (int i = 0; i < 40; ++i) {
        pairs.emplace_back(RandomUnitKey(rng), RandomUnitKey(rng));
        pairs.emplace_back(RandomKey(rng), RandomKey(rng));
        const AnimationQuatData a = RandomUnitKey(rng);
        // Exactly and nearly opposite, nearly equal, and equal.
        pairs.emplace_back(a, Negated(a));
        AnimationQuatData near = Negated(a);
        near[static_cast<std::size_t>(i % 4)] = static_cast<int16_t>(near[static_cast<std::size_t>(i % 4)] + 3);
        pairs.emplace_back(a, near);
        AnimationQuatData close = a;
        close[static_cast<std::size_t>(i % 4)] = static_cast<int16_t>(close[static_cast<std::size_t>(i % 4)] - 40);
        pairs.emplace_back(a, close);
        pairs.emplace_back(a, a);
    }
    int slerped = 0;
    int lerped = 0;
    for (const auto& [a, b] : pairs) {
        const eAnimation* clip = Clip(Turn(a, b));
        for (int time : {0, 10, 25, 50, 90}) {
            std::vector<eAnimationKey> keys = Pose(1, kIdentity, mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
            eModelMorphState morphs;
            clip->Apply(time, 1.0f, keys.data(), &morphs, false);
            bool exact = false;
            const glm::quat expected = Oracle(G(a), G(b), static_cast<float>(time) / 100.0f, &exact);
            if (exact) {
                EXPECT_TRUE(QuatNear(keys[0].m_rotation, expected, 0.0f)) << time;
            } else {
                EXPECT_TRUE(QuatNear(keys[0].m_rotation, expected, 2e-6f)) << time;
                (1.0f - std::fabs(glm::dot(G(a), G(b))) > 1e-4f ? slerped : lerped) += 1;
            }
        }
    }
    // Both sides of the near-parallel band were reached.
    EXPECT_GT(slerped, 100);
    EXPECT_GT(lerped, 100);
}

TEST_F(AnimationSampleTest, BlendsIntoThePoseAreGlmSlerpsAndLerps)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 60; ++i) {
        // Every fifth clip turns by an exact unit key, so that a pose nudged off it lies well inside the lerp band.
        const AnimationQuatData axes[4] = {{0, 0, 0, 16384}, {16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, -16384, 0}};
        AnimationData d = Turn(i % 5 == 0 ? axes[(i / 5) % 4] : RandomUnitKey(rng), {0, 0, 0, 16384});
        d.rotations.resize(1);
        d.translationUnit = 0.25f;
        d.scaleUnit = 0.5f;
        d.translations = {V(i * 3 - 90, 17, -40)};
        d.nodeFlags[0] = 0x07;
        d.scales = {V(2, 4, 6 + i)};
        const eAnimation* clip = Clip(d);
        const glm::quat decoded = G(d.rotations[0]);
        const glm::vec3 translation(d.translations[0][0] * 0.25f, d.translations[0][1] * 0.25f,
                                    d.translations[0][2] * 0.25f);

        for (float weight : {0.01f, 0.25f, 0.5f, 0.9f}) {
            std::vector<eAnimationKey> keys = RandomPose(1, rng);
            if (i % 5 == 0) {
                // Nearly the decoded rotation, and nearly its opposite: the lerp side of the band.
                const glm::quat nudged = decoded + glm::quat(0.0f, 0.00002f, 0.0f, 0.0f);
                keys[0].m_rotation = M(i % 10 == 0 ? nudged : -nudged);
            }
            const eAnimationKey start = keys[0];
            eModelMorphState morphs;
            clip->Apply(40, weight, keys.data(), &morphs, false);
            bool exact = false;
            const glm::quat expected = Oracle(G(start.m_rotation), decoded, weight, &exact);
            EXPECT_TRUE(QuatNear(keys[0].m_rotation, expected, 2e-6f)) << i << " " << weight;
            const glm::vec3 from(start.m_translation.x, start.m_translation.y, start.m_translation.z);
            EXPECT_TRUE(VecNear(keys[0].m_translation, glm::mix(from, translation, weight), 1e-5f));
        }

        // Full weight overwrites; half weight onto the same pose keeps it exactly.
        std::vector<eAnimationKey> keys = RandomPose(1, rng);
        eModelMorphState morphs;
        clip->Apply(40, 1.0f, keys.data(), &morphs, false);
        EXPECT_TRUE(QuatNear(keys[0].m_rotation, decoded, 0.0f));
        EXPECT_EQ(keys[0].m_translation.x, translation.x);
        EXPECT_EQ(keys[0].m_scale.z, static_cast<float>(6 + i) * 0.5f);
        const std::vector<eAnimationKey> full = keys;
        clip->Apply(40, 0.5f, keys.data(), &morphs, false);
        EXPECT_TRUE(SamePose(keys, full)) << i;
    }
}

TEST_F(AnimationSampleTest, APartialOnlyClipAsAFullBodyLayerWritesNothing)
{
    AnimationData d = Mixed(true, true);
    d.partialOnly = true;
    d.hasMorphs = true;
    d.morphFrames.assign(6, {0, 1});
    d.morphTargets = {2};
    d.morphWeights = {4096};
    const eAnimation* clip = Clip(d);
    std::mt19937 rng(9);
    const std::vector<eAnimationKey> start = RandomPose(5, rng);
    std::vector<eAnimationKey> keys = start;
    eModelMorphState morphs;
    morphs.m_weights.SetSize(4, 0.25f);
    clip->Apply(30, 1.0f, keys.data(), &morphs, false);
    EXPECT_TRUE(SamePose(keys, start));
    EXPECT_EQ(morphs.m_nMask, 0u);
    EXPECT_EQ(morphs.m_weights[2], 0.25f);

    // In a slot it does write, morph weights included.
    clip->Apply(30, 1.0f, keys.data(), &morphs, true);
    EXPECT_FALSE(SamePose(keys, start));
    EXPECT_EQ(morphs.m_nMask, 0x4u);
    EXPECT_EQ(morphs.m_weights[2], 1.0f);
}

TEST_F(AnimationSampleTest, InASlotUndrivenNodesAndMaskedChannelsStayUntouched)
{
    // Node 0 is not driven and has no entries; node 1 leaves its rotation, node 2 its translation and scale to the
    // layers below; node 3 is driven whole. Every stored key is its own, so a misplaced cursor shows.
    AnimationData d;
    d.frameCount = 2;
    d.ticksPerFrame = 10;
    d.length = 10;
    d.partialOnly = true;
    d.translationUnit = 1.0f;
    d.scaleUnit = 1.0f;
    std::vector<AnimationNodeKeys> nodes(4);
    nodes[0].flags = 0x10;
    nodes[1].flags = 0x20;
    nodes[1].rotations = {{0, 0, 0, 16384}, {0, 0, 0, 16384}};
    nodes[1].translations = {V(11, 0, 0), V(11, 0, 0)};
    nodes[1].scales = {V(12, 0, 0), V(12, 0, 0)};
    nodes[2].flags = 0xC0;
    nodes[2].rotations = {{16384, 0, 0, 0}, {16384, 0, 0, 0}};
    nodes[2].translations = {V(21, 0, 0), V(21, 0, 0)};
    nodes[2].scales = {V(22, 0, 0), V(22, 0, 0)};
    nodes[3].flags = 0x00;
    nodes[3].rotations = {{0, 16384, 0, 0}, {0, 16384, 0, 0}};
    nodes[3].translations = {V(31, 0, 0), V(31, 0, 0)};
    nodes[3].scales = {V(32, 0, 0), V(32, 0, 0)};

    for (bool partialOnly : {true, false}) {
        SCOPED_TRACE(partialOnly ? "partial-only" : "full-body clip");
        AnimationData clipData = d;
        clipData.partialOnly = partialOnly;
        std::vector<AnimationNodeKeys> clipNodes = nodes;
        if (!partialOnly) {
            // Outside partial-only clips every node has its entries and the mask bits are not used.
            clipNodes[0] = nodes[3];
            clipNodes[0].flags = 0x10;
        }
        snowtools::SetAnimationNodes(clipData, clipNodes, false);
        const eAnimation* clip = Clip(clipData);
        const mVec3 untouched(-5.0f, -5.0f, -5.0f);
        const mQuat untouchedRotation(0.0f, 0.0f, 0.6f, 0.8f);
        std::vector<eAnimationKey> keys = Pose(4, untouchedRotation, untouched, untouched);
        eModelMorphState morphs;
        clip->Apply(5, 1.0f, keys.data(), &morphs, true);

        if (partialOnly) {
            EXPECT_EQ(keys[0].m_translation.x, -5.0f);
            EXPECT_EQ(keys[0].m_rotation.z, 0.6f);
            EXPECT_EQ(keys[1].m_rotation.z, 0.6f);
            EXPECT_EQ(keys[2].m_translation.x, -5.0f);
            EXPECT_EQ(keys[2].m_scale.x, -5.0f);
        } else {
            // A slot skips the undriven node without moving the cursors, so node 1 reads from node 0's entries.
            EXPECT_EQ(keys[0].m_translation.x, -5.0f);
            EXPECT_EQ(keys[1].m_rotation.y, 1.0f);
            EXPECT_EQ(keys[2].m_translation.x, 11.0f);
        }
        if (partialOnly) {
            EXPECT_EQ(keys[1].m_translation.x, 11.0f);
            EXPECT_EQ(keys[1].m_scale.x, 12.0f);
            EXPECT_EQ(keys[2].m_rotation.x, 1.0f);
            EXPECT_EQ(keys[3].m_rotation.y, 1.0f);
            EXPECT_EQ(keys[3].m_translation.x, 31.0f);
            EXPECT_EQ(keys[3].m_scale.x, 32.0f);
        }

        // As a full-body layer the clip that is not partial-only writes every channel, masked or not.
        if (!partialOnly) {
            keys = Pose(4, untouchedRotation, untouched, untouched);
            clip->Apply(5, 1.0f, keys.data(), &morphs, false);
            EXPECT_EQ(keys[0].m_translation.x, 31.0f);
            EXPECT_EQ(keys[1].m_rotation.w, 1.0f);
            EXPECT_EQ(keys[1].m_translation.x, 11.0f);
            EXPECT_EQ(keys[2].m_translation.x, 21.0f);
            EXPECT_EQ(keys[2].m_scale.x, 22.0f);
            EXPECT_EQ(keys[3].m_scale.x, 32.0f);
        }
    }
}

TEST_F(AnimationSampleTest, MorphWeightsBlendPerTargetAcrossTheTwoKeyFrames)
{
    AnimationData d = FrameCounter(2, 10, 10, false, false);
    d.hasMorphs = true;
    // Key frame 0: target 1 twice (the later entry counts), target 2, target 20 and target 4.
    // Key frame 1: target 2, target 3, target 4.
    d.morphFrames = {{0, 5}, {5, 3}};
    d.morphTargets = {1, 1, 2, 20, 4, 2, 3, 4};
    d.morphWeights = {409, 2048, 1024, 4096, 4096, 3072, 4096, 0};
    const eAnimation* clip = Clip(d);

    eModelMorphState morphs;
    morphs.m_weights.SetSize(8, 0.0f);
    // Targets 2 and 4 were set by a layer below; 1 and 3 are new to this frame.
    morphs.m_nMask = (1u << 2) | (1u << 4);
    morphs.m_weights[2] = 0.0f;
    morphs.m_weights[4] = 1.0f;
    morphs.m_weights[1] = 0.75f;
    std::vector<eAnimationKey> keys = Pose(1, kIdentity, mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 0.0f, 0.0f));
    clip->Apply(5, 0.5f, keys.data(), &morphs, false);

    // New targets take the clip's value whatever the layer weight: target 1 only in key frame 0 keeps its value,
    // target 3 only in key frame 1 takes its value in full.
    EXPECT_EQ(morphs.m_weights[1], 0.5f);
    EXPECT_EQ(morphs.m_weights[3], 1.0f);
    // Known targets blend by the layer weight toward the interpolated value, 0.25 + 0.5 x (0.75 - 0.25) = 0.5 for
    // target 2: 0 + 0.5 x (0.5 - 0).
    EXPECT_EQ(morphs.m_weights[2], 0.25f);
    // 1.0 + 0.5 x (0.5 - 1.0).
    EXPECT_EQ(morphs.m_weights[4], 0.75f);
    // Target 20 lies beyond the model's weights and is dropped.
    EXPECT_EQ(morphs.m_nMask, 0x1Eu);
    for (int i : {0, 5, 6, 7}) {
        EXPECT_EQ(morphs.m_weights[i], 0.0f) << i;
    }

    // A clip without morphs leaves the state alone.
    eModelMorphState untouched = morphs;
    Clip(FrameCounter(2, 10, 10, false, false))->Apply(5, 1.0f, keys.data(), &untouched, false);
    EXPECT_EQ(untouched.m_nMask, morphs.m_nMask);
    EXPECT_EQ(untouched.m_weights[3], 1.0f);
}

TEST_F(AnimationSampleTest, AMorphStateCopiesItsMaskAndWeights)
{
    eModelMorphState a;
    a.m_nMask = 0x5u;
    a.m_weights.SetSize(3, 0.5f);
    eModelMorphState b;
    b.m_weights.SetSize(3, 0.0f);
    const float* storage = b.m_weights.GetData();
    b = a;
    EXPECT_EQ(b.m_nMask, 0x5u);
    EXPECT_EQ(b.m_weights.GetData(), storage);
    EXPECT_EQ(b.m_weights[2], 0.5f);
    a.m_weights.SetSize(5, 1.0f);
    b = a;
    EXPECT_EQ(b.m_weights.GetSize(), 5);
    EXPECT_NE(b.m_weights.GetData(), a.m_weights.GetData());
}

namespace {

// Node 1 moves and turns over four key frames, after a node 0 with entries of its own.
struct DeltaClip
{
    AnimationData data;
    std::vector<AnimationQuatData> rotations;
    std::vector<glm::vec3> translations;
};

DeltaClip Mover(bool looping, std::mt19937& rng, uint8_t flags = 0x0C, bool partialOnly = false)
{
    DeltaClip c;
    AnimationData& d = c.data;
    d.frameCount = 4;
    d.ticksPerFrame = 10;
    d.length = 30;
    d.looping = looping;
    d.partialOnly = partialOnly;
    d.translationUnit = 0.125f;
    std::vector<AnimationNodeKeys> nodes(2);
    nodes[0].flags = 0x08;
    for (int k = 0; k < 4; ++k) {
        nodes[0].rotations.push_back(RandomUnitKey(rng));
        nodes[0].translations.push_back(V(k, k, k));
    }
    nodes[1].flags = flags;
    std::uniform_int_distribution<int> step(-400, 400);
    for (int k = 0; k < 4; ++k) {
        c.rotations.push_back(RandomUnitKey(rng));
        const AnimationVec3Data t = V(step(rng), step(rng), step(rng));
        c.translations.emplace_back(t[0] * 0.125f, t[1] * 0.125f, t[2] * 0.125f);
        nodes[1].rotations.push_back(c.rotations.back());
        nodes[1].translations.push_back(t);
    }
    snowtools::SetAnimationNodes(d, nodes, false);
    return c;
}

// The node's translation and rotation at a time inside the clip, through GLM.
void At(const DeltaClip& c, int time, glm::vec3* p, glm::quat* q)
{
    const int frame = time / 10;
    const float t = static_cast<float>(time % 10) / 10.0f;
    if (frame >= 3) {
        *p = c.translations[3];
        *q = G(c.rotations[3]);
        return;
    }
    *p = glm::mix(c.translations[static_cast<std::size_t>(frame)], c.translations[static_cast<std::size_t>(frame + 1)],
                  t);
    bool exact = false;
    *q = Oracle(G(c.rotations[static_cast<std::size_t>(frame)]), G(c.rotations[static_cast<std::size_t>(frame + 1)]), t,
                &exact);
}

} // namespace

TEST_F(AnimationSampleTest, NodeDeltaIsTheChangeInTheFirstFrame)
{
    std::mt19937 rng(21);
    for (int i = 0; i < 20; ++i) {
        const DeltaClip c = Mover(true, rng);
        const eAnimation* clip = Clip(c.data);
        for (const auto& [from, to] : {std::pair{5, 15}, std::pair{0, 29}, std::pair{12, 12}, std::pair{14, 18}}) {
            glm::vec3 p0;
            glm::vec3 p1;
            glm::quat q0;
            glm::quat q1;
            At(c, from, &p0, &q0);
            At(c, to, &p1, &q1);
            mVec3 translation(9.0f, 9.0f, 9.0f);
            mQuat rotation(0.5f, 0.5f, 0.5f, 0.5f);
            clip->CalcNodeDelta(1, from, to, 1.0f, &translation, &rotation);
            EXPECT_TRUE(VecNear(translation, InFrameOf(q0, p1 - p0), 2e-4f)) << from << "-" << to;
            EXPECT_TRUE(QuatNear(rotation, glm::conjugate(q0) * q1, 1e-5f)) << from << "-" << to;
        }
    }
}

TEST_F(AnimationSampleTest, NodeDeltaAcrossTheLoopIsTheMotionToTheEndPlusThatFromTheStart)
{
    std::mt19937 rng(22);
    for (int i = 0; i < 20; ++i) {
        const DeltaClip c = Mover(true, rng);
        const eAnimation* clip = Clip(c.data);
        for (const auto& [from, to] : {std::pair{25, 35}, std::pair{29, 31}, std::pair{15, 62}}) {
            glm::vec3 p0;
            glm::vec3 p1;
            glm::quat q0;
            glm::quat q1;
            At(c, from % 30, &p0, &q0);
            At(c, to % 30, &p1, &q1);
            const glm::vec3 pS = c.translations[0];
            const glm::vec3 pE = c.translations[3];
            const glm::quat qS = G(c.rotations[0]);
            const glm::quat qE = G(c.rotations[3]);
            mVec3 translation(0.0f, 0.0f, 0.0f);
            mQuat rotation(0.0f, 0.0f, 0.0f, 1.0f);
            clip->CalcNodeDelta(1, from, to, 1.0f, &translation, &rotation);
            EXPECT_TRUE(VecNear(translation, InFrameOf(q0, (pE - p0) + (p1 - pS)), 2e-4f)) << from << "-" << to;
            EXPECT_TRUE(QuatNear(rotation, glm::conjugate(qS) * q1 * glm::conjugate(q0) * qE, 1e-5f))
                << from << "-" << to;
        }
    }
}

TEST_F(AnimationSampleTest, NodeDeltaOfAFinishedClipIsNoChange)
{
    std::mt19937 rng(23);
    const DeltaClip c = Mover(false, rng);
    const eAnimation* clip = Clip(c.data);
    for (const auto& [from, to] : {std::pair{30, 50}, std::pair{30, 30}, std::pair{45, 90}}) {
        mVec3 translation(1.0f, 2.0f, 3.0f);
        mQuat rotation(0.5f, 0.5f, 0.5f, 0.5f);
        clip->CalcNodeDelta(1, from, to, 1.0f, &translation, &rotation);
        EXPECT_EQ(translation.x, 0.0f);
        EXPECT_EQ(translation.y, 0.0f);
        EXPECT_EQ(translation.z, 0.0f);
        // The key's own length squared: the identity within quantisation.
        EXPECT_TRUE(QuatNear(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1e-3f));
        EXPECT_EQ(rotation.x, 0.0f);
    }
}

TEST_F(AnimationSampleTest, NodeDeltaBlendsByWeightAndLeavesNodesOutsideTheClipAlone)
{
    std::mt19937 rng(24);
    const DeltaClip c = Mover(true, rng);
    const eAnimation* clip = Clip(c.data);

    mVec3 full(0.0f, 0.0f, 0.0f);
    mQuat fullRotation(0.0f, 0.0f, 0.0f, 1.0f);
    clip->CalcNodeDelta(1, 3, 17, 1.0f, &full, &fullRotation);
    const mVec3 start(1.0f, -2.0f, 0.5f);
    const glm::quat startRotation = glm::normalize(glm::quat(0.9f, 0.1f, -0.2f, 0.3f));
    mVec3 translation = start;
    mQuat rotation = M(startRotation);
    clip->CalcNodeDelta(1, 3, 17, 0.4f, &translation, &rotation);
    EXPECT_TRUE(VecNear(
        translation, glm::mix(glm::vec3(start.x, start.y, start.z), glm::vec3(full.x, full.y, full.z), 0.4f), 1e-5f));
    bool exact = false;
    EXPECT_TRUE(QuatNear(rotation, Oracle(startRotation, G(fullRotation), 0.4f, &exact), 2e-6f));

    for (int node : {2, 3, 255, -1}) {
        mVec3 t(7.0f, 8.0f, 9.0f);
        mQuat r(0.1f, 0.2f, 0.3f, 0.4f);
        clip->CalcNodeDelta(node, 0, 10, 1.0f, &t, &r);
        EXPECT_TRUE(t.x == 7.0f && t.y == 8.0f && t.z == 9.0f) << node;
        EXPECT_TRUE(r.x == 0.1f && r.y == 0.2f && r.z == 0.3f && r.w == 0.4f) << node;
    }
}

TEST_F(AnimationSampleTest, NodeDeltaOfAMaskedChannelIsNoChange)
{
    std::mt19937 rng(25);
    // Rotation left to the layers below: identity; translation left: zero; the other channel still moves.
    for (uint8_t mask : {uint8_t{0x20}, uint8_t{0x40}}) {
        const DeltaClip c = Mover(true, rng, static_cast<uint8_t>(0x0C | mask), true);
        const eAnimation* clip = Clip(c.data);
        mVec3 translation(5.0f, 5.0f, 5.0f);
        mQuat rotation(0.5f, 0.5f, 0.5f, 0.5f);
        clip->CalcNodeDelta(1, 5, 15, 1.0f, &translation, &rotation);
        glm::vec3 p0;
        glm::vec3 p1;
        glm::quat q0;
        glm::quat q1;
        At(c, 5, &p0, &q0);
        At(c, 15, &p1, &q1);
        if (mask == 0x20) {
            EXPECT_TRUE(QuatNear(rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0.0f));
            EXPECT_TRUE(VecNear(translation, p1 - p0, 1e-4f));
        } else {
            EXPECT_TRUE(VecNear(translation, glm::vec3(0.0f), 0.0f));
            EXPECT_TRUE(QuatNear(rotation, glm::conjugate(q0) * q1, 1e-5f));
        }
    }
}

namespace {

// The inputs of the digests below come from integers and exactly rounded operations only, drawn in a fixed order,
// so that every compiler and standard library builds the same clips and poses.

// A quantised rotation of (nearly) unit length.
AnimationQuatData UnitKey(std::mt19937& rng)
{
    std::uniform_int_distribution<int> c(-16384, 16384);
    const int q[4] = {c(rng), c(rng), c(rng), c(rng) | 1};
    const double length =
        std::sqrt(static_cast<double>(q[0] * q[0]) + q[1] * q[1] + static_cast<double>(q[2] * q[2]) + q[3] * q[3]);
    AnimationQuatData k;
    for (int i = 0; i < 4; ++i) {
        k[static_cast<std::size_t>(i)] = static_cast<int16_t>(std::lround(q[i] / length * 16384.0));
    }
    return k;
}

// A pose of count keys: nearly unit rotations, translations and scales in steps of 1/64.
std::vector<eAnimationKey> IntegerPose(int count, std::mt19937& rng)
{
    std::uniform_int_distribution<int> step(-128, 128);
    std::vector<eAnimationKey> keys(static_cast<std::size_t>(count));
    for (eAnimationKey& key : keys) {
        const AnimationQuatData q = UnitKey(rng);
        key.m_rotation = mQuat(q[0] / 16384.0f, q[1] / 16384.0f, q[2] / 16384.0f, q[3] / 16384.0f);
        // In order: the order in which arguments are evaluated is the compiler's.
        float v[6];
        for (float& c : v) {
            c = static_cast<float>(step(rng)) / 64.0f;
        }
        key.m_translation = mVec3(v[0], v[1], v[2]);
        key.m_scale = mVec3(v[3], v[4], v[5]);
        key.m_translation.w = 0.0f;
        key.m_scale.w = 0.0f;
    }
    return keys;
}

// A clip over frames key frames whose nodes carry the given flags. Rotations include an opposite pair, a nearly
// parallel pair (the lerp band) and unnormalised keys. indexed: bit 0 rotation, bit 1 translation, bit 2 scale run
// through index arrays.
AnimationData KeyedClip(const std::vector<uint8_t>& flags, int frames, int ticksPerFrame, int length, bool looping,
                        bool partialOnly, unsigned int indexed, int seed)
{
    std::mt19937 rng(static_cast<unsigned int>(seed));
    std::vector<AnimationQuatData> quats = {UnitKey(rng), UnitKey(rng), UnitKey(rng)};
    quats.push_back(Negated(quats[0]));
    AnimationQuatData near = quats[1];
    near[2] = static_cast<int16_t>(near[2] + 1);
    quats.push_back(near);
    quats.push_back(RandomKey(rng));
    quats.push_back(RandomKey(rng));
    const std::vector<AnimationVec3Data> vecs = {V(10, -20, 30), V(64, 64, 64), V(-300, 5, 17), V(32767, -32768, 1)};
    std::vector<AnimationNodeKeys> nodes;
    for (uint8_t f : flags) {
        nodes.push_back(NodeKeys(f, frames, partialOnly, quats, vecs, rng));
    }
    AnimationData d = ClipTiming(frames, ticksPerFrame, length, looping);
    d.partialOnly = partialOnly;
    d.hasScale = true;
    d.translationUnit = 0.125f;
    d.scaleUnit = kUnit;
    AnimationData pools = d;
    snowtools::SetAnimationNodes(d, nodes, false);
    snowtools::SetAnimationNodes(pools, nodes, true);
    if ((indexed & 1) != 0) {
        d.rotations = pools.rotations;
        d.rotationIndices = pools.rotationIndices;
    }
    if ((indexed & 2) != 0) {
        d.translations = pools.translations;
        d.translationIndices = pools.translationIndices;
    }
    if ((indexed & 4) != 0) {
        d.scales = pools.scales;
        d.scaleIndices = pools.scaleIndices;
    }
    return d;
}

void AddPose(snowtools::Digest& digest, const std::vector<eAnimationKey>& keys, const eModelMorphState& morphs)
{
    for (const eAnimationKey& k : keys) {
        for (float v : {k.m_rotation.x, k.m_rotation.y, k.m_rotation.z, k.m_rotation.w, k.m_translation.x,
                        k.m_translation.y, k.m_translation.z, k.m_scale.x, k.m_scale.y, k.m_scale.z}) {
            digest.Add(v);
        }
    }
    digest.Add(morphs.m_nMask);
    for (int i = 0; i < morphs.m_weights.GetSize(); ++i) {
        digest.Add(morphs.m_weights[i]);
    }
}

// Everything the clip gives: two layers of Apply at many times (key frames, their neighbours, the length and past
// it) and weights, onto random poses and morph states, and CalcNodeDelta of every node over steps that do and do
// not cross the loop point.
std::uint64_t SampleDigest(const eAnimation& clip, bool partial)
{
    std::mt19937 rng(31);
    snowtools::Digest digest;
    const int nodes = clip.GetNodeCount();
    const int frame = clip.m_nTicksPerFrame > 0 ? clip.m_nTicksPerFrame : 10;
    const int length = clip.m_nLength;
    std::vector<int> times = {-7,         0,      1,          frame - 1,          frame,  frame + 1,
                              length - 1, length, length + 1, length + 2 * frame, 1000003};
    for (int t = 2; t < length + frame; t += 5) {
        times.push_back(t);
    }
    for (int time : times) {
        for (float weight : {1.0f, 0.5f, 0.37f, 0.0f}) {
            std::vector<eAnimationKey> keys = IntegerPose(nodes, rng);
            eModelMorphState morphs;
            morphs.m_weights.SetSize(6, 0.25f);
            morphs.m_nMask = static_cast<unsigned int>(rng()) & 0x2Au;
            clip.Apply(time, 1.0f, keys.data(), &morphs, partial);
            clip.Apply(time + 13, weight, keys.data(), &morphs, partial);
            AddPose(digest, keys, morphs);
        }
        for (int node = 0; node <= nodes; ++node) {
            for (int to : {time + 9, time + length - 3, time}) {
                for (float weight : {1.0f, 0.6f}) {
                    mVec3 translation(0.5f, -0.25f, 0.125f);
                    mQuat rotation(0.1f, 0.2f, 0.3f, 0.927f);
                    clip.CalcNodeDelta(node, time, to, weight, &translation, &rotation);
                    for (float v : {translation.x, translation.y, translation.z, rotation.x, rotation.y, rotation.z,
                                    rotation.w}) {
                        digest.Add(v);
                    }
                }
            }
        }
    }
    return digest.Value();
}

} // namespace

// The samples of a table of clips, kept as digests: sampling must go on giving exactly these bits.
TEST_F(AnimationSampleTest, ClipsSampleToTheSameBitsAsAlways)
{
    // Every mix of the constant and no-scale bits.
    std::vector<uint8_t> all;
    for (int f = 0; f < 16; ++f) {
        all.push_back(static_cast<uint8_t>(f));
    }
    // Keyed, constant, without scale, and mixes of constant channels.
    const std::vector<uint8_t> mixed = {0x00, 0x07, 0x08, 0x05, 0x0A};
    // Undriven nodes and masked channels, alone and together with constant ones.
    const std::vector<uint8_t> partialFlags = {0x10, 0x20, 0x41, 0x88, 0xE0, 0x00, 0x16, 0x85, 0x5A, 0x00};
    AnimationData morphing = KeyedClip({0x00, 0x0F}, 4, 10, 30, true, false, 0, 41);
    morphing.hasMorphs = true;
    morphing.morphFrames = {{0, 3}, {3, 2}, {5, 0}, {5, 3}};
    morphing.morphTargets = {1, 3, 1, 3, 7, 0, 3, 5};
    morphing.morphWeights = {409, 2048, 1024, -4096, 4096, 3072, 4096, 0};
    AnimationData still = KeyedClip({0x00, 0x07}, 3, 10, 0, true, false, 7, 43);
    const struct
    {
        const char* name;
        AnimationData data;
        bool partial;
        std::uint64_t digest;
    } cases[] = {
        {"mixed, straight from the pools", KeyedClip(mixed, 6, 20, 100, true, false, 0, 36), false,
         18160466107532577736u},
        {"mixed, through index arrays", KeyedClip(mixed, 6, 20, 100, true, false, 7, 36), false, 18160466107532577736u},
        {"mixed, not looping", KeyedClip(mixed, 6, 20, 100, false, false, 7, 36), false, 16586296780091717687u},
        {"every flag, straight", KeyedClip(all, 7, 13, 78, true, false, 0, 37), false, 5768089920796218097u},
        {"every flag, indexed rotations", KeyedClip(all, 7, 13, 78, true, false, 1, 37), false, 5768089920796218097u},
        {"every flag, indexed vectors, held", KeyedClip(all, 7, 13, 70, false, false, 6, 37), false,
         6694426913284984993u},
        {"every flag, one key frame", KeyedClip(all, 1, 20, 0, true, false, 5, 38), false, 15802126995732761920u},
        {"partial-only in a slot", KeyedClip(partialFlags, 5, 9, 36, true, true, 0, 39), true, 18289886559675073543u},
        {"partial-only indexed in a slot", KeyedClip(partialFlags, 5, 9, 36, false, true, 7, 39), true,
         10695106613392513068u},
        {"partial-only as a full-body layer", KeyedClip(partialFlags, 5, 9, 36, true, true, 3, 39), false,
         18085099756145732560u},
        {"masks outside partial-only", KeyedClip(partialFlags, 5, 9, 36, true, false, 2, 40), false,
         8343680921377328693u},
        {"morph weights", morphing, false, 2516741287646420613u},
        {"length 0", still, false, 17112777048095709227u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const eAnimation* clip = Clip(c.data);
        ASSERT_EQ(clip->GetNodeCount(), static_cast<int>(c.data.nodeFlags.size()));
        EXPECT_EQ(SampleDigest(*clip, c.partial), c.digest);
    }
}
