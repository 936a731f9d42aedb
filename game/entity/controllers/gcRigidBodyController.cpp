/*
 * Lets an entity's motion be simulated by the rigid bodies of its model. Activation and selection
 * install the physics controller, deactivation and deselection take it away. Before the physics
 * step Move sets the gravity switch and, for a clip with root motion, pushes body 0 toward the
 * clip's next frame; after it PostPhysicsMove carries the simulated frame back to the entity and
 * reports contacts to the touched surfaces. WriteMovement and ReadMovement share one bit layout
 * through the helpers at the top, so a change to either must be mirrored in the other.
 */
#include "game/entity/controllers/gcRigidBodyController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModel.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/physics/ePhysics.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"

#include <cmath>
#include <cstring>

GC_DEFINE_GAME_TYPE(gcRigidBodyControllerTemplate, 322)
GC_DEFINE_GAME_TYPE(gcRigidBodyController, 323)

namespace {

// Integer and fraction bits of the compact form; 11 fraction bits give positions a step of 1/2048.
// The widths are not stored in the stream, so writer and reader must agree on them.
constexpr int kPosInt = 14;
constexpr int kPosFrac = 11;
// Basis components travel in steps of 0.25.
constexpr int kAxisInt = 9;
constexpr int kAxisFrac = 2;
constexpr int kVelocityInt = 12;
constexpr int kVelocityFrac = 10;
constexpr int kCountBits = 8;

constexpr unsigned int kDrivenByRootMotion =
    gcEntityAnimationConfig::kFlagRootMotionOwnAxes | gcEntityAnimationConfig::kFlagRootRotation;

// The exact form: byte-aligned, three floats most significant byte first.
void WriteExact(cOutStream& out, const mVec3& v)
{
    // Shifting the word instead of copying memory fixes the byte order whatever the machine's own:
    // 1.0f is 0x3F800000 and goes out as 3F 80 00 00.
    unsigned char bytes[12];
    const float f[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        unsigned int word = 0;
        std::memcpy(&word, &f[i], sizeof(word));
        bytes[i * 4 + 0] = static_cast<unsigned char>(word >> 24);
        bytes[i * 4 + 1] = static_cast<unsigned char>(word >> 16);
        bytes[i * 4 + 2] = static_cast<unsigned char>(word >> 8);
        bytes[i * 4 + 3] = static_cast<unsigned char>(word);
    }
    out.WriteRaw(sizeof(bytes), bytes);
}

mVec3 ReadExact(cInStream& in)
{
    unsigned char bytes[12] = {};
    in.ReadRaw(sizeof(bytes), bytes);
    float f[3];
    for (int i = 0; i < 3; ++i) {
        // The bytes are widened to unsigned before the shift; a byte of 0x80 or more moved up 24
        // bits as a plain int would reach the sign bit.
        const unsigned int word = (static_cast<unsigned int>(bytes[i * 4]) << 24) |
                                  (static_cast<unsigned int>(bytes[i * 4 + 1]) << 16) |
                                  (static_cast<unsigned int>(bytes[i * 4 + 2]) << 8) | bytes[i * 4 + 3];
        std::memcpy(&f[i], &word, sizeof(word));
    }
    return mVec3(f[0], f[1], f[2]);
}

// The form is not marked in the stream: ReadVec has to be called with the same exact flag and
// widths, or the fields after it are taken from the wrong bits.
void WriteVec(cOutStream& out, const mVec3& v, bool exact, int intBits, int fracBits)
{
    if (exact) {
        WriteExact(out, v);
        return;
    }
    out.Write(v.x, intBits, fracBits, false);
    out.Write(v.y, intBits, fracBits, false);
    out.Write(v.z, intBits, fracBits, false);
}

mVec3 ReadVec(cInStream& in, bool exact, int intBits, int fracBits)
{
    if (exact) {
        return ReadExact(in);
    }
    float f[3] = {};
    for (float& c : f) {
        in.Read(c, intBits, fracBits, false);
    }
    return mVec3(f[0], f[1], f[2]);
}

bool IsFinite(const mVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void WriteFrame(cOutStream& out, const mOCS& frame, bool exact)
{
    WriteVec(out, frame.origin, exact, kPosInt, kPosFrac);
    for (int row = 0; row < 3; ++row) {
        WriteVec(out, frame[row], exact, kAxisInt, kAxisFrac);
    }
}

// The frame as read; false when a component is not a finite number (only the exact form can
// carry one), so that the caller leaves its own frame alone.
bool ReadFrame(cInStream& in, bool exact, mOCS* frame)
{
    frame->origin = ReadVec(in, exact, kPosInt, kPosFrac);
    bool finite = IsFinite(frame->origin);
    for (int row = 0; row < 3; ++row) {
        (*frame)[row] = ReadVec(in, exact, kAxisInt, kAxisFrac);
        // The row was already read above, so a bad component earlier on skips only this test and
        // the stream position stays right.
        finite = finite && IsFinite((*frame)[row]);
    }
    return finite;
}

// Holds one received body apart from the live one until its numbers are known to be usable; finite
// covers the frame and both velocities.
struct tBodyRecord
{
    mOCS frame;
    mVec3 linear;
    mVec3 angular;
    bool asleep;
    bool finite;
};

void ReadBody(cInStream& in, bool exact, tBodyRecord* r)
{
    r->finite = ReadFrame(in, exact, &r->frame);
    r->linear = ReadVec(in, exact, kVelocityInt, kVelocityFrac);
    r->angular = ReadVec(in, exact, kVelocityInt, kVelocityFrac);
    r->finite = r->finite && IsFinite(r->linear) && IsFinite(r->angular);
    r->asleep = in.ReadBit();
}

// Takes a received body state over: frame and velocities, sleep state, bounds and broadphase.
void ApplyBody(eSimulatedState* state, const tBodyRecord& r)
{
    eRigidBodyState* body = state->m_pBody;
    body->m_localToWorld = r.frame;
    body->m_linearVelocity = r.linear;
    body->m_angularVelocity = r.angular;
    if (r.asleep) {
        state->Sleep();
    } else {
        state->WakeUp();
    }
    // The box still describes the body's former place, so it is emptied once the new frame is set
    // and before Update runs.
    body->m_bounds.SetEmpty();
    body->Update();
    body->m_nFlags = static_cast<unsigned short>((body->m_nFlags & ~eRigidBodyState::kFlagPlacementPending) |
                                                 eRigidBodyState::kFlagPlaced);
}

} // namespace

// ---- Template ----

gcRigidBodyControllerTemplate::gcRigidBodyControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner)
{
    m_nTemplateFlags = kFlagQueriesTriggers;
}

bool gcRigidBodyControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityControllerTemplate>(this, pool, 1) && block.Finish();
}

void gcRigidBodyControllerTemplate::AssignCopy(const cBase* source)
{
    // The cast is unchecked: source must really be a controller template. This class adds no
    // fields, so the base copy is complete.
    CopyBase(*static_cast<const gcEntityControllerTemplate*>(source));
}

const cType* gcRigidBodyControllerTemplate::GetInstanceType() const
{
    return gcRigidBodyController::Type();
}

// ---- Controller ----

bool gcRigidBodyController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcEntityController>(this, pool, 1) && block.Finish();
}

void gcRigidBodyController::AssignCopy(const cBase* source)
{
    cNamed::AssignCopy(source);
}

eSimulatedController* gcRigidBodyController::GetSimulatedPhysics() const
{
    // The cast yields null while the model has no controller or one of another kind; Move,
    // WriteMovement and ReadMovement each test for that.
    return dcast<eSimulatedController*>(GetEntity()->GetModel().GetCurrentPhysicsController());
}

void gcRigidBodyController::OnActivated()
{
    // Installed before the base handler, so whatever that runs already finds the physics in place.
    SetPhysicsController(eRigidBodyController::Type());
    gcEntityController::OnActivated();
}

void gcRigidBodyController::OnDeactivated()
{
    gcEntityController::OnDeactivated();
    // A deactivated handler that activated the entity again has handed the body back to the physics.
    if (!GetEntity()->IsActive()) {
        SetPhysicsController(nullptr);
    }
}

void gcRigidBodyController::OnSelected()
{
    if (GetEntity()->IsActive()) {
        SetPhysicsController(eRigidBodyController::Type());
    }
    gcEntityController::OnSelected();
}

void gcRigidBodyController::OnDeselected()
{
    gcEntityController::OnDeselected();
    // Unconditional, unlike OnDeactivated: an entity that is still active loses this physics too
    // once the controller is no longer selected.
    SetPhysicsController(nullptr);
}

void gcRigidBodyController::Move(cTimeValue dt)
{
    HandleNextAnimation(dt);
    gcEntity* entity = GetEntity();
    if (entity->GetParent() != nullptr) {
        return;
    }
    eSimulatedController* physics = GetSimulatedPhysics();
    if (physics == nullptr) {
        return;
    }
    const unsigned int flags = m_pCurrentAnimation != nullptr ? m_pCurrentAnimation->m_nFlags : 0;
    // Written on each move that gets here, so gravity returns as soon as a clip without the flag
    // plays.
    physics->m_bGravityOff = (flags & gcEntityAnimationConfig::kFlagNoGravity) != 0;
    if ((flags & kDrivenByRootMotion) == 0) {
        return;
    }
    mOCS target;
    UpdateLocalToWorld(dt, &target, nullptr);
    // The frame pass never steps by 0; should a caller, the body gets no impulse rather than an
    // infinite one.
    const float seconds = static_cast<float>(dt) * cTimeValue::SECONDS_PER_TICK;
    if (!(seconds > 0.0f)) {
        return;
    }
    const mOCS& current = entity->GetLocalToWorld();
    // The speed that closes the whole gap in one frame: 0.1 units over 0.05 seconds asks for 2
    // units per second.
    const mVec3 desiredLinear((target.origin.x - current.origin.x) / seconds,
                              (target.origin.y - current.origin.y) / seconds,
                              (target.origin.z - current.origin.z) / seconds);
    // Expresses the target's rows in the current axes, which leaves the turn from one to the
    // other; equal frames give the identity. Dot products do the work of an inverse only while the
    // current axes are unit length and perpendicular.
    mBasis turn;
    for (int i = 0; i < 3; ++i) {
        const mVec3& row = target[i];
        turn[i].Set(row.Dot(current.right), row.Dot(current.forward), row.Dot(current.up));
    }
    mVec3 axis(0.0f, 0.0f, 0.0f);
    float angle = 0.0f;
    turn.GetAxisAngle(&axis, &angle);
    // Half the turn per frame, whatever the frame's length: the body eases into the clip's turn.
    const float half = 0.5f * angle;
    // A remaining turn of 0.2 asks for a rate of 0.1; no turn asks for zero, which brakes a spin
    // the body already has.
    const mVec3 desiredAngular(axis.x * half, axis.y * half, axis.z * half);

    mVec3 linear(0.0f, 0.0f, 0.0f);
    mVec3 angular(0.0f, 0.0f, 0.0f);
    physics->GetVelocity(0, &linear, &angular);
    // Passes the difference between wanted and present velocity, so a body already on course gets
    // nothing and one too fast is slowed: wanting 2 with 1.5 present gives 0.5. Only body 0 is
    // driven.
    physics->ApplyImpulse(
        0, mVec3(desiredLinear.x - linear.x, desiredLinear.y - linear.y, desiredLinear.z - linear.z),
        mVec3(desiredAngular.x - angular.x, desiredAngular.y - angular.y, desiredAngular.z - angular.z));
}

void gcRigidBodyController::PostPhysicsMove(cTimeValue dt)
{
    gcEntity* entity = GetEntity();
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (common != nullptr && (common->m_nFlags & gcEntityControllerCommonState::kFollowingPath) != 0) {
        HandleFollowPath(dt);
    }
    eDynamicModel& model = entity->GetModel();
    const ePhysicsController* physics = model.GetCurrentPhysicsController();
    mOCS frame = entity->GetLocalToWorld();
    if (physics != nullptr) {
        physics->PostUpdate(&frame, &model);
    }
    ApplyMovement(dt, &frame);

    // Looked up again after ApplyMovement, so a controller exchanged during that call is not
    // reached through the earlier pointer.
    const eSimulatedController* simulated = dcast<const eSimulatedController*>(model.GetCurrentPhysicsController());
    if (simulated == nullptr || !entity->IsLocallyControlled()) {
        return;
    }
    // The events may change the bodies and their contacts; they run over the list as the step left it.
    eSimulatedContact contacts[eSimulatedController::kMaxContacts];
    int count = simulated->m_nContactCount;
    if (count > eSimulatedController::kMaxContacts) {
        count = eSimulatedController::kMaxContacts;
    }
    for (int i = 0; i < count; ++i) {
        contacts[i] = simulated->m_contacts[i];
    }
    for (int i = 0; i < count; ++i) {
        const eSimulatedContact& contact = contacts[i];
        const gcSurface* surface = dcast<const gcSurface*>(contact.surface.Get());
        if (surface == nullptr) {
            continue;
        }
        mOCS at;
        at.SetDir(contact.normal);
        at.origin = contact.point;
        gcEventParams params;
        params.pObject[0] = entity;
        params.pObject[1] = contact.other;
        params.pTransform = &at;
        gcEventStackData data;
        data.fArg[0] = contact.speed;
        data.fArg[1] = contact.cosine;
        surface->OnTouchedRigidBody.Run(params, data);
    }
}

void gcRigidBodyController::WriteMovement(cOutStream& out, bool exact) const
{
    const eSimulatedController* physics = GetSimulatedPhysics();
    out.Write(physics != nullptr ? 1u : 0u, 1, false);
    if (physics == nullptr) {
        return;
    }
    WriteFrame(out, GetEntity()->GetLocalToWorld(), exact);
    const int count = physics->m_states.GetSize();
    out.Write(static_cast<unsigned int>(count) & 0xFFu, kCountBits, true);
    // The count travels modulo 256; only the bodies it announces follow.
    const int sent = count & 0xFF;
    // With 300 bodies the count goes out as 44 and the entries for bodies 0 to 43 follow, so the
    // reader's loop matches.
    for (int i = 0; i < sent; ++i) {
        const eSimulatedState* state = physics->GetLiveState(i);
        // A missing body still costs one bit, which keeps index i naming the same entry on the
        // reading side.
        out.Write(state != nullptr ? 1u : 0u, 1, false);
        if (state == nullptr) {
            continue;
        }
        const eRigidBodyState* body = state->m_pBody;
        WriteFrame(out, body->m_localToWorld, exact);
        WriteVec(out, body->m_linearVelocity, exact, kVelocityInt, kVelocityFrac);
        WriteVec(out, body->m_angularVelocity, exact, kVelocityInt, kVelocityFrac);
        out.Write(body->HasFlags(eRigidBodyState::kFlagAsleep) ? 1u : 0u, 1, false);
    }
}

void gcRigidBodyController::ReadMovement(cInStream& in, bool exact)
{
    // A lone 0 bit means the sender had no simulated physics, and nothing else follows.
    if (!in.ReadBit()) {
        return;
    }
    // The record is read through once before anything is taken, so that a truncated one (or the
    // check pass of a peer's state) changes nothing; the second pass applies.
    const int start = in.GetPosition();
    for (int pass = 0; pass < 2; ++pass) {
        const bool apply = pass == 1;
        if (apply) {
            // The first pass has by now consumed the record, so a scratch read leaves here with
            // the stream just past it.
            if (in.IsOverrun() || s_bScratchRead) {
                return;
            }
            in.SetPosition(start);
        }
        mOCS frame;
        const bool frameFinite = ReadFrame(in, exact, &frame);
        // A bad entity frame drops only the snap; each body record is judged by its own numbers.
        if (apply && frameFinite) {
            GetEntity()->SnapTo(frame, false);
        }
        eSimulatedController* physics = apply ? GetSimulatedPhysics() : nullptr;
        unsigned int count = 0;
        in.Read(count, kCountBits, true);
        for (unsigned int i = 0; i < count; ++i) {
            if (!in.ReadBit()) {
                continue;
            }
            tBodyRecord record;
            ReadBody(in, exact, &record);
            if (!apply || !record.finite || physics == nullptr) {
                continue;
            }
            // Records of bodies this machine does not have were read to keep the stream aligned.
            eSimulatedState* state = physics->GetLiveState(static_cast<int>(i));
            if (state != nullptr) {
                ApplyBody(state, record);
            }
        }
        // Runs once after the whole list rather than per body, so the world is updated with the
        // received states already in place.
        if (physics != nullptr) {
            if (ePhysics* world = ePhysics::Get()) {
                world->UpdateController(physics);
            }
        }
    }
}
