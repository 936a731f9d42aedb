/*
 * Builds an aim vector from a node of the source entity toward a chosen target and reduces it to
 * one angle in degrees. Evaluate finds the node's world frame, gets the vector from GetAim, then
 * displaces it, normalizes it, swaps in a lob direction, moves it into the node's frame and takes
 * the heading or pitch. Each step relies on the one before, so the order matters. Roll leaves
 * early with the node's frame alone. The gravity results do not use the vector, yet still give 0.0
 * when GetAim fails.
 */
#include "game/script/values/gcValEntityDirection.h"

#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/world/navigation/ePoint.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpressionFrame.h"
#include "math/mMath.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcValEntityDirection, 240)

namespace {

float PitchOf(const mVec3& v)
{
    // Only z is used, so v must have unit length: z = 0.5 gives 30 degrees. The clamp keeps a
    // rounding error just above 1 out of the arcsine's undefined range.
    return mRAD_TO_DEG * mAsin(mClamp(v.z, -1.0f, 1.0f));
}

mVec3 InFrame(const mVec3& v, const mOCS& frame)
{
    // Rotates only; the frame's origin plays no part. With unit axes at right angles, a vector
    // equal to frame.forward becomes (0, 1, 0).
    return mVec3(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
}

void NodeFrame(const gcEntity* entity, const cName& node, mOCS* frame)
{
    const eDynamicModel& model = entity->GetModel();
    model.GetSubObjectToWorld(model.GetSubObjectIndex(node, 0), frame);
}

} // namespace

gcValEntityDirection::gcValEntityDirection(cBase* owner)
    : gcEntityValue(owner), target(this), targetIndex(this), speed(this), gravityScale(this), point(this), offset(this),
      offsetAngle(this), camera(this), sourceIndex(this)
{
}

gcValEntityDirection& gcValEntityDirection::operator=(const gcValEntityDirection& source)
{
    if (this != &source) {
        gcEntityValue::operator=(source);
        nResult = source.nResult;
        target = source.target;
        sourceNode = source.sourceNode;
        targetNode = source.targetNode;
        targetIndex = source.targetIndex;
        nLead = source.nLead;
        speed = source.speed;
        gravityScale = source.gravityScale;
        nTarget = source.nTarget;
        point = source.point;
        bLocalFrame = source.bLocalFrame;
        offset = source.offset;
        bHighArc = source.bHighArc;
        bLobAdjust = source.bLobAdjust;
        nOffset = source.nOffset;
        offsetAngle = source.offsetAngle;
        camera = source.camera;
        sourceIndex = source.sourceIndex;
    }
    return *this;
}

bool gcValEntityDirection::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    // ReadEntity does not fit here: it accepts one exact version and expects the entity selector
    // first, while this record stores nResult before it.
    if (!block.CheckVersion<gcValue>(this, pool, kOldestVersion, kVersion)) {
        return false;
    }
    block.Read(nResult);
    entity.Read(block);
    target.Read(block);
    sourceNode.Read(block);
    targetNode.Read(block);
    targetIndex.Read(block);
    block.Read(nLead);
    speed.Read(block);
    gravityScale.Read(block);
    block.Read(nTarget);
    point.Read(file, pool);
    block.Read(bLocalFrame);
    offset.Read(block);
    block.Read(bHighArc);
    block.Read(bLobAdjust);
    block.Read(nOffset);
    offsetAngle.Read(block);
    // Older records end before these fields, so camera and sourceIndex keep what they held.
    if (block.GetVersion() >= kCameraVersion) {
        camera.Read(block);
    }
    if (block.GetVersion() >= kVersion) {
        sourceIndex.Read(block);
    }
    return block.Finish();
}

void gcValEntityDirection::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityDirection::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&target, flags, this, visit, context, mode);
    gcVisitChild(&point, flags, this, visit, context, mode);
    gcVisitChild(&camera, flags, this, visit, context, mode);
    for (const gcDesiredValue* value : {&targetIndex, &speed, &gravityScale, &offset, &offsetAngle, &sourceIndex}) {
        value->VisitReferences(flags, this, visit, context, mode);
    }
}

void gcValEntityDirection::GetNodeName(const cName& base, const gcDesiredValue& index, cName* out) const
{
    MakeNodeName(base, index, out);
}

bool gcValEntityDirection::GetAim(const gcEntity* source, const mOCS& node, float s, mVec3* v) const
{
    const mVec3& from = node.origin;
    switch (nTarget) {
    case kForward:
        *v = node.forward;
        return true;
    case kEntityNode: {
        const gcEntity* other = target.Get(true);
        if (other == nullptr) {
            return false;
        }
        cName to;
        GetNodeName(targetNode, targetIndex, &to);
        if (nLead != 0) {
            cName own;
            // The leading call takes the source node by name, not by frame, so the name is built
            // again and its index evaluated a second time.
            GetNodeName(sourceNode, sourceIndex, &own);
            source->GetLeadingVecToEntity(own, other, to, s, v);
        } else {
            mOCS frame;
            NodeFrame(other, to, &frame);
            v->Sub(frame.origin, from);
        }
        return true;
    }
    case kPoint: {
        const ePoint* p = point.Get(true);
        if (p == nullptr) {
            return false;
        }
        v->Sub(p->GetFrame().origin, from);
        return true;
    }
    case kEventTransform: {
        const gcEventParams* params = gcEvent::GetCurParams();
        // Without a transform from the running event there is nothing to aim at, and Evaluate
        // gives 0.0.
        if (params == nullptr || params->pTransform == nullptr) {
            return false;
        }
        v->Sub(params->pTransform->origin, from);
        return true;
    }
    case kCamera: {
        const gcCamera* c = camera.Get(true);
        if (c == nullptr) {
            return false;
        }
        v->Sub(c->m_eyePosition, from);
        return true;
    }
    default:
        // An unknown target counts as found and leaves v as the caller set it, which is the zero
        // vector in Evaluate.
        return true;
    }
}

float gcValEntityDirection::Evaluate() const
{
    const gcEntity* source = entity.Get(true);
    if (source == nullptr) {
        return 0.0f;
    }
    cName own;
    GetNodeName(sourceNode, sourceIndex, &own);
    mOCS node;
    NodeFrame(source, own, &node);
    float hpr[3] = {0.0f, 0.0f, 0.0f};
    if (nResult == kRoll) {
        node.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
        return hpr[2];
    }
    mVec3 v(0.0f, 0.0f, 0.0f);
    // Evaluated once and used twice: for leading the target in GetAim and for the lob angle below.
    const float s = gcExpressionFrame::Evaluate(speed.Get());
    if (!GetAim(source, node, s, &v)) {
        return 0.0f;
    }
    if (nOffset == kHeight) {
        // Applied along world z before normalizing, so the amount is a distance: (0, 10, 0) raised
        // by 10 becomes (0, 10, 10), a pitch of 45 degrees.
        v.z += gcExpressionFrame::Evaluate(offset.Get());
    } else if (nOffset == kRadius) {
        // This offset needs the target entity even when nTarget names something else or offset
        // supplies the radius.
        const gcEntity* other = target.Get(true);
        if (other == nullptr) {
            return 0.0f;
        }
        const float r = offset.Get() != nullptr ? offset.Get()->Evaluate() : other->GetModel().GetRadius();
        // A zero or negative radius leaves the aim where it was.
        if (r > 0.0f) {
            const float a = mDEG_TO_RAD * gcExpressionFrame::Evaluate(offsetAngle.Get());
            mVec3 d = v;
            d.Normalize();
            mVec3 side(d.y, -d.x, 0.0f); // d x (0, 0, 1)
            side.Normalize();
            const mVec3 up(side.y * d.z - side.z * d.y, side.z * d.x - side.x * d.z, side.x * d.y - side.y * d.x);
            // The angle runs from up toward the left as seen along the aim. For v = (0, 10, 0) and
            // r = 2, side is (1, 0, 0) and up is (0, 0, 1), so 0 degrees gives (0, 10, 2) and 90
            // degrees gives (-2, 10, 0).
            const float lift = r * mCos(a);
            const float across = r * mSin(a);
            v = mVec3(v.x + up.x * lift - side.x * across, v.y + up.y * lift - side.y * across,
                      v.z + up.z * lift - side.z * across);
        }
    }
    // The lob needs the real aim point, so the full-length vector is kept before v is cut to unit
    // length.
    const mVec3 w = v;
    v.Normalize();
    if (gcExpressionFrame::Evaluate(gravityScale.Get()) != 0.0f) {
        const mVec3 aim(node.origin.x + w.x, node.origin.y + w.y, node.origin.z + w.z);
        // Only the heading survives from the straight aim; the pitch is replaced by the lob angle.
        const float h = mDEG_TO_RAD * v.GetH();
        const float p =
            mDEG_TO_RAD * gcEntity::CalcLobAngle(node.origin, aim, s, gcExpressionFrame::Evaluate(gravityScale.Get()),
                                                 bHighArc, bLobAdjust);
        // Rebuilds a unit vector from the two angles: heading 0 and pitch 30 give about (0, 0.87,
        // 0.5).
        v = mVec3(-mCos(p) * mSin(h), mCos(p) * mCos(h), mSin(p));
    }
    // Done after the lob, which works on world positions.
    if (bLocalFrame) {
        v = InFrame(v, node);
    }
    switch (nResult) {
    case kHeading:
        return v.GetH();
    case kPitch:
        return PitchOf(v);
    case kGravityHeading:
    case kGravityPitch: {
        const ePhysicsController* physics = source->GetModel().GetCurrentPhysicsController();
        const mVec3* down = nullptr;
        // The two controller types store their gravity direction in different fields, so the type
        // decides which one is read.
        if (const auto* simulated = dcast<const eSimulatedController*>(physics)) {
            down = &simulated->m_gravityDirection;
        } else if (const auto* biped = dcast<const eBipedController*>(physics)) {
            down = &biped->m_downDirection;
        }
        if (down == nullptr) {
            // When neither type matches, gravity counts as straight down, and this holds even with
            // bLocalFrame set.
            return nResult == kGravityHeading ? 0.0f : -90.0f;
        }
        const mVec3 g = bLocalFrame ? InFrame(*down, node) : *down;
        return nResult == kGravityHeading ? g.GetH() : PitchOf(g);
    }
    default:
        return 0.0f;
    }
}
