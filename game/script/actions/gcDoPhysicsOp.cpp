/*
 * Evaluates one value and writes it to a global physics setting picked by nOperation: the counts
 * go into the ePhysics object, gravity into the current map and ePhysics. s_nOperations goes up on
 * every run, even for an unknown operation or when no physics object exists, and the result is
 * kDone in those cases too.
 */
#include "game/script/actions/gcDoPhysicsOp.h"

#include "core/system/cSaturate.h"
#include "engine/physics/ePhysics.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoPhysicsOp, 612)

int gcDoPhysicsOp::s_nOperations = 0;

bool gcDoPhysicsOp::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(nOperation);
    value.Read(block);
    return true;
}

void gcDoPhysicsOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {}, {&value});
}

float gcDoPhysicsOp::Evaluate() const
{
    ++s_nOperations;
    // Evaluated once: the value may have side effects.
    const float v = GetFloat(value);
    // Saturating keeps a huge value inside int range before the minimum is applied: 2.9 gives 2,
    // while 0.4 and -3.0 both give 1.
    const int truncated = cSaturateCast<int>(static_cast<double>(v));
    const int count = truncated > 1 ? truncated : 1;
    ePhysics* physics = ePhysics::Get();
    switch (nOperation) {
    case kSubSteps:
        if (physics != nullptr) {
            physics->m_nSubSteps = count;
        }
        break;
    case kIterations:
        if (physics != nullptr) {
            physics->m_nIterations = count;
        }
        break;
    case kThirdCount:
        if (physics != nullptr) {
            physics->m_nThirdCount = count;
        }
        break;
    case kGravity:
        // The map keeps the sign and the physics only the size: -10 stores (0, 0, -10) and 10.
        // Without a current map the magnitude is still set.
        if (gcMap* map = gcMap::Get()) {
            map->m_gravity.Set(0.0f, 0.0f, v);
        }
        ePhysics::SetGravity(std::fabs(v));
        break;
    default:
        break;
    }
    return kDone;
}
