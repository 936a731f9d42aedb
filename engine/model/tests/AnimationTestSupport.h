#pragma once
// Clips for the tests: a fixture that reads clips written by code into its pool, clips built from per-node key
// frames, and GLM forms of the engine's quaternions and vectors for the oracle checks.

#include "engine/model/eAnimation.h"
#include "engine/model/eAnimationKey.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "tools/testsupport/AnimationWriter.h"

#include <glm/gtc/quaternion.hpp>

#include <vector>

class AnimationFixture : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        eAnimation::Type();
    }

    // A default clip in the pool, deleted by the fixture.
    eAnimation* NewClip()
    {
        auto* clip = new (&m_pool) eAnimation(nullptr);
        m_owned.push_back(clip);
        return clip;
    }

    // Writes the clip's block followed by the marker and reads it into clip; the read must end at the block's end.
    bool ReadClip(const snowtools::AnimationData& d, eAnimation* clip)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteAnimation(w, d);
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        const bool ok = clip->Read(file, &m_pool);
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker) << "the read must end at its block's end";
        return ok;
    }

    // A new clip that must read.
    eAnimation* Clip(const snowtools::AnimationData& d)
    {
        eAnimation* clip = NewClip();
        EXPECT_TRUE(ReadClip(d, clip));
        return clip;
    }
};

// The quantised form of a unit quaternion component (x 16384, rounded).
inline int16_t QuantiseUnit(float v)
{
    return static_cast<int16_t>(v >= 0.0f ? v * 16384.0f + 0.5f : v * 16384.0f - 0.5f);
}

inline glm::quat G(const mQuat& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}

// The dequantised quaternion of a stored key.
inline glm::quat G(const snowtools::AnimationQuatData& k)
{
    const float u = 1.0f / 16384.0f;
    return glm::quat(k[3] * u, k[0] * u, k[1] * u, k[2] * u);
}

inline mQuat M(const glm::quat& q)
{
    return mQuat(q.x, q.y, q.z, q.w);
}

// Each component within tolerance.
inline ::testing::AssertionResult QuatNear(const mQuat& ours, const glm::quat& theirs, float tolerance)
{
    const float d[4] = {ours.x - theirs.x, ours.y - theirs.y, ours.z - theirs.z, ours.w - theirs.w};
    for (float c : d) {
        if (!(c <= tolerance && c >= -tolerance)) {
            return ::testing::AssertionFailure()
                   << "(" << ours.x << ", " << ours.y << ", " << ours.z << ", " << ours.w << ") vs (" << theirs.x
                   << ", " << theirs.y << ", " << theirs.z << ", " << theirs.w << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A pose of count keys, every one the same.
inline std::vector<eAnimationKey> Pose(int count, const mQuat& q, const mVec3& t, const mVec3& s)
{
    eAnimationKey key;
    key.m_rotation = q;
    key.m_translation = t;
    key.m_scale = s;
    key.m_translation.w = 0.0f;
    key.m_scale.w = 0.0f;
    return std::vector<eAnimationKey>(static_cast<std::size_t>(count), key);
}
