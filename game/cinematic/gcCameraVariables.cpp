// gcCamera: the script camera variables, fields of the top state by index.

#include "game/cinematic/gcCamera.h"

namespace {

// The float behind a variable index; null for the flags, the read-only angles of the camera and indices outside
// the table. writable tells whether scripts may write it.
float* Slot(gcCamera& camera, int index, bool* writable)
{
    // The pointer returned leads into whichever state is on top now, so it is looked up for each
    // access and not kept.
    gcCamera::gcState& top = camera.GetTopState();
    gcCamera::gcEntityFollowState& f = top.follow;
    *writable = true;
    // Writable entries are mostly targets, limits and rates, not current values: a script moves
    // the goal and the motion's Update eases towards it.
    switch (index) {
    case 3:
        return &top.lookOffset.target.x;
    case 4:
        return &top.lookOffset.target.y;
    case 5:
        return &top.lookOffset.target.z;
    case 6:
        return &f.orbitRate.target.x;
    case 7:
        return &f.orbitRate.target.y;
    case 9:
        return &f.orbit.target.x;
    case 10:
        return &f.orbit.target.y;
    case 11:
        return &f.heightOffset.target;
    case 12:
        // The wanted distance is a plain field beside the distance motion; index 20 reaches that
        // motion's speed limit.
        return &f.desiredDistance;
    case 16:
        return &f.minColliderRadius;
    case 17:
        return &top.lookOffset.maxSpeed;
    case 18:
        return &f.orbit.maxSpeed;
    case 19:
        return &f.orbitRate.maxSpeed;
    case 20:
        return &f.distance.maxSpeed;
    case 23:
        return &f.orbit.accelFraction;
    case 24:
        return &f.orbit.gain;
    case 25:
        return &f.minDistance;
    case 28:
        return &f.framingOffset.target.x;
    case 29:
        return &f.framingOffset.target.y;
    case 30:
        return &f.framingOffset.maxSpeed;
    case 31:
        return &f.framingOffset.accelFraction;
    case 32:
        return &f.framingOffset.gain;
    default:
        break;
    }
    *writable = false;
    // These are results, such as the current offsets and the final view angles. Scripts can read
    // them, but writable is already false, so SetVariable drops a write.
    switch (index) {
    case 0:
        return &camera.m_viewAngles.x;
    case 1:
        return &camera.m_viewAngles.y;
    case 2:
        return &camera.m_viewAngles.z;
    case 13:
        return &top.lookOffset.current.x;
    case 14:
        return &top.lookOffset.current.y;
    case 15:
        return &top.lookOffset.current.z;
    case 26:
        return &f.orbit.current.x;
    case 27:
        return &f.orbit.current.y;
    default:
        return nullptr;
    }
}

// The flag behind a variable index; null for the others.
bool* Flag(gcCamera& camera, int index)
{
    // Flags are bools and cannot be handed out as float pointers, so they have their own table,
    // which both accessors try before Slot.
    gcCamera::gcEntityFollowState& f = camera.GetTopState().follow;
    switch (index) {
    case 8:
        return &f.bFixedHeading;
    case 21:
        return &f.bFreeAngle;
    case 22:
        return &f.bHoldHeight;
    default:
        return nullptr;
    }
}

} // namespace

float gcCamera::GetVariable(int index) const
{
    // The cast lets reading and writing share one table; here the pointers are only read through.
    gcCamera& self = const_cast<gcCamera&>(*this);
    if (const bool* flag = Flag(self, index)) {
        return *flag ? 1.0f : 0.0f;
    }
    bool writable;
    const float* slot = Slot(self, index, &writable);
    // An index in neither table reads as 0, the same as a variable that holds 0.
    return slot != nullptr ? *slot : 0.0f;
}

void gcCamera::SetVariable(int index, float value, bool override)
{
    // The call must match the camera's flag: while it is set only override calls write, and while
    // it is clear only ordinary ones do. Others are dropped silently.
    if (override != m_bFlag) {
        return;
    }
    // Any nonzero value sets a flag, so a written 0.5 reads back as 1.
    if (bool* flag = Flag(*this, index)) {
        *flag = value != 0.0f;
        return;
    }
    bool writable;
    float* slot = Slot(*this, index, &writable);
    // Index 13 has a slot but is not writable, and index 33 has no slot; both writes are ignored.
    if (slot != nullptr && writable) {
        *slot = value;
    }
}
