#pragma once
// What all movement controllers of one entity share, so that a newly selected controller carries
// on from where the previous one left the entity.

#include "core/memory/cPoolObject.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class gcEntity;
class gcEvent;

class gcEntityControllerCommonState : public cPoolObject
{
public:
    enum eFlags : unsigned int
    {
        kFollowingPath = 0x1,
        kPathOnGround = 0x2,
        kNavMeshTracking = 0x4,
        kNavMeshPosCurrent = 0x8,
        kPathStartOnNavMesh = 0x10,
        kTimedMove = 0x20,
        kTimedMovePositionOnly = 0x40,
        // A timed move to the goal frame rather than onto an entity's node.
        kTimedMoveToFrame = 0x100,
        kPathNeverCompletes = 0x200,
    };

    // ---- Timed moves and nav-mesh position ----
    // The timed-move bits: onto an entity's node, position only, to the goal frame.
    static constexpr unsigned int kTimedMoveBits = kTimedMove | kTimedMovePositionOnly | kTimedMoveToFrame;
    // Advances a running timed move by dt, moving frame toward the goal (the target entity's node, or the goal
    // frame); ends it when due.
    void HandleLerpTo(cTimeValue dt, mOCS* frame);
    // Starts a timed move to goal over duration at the pace and with the end of a move onto an entity's node;
    // with positionOnly the orientation stays. Any running timed move ends.
    void StartTimedMoveTo(const mOCS& goal, cTimeValue duration, bool positionOnly);
    // Whether a timed move of either kind runs.
    bool IsTimedMoveRunning() const { return (m_nFlags & (kTimedMove | kTimedMoveToFrame)) != 0; }
    // Takes a position chosen by a nav-mesh query as the queried position (the current one with current).
    void SetNavMeshPos(const eNavMeshPos* pos, bool current);
    // Whether a move must check that the entity still stands on its nav mesh.
    bool IsNavMeshValidationDue() const
    {
        return (m_nFlags & kNavMeshTracking) != 0 &&
               ((m_nFlags & kFollowingPath) == 0 || (m_nFlags & kPathStartOnNavMesh) != 0);
    }
    // The entity left every nav mesh: the position is emptied and tracking stops.
    void LoseNavMesh()
    {
        m_currentNavMeshPos.m_mesh = cHandleT<eNavMesh>();
        m_currentNavMeshPos.m_nTri = eNavMesh::kNoTri;
        m_nFlags &= ~(kNavMeshTracking | kNavMeshPosCurrent);
    }

    mVec3 m_velocity{0.0f, 0.0f, 0.0f};
    mVec3 m_snapPosition{0.0f, 0.0f, 0.0f};
    // Heading, pitch and roll in degrees, and a fourth word carried along.
    float m_targetOrientation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_orientationSmoothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fTravelHeading = 0.0f;
    float m_fTravelPitch = 0.0f;
    float m_fRootMotionScaleTarget = 1.0f;
    unsigned int m_nFlags = 0;
    signed char m_nCorrectionCountdown = 0;
    short m_nTimedMoveNode = -1;
    cHandleT<gcEntity> m_timedMoveTarget;
    cTimeValue m_timedMoveTimeLeft;
    // Where a timed move to a frame ends.
    mOCS m_timedMoveGoal = mOCS::Identity();
    ePathController m_pathController;
    const gcEvent* m_pPathCompletionEvent = nullptr;
    eNavMeshPos m_currentNavMeshPos;
    eNavMeshPos m_queriedNavMeshPos;
    // Replicated with the entity; nothing reads it.
    float m_fSpare = 0.5f;
    cHandleT<gcEntity> m_attractor;
    // Set together with the attractor.
    int m_nAttractorNode = -1;
    float m_fTimeScale = 1.0f;
    float m_fPathLookAheadTime = 1.0f;
};
