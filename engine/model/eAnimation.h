#pragma once
// Animation clips: the compressed key frames of every node of a skinned mesh (rotation, translation and scale),
// optional morph-target weights per key frame, and the sampling of a clip at a time into a working pose.

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"

class mQuat;
class mVec3;
struct eAnimationKey;
struct eModelMorphState;

// A quantised rotation: each component is value / 16384. Decoded keys are not normalised.
struct eAnimationQuat
{
    short x;
    short y;
    short z;
    short w;
};

// A quantised translation or scale: each component is value times the clip's unit for its pool.
struct eAnimationVec3
{
    short x;
    short y;
    short z;
};

// The morph weights of one key frame: entries first .. first + count - 1 of the clip's target and weight arrays.
struct eAnimationMorphFrame
{
    unsigned short first;
    unsigned short count;
};

class eAnimation : public cObject
{
    SNOW_TYPE(eAnimation)
public:
    // Bits of a node's flag byte.
    enum eNodeFlags : unsigned int
    {
        // The channel's stream holds one entry for the node instead of one per key frame.
        kConstantRotation = 0x01,
        kConstantTranslation = 0x02,
        kConstantScale = 0x04,
        // Scale (1, 1, 1); the scale stream holds nothing for the node.
        kNoScale = 0x08,
        // Only in a partial-only clip: the node is not driven and no stream holds anything for it.
        kNotDriven = 0x10,
        // Only in a partial-only clip: the channel is left to the layers below (its entries are still stored).
        kMaskRotation = 0x20,
        kMaskTranslation = 0x40,
        kMaskScale = 0x80,
    };

    // The working pose of a model has room for this many nodes.
    static constexpr int kMaxNodes = 255;
    // Morph targets are numbered below this, one bit each in a morph state's mask.
    static constexpr int kMaxMorphTargets = 32;
    // One step of a quantised rotation component and of a morph weight.
    static constexpr float kRotationUnit = 1.0f / 16384.0f;
    static constexpr float kMorphWeightUnit = 1.0f / 4096.0f;

    // A clip of no nodes and no frames, of length 0, looping.
    explicit eAnimation(cBase* owner);

    // cBase: a block of exactly version 3: the object part, the switches, the key pools, the streams' index
    // arrays and the morph weights. Another version, or a failing object part, skips the block and leaves the
    // clip as it was. A clip that sampling could not walk safely (streams that do not match the node flags,
    // indices outside their pools, morph frames outside the morph arrays, target numbers of 32 or more, a length
    // beyond the last key frame, more than 255 nodes, counts past the block) fails the read and is left empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, every field and every array, into storage of this clip's own pool.
    void AssignCopy(const cBase* source) override;

    // Samples every node at time and blends the pose into keys (one per node) with weight, and the morph weights
    // into morphs. partial: played in a partial-body slot; a partial-only clip played otherwise does nothing.
    void Apply(cTimeValue time, float weight, eAnimationKey* keys, eModelMorphState* morphs, bool partial) const;
    // Blends the change of node's translation (in the node's frame at from) and rotation between from and to into
    // the outputs; across the loop point of a looping clip it is the motion to the end plus that from the start.
    // A node outside the clip leaves the outputs untouched.
    void CalcNodeDelta(int node, cTimeValue from, cTimeValue to, float weight, mVec3* translation,
                       mQuat* rotation) const;

    // Number of nodes the clip animates.
    int GetNodeCount() const { return m_nNodeCount; }

    // Fields after cObject's, in order.
    // Ticks.
    int m_nLength;
    int m_nTicksPerFrame;
    short m_nFrameCount;
    short m_nNodeCount;
    // Time wraps around the length instead of stopping at it.
    bool m_bLooping;
    // Only ever played in a partial-body slot.
    bool m_bPartialOnly;
    // The model scales its node frames by the sampled scale channel.
    bool m_bHasScale;
    // One morph frame per key frame.
    bool m_bHasMorphs;
    float m_fTranslationUnit;
    float m_fScaleUnit;
    cArray<unsigned char> m_nodeFlags;
    cArray<eAnimationQuat> m_rotationKeys;
    cArray<eAnimationVec3> m_translationKeys;
    cArray<eAnimationVec3> m_scaleKeys;
    // When one is not empty it is its channel's stream, as indices into the channel's pool; otherwise the pool is.
    cArray<unsigned short> m_rotationIndices;
    cArray<unsigned short> m_translationIndices;
    cArray<unsigned short> m_scaleIndices;
    cArray<eAnimationMorphFrame> m_morphFrames;
    cArray<unsigned char> m_morphTargetIndices;
    cArray<short> m_morphWeights;

    // Blend times in ticks and blend rates per tick (engine start-up values: 80, 80, 0.01, 0.01).
    static cTimeValue easeInTime;
    static cTimeValue easeOutTime;
    static float s_fEaseInRate;
    static float s_fEaseOutRate;

private:
    // The fields of the block after the object part.
    bool ReadBody(cReadBlock& block);
    // Whether sampling can walk everything that was read (see Read).
    bool IsSound() const;
    // Back to a clip of length 0 with no nodes.
    void Clear();
};

// Ticks of one animation frame at 30 frames per second.
extern int s_ticksPerFrame;
