// Sampling a clip into a pose: eAnimation::Apply of a 255-node clip of 30 key frames blended at weight 0.5 into a
// working pose, with its keys straight in the pools and with every channel through an index array, beside a plain
// loop of glm::slerp and glm::mix over the same 16-bit keys, decoded per sample as Apply does (a clip keeps its keys
// quantised: converting them once per clip would take twice their memory). Each iteration samples the next time,
// 7 ticks on, so the fraction changes every call.

#include "engine/model/eAnimation.h"
#include "engine/model/eAnimationKey.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kNodes = 255;
constexpr int kFrames = 30;
constexpr int kTicksPerFrame = 20;
constexpr int kLength = (kFrames - 1) * kTicksPerFrame;
constexpr float kTranslationUnit = 1.0f / 256.0f;
constexpr float kScaleUnit = 1.0f / 1024.0f;
constexpr int kDistinct = 96;
constexpr float kWeight = 0.5f;

struct Keys
{
    std::vector<eAnimationQuat> rotations;
    std::vector<eAnimationVec3> translations;
    std::vector<eAnimationVec3> scales;
};

// kDistinct random keys per channel; stream entry (node, frame) uses key pick[node * kFrames + frame].
struct Source
{
    Keys pool;
    std::vector<unsigned short> pick;

    Source()
    {
        std::mt19937 random(52);
        std::normal_distribution<float> n(0.0f, 1.0f);
        std::uniform_int_distribution<int> small(-2000, 2000);
        std::uniform_int_distribution<int> scale(900, 1100);
        for (int i = 0; i < kDistinct; ++i) {
            const glm::quat q = glm::normalize(glm::quat(n(random), n(random), n(random), n(random)));
            pool.rotations.push_back({static_cast<short>(q.x * 16384.0f), static_cast<short>(q.y * 16384.0f),
                                      static_cast<short>(q.z * 16384.0f), static_cast<short>(q.w * 16384.0f)});
            pool.translations.push_back({static_cast<short>(small(random)), static_cast<short>(small(random)),
                                         static_cast<short>(small(random))});
            pool.scales.push_back({static_cast<short>(scale(random)), static_cast<short>(scale(random)),
                                   static_cast<short>(scale(random))});
        }
        std::uniform_int_distribution<int> any(0, kDistinct - 1);
        for (int i = 0; i < kNodes * kFrames; ++i) {
            pick.push_back(static_cast<unsigned short>(any(random)));
        }
    }
};

const Source& GetSource()
{
    static const Source s_source;
    return s_source;
}

template <class T> void Fill(cArray<T>& array, const std::vector<T>& values)
{
    array.SetSize(static_cast<int>(values.size()), T{});
    for (int i = 0; i < array.GetSize(); ++i) {
        array[i] = values[static_cast<std::size_t>(i)];
    }
}

// The clip: every node keyed per frame on all three channels.
std::unique_ptr<eAnimation> MakeClip(bool indexed)
{
    const Source& s = GetSource();
    auto clip = std::make_unique<eAnimation>(nullptr);
    clip->m_nLength = kLength;
    clip->m_nTicksPerFrame = kTicksPerFrame;
    clip->m_nFrameCount = kFrames;
    clip->m_nNodeCount = kNodes;
    clip->m_bHasScale = true;
    clip->m_fTranslationUnit = kTranslationUnit;
    clip->m_fScaleUnit = kScaleUnit;
    clip->m_nodeFlags.SetSize(kNodes, 0);
    if (indexed) {
        Fill(clip->m_rotationKeys, s.pool.rotations);
        Fill(clip->m_translationKeys, s.pool.translations);
        Fill(clip->m_scaleKeys, s.pool.scales);
        Fill(clip->m_rotationIndices, s.pick);
        Fill(clip->m_translationIndices, s.pick);
        Fill(clip->m_scaleIndices, s.pick);
    } else {
        Keys stream;
        for (unsigned short k : s.pick) {
            stream.rotations.push_back(s.pool.rotations[k]);
            stream.translations.push_back(s.pool.translations[k]);
            stream.scales.push_back(s.pool.scales[k]);
        }
        Fill(clip->m_rotationKeys, stream.rotations);
        Fill(clip->m_translationKeys, stream.translations);
        Fill(clip->m_scaleKeys, stream.scales);
    }
    return clip;
}

std::vector<eAnimationKey> StartPose()
{
    eAnimationKey key;
    key.m_rotation = mQuat(0.0f, 0.0f, 0.0f, 1.0f);
    key.m_translation = mVec3(0.0f, 0.0f, 0.0f);
    key.m_scale = mVec3(1.0f, 1.0f, 1.0f);
    return std::vector<eAnimationKey>(kNodes, key);
}

void ApplyClip(benchmark::State& state, bool indexed)
{
    const std::unique_ptr<eAnimation> clip = MakeClip(indexed);
    std::vector<eAnimationKey> pose = StartPose();
    eModelMorphState morphs;
    int time = 0;
    for (auto _ : state) {
        clip->Apply(time, kWeight, pose.data(), &morphs, false);
        benchmark::DoNotOptimize(pose.data());
        benchmark::ClobberMemory();
        time = (time + 7) % kLength;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_ApplyDirectKeys(benchmark::State& state)
{
    ApplyClip(state, false);
}

void BM_ApplyIndexArrays(benchmark::State& state)
{
    ApplyClip(state, true);
}

// The same blend written with GLM over the same 16-bit key streams, decoded per sample as Apply decodes them
// (interpolate between the two key frames, then blend into the pose). Real is GLM's arithmetic: float, as
// GLM is mostly used, or double, whose trigonometry is the precision Apply's rotations are computed in
// (the C runtime's double sine and arc cosine, rounded to float).
template <typename Real> void GlmQuantisedLoop(benchmark::State& state)
{
    using Quat = glm::qua<Real>;
    using Vec3 = glm::vec<3, Real>;
    const Source& s = GetSource();
    std::vector<eAnimationQuat> rotations;
    std::vector<eAnimationVec3> translations;
    std::vector<eAnimationVec3> scales;
    for (unsigned short k : s.pick) {
        rotations.push_back(s.pool.rotations[k]);
        translations.push_back(s.pool.translations[k]);
        scales.push_back(s.pool.scales[k]);
    }
    const auto rotation = [](const eAnimationQuat& q) {
        const Real u = eAnimation::kRotationUnit;
        return Quat(Real(q.w) * u, Real(q.x) * u, Real(q.y) * u, Real(q.z) * u);
    };
    const auto vector = [](const eAnimationVec3& v, Real unit) {
        return Vec3(Real(v.x) * unit, Real(v.y) * unit, Real(v.z) * unit);
    };
    std::vector<glm::quat> poseRotations(kNodes, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    std::vector<glm::vec3> poseTranslations(kNodes, glm::vec3(0.0f));
    std::vector<glm::vec3> poseScales(kNodes, glm::vec3(1.0f));
    const Real weight = kWeight;
    int time = 0;
    for (auto _ : state) {
        const float position = static_cast<float>(time) / static_cast<float>(kTicksPerFrame);
        const int frame = static_cast<int>(position);
        const Real fraction = position - static_cast<float>(frame);
        for (int n = 0; n < kNodes; ++n) {
            const std::size_t a = static_cast<std::size_t>(n * kFrames + frame);
            const std::size_t i = static_cast<std::size_t>(n);
            const Quat q = glm::slerp(rotation(rotations[a]), rotation(rotations[a + 1]), fraction);
            poseRotations[i] = glm::quat(glm::slerp(Quat(poseRotations[i]), q, weight));
            const Vec3 t = glm::mix(vector(translations[a], kTranslationUnit),
                                    vector(translations[a + 1], kTranslationUnit), fraction);
            poseTranslations[i] = glm::vec3(glm::mix(Vec3(poseTranslations[i]), t, weight));
            const Vec3 c = glm::mix(vector(scales[a], kScaleUnit), vector(scales[a + 1], kScaleUnit), fraction);
            poseScales[i] = glm::vec3(glm::mix(Vec3(poseScales[i]), c, weight));
        }
        benchmark::DoNotOptimize(poseRotations.data());
        benchmark::DoNotOptimize(poseTranslations.data());
        benchmark::DoNotOptimize(poseScales.data());
        benchmark::ClobberMemory();
        time = (time + 7) % kLength;
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void BM_GlmQuantisedKeysFloat(benchmark::State& state)
{
    GlmQuantisedLoop<float>(state);
}

void BM_GlmQuantisedKeysDouble(benchmark::State& state)
{
    GlmQuantisedLoop<double>(state);
}

} // namespace

BENCHMARK(BM_ApplyDirectKeys);
BENCHMARK(BM_ApplyIndexArrays);
BENCHMARK(BM_GlmQuantisedKeysFloat);
BENCHMARK(BM_GlmQuantisedKeysDouble);
