// The controller's replication record, its movement record and the animation choice code.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/model/eDynamicModel.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "math/mOCS.h"

namespace {

// Field widths shared by writer and reader: 32 sets, 64 entries per set, serials 0 to 7 and times
// below 65536 ticks. Changing one changes the format for both sides.
constexpr int kSetBits = 5;
constexpr int kEntryBits = 6;
constexpr int kSerialBits = 3;
constexpr int kTimeBits = 16;

} // namespace

// While set, ReadMovement consumes its data but leaves the entity alone.
bool gcEntityController::s_bScratchRead = false;

// Names an animation by the first form that fits: a bit and the handle of a custom animation, a
// bit with set and entry index, or a bit for the current attack's own animation. If none fits,
// three zero bits go out and the peer reads no choice. ReadAnimation must take the same steps.
void gcEntityController::WriteAnimation(cOutStream& out, const gcEntityAnimationConfig* choice, const cBaseArray& sets,
                                        const gcEntityAttackState* attack)
{
    const cBase* owner = choice != nullptr ? choice->GetOwner() : nullptr;
    const bool custom = owner != nullptr && owner->IsExactlyA(gcEntityCustomAnimation::Type());
    out.Write(custom ? 1u : 0u, 1, false);
    if (custom) {
        cHandle(static_cast<const cObject*>(owner)).Write(out);
        return;
    }
    int found = -1;
    int entry = -1;
    // The first match wins. An element that is not a configuration set is skipped but still
    // counts, so the index sent is the position in the template's array.
    for (int i = 0; choice != nullptr && found < 0 && i < sets.GetSize(); ++i) {
        const auto* set = dcast<const gcEntityAnimationConfigSet*>(sets.GetData()[i]);
        for (int j = 0; set != nullptr && j < set->GetSize(); ++j) {
            if (set->Get(j) == choice) {
                found = i;
                entry = j;
                break;
            }
        }
    }
    // Indices past what the form holds would name another animation on the peer (set 32 reads as set 0):
    // they go as not found.
    if (found >= 1 << kSetBits || entry >= 1 << kEntryBits) {
        found = -1;
    }
    out.Write(found >= 0 ? 1u : 0u, 1, false);
    if (found >= 0) {
        out.Write(static_cast<unsigned int>(found), kSetBits, true);
        out.Write(static_cast<unsigned int>(entry), kEntryBits, true);
        return;
    }
    // The attack's animation is recognised by address and sent as a single bit. The peer finds it
    // through its own current attack, which is why the attack state comes earlier in the record.
    const bool attacking = choice != nullptr && attack != nullptr && attack->m_pCurrentAttack != nullptr &&
                           &attack->m_pCurrentAttack->m_animation == choice;
    out.Write(attacking ? 1u : 0u, 1, false);
}

// Reverses WriteAnimation. A choice that cannot be resolved gives null, yet its bits are consumed,
// so what follows in the stream is still read from the right place.
const gcEntityAnimationConfig* gcEntityController::ReadAnimation(cInStream& in, const cBaseArray& sets,
                                                                 const gcEntityAttackState* attack)
{
    if (in.ReadBit()) {
        // A key naming anything but a custom animation names no choice.
        cHandleT<gcEntityCustomAnimation> custom;
        custom.Read(in);
        const gcEntityCustomAnimation* object = custom.Get();
        return object != nullptr ? object->GetAnimation() : nullptr;
    }
    if (in.ReadBit()) {
        unsigned int set = 0;
        unsigned int entry = 0;
        in.Read(set, kSetBits, true);
        in.Read(entry, kEntryBits, true);
        // Checked only after both indices are read; returning between them would leave the stream
        // six bits short.
        if (set >= static_cast<unsigned int>(sets.GetSize())) {
            return nullptr;
        }
        const auto* configs = dcast<const gcEntityAnimationConfigSet*>(sets.GetData()[set]);
        return configs != nullptr ? configs->Get(static_cast<int>(entry)) : nullptr;
    }
    // The bit is tested first so that it is consumed even without an attack. The pointer returned
    // leads into the attack itself, not the state passed in, so it outlives a temporary state.
    if (in.ReadBit() && attack != nullptr && attack->m_pCurrentAttack != nullptr) {
        return &attack->m_pCurrentAttack->m_animation;
    }
    return nullptr;
}

namespace {

// The record after its presence bit, read into locals first so that a dry run (the check that a peer's
// message reads whole) applies nothing.
struct tControllerRecord
{
    bool hasAttack = false;
    gcEntityAttackState attack;
    bool hasChoice = false;
    // Three bits, compared with the controller's stored serial to tell a restart of the same clip
    // from its continuation.
    unsigned int serial = 0;
    unsigned int time = 0;
    const gcEntityAnimationConfig* choice = nullptr;
    bool hasNext = false;
    unsigned int nextStart = 0;
    const gcEntityAnimationConfig* next = nullptr;
    float timeScale = 0.0f;
    float smoothing[3] = {};
    // Set for an axis whose smoothing equals the sender's template; no value follows, and the
    // receiver leaves its own alone.
    bool keep[3] = {};
};

// The whole record of a primary controller, or any controller in a forced write.
void WriteWholeRecord(const gcEntityController& c, cOutStream& out, bool forced, const cBaseArray& sets,
                      const cBaseArray& attackSets)
{
    // The order of fields here is the format: ReadStateInfos and ReadWholeRecord take them in the
    // same order, under the same conditions.
    gcEntity* entity = c.GetEntity();
    const gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    if (forced) {
        c.m_stateInfos[0].Write(out);
        c.m_stateInfos[1].Write(out);
    }
    out.Write(c.m_pAttackState != nullptr ? 1u : 0u, 1, false);
    if (c.m_pAttackState != nullptr) {
        c.m_pAttackState->Write(out, attackSets, forced);
    }
    out.Write(c.m_pCurrentAnimation != nullptr ? 1u : 0u, 1, false);
    if (c.m_pCurrentAnimation != nullptr) {
        // Only the low three bits travel, so serial 9 arrives as 1.
        out.Write(c.m_nAnimationSerial & 0x7u, kSerialBits, true);
        const eModelAnimationState* state = entity->GetModel().GetAnimationState();
        // Without an animation state the time goes out as 0. Only the low 16 bits are sent: 70000
        // ticks arrive as 4464.
        const unsigned int time = state != nullptr ? static_cast<unsigned int>(state->GetTime()) : 0u;
        // The clip's position moves every frame: it must not make the block look changed.
        out.WriteOutsideCRC([&]() { out.Write(time & 0xFFFFu, kTimeBits, true); });
        gcEntityController::WriteAnimation(out, c.m_pCurrentAnimation, sets, c.m_pAttackState);
    }
    // The queued animation belongs to the forced record alone. In an ordinary update the receiver
    // queues a changed current choice by itself.
    if (forced) {
        out.Write(c.m_pNextAnimation != nullptr ? 1u : 0u, 1, false);
        if (c.m_pNextAnimation != nullptr) {
            out.Write(static_cast<unsigned int>(static_cast<int>(c.m_nextStartTime)) & 0xFFFFu, kTimeBits, true);
            gcEntityController::WriteAnimation(out, c.m_pNextAnimation, sets, c.m_pAttackState);
        }
    }
    out.Write(common != nullptr ? common->m_fTimeScale : 1.0f, 3, 8, true);
    for (int axis = 0; axis < 3; ++axis) {
        const float value = common != nullptr ? common->m_orientationSmoothing[axis] : 0.0f;
        const float base = c.m_pTemplate != nullptr ? c.m_pTemplate->m_orientationSmoothing[axis] : 0.0f;
        const bool same = value == base;
        out.Write(same ? 1u : 0u, 1, false);
        if (!same) {
            out.Write(value, 2, 8, true);
        }
    }
}

// A forced record's machine states; taken at once unless the read is a dry run.
void ReadStateInfos(gcStateInfo (&infos)[2], cInStream& in, bool apply)
{
    for (gcStateInfo& info : infos) {
        // The read goes into a scratch copy, which starts with this side's machine and present
        // values. A dry run can then throw it away, and the machine pointer is never replaced.
        gcStateInfo scratch;
        scratch.pMachine = info.pMachine;
        scratch.hCurrentState = info.hCurrentState;
        scratch.hPendingState = info.hPendingState;
        scratch.timer = info.timer;
        scratch.pendingTimer = info.pendingTimer;
        scratch.Read(in);
        if (apply) {
            info.hCurrentState = scratch.hCurrentState;
            info.hPendingState = scratch.hPendingState;
            info.timer = scratch.timer;
            info.pendingTimer = scratch.pendingTimer;
            info.nFlags &= static_cast<unsigned char>(~gcStateInfo::kFlagUpdateUnhandled);
        }
    }
}

// The rest of the whole record into r.
void ReadWholeRecord(const gcEntityController& c, cInStream& in, bool forced, const cBaseArray& sets,
                     const cBaseArray& attackSets, tControllerRecord& r)
{
    // A controller without an attack state reads the part whole and drops it.
    r.hasAttack = in.ReadBit();
    // Starts from the controller's present state, so that an attack animation still resolves when
    // the record carries no attack part.
    if (c.m_pAttackState != nullptr) {
        r.attack = *c.m_pAttackState;
    }
    if (r.hasAttack) {
        r.attack.Read(in, attackSets, forced);
    }
    // The state just read, not the controller's old one, so an attack animation resolves against
    // the attack that came with it. Null if the controller holds no attack state.
    const gcEntityAttackState* attack = c.m_pAttackState != nullptr ? &r.attack : nullptr;
    r.hasChoice = in.ReadBit();
    if (r.hasChoice) {
        in.Read(r.serial, kSerialBits, true);
        in.Read(r.time, kTimeBits, true);
        r.choice = gcEntityController::ReadAnimation(in, sets, attack);
    }
    if (forced) {
        r.hasNext = in.ReadBit();
        if (r.hasNext) {
            in.Read(r.nextStart, kTimeBits, true);
            r.next = gcEntityController::ReadAnimation(in, sets, attack);
        }
    }
    in.Read(r.timeScale, 3, 8, true);
    for (int axis = 0; axis < 3; ++axis) {
        r.keep[axis] = in.ReadBit();
        // The value is in the stream only when the axis is not kept; reading it regardless would
        // shift what follows.
        if (!r.keep[axis]) {
            in.Read(r.smoothing[axis], 2, 8, true);
        }
    }
}

// The read animation choice: a forced primary restarts it on the model; an update queues a changed
// choice as the next one; a record without one stops the current.
void ApplyAnimationChoice(gcEntityController& c, const tControllerRecord& r, bool primary, bool forced)
{
    eDynamicModel& model = c.GetEntity()->GetModel();
    // No current animation on the sender. The model is reset only for the primary controller, as
    // another one must not stop the clip the primary is playing.
    if (!r.hasChoice) {
        c.m_pCurrentAnimation = nullptr;
        if (primary) {
            model.ResetAnimationState();
        }
        return;
    }
    const cTimeValue start = static_cast<int>(r.time);
    // A forced record is taken over directly: the clip restarts at the sent time instead of
    // waiting in the queue. An unresolved choice leaves the model reset and no current animation.
    if (primary && forced) {
        model.ResetAnimationState();
        if (r.choice != nullptr) {
            model.PlayAnimation(r.choice->m_animation, start, 1, -1);
        }
        c.m_pCurrentAnimation = r.choice;
    } else if (primary) {
        // The peer plays something this side cannot resolve, so the old clip is stopped rather
        // than left running.
        if (c.m_pCurrentAnimation != nullptr && r.choice == nullptr) {
            model.ResetAnimationState();
            c.m_pCurrentAnimation = nullptr;
        }
        // A new serial with the same choice means the clip was started again, for example 7
        // followed by 0. A serial that moved on by exactly 8 looks unchanged.
        if (r.choice != nullptr && (r.serial != c.m_nAnimationSerial || r.choice != c.m_pCurrentAnimation)) {
            if (c.m_pAttackState != nullptr) {
                c.m_pAttackState->Clear();
            }
            // Until the queued choice becomes current, further updates still find it different
            // from the current one. This test keeps them from moving the start time of what is
            // already queued.
            if (r.choice != c.m_pNextAnimation) {
                c.m_pNextAnimation = r.choice;
                c.m_nextStartTime = start;
                c.m_animationEndTime = -600;
            }
        }
    }
    // Stored for controllers that are not primary as well, and for a choice that did not resolve,
    // so the next record is compared with the last one received.
    c.m_nAnimationSerial = static_cast<unsigned char>(r.serial);
}

} // namespace

// Writes or reads the controller's record, depending on the visitor's mode. Reading has two
// stages: the record is decoded into locals, then applied unless it is a dry run. The sender's
// force setting is not part of the record, so both sides must run with the same one or the fields
// no longer line up.
void gcEntityController::Replicate(gcReplicationVisitor* visitor)
{
    gcEntity* entity = GetEntity();
    if (visitor == nullptr || entity == nullptr) {
        return;
    }
    const bool forced = visitor->m_bForce;
    const bool primary = entity->GetPrimaryController() == this;
    static const cBaseArray kNoSets(nullptr);
    const cBaseArray& sets = m_pTemplate != nullptr ? m_pTemplate->m_animationSets : kNoSets;
    const cBaseArray& attackSets = m_pTemplate != nullptr ? m_pTemplate->m_attackSets : kNoSets;

    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_group, 1);
        if (out == nullptr) {
            return;
        }
        const bool whole = forced || primary;
        // A controller that is neither primary nor forced sends only this zero bit, and the reader
        // then leaves its state alone.
        out->Write(whole ? 1u : 0u, 1, false);
        if (whole) {
            WriteWholeRecord(*this, *out, forced, sets, attackSets);
        }
        visitor->EndWrite();
        return;
    }

    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    cInStream* in = visitor->BeginRead(&m_group);
    if (in == nullptr) {
        return;
    }
    const bool apply = !visitor->m_bDryRun;
    if (!in->ReadBit()) {
        visitor->EndRead();
        return;
    }
    if (forced) {
        ReadStateInfos(m_stateInfos, *in, apply);
    }
    tControllerRecord r;
    ReadWholeRecord(*this, *in, forced, sets, attackSets, r);
    // The read is closed before anything is applied; from here on only the locals are used.
    visitor->EndRead();
    if (!apply) {
        return;
    }

    // Must come before ApplyAnimationChoice, which clears the attack state when an update brings a
    // new choice. The other way round, the clear would be overwritten.
    if (r.hasAttack && m_pAttackState != nullptr) {
        *m_pAttackState = r.attack;
    }
    ApplyAnimationChoice(*this, r, primary, forced);
    // A forced record also decides the queue: without a next animation it is emptied. After an
    // ordinary update, whatever ApplyAnimationChoice queued stays.
    if (forced) {
        m_pNextAnimation = r.hasNext ? r.next : nullptr;
        m_nextStartTime = r.hasNext ? cTimeValue(static_cast<int>(r.nextStart)) : cTimeValue(0);
    }
    gcEntityControllerCommonState* common = entity->GetCommonControllerState();
    // These values are shared by the entity's controllers, so they hold beyond this one. Axes
    // marked as kept are not written.
    if (common != nullptr) {
        common->m_fTimeScale = r.timeScale;
        for (int axis = 0; axis < 3; ++axis) {
            if (!r.keep[axis]) {
                common->m_orientationSmoothing[axis] = r.smoothing[axis];
            }
        }
    }
}

// Sends position, then heading, pitch and roll, then velocity. The order, widths and sign
// arguments must equal those in ReadMovement, as nothing in the stream describes them.
void gcEntityController::WriteMovement(cOutStream& out, bool) const
{
    gcEntity* entity = GetEntity();
    if (entity == nullptr) {
        return;
    }
    const mOCS& frame = entity->GetLocalToWorld();
    out.Write(frame.origin.x, 14, 11, false);
    out.Write(frame.origin.y, 14, 11, false);
    out.Write(frame.origin.z, 14, 11, false);
    float hpr[3] = {};
    frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
    for (float angle : hpr) {
        out.Write(angle, 9, 2, true);
    }
    mVec3 velocity(0.0f, 0.0f, 0.0f);
    entity->GetVelocity(&velocity);
    out.Write(velocity.x, 12, 10, true);
    out.Write(velocity.y, 12, 10, true);
    out.Write(velocity.z, 12, 10, true);
}

// Reads the nine values before deciding whether to use them, so the stream ends up in the same
// place whether the movement is applied or dropped.
void gcEntityController::ReadMovement(cInStream& in, bool)
{
    float position[3] = {};
    float hpr[3] = {};
    float velocity[3] = {};
    for (float& v : position) {
        in.Read(v, 14, 11, false);
    }
    for (float& v : hpr) {
        in.Read(v, 9, 2, true);
    }
    for (float& v : velocity) {
        in.Read(v, 12, 10, true);
    }
    gcEntity* entity = GetEntity();
    // The overrun test comes after the last read, so a message cut short anywhere moves nothing.
    if (entity == nullptr || s_bScratchRead || in.IsOverrun()) {
        return;
    }
    if (gcEntityControllerCommonState* common = entity->GetCommonControllerState()) {
        common->m_velocity = mVec3(velocity[0], velocity[1], velocity[2]);
    }
    mOCS frame;
    frame.SetHPR(hpr[0], hpr[1], hpr[2]);
    frame.origin = mVec3(position[0], position[1], position[2]);
    // The entity is put at the received frame in one step, without blending from where it stood.
    entity->SnapTo(frame, false);
}
