/*
 * Hangs an entity on a node of another, or detaches it with an optional push. Evaluate works on
 * the child, which must be locally controlled, and looks up the parent only for attaching. Both
 * branches add to static totals shared by all instances.
 */
#include "game/script/actions/gcDoEntityAttach.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcDoEntityAttach, 342)

int gcDoEntityAttach::s_nAttached = 0;
int gcDoEntityAttach::s_nDetached = 0;

bool gcDoEntityAttach::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(nOperation);
    child.Read(block);
    parent.Read(block);
    nodeName.Read(block);
    nodeIndex.Read(block);
    detachSpeed.Read(block);
    return true;
}

void gcDoEntityAttach::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&child, &parent}, {&nodeIndex, &detachSpeed});
}

float gcDoEntityAttach::Evaluate() const
{
    gcEntity* target = GetLocalEntity(child);
    if (target == nullptr) {
        return kMissing;
    }
    if (nOperation == kAttach) {
        gcEntity* holder = parent.Get(true);
        if (holder == nullptr) {
            return kDone;
        }
        cName node;
        GetAttachNode(&node);
        // The statement's own node name wins, and the child's template is asked only when there is
        // none. If both are empty, index -1 is passed on without a node lookup.
        if (node.IsEmpty()) {
            const gcEntityTemplate* tmpl = target->GetEntityTemplate();
            if (tmpl != nullptr) {
                node = tmpl->m_attachNode;
            }
        }
        const int index = node.IsEmpty() ? -1 : holder->GetModel().GetSubObjectIndex(node, 0);
        target->AttachToParent(holder, index, false);
        ++s_nAttached;
    } else if (nOperation == kDetach) {
        const float speed = GetFloat(detachSpeed);
        // A speed of 0 leaves the entity's velocity as it is instead of stopping it.
        if (speed != 0.0f) {
            const mOCS& frame = target->GetLocalToWorld();
            if (gcEntityControllerCommonState* state = target->GetCommonControllerState()) {
                // Replaces the old velocity rather than adding to it: speed 5 along a forward axis
                // of (0, 1, 0) gives (0, 5, 0).
                state->m_velocity.Set(frame.forward.x * speed, frame.forward.y * speed, frame.forward.z * speed);
            }
        }
        target->Detach(false, false);
        ++s_nDetached;
    }
    return kDone;
}
