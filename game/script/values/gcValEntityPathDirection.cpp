/*
 * Computes an angle in degrees relating an entity to the path it follows. Evaluation first finds
 * the followed path and the controller state shared with it, then turns the stored parameter into
 * a place on the path. From there it either measures the direction from the model to that place or
 * reads the orientation of the path there. A heading toward the path may instead come from a
 * navigation-mesh route, which is tried first when the state's flags call for it.
 */
#include "game/script/values/gcValEntityPathDirection.h"

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/navigation/ePath.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/values/gcFollowedPath.h"
#include "math/mBasis.h"
#include "math/mMath.h"

GC_DEFINE_GAME_TYPE(gcValEntityPathDirection, 164)

namespace {

// Route steps and clearance of the navigation-mesh step toward the path.
constexpr int kRouteSteps = 5;
constexpr float kRouteRadius = 0.25f;

// The arcsine of the unit vector's height gives the pitch, positive upward: (3, 0, 4) has unit z
// 0.8 and gives about 53.1 degrees. The clamp keeps rounding in the normalization from pushing z
// outside the arcsine's range.
float PitchOf(const mVec3& v)
{
    mVec3 unit = v;
    unit.Normalize();
    return mRAD_TO_DEG * mAsin(mClamp(unit.z, -1.0f, 1.0f));
}

} // namespace

bool gcValEntityPathDirection::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    if (!ReadEntity(block, pool, kVersion)) {
        return false;
    }
    block.Read(nResult);
    // Read to keep the stream in step: the parameter is stored after this word.
    block.Read(nReserved);
    block.Read(nParameter);
    return block.Finish();
}

void gcValEntityPathDirection::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

void gcValEntityPathDirection::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                               unsigned int mode)
{
    VisitEntity(flags, referrer, visit, context, mode);
}

float gcValEntityPathDirection::Evaluate() const
{
    gcFollowedPath followed;
    if (!gcFollowedPath::Find(entity, &followed)) {
        return 0.0f;
    }
    const gcEntityControllerCommonState& common = *followed.common;
    const ePathController& follower = common.m_pathController;
    float t = 0.0f;
    if (nParameter == kTarget) {
        t = follower.m_fTarget;
    } else if (nParameter == kCurrent) {
        t = follower.m_fCurrent;
    }
    switch (nResult) {
    case kHeadingToPath:
    case kPitchToPath: {
        const mVec3 from = followed.GetModelPosition();
        using cs = gcEntityControllerCommonState;
        // Either flag is enough to try the route, and pitch never does. The route leads to the
        // state's current mesh position and not to the place at t, so the parameter has no effect
        // when a route is found. When none is found, the straight line below is used.
        if (nResult == kHeadingToPath && (common.m_nFlags & (cs::kNavMeshTracking | cs::kPathStartOnNavMesh)) != 0) {
            eNavMeshPos here;
            here.m_point = from;
            // Whether a mesh took it or not, the route decides.
            eNavMesh::ClampToClosest(&here);
            mVec3 step(0.0f, 0.0f, 0.0f);
            if (eNavMesh::FindPath(&step, &here, &common.m_currentNavMeshPos, kRouteSteps, kRouteRadius)) {
                return step.GetH();
            }
        }
        mVec3 at(0.0f, 0.0f, 0.0f);
        followed.path->GetPosAt(t, &at);
        const mVec3 toward(at.x - from.x, at.y - from.y, at.z - from.z);
        return nResult == kHeadingToPath ? toward.GetH() : PitchOf(toward);
    }
    case kPathRoll:
    case kPathHeading:
    case kPathPitch: {
        mBasis basis = mBasis::Identity();
        // A follower running toward the start faces back along the path.
        followed.path->GetBasisAt(t, &basis, follower.m_fEnd < follower.m_fCurrent);
        float hpr[3] = {0.0f, 0.0f, 0.0f};
        basis.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
        // The array holds heading, pitch, roll, but the result codes run roll, heading, pitch, so
        // the code cannot serve as an index and each is matched by name.
        return nResult == kPathRoll ? hpr[2] : (nResult == kPathHeading ? hpr[0] : hpr[1]);
    }
    default:
        return 0.0f;
    }
}
