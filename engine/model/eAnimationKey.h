#pragma once
// The working pose that clips are sampled into: one key per mesh node, and the model's morph weights.

#include "core/containers/cArray.h"
#include "math/mQuat.h"
#include "math/mVec3.h"

// One node's pose: rotation, translation and scale (the vectors' fourth words carry nothing).
struct eAnimationKey
{
    mQuat m_rotation;
    mVec3 m_translation;
    mVec3 m_scale;
};

// The morph weights of one frame of a model.
struct eModelMorphState
{
    // Bit i: morph target i has a weight this frame.
    unsigned int m_nMask = 0;
    // One per morph target of the model.
    cArray<float> m_weights;

    eModelMorphState() = default;
    eModelMorphState(const eModelMorphState& other) = default;
    // The mask, then the weights (their storage reused when the sizes match, else from this state's pool).
    eModelMorphState& operator=(const eModelMorphState& other) = default;
};
