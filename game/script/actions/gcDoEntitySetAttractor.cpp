/*
 * Writes or clears the attractor pair, a handle and a node index, in an entity's common controller
 * state. Evaluate changes both halves together, so an index is never left beside a handle it was
 * not looked up for.
 */
#include "game/script/actions/gcDoEntitySetAttractor.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetAttractor, 507)

bool gcDoEntitySetAttractor::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(nOperation);
    entity.Read(block);
    attractor.Read(block);
    nodeName.Read(block);
    nodeIndex.Read(block);
    return true;
}

void gcDoEntitySetAttractor::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity, &attractor}, {&nodeIndex});
}

float gcDoEntitySetAttractor::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    gcEntityControllerCommonState* state = target->GetCommonControllerState();
    if (nOperation == kSet) {
        gcEntity* by = attractor.Get(true);
        if (by == nullptr) {
            // A set whose attractor is missing leaves the old pair in place; only kClear removes
            // it.
            return kDone;
        }
        cName node;
        GetAttractNode(&node);
        if (state != nullptr) {
            state->m_attractor = cHandleT<gcEntity>(by);
            // The node is looked up in the attractor's model, not the target's; -1 means no node,
            // as after a clear.
            state->m_nAttractorNode = node.IsEmpty() ? -1 : by->GetModel().GetSubObjectIndex(node, 0);
        }
    } else if (nOperation == kClear && state != nullptr) {
        state->m_attractor = cHandleT<gcEntity>();
        state->m_nAttractorNode = -1;
    }
    return kDone;
}
