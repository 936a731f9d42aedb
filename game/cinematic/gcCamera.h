#pragma once
// The gameplay camera that each viewport holds. For now the switch of the pause-mode free camera,
// the current camera, the entity and flag byte that script operations set, and the newest state
// that the camera-mode statements start (recorded); the state stack, its blending and the motion
// update grow here later.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class gcEntity;

class gcCamera
{
public:
    // The mode of a camera state. 4 and above follow an entity.
    enum gcMode : int
    {
        kModeNone = 0,
        kModeLookFromPoint = 1,
        kModeLookFromPointAtEntity = 2,
        kModeLookFromEntityNode = 3,
        kModeFollowFixedDirection = 4,
        kModeFollow = 5,
        kModeFollowWithAvoidance = 6,
    };

    // One camera state: its mode, the ticks it blends in over and the entity it belongs to.
    struct gcState
    {
        gcMode mode = kModeNone;
        cTimeValue blendTime;
        cHandleT<gcEntity> entity;
    };

    // A reset camera; its entity handle is 0.
    gcCamera();

    // Clears the flag byte and leaves one fixed state (mode 1, no entity); the entity handle stays.
    void Reset();

    // Starts a state of mode over blendTime ticks for entity and returns it for the caller to fill.
    // Until the camera stacks and blends states, the new state replaces the newest one.
    gcState& NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity);
    // Starts following entity (mode 5).
    void Follow(cTimeValue blendTime, cHandleT<gcEntity> entity);
    // Starts following entity around obstacles (mode 6).
    void FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity);

    // The newest state.
    const gcState& GetTopState() const { return m_top; }
    // Whether the newest state follows entity (a follow mode naming it); false for null.
    bool IsFollowing(const gcEntity* entity) const;
    // How many states were started since construction.
    int GetNewStateCount() const { return m_nNewStates; }

    // Written by the camera operation from an entity selector: the entity the camera belongs to.
    cHandleT<gcEntity> m_hEntity;
    // Set and cleared by the camera operation; camera-mode statements act only when it equals
    // their own flag.
    bool m_bFlag = false;

    // The camera whose update or state change runs, else the one before; may be null.
    static gcCamera* s_pCurCamera;
    // Set by a console script operation; off by default.
    static bool s_bPauseModeEnabled;

private:
    gcState m_top;
    int m_nNewStates = 0;
};
