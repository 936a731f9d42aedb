#include "engine/physics/ePhysics.h"

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/physics/eBipedController.h"
#include "engine/world/static/eStaticModel.h"
#include "platform/os/StandInRecord.h"

#include <climits>

cMemPool* ePhysics::s_physicsPool = nullptr;
float ePhysics::s_fGravity = 9.8f;
ePhysics* ePhysics::s_pPhysics = nullptr;
unsigned short ePhysics::s_nPhysicsFrame = 0;

ePhysics::ePhysics()
    : m_pFirstBiped(nullptr), m_nSubSteps(kDefaultSubSteps), m_broadphase(GetTreeNodeCount(), GetPairNodeCount()),
      m_bInStep(false), m_pSolver(nullptr)
{
}

void ePhysics::AddToUpdateList(eBipedController* biped)
{
    if (biped == nullptr || biped->m_pNext != nullptr) {
        return;
    }
    if (m_pFirstBiped == nullptr) {
        biped->m_pPrev = biped;
        biped->m_pNext = biped;
        m_pFirstBiped = biped;
        return;
    }
    biped->m_pNext = m_pFirstBiped;
    biped->m_pPrev = m_pFirstBiped->m_pPrev;
    m_pFirstBiped->m_pPrev->m_pNext = biped;
    m_pFirstBiped->m_pPrev = biped;
}

void ePhysics::RemoveFromUpdateList(eBipedController* biped)
{
    if (biped == nullptr || biped->m_pNext == nullptr) {
        return;
    }
    if (m_pFirstBiped == biped) {
        m_pFirstBiped = biped->m_pNext != biped ? biped->m_pNext : nullptr;
    }
    biped->m_pPrev->m_pNext = biped->m_pNext;
    biped->m_pNext->m_pPrev = biped->m_pPrev;
    biped->m_pPrev = nullptr;
    biped->m_pNext = nullptr;
}

int ePhysics::GetTreeNodeCount()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    return config != nullptr ? config->m_physicsTreeNodes : 500;
}

int ePhysics::GetPairNodeCount()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    return config != nullptr ? config->m_physicsPairNodes : 1000;
}

cMemPool* ePhysics::GetPool()
{
    static cStaticMemPool s_pool("Physics Pool", 0, cMemAllocator::kFlagMem1Hint | cMemAllocator::kFlagMem1);
    s_physicsPool = &s_pool;
    return &s_pool;
}

int ePhysics::GetPhysicsMemPoolSize()
{
    // Without a loaded configuration the default capacities apply, as every other reader of the
    // configuration falls back to built-in values.
    long long treeNodes = 500;
    long long pairNodes = 1000;
    long long constraints = 1000;
    if (const eConfigBase* config = eConfigBase::s_pInstance) {
        treeNodes = config->m_physicsTreeNodes;
        pairNodes = config->m_physicsPairNodes;
        constraints = config->m_physicsConstraintRecords;
    }
    // Capacities come from data: the sum is kept in range instead of overflowing.
    const long long size = 4700 + 80 * treeNodes + 96 * pairNodes + 16 * constraints;
    return size < 0 ? 0 : (size > INT_MAX ? INT_MAX : static_cast<int>(size));
}

bool ePhysics::Initialize()
{
    platform::RecordCall("ePhysics::Initialize");
    return !platform::CallFails("ePhysics::Initialize");
}

void ePhysics::Uninitialize()
{
    platform::RecordCall("ePhysics::Uninitialize");
}

namespace {

// A static model leaving the world takes its pairs with it: none may name it afterwards.
void RemoveGeomPairs(const eGeom* geom)
{
    if (ePhysics* world = ePhysics::Get()) {
        world->m_broadphase.RemoveGeomPairs(const_cast<eGeom*>(geom));
    }
}

// The engine configuration (a core record) answers the pool size through the physics system, and static models
// (a scene class) tell the broadphase when they leave the world.
struct ePhysicsConfigHook
{
    ePhysicsConfigHook()
    {
        eConfigBase::s_pPhysicsMemPoolSize = &ePhysics::GetPhysicsMemPoolSize;
        eStaticModel::s_pRemoveGeomPairs = &RemoveGeomPairs;
    }
} s_configHook;

} // namespace
