/*
 * Measures from a node of the source entity to another entity's node, a point or the event's
 * transform, and reduces the vector to one component or length, squared on request. Evaluate
 * builds the vector in world space, turns it into the source model's axes if asked, then picks the
 * measure. The nav mesh height goes its own way through NavMeshHeight, which ignores both the axes
 * and the measure and may move a position shared with the entity's controllers. A missing entity
 * or target gives 0.0, a missing mesh -1.0.
 */
#include "game/script/values/gcValEntityDistance.h"

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "math/mMath.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcValEntityDistance, 229)

gcValEntityDistance& gcValEntityDistance::operator=(const gcValEntityDistance& source)
{
    if (this != &source) {
        gcEntityValue::operator=(source);
        target = source.target;
        point = source.point;
        nTarget = source.nTarget;
        sourceNode = source.sourceNode;
        targetNode = source.targetNode;
        bSquared = source.bSquared;
        nMeasure = source.nMeasure;
        bModelFrame = source.bModelFrame;
        sourceIndex = source.sourceIndex;
        targetIndex = source.targetIndex;
    }
    return *this;
}

bool gcValEntityDistance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!ReadEntity(block, pool, kVersion)) {
        return false;
    }
    target.Read(block);
    point.Read(file, pool);
    block.Read(nTarget);
    sourceNode.Read(block);
    targetNode.Read(block);
    block.Read(bSquared);
    block.Read(nMeasure);
    block.Read(bModelFrame);
    sourceIndex.Read(block);
    targetIndex.Read(block);
    return block.Finish();
}

void gcValEntityDistance::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityDistance::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
    gcVisitChild(&target, flags, this, visit, context, mode);
    gcVisitChild(&point, flags, this, visit, context, mode);
    sourceIndex.VisitReferences(flags, this, visit, context, mode);
    targetIndex.VisitReferences(flags, this, visit, context, mode);
}

void gcValEntityDistance::GetNodeName(cName* out, bool ofTarget) const
{
    // Name and index must be picked by the same flag, or one node's index would end up on the
    // other's name.
    MakeNodeName(ofTarget ? targetNode : sourceNode, ofTarget ? targetIndex : sourceIndex, out);
}

float gcValEntityDistance::NavMeshHeight(gcEntity* source) const
{
    gcEntityControllerCommonState* common = source->GetCommonControllerState();
    // The stored position counts only while the entity has a primary controller and the state
    // marks it as current.
    const bool remembered = source->GetPrimaryController() != nullptr && common != nullptr &&
                            (common->m_nFlags & gcEntityControllerCommonState::kNavMeshPosCurrent) != 0;
    mVec3 reference = source->GetModel().GetLocalToWorld().origin;
    eNavMeshPos fresh;
    eNavMeshPos* pos = &fresh;
    if (remembered && sourceNode.IsEmpty()) {
        // Clamping the remembered position keeps it on the mesh for the controllers too.
        pos = &common->m_queriedNavMeshPos;
    } else {
        // With an empty name the reference stays at the model's origin, and sourceIndex is not
        // evaluated.
        if (!sourceNode.IsEmpty()) {
            cName node;
            GetNodeName(&node, false);
            reference = gcEntityNodePosition(*source, node);
        }
        // The mesh is searched for from the model's origin even when a node is named; the node
        // changes only the height compared against.
        fresh.m_point = source->GetModel().GetLocalToWorld().origin;
        if (!eNavMesh::ClampToClosest(&fresh)) {
            // Returned as it is, so a failure gives -1.0 with bSquared set too.
            return -1.0f;
        }
    }
    // The position holds its mesh through a handle, so a remembered one is checked as well as a
    // fresh one.
    const eNavMesh* mesh = pos->m_mesh.Get();
    if (mesh == nullptr) {
        return -1.0f;
    }
    mesh->ClampPoint(pos, true, nullptr);
    // The sign tells the side: mesh at 3 and reference at 5 give -2, or 4 when squared.
    const float d = pos->m_point.z - reference.z;
    return bSquared ? d * d : d;
}

float gcValEntityDistance::Evaluate() const
{
    gcEntity* source = entity.Get(true);
    if (source == nullptr) {
        return 0.0f;
    }
    mVec3 v(0.0f, 0.0f, 0.0f);
    switch (nTarget) {
    case kEntityNode: {
        const gcEntity* other = target.Get(true);
        if (other == nullptr) {
            return 0.0f;
        }
        cName from;
        GetNodeName(&from, false);
        cName to;
        GetNodeName(&to, true);
        v = gcEntityNodePosition(*other, to);
        // Target minus source, so a target at z = 5 and a source at z = 2 give +3.
        v.Sub(v, gcEntityNodePosition(*source, from));
        break;
    }
    case kPoint:
    case kEventTransform: {
        const mVec3* at = nullptr;
        if (nTarget == kPoint) {
            const ePoint* p = point.Get(true);
            at = p != nullptr ? &p->GetFrame().origin : nullptr;
        } else {
            const gcEventParams* params = gcEvent::GetCurParams();
            at = params != nullptr && params->pTransform != nullptr ? &params->pTransform->origin : nullptr;
        }
        // Both kinds of position end in one pointer, so this check covers a missing point, event
        // or transform.
        if (at == nullptr) {
            return 0.0f;
        }
        cName from;
        GetNodeName(&from, false);
        v.Sub(*at, gcEntityNodePosition(*source, from));
        break;
    }
    case kNavMeshHeight:
        return NavMeshHeight(source);
    default:
        // An unknown target leaves the zero vector, so each measure reads 0.0.
        break;
    }
    if (bModelFrame) {
        const mOCS& model = source->GetModel().GetLocalToWorld();
        // Uses the axes of the source's model, not of its node. A target 5 units straight ahead
        // gives (0, 5, 0) whichever way the entity faces, and the horizontal length is then taken
        // in the model's own plane.
        v = mVec3(v.Dot(model.right), v.Dot(model.forward), v.Dot(model.up));
    }
    float q = 0.0f;
    switch (nMeasure) {
    case kX:
        q = v.x;
        break;
    case kY:
        q = v.y;
        break;
    case kZ:
        q = v.z;
        break;
    case kLength: {
        const float s = v.x * v.x + v.y * v.y + v.z * v.z;
        // Returns here because s is already a square and the last line would square it again: (3,
        // 4, 0) gives 25 with bSquared, otherwise 5.
        return bSquared ? s : mSqrt(s);
    }
    case kHorizontalLength: {
        const float s = v.x * v.x + v.y * v.y;
        return bSquared ? s : mSqrt(s);
    }
    default:
        // Outside the measures the data knows.
        return 0.0f;
    }
    // Squaring drops the sign of a component: -3 becomes 9.
    return bSquared ? q * q : q;
}
