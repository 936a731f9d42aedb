/*
 * Puts an entity's primary controller on a path or takes it off one, depending on a flag. Evaluate
 * resolves the entity first, then either edits the common controller state directly to stop, or
 * hands the path, the fractions and the flags to FollowPath. The address of onCompleted goes along
 * with that call, so the destructor has to withdraw it before the event's memory is gone.
 */
#include "game/script/actions/gcDoEntityAssignPath.h"

#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcDoEntityAssignPath, 125)

gcDoEntityAssignPath::~gcDoEntityAssignPath()
{
    // A path outlives the statement that assigned it (a spawned dialog's script goes with the instance).
    gcEntity::ForgetPathCompletionEvent(&onCompleted);
}

bool gcDoEntityAssignPath::ReadFields(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    block.Read(nFlags);
    entity.Read(block);
    path.Read(file, pool);
    startFraction.Read(block);
    endFraction.Read(block);
    onCompleted.Read(file, pool);
    return true;
}

void gcDoEntityAssignPath::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity, &path}, {&startFraction, &endFraction});
    gcVisitChild(&onCompleted, flags, this, visit, context, mode);
}

float gcDoEntityAssignPath::Evaluate() const
{
    gcEntity* follower = GetLocalEntity(entity);
    gcEntityController* controller = follower != nullptr ? follower->GetPrimaryController() : nullptr;
    if (controller == nullptr) {
        return kMissing;
    }
    // Stopping is decided before the path selector is resolved, so a stop works with no path
    // chosen.
    if ((nFlags & kFlagStop) != 0) {
        using cs = gcEntityControllerCommonState;
        if (cs* state = follower->GetCommonControllerState()) {
            // Read before the flags and the position are reset; only an entity that was already
            // tracking the mesh gets a new search.
            const bool onNavMesh = (state->m_nFlags & cs::kNavMeshTracking) != 0;
            state->m_nFlags &= ~(cs::kFollowingPath | cs::kPathStartOnNavMesh);
            state->m_pathController.m_path = cHandleT<ePath>();
            if (onNavMesh) {
                // Path following may have kept the mesh position at the path's start: look again from here.
                state->m_currentNavMeshPos = eNavMeshPos();
                state->m_nFlags = (state->m_nFlags | cs::kNavMeshTracking) & ~cs::kNavMeshPosCurrent;
                // The search takes its start point from the position object itself, so the
                // entity's origin has to be in place before the call.
                state->m_currentNavMeshPos.m_point = follower->GetLocalToWorld().origin;
                controller->m_ticksSinceNavMeshSearch = 0;
                eNavMesh::FindNavMeshFromPoint(&state->m_currentNavMeshPos);
            }
        }
        return kDone;
    }
    const ePath* followed = path.Get(true);
    if (followed == nullptr) {
        return kMissing;
    }
    // With the default flags, 0x2 | 0x4 = 6, from-closest and raise are passed as true and the
    // other three as false.
    controller->FollowPath(followed, GetFloat(startFraction), GetFloat(endFraction, 1.0f),
                           (nFlags & kFlagFromClosest) != 0, (nFlags & kFlagSnap) != 0, (nFlags & kFlagRaise) != 0,
                           (nFlags & kFlagOnNavMesh) != 0, (nFlags & kFlagEndless) != 0, &onCompleted);
    return kDone;
}
