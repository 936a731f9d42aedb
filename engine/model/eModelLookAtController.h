#pragma once
// One look-at of a model: turns a node of the mesh toward a target point or a given heading and pitch, within the
// template's limits and with smoothing, and blends it in and out over a quarter of a second.

#include "core/system/cTimeValue.h"
#include "math/mVec3.h"

class mOCS;
class mQuat;
class eDynamicModelLookAtTemplate;
struct eDynamicMeshLookAt;

// A model keeps one per look-at record of its mesh.
struct eModelLookAtController
{
    enum eFlags : unsigned short
    {
        // Switched on: blends in; clear: blends out.
        kOn = 0x1,
        // The model calls LookAt; cleared once fully blended out.
        kActive = 0x2,
        // The target is a point in world space, not a heading and pitch.
        kTargetIsPoint = 0x4,
    };

    // Ticks to blend fully in or out: a quarter of a second.
    static constexpr int kBlendTicks = cTimeValue::TICKS_PER_SECOND / 4;

    // A world point with kTargetIsPoint; otherwise x is the wanted heading and y the wanted pitch, in degrees.
    mVec3 m_target;
    // Current angles in degrees, relative to the look-at frame; kept between uses.
    float m_fHeading;
    float m_fPitch;
    unsigned short m_nFlags;
    // 0 .. kBlendTicks.
    short m_nBlendTicks;

    // No target, angles 0, off, not blended in.
    void Reset();

    // Turns the node: local comes in as the node's frame from the pose and goes out with the look-at applied.
    // parentToWorld is the world frame of the node's parent, animated the node's rotation from the pose, scaled
    // whether the model applies clip scale this frame.
    void LookAt(const mOCS& parentToWorld, const mQuat& animated, cTimeValue dt,
                const eDynamicModelLookAtTemplate* settings, const eDynamicMeshLookAt* record, bool scaled,
                mOCS* local);
};
