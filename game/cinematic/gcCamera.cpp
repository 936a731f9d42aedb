#include "game/cinematic/gcCamera.h"

#include "game/entity/gcEntity.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
bool gcCamera::s_bPauseModeEnabled = false;

gcCamera::gcCamera()
{
    Reset();
}

void gcCamera::Reset()
{
    m_bFlag = false;
    m_top = gcState();
    m_top.mode = kModeLookFromPoint;
}

gcCamera::gcState& gcCamera::NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    m_top = gcState();
    m_top.mode = mode;
    m_top.blendTime = blendTime;
    m_top.entity = entity;
    ++m_nNewStates;
    return m_top;
}

void gcCamera::Follow(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    NewState(kModeFollow, blendTime, entity);
}

void gcCamera::FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    NewState(kModeFollowWithAvoidance, blendTime, entity);
}

bool gcCamera::IsFollowing(const gcEntity* entity) const
{
    return entity != nullptr && m_top.mode >= kModeFollowFixedDirection && m_top.entity.Get() == entity;
}
