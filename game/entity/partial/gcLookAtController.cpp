/*
 * Turns a chosen target into values on one look-at entry of the entity's model. The entity, point
 * and own-node setters store a mode with a handle or node index, and Update resolves these on each
 * tick into a world point. Angles live in the entry itself, whose kTargetIsPoint flag tells which
 * kind of target it holds. GetLookAt gates activation, ticks, replication and angle setting:
 * without a valid entry they go no further. Replicate sends the choice, not the resolved point.
 */
#include "game/entity/partial/gcLookAtController.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eModelLookAtController.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/subgeom/gcSubGeomController.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcLookAtControllerTemplate, 269)
GC_DEFINE_GAME_TYPE(gcLookAtController, 270)

namespace {

// Two bits hold 0 to 3, exactly the four modes; a fifth mode needs a wider field on both the write
// and the read side.
constexpr int kModeBits = 2;
constexpr int kNodeBits = 8;
// Saved-game reads snap the look; network reads let it blend.
constexpr unsigned int kSaveModes = 0x2000 | 0x4000;

} // namespace

// ---- The template ----

bool gcLookAtControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcPartialEntityControllerTemplate>(this, pool, 1)) {
        return false;
    }
    block.Read(m_nLookAtIndex);
    return block.Finish();
}

void gcLookAtControllerTemplate::AssignCopy(const cBase* source)
{
    gcPartialEntityControllerTemplate::AssignCopy(source);
    // The base copy runs for whatever source is given; the index is taken only from a source of
    // this class.
    if (const auto* other = dcast<const gcLookAtControllerTemplate*>(source)) {
        m_nLookAtIndex = other->m_nLookAtIndex;
    }
}

const cType* gcLookAtControllerTemplate::GetInstanceType() const
{
    return gcLookAtController::Type();
}

// Walks from entity to entity template to model template, and a null or a model template of
// another class on the way gives false. The index is signed, so the default -1 is refused by the
// lower bound, and an empty place in the template list is refused too.
bool gcLookAtControllerTemplate::IsIndexValid(const gcEntity* entity) const
{
    const gcEntityTemplate* tmpl = entity != nullptr ? entity->GetEntityTemplate() : nullptr;
    const auto* model = tmpl != nullptr ? dcast<const eDynamicModelTemplate*>(tmpl->m_geomTemplate.Get()) : nullptr;
    const int index = m_nLookAtIndex;
    return model != nullptr && index >= 0 && index < model->m_lookAtTemplates.GetSize() &&
           model->m_lookAtTemplates[index] != nullptr;
}

// ---- The controller ----

bool gcLookAtController::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcPartialEntityController>(this, pool, 1) && block.Finish();
}

void gcLookAtController::AssignCopy(const cBase* source)
{
    gcPartialEntityController::AssignCopy(source);
    if (const auto* other = dcast<const gcLookAtController*>(source)) {
        m_pointTarget = other->m_pointTarget;
        m_entityTarget = other->m_entityTarget;
        m_nMode = other->m_nMode;
        m_nNodeIndex = other->m_nNodeIndex;
        m_lookAtGroup = other->m_lookAtGroup;
    }
}

eModelLookAtController* gcLookAtController::GetLookAt() const
{
    const auto* tmpl = dcast<const gcLookAtControllerTemplate*>(m_pTemplate);
    gcEntity* entity = GetEntity();
    if (tmpl == nullptr || !tmpl->IsIndexValid(entity)) {
        return nullptr;
    }
    // A model not yet reset for its template has fewer entries than the template names.
    cArray<eModelLookAtController>& entries = entity->GetModel().m_lookAtControllers;
    // IsIndexValid has checked the index against the template's list; this checks it against the
    // live model's list. With template index 2 and only two live entries the result is null. The
    // pointer goes into the model's array, so fetch it again for each use and do not store it.
    return tmpl->m_nLookAtIndex < entries.GetSize() ? &entries[tmpl->m_nLookAtIndex] : nullptr;
}

void gcLookAtController::MarkModelForUpdate() const
{
    if (gcEntity* entity = GetEntity()) {
        entity->GetModel().SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynMoved, 0);
    }
}

// Besides writing the entry, this switches the controller to angle mode, so Update stops following
// any earlier handle. Clearing kTargetIsPoint belongs with the new values: with the flag left set,
// the angles would be taken for a world position.
void gcLookAtController::LookAtAngles(eModelLookAtController* entry, float heading, float pitch)
{
    m_nMode = kModeAngles;
    m_pointTarget = cHandleT<ePoint>();
    m_entityTarget = cHandleT<gcEntity>();
    entry->m_target.x = heading;
    entry->m_target.y = pitch;
    entry->m_target.z = 0.0f;
    entry->m_nFlags = static_cast<unsigned short>(entry->m_nFlags & ~eModelLookAtController::kTargetIsPoint);
}

// Leaves m_nMode and the handles alone, so the controller keeps following its target and refreshes
// the point on the next tick.
void gcLookAtController::LookAtPoint(eModelLookAtController* entry, const mVec3& point)
{
    entry->m_target = point;
    entry->m_nFlags = static_cast<unsigned short>(entry->m_nFlags | eModelLookAtController::kTargetIsPoint);
}

void gcLookAtController::OnActivated()
{
    if (eModelLookAtController* entry = GetLookAt()) {
        entry->m_nFlags = static_cast<unsigned short>(entry->m_nFlags | eModelLookAtController::kOn |
                                                      eModelLookAtController::kActive);
        // Reached only when an entry was changed; the mark tells the model it has moved.
        MarkModelForUpdate();
    }
}

void gcLookAtController::OnDeactivated()
{
    if (eModelLookAtController* entry = GetLookAt()) {
        // The model blends the entry out and then clears its active bit itself.
        entry->m_nFlags = static_cast<unsigned short>(entry->m_nFlags & ~eModelLookAtController::kOn);
        MarkModelForUpdate();
    }
}

void gcLookAtController::Update(cTimeValue dt)
{
    gcPartialEntityController::Update(dt);
    eModelLookAtController* entry = GetLookAt();
    if (entry == nullptr) {
        return;
    }
    mOCS frame;
    switch (m_nMode) {
    case kModeEntityNode:
        if (const gcEntity* target = m_entityTarget.Get()) {
            // The node's world frame is looked up afresh each tick, so the aim follows both the
            // target's movement and its animation.
            target->GetModel().GetSubObjectToWorld(m_nNodeIndex, &frame);
            LookAtPoint(entry, frame.origin);
        } else {
            // This also sets the mode to kModeAngles, so the fallback lasts: later ticks take the
            // default case until a setter or a replicated read chooses a new target.
            LookAtAngles(entry, 0.0f, 0.0f);
        }
        break;
    case kModePoint:
        if (const ePoint* point = m_pointTarget.Get()) {
            LookAtPoint(entry, point->GetFrame().origin);
        } else {
            LookAtAngles(entry, 0.0f, 0.0f);
        }
        break;
    case kModeOwnNode: {
        // GetEntity needs no null test here, because GetLookAt returns an entry only when the
        // entity exists.
        GetEntity()->GetModel().GetSubObjectToWorld(m_nNodeIndex, &frame);
        mVec3 point;
        // The point lies far out along the node's forward row: origin (10, 0, 0) with forward (0,
        // 0, 1) gives (10, 0, 1000000). At that distance the aim is in effect a direction, hardly
        // affected by where the turning part sits.
        point.AddScaled(frame.origin, frame.forward, kOwnNodeReach);
        // Taking w from the origin keeps the scaled forward row out of it.
        point.w = frame.origin.w;
        LookAtPoint(entry, point);
        break;
    }
    // In angle mode the entry already holds heading and pitch, so there is nothing to refresh.
    default:
        break;
    }
}

void gcLookAtController::Replicate(gcReplicationVisitor* visitor)
{
    // The base record goes ahead of every early return, so it is handled even when the look-at
    // index is not valid.
    gcPartialEntityController::Replicate(visitor);
    if (visitor == nullptr) {
        return;
    }
    eModelLookAtController* entry = GetLookAt();
    if (entry == nullptr) {
        return;
    }
    const bool full = visitor->m_bForce;
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        cOutStream* out = visitor->BeginWrite(&m_lookAtGroup, 1);
        if (out == nullptr) {
            return;
        }
        // A forced write includes the target even while the controller is inactive; otherwise an
        // inactive one sends a single zero bit.
        const bool present = full || IsActive();
        out->Write(present ? 1u : 0u, 1, false);
        if (present) {
            // Two bits carry the mode; a wider value would make the receiver read fields never sent.
            const unsigned int mode = std::min<unsigned int>(m_nMode, kModeOwnNode);
            out->Write(mode, kModeBits, true);
            // The switch uses the clamped mode, not m_nMode, so the fields sent agree with the
            // bits just written: a stored 5 goes out as 3 followed by a node index.
            switch (mode) {
            case kModeEntityNode:
                out->WriteSignedOrNone(m_nNodeIndex, kNodeBits, true);
                m_entityTarget.Write(*out);
                break;
            case kModePoint:
                m_pointTarget.Write(*out);
                break;
            case kModeOwnNode:
                out->WriteSignedOrNone(m_nNodeIndex, kNodeBits, true);
                break;
            default:
                // Bit widths, argument order and field order here must match the default case of
                // the read below, or all that follows in the stream shifts.
                out->Write(entry->m_target.x, 9, 2, true);
                out->Write(entry->m_target.y, 8, 2, true);
                break;
            }
        }
        visitor->EndWrite();
        return;
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) == 0) {
        return;
    }
    cInStream* in = visitor->BeginRead(&m_lookAtGroup);
    if (in == nullptr) {
        return;
    }
    unsigned int present = 0;
    in->Read(present, 1, false);
    unsigned int mode = 0;
    // Locals take the whole record first, so a dry run consumes the same bits as a real read and
    // changes nothing.
    int node = -1;
    cHandleT<gcEntity> target;
    cHandleT<ePoint> point;
    float heading = 0.0f;
    float pitch = 0.0f;
    if (present != 0) {
        in->Read(mode, kModeBits, true);
        switch (mode) {
        case kModeEntityNode:
            in->Read(node, kNodeBits, true);
            target.Read(*in);
            break;
        case kModePoint:
            point.Read(*in);
            break;
        case kModeOwnNode:
            in->Read(node, kNodeBits, true);
            break;
        default:
            in->Read(heading, 9, 2, true);
            in->Read(pitch, 8, 2, true);
            break;
        }
    }
    visitor->EndRead();
    // An absent record leaves the present target as it was; it does not clear it.
    if (present == 0 || visitor->m_bDryRun) {
        return;
    }
    // Two bits cannot exceed 3, so the stored mode is one of the four.
    m_nMode = static_cast<unsigned short>(mode);
    switch (mode) {
    case kModeEntityNode:
        // A node the target's model does not have is its own frame.
        m_nNodeIndex = gcSubGeomTarget::CheckedNode(target.Get(), node);
        // The point handle may keep an old value here, which does no harm because Update reads
        // only the handle its mode selects.
        m_entityTarget = target;
        break;
    case kModePoint:
        m_pointTarget = point;
        break;
    case kModeOwnNode:
        m_nNodeIndex = gcSubGeomTarget::CheckedNode(GetEntity(), node);
        break;
    default:
        // The angles are written to the entry at once, since Update feeds nothing in this mode.
        LookAtAngles(entry, heading, pitch);
        if ((visitor->m_nMode & kSaveModes) != 0) {
            entry->m_fHeading = heading;
            entry->m_fPitch = pitch;
        }
        break;
    }
}

void gcLookAtController::SetEntityTarget(gcEntity* target, const cName& node)
{
    m_nMode = kModeEntityNode;
    m_entityTarget = cHandleT<gcEntity>(target);
    // A null target stores node -1, and the next Update then finds no entity and falls back to
    // heading and pitch 0.
    m_nNodeIndex = static_cast<short>(target != nullptr ? target->GetModel().GetSubObjectIndex(node, 0) : -1);
    m_pointTarget = cHandleT<ePoint>();
}

void gcLookAtController::SetPointTarget(cHandleT<ePoint> point)
{
    m_nMode = kModePoint;
    // m_nNodeIndex keeps its old value, which point mode does not read.
    m_pointTarget = point;
    m_entityTarget = cHandleT<gcEntity>();
}

void gcLookAtController::SetOwnNodeTarget(const cName& node)
{
    m_nMode = kModeOwnNode;
    m_pointTarget = cHandleT<ePoint>();
    m_entityTarget = cHandleT<gcEntity>();
    gcEntity* entity = GetEntity();
    m_nNodeIndex = static_cast<short>(entity != nullptr ? entity->GetModel().GetSubObjectIndex(node, 0) : -1);
}

void gcLookAtController::SetAngle(int variable, float degrees)
{
    eModelLookAtController* entry = GetLookAt();
    // The angles have no field in the controller, so without an entry the call is dropped, unlike
    // the other setters, which store their choice regardless.
    if (entry == nullptr || (variable != 0 && variable != 1)) {
        return;
    }
    // A point target's words are no angles: the other angle starts from straight ahead.
    const bool wasPoint = (entry->m_nFlags & eModelLookAtController::kTargetIsPoint) != 0;
    // With the entry at angles (30, 10), setting variable 1 to -5 gives (30, -5). If it held the
    // point (120, 4, 60), setting variable 0 to 45 gives (45, 0).
    float heading = wasPoint ? 0.0f : entry->m_target.x;
    float pitch = wasPoint ? 0.0f : entry->m_target.y;
    (variable == 0 ? heading : pitch) = degrees;
    LookAtAngles(entry, heading, pitch);
}
