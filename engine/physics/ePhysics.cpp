/*
 * Steps the physics world. Update splits a frame into substeps; each Step collides the awake
 * pairs, applies motors and forces, solves the constraints, integrates the transforms and puts
 * resting islands to sleep. Controllers, motors and bipeds stand in circular rings threaded
 * through their own links, where a null next link means unlisted. Initialize builds the pool, the
 * world and the constraint records in that order. The solver and the sleep storage are shared
 * statics, so steps can neither nest nor run in parallel.
 */
#include "engine/physics/ePhysics.h"

#include "core/containers/cRing.h"
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/constraints/eSimulatedMotor.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/world/static/eStaticModel.h"
#include "platform/os/StandInRecord.h"

#include <climits>
#include <cmath>
#include <new>

cMemPool* ePhysics::s_physicsPool = nullptr;
float ePhysics::s_fGravity = 9.8f;
ePhysics* ePhysics::s_pPhysics = nullptr;
unsigned short ePhysics::s_nPhysicsFrame = 0;

namespace {

// Circular rings named by a head: a new member goes just before the head (it becomes the last).
template <class T> void LinkBeforeHead(T*& head, T* member)
{
    // A lone member links to itself, so a listed member has no null links; the checks for being
    // listed rely on this.
    if (head == nullptr) {
        member->m_pPrev = member;
        member->m_pNext = member;
        head = member;
        return;
    }
    member->m_pNext = head;
    member->m_pPrev = head->m_pPrev;
    head->m_pPrev->m_pNext = member;
    head->m_pPrev = member;
}

template <class T> void Unlink(T*& head, T* member)
{
    // The head moves on before the links are cut. A member that follows itself was the last one,
    // so the ring becomes empty.
    if (head == member) {
        head = member->m_pNext != member ? member->m_pNext : nullptr;
    }
    member->m_pPrev->m_pNext = member->m_pNext;
    member->m_pNext->m_pPrev = member->m_pPrev;
    // Null links mark the member as unlisted, so that it can be added again.
    member->m_pPrev = nullptr;
    member->m_pNext = nullptr;
}

// Walks a ring from the head along the previous links; the visitor may not unlink members other than the one
// it is given.
template <class T, class F> void WalkRing(T* head, F&& visit)
{
    for (T* member : cRingSafe(head, &T::m_pPrev)) {
        visit(member);
    }
}

// Storage of the step calls: one world steps at a time, on the main thread.
eConstraintSolver& StepSolver()
{
    // Made on first use and kept from then on; Step empties its rows instead of building a new
    // solver.
    static eConstraintSolver* s_solver = new eConstraintSolver();
    return *s_solver;
}

// Work arrays of CheckForSleeping: the pairs copied from the awake ring and the states of the
// island being gathered.
struct eSleepStorage
{
    eCollisionPair* pairs[ePhysics::kMaxSleepPairs];
    eSimulatedState* island[ePhysics::kMaxIslandStates];
};

eSleepStorage& SleepStorage()
{
    static eSleepStorage* s_storage = new eSleepStorage();
    return *s_storage;
}

} // namespace

// The tree and pair capacities are read from the configuration here, so a later change of it takes
// effect only when the world is made again.
ePhysics::ePhysics()
    : m_nSubSteps(kDefaultSubSteps), m_nIterations(kDefaultIterations), m_nThirdCount(kDefaultIterations),
      m_pFirstAwake(nullptr), m_pFirstSleeping(nullptr), m_pFirstMotor(nullptr), m_pFirstBiped(nullptr),
      m_broadphase(GetTreeNodeCount(), GetPairNodeCount()), m_bInStep(false), m_pSolver(nullptr),
      m_nExternalContactCount(0), m_externalContacts{}
{
}

// The rings are filled by the controllers and motors themselves as they activate, wake and sleep, and the bodies
// and the solver reach the running world through Get(): the world and what it steps call each other.
void ePhysics::AddToUpdateList(eSimulatedController* controller)
{
    if (controller == nullptr || controller->m_pNext != nullptr) {
        return;
    }
    // The controller's state can change while it is listed, so the ring it was put in is
    // remembered. Removal must use that ring's head and not the one the current state suggests.
    controller->m_bFiledAsleep = controller->IsSleeping();
    LinkBeforeHead(controller->m_bFiledAsleep ? m_pFirstSleeping : m_pFirstAwake, controller);
}

void ePhysics::RemoveFromUpdateList(eSimulatedController* controller)
{
    if (controller == nullptr || controller->m_pNext == nullptr || controller->m_pPrev == nullptr) {
        return;
    }
    Unlink(controller->m_bFiledAsleep ? m_pFirstSleeping : m_pFirstAwake, controller);
}

// Moves a listed controller to the other ring when its sleeping state no longer matches the one it
// was filed under. An unlisted controller stays unlisted.
void ePhysics::UpdateController(eSimulatedController* controller)
{
    if (controller == nullptr || controller->m_pNext == nullptr) {
        return;
    }
    if (controller->IsSleeping() != controller->m_bFiledAsleep) {
        RemoveFromUpdateList(controller);
        AddToUpdateList(controller);
    }
}

void ePhysics::AddToUpdateList(eSimulatedMotor* motor)
{
    if (motor == nullptr || motor->m_pNext != nullptr) {
        return;
    }
    LinkBeforeHead(m_pFirstMotor, motor);
}

void ePhysics::RemoveFromUpdateList(eSimulatedMotor* motor)
{
    if (motor == nullptr || !motor->IsLinked()) {
        return;
    }
    Unlink(m_pFirstMotor, motor);
}

// Queues a contact for the collision pass of a step. A contact counts as a repeat when its point
// lies within the tolerance of a queued one on all three axes; the one queued first is kept.
void ePhysics::AddExternalContact(eRigidBodyState* a, eRigidBodyState* b, const mVec3& point, const mVec3& normal)
{
    for (int i = 0; i < m_nExternalContactCount; ++i) {
        const mVec3& queued = m_externalContacts[i].point;
        if (std::fabs(queued.x - point.x) <= kExternalContactTolerance &&
            std::fabs(queued.y - point.y) <= kExternalContactTolerance &&
            std::fabs(queued.z - point.z) <= kExternalContactTolerance) {
            return;
        }
    }
    // The table is fixed: contacts beyond it are dropped.
    if (m_nExternalContactCount >= kMaxExternalContacts) {
        return;
    }
    m_externalContacts[m_nExternalContactCount++] = eExternalContact{point, normal, a, b};
}

void ePhysics::Update(cTimeValue dt)
{
    // Cleared ahead of the biped updates, so contacts added during them are still queued when the
    // first step runs.
    m_nExternalContactCount = 0;
    WalkRing(m_pFirstBiped, [&](eBipedController* biped) { biped->Update(dt, s_fGravity); });
    // With nothing awake, no motor and no queued contact the frame ends here: the physics frame
    // counter stands still and no sleeping body is reduced.
    if (m_pFirstAwake == nullptr && m_nExternalContactCount == 0 && m_pFirstMotor == nullptr &&
        m_broadphase.m_pFirstAwakePair == nullptr) {
        return;
    }
    // The frame time is scaled by 1/600 and shared evenly among the substeps: a dt of 20 with two
    // substeps gives h = 20 / 600 / 2 = 1/60.
    const float h = static_cast<float>(static_cast<int>(dt)) * (1.0f / 600.0f) / static_cast<float>(m_nSubSteps);
    // Done once per frame, not in each substep, and for awake controllers only.
    RemoveSavedContacts();
    m_bInStep = true;
    for (int i = 0; i < m_nSubSteps; ++i) {
        ++s_nPhysicsFrame;
        // After 65535 the counter wraps to 0, which in a pair's last frame means it never
        // collided, so 0 is skipped.
        if (s_nPhysicsFrame == 0) {
            s_nPhysicsFrame = 1;
        }
        Step(h);
    }
    m_bInStep = false;
    ReduceSleepingCullVolumes();
}

void ePhysics::RemoveSavedContacts()
{
    WalkRing(m_pFirstAwake, [](eSimulatedController* controller) { controller->RemoveContacts(); });
}

// Runs one substep. The solve stands between the two integrations, so it sees velocities that
// already include this step's forces, and it is done before the transforms move.
void ePhysics::Step(float h)
{
    eConstraintSolver& solver = StepSolver();
    // The solver is shared by all steps, so the previous step's rows are discarded before
    // collision adds new ones.
    solver.m_nRowCount = 0;
    // Set only while the step runs; it is null again afterwards.
    m_pSolver = &solver;
    CheckForCollision(&solver);
    ApplyExternalForcesAndIntegrateVelocity(h);
    // Warm start from the impulses the pairs carried over, then relax.
    solver.Solve(m_nIterations);
    ClearExternalForcesAndIntegrateLocalToWorld(h);
    CheckForSleeping();
    m_pSolver = nullptr;
}

// Collides the awake pairs, then hands the queued external contacts to the pairs of their bodies.
// Returns false when there is no awake pair.
bool ePhysics::CheckForCollision(eConstraintSolver* solver)
{
    eCollisionPair* head = m_broadphase.m_pFirstAwakePair;
    if (head == nullptr) {
        return false;
    }
    eCollisionPair* pair = head;
    do {
        if (!pair->IsDisjoint()) {
            pair->Collide(s_nPhysicsFrame, solver);
        }
        // Read after the collision, so the walk follows the ring as the collision left it. A pair
        // that was unlinked meanwhile has a null link here, which ends the walk.
        pair = pair->m_pRingNext;
        // A collision may refile the head itself; the walk ends when it comes round to the current head.
        head = m_broadphase.m_pFirstAwakePair;
    } while (pair != nullptr && head != nullptr && pair != head);
    for (int i = 0; i < m_nExternalContactCount; ++i) {
        eExternalContact& contact = m_externalContacts[i];
        eCollisionPair* found = m_broadphase.AddDynamicPair(contact.a, contact.b);
        // Without a pair for the two bodies the contact is dropped.
        if (found == nullptr) {
            continue;
        }
        // The queued normal fits a pair that holds the bodies the other way round, with b as its
        // A. When a is the pair's A the normal is reversed.
        if (found->m_pBodyA == contact.a) {
            contact.normal.Scale(-1.0f);
        }
        found->AddExternalContact(contact.point, contact.normal, solver);
        // The pair is refiled when the ring it stands in no longer agrees with the state of its
        // bodies after the contact was added.
        if (((found->m_nFlags & eCollisionPair::kFlagSleepingRing) != 0) != found->BodiesSleeping()) {
            m_broadphase.UnlinkPair(found);
            m_broadphase.LinkPair(found);
        }
    }
    // The contacts count for one substep; left in the table, they would be added again in the
    // next.
    m_nExternalContactCount = 0;
    return true;
}

void ePhysics::ApplyExternalForcesAndIntegrateVelocity(float h)
{
    // Motors go first, so that what they apply is in place when the controllers integrate their
    // velocities.
    WalkRing(m_pFirstMotor, [&](eSimulatedMotor* motor) { motor->Apply(h); });
    WalkRing(m_pFirstAwake, [&](eSimulatedController* controller) {
        controller->AddExternalForces(h, s_fGravity);
        controller->IntegrateVelocity(h);
    });
}

void ePhysics::ClearExternalForcesAndIntegrateLocalToWorld(float h)
{
    WalkRing(m_pFirstAwake, [&](eSimulatedController* controller) {
        // The velocities have used the forces by now. Clearing them keeps them from adding up over
        // the substeps.
        controller->ClearExternalForces();
        controller->IntegrateLocalToWorld(h);
    });
}

// Starts from the bodies of the awake pairs, gathers each island of touching bodies and puts it to
// sleep as a whole or not at all. The visited flag keeps a body from being gathered twice.
void ePhysics::CheckForSleeping()
{
    eCollisionPair* head = m_broadphase.m_pFirstAwakePair;
    if (head == nullptr) {
        return;
    }
    eSleepStorage& storage = SleepStorage();
    int pairCount = 0;
    eCollisionPair* pair = head;
    do {
        // The ring is copied first, so that pairs refiled while an island goes to sleep cannot
        // disturb the loop below. Pairs past kMaxSleepPairs give no seed in this step.
        storage.pairs[pairCount++] = pair;
        pair = pair->m_pRingNext;
    } while (pair != nullptr && pair != head && pairCount < kMaxSleepPairs);

    const auto seedable = [](const eRigidBodyState* body) {
        return body != nullptr && body->HasFlags(eRigidBodyState::kFlagSimulated) &&
               !body->HasFlags(eRigidBodyState::kFlagVisited);
    };
    for (int i = 0; i < pairCount; ++i) {
        eCollisionPair* listed = storage.pairs[i];
        // Body A is preferred; B is taken when A is absent, not simulated or already part of an
        // earlier island. When neither will do, the pair has nothing left to start from.
        eRigidBodyState* seed = seedable(listed->m_pBodyA)   ? listed->m_pBodyA
                                : seedable(listed->m_pBodyB) ? listed->m_pBodyB
                                                             : nullptr;
        if (seed == nullptr) {
            continue;
        }
        int count = 0;
        bool canSleep = true;
        BuildIslandForSleep(seed, &count, storage.island, &canSleep);
        // A single restless body keeps its whole island awake.
        if (canSleep) {
            for (int k = 0; k < count; ++k) {
                storage.island[k]->Sleep();
            }
        }
    }
    // Takes the visited marks off the awake controllers' bodies, so that they can be seeds again
    // in the next step.
    WalkRing(m_pFirstAwake, [](eSimulatedController* controller) {
        for (int k = 0; k < controller->m_states.GetSize(); ++k) {
            if (eRigidBodyState* body = controller->m_states[k].m_pBody) {
                body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagVisited);
            }
        }
    });
}

// Walks depth first from body to body through pairs in contact. canSleep only ever turns from true
// to false, and the walk goes on after that: the rest of the island must still be marked visited,
// or a later pair would start from a part of it and judge that part alone.
void ePhysics::BuildIslandForSleep(eRigidBodyState* body, int* count, eSimulatedState** island, bool* canSleep)
{
    eSimulatedState* state = eSimulatedController::GetStateOf(body);
    // A body without a simulated state, or one that has not rested for enough steps, keeps the
    // island awake.
    if (state == nullptr || state->m_nRestCount < kRestStepsToSleep) {
        *canSleep = false;
    }
    // Marked before the recursion, since two touching bodies would otherwise call each other
    // without end.
    body->m_nFlags |= eRigidBodyState::kFlagVisited;
    // A body already asleep is not listed for Sleep again, but the walk still continues through
    // its pairs.
    if (state != nullptr && !body->HasFlags(eRigidBodyState::kFlagAsleep)) {
        if (*count < kMaxIslandStates) {
            island[(*count)++] = state;
        } else {
            // An island past the storage cannot be put to sleep whole.
            *canSleep = false;
        }
    }
    eCollisionPair* first = body->m_pFirstPair;
    if (first == nullptr) {
        return;
    }
    // The body may be A in one pair and B in the next, so GetNextOf picks the matching links at
    // each pair.
    for (eCollisionPair* pair : cRingSafe(first, [body](eCollisionPair* p) { return p->GetNextOf(body); })) {
        // A pair without contacts is only a candidate and does not join two bodies into one
        // island.
        if (pair->m_nContactCount != 0) {
            eRigidBodyState* other = pair->m_pBodyA == body ? pair->m_pBodyB : pair->m_pBodyA;
            // Static geometry has no second body and bodies that are not simulated end the walk,
            // so two stacks resting on the same such body stay separate islands.
            if (other != nullptr && other->HasFlags(eRigidBodyState::kFlagSimulated) &&
                !other->HasFlags(eRigidBodyState::kFlagVisited)) {
                BuildIslandForSleep(other, count, island, canSleep);
            }
        }
    }
}

// Reduces at most kReducedPerFrame bodies per call, which spreads the work over frames when many
// fall asleep together. Bodies that already have exact bounds are passed over and do not count
// towards the limit.
void ePhysics::ReduceSleepingCullVolumes()
{
    int reduced = 0;
    WalkRing(m_pFirstSleeping, [&](eSimulatedController* controller) {
        for (int k = 0; k < controller->m_states.GetSize() && reduced < kReducedPerFrame; ++k) {
            eRigidBodyState* body = controller->m_states[k].m_pBody;
            if (body != nullptr && body->HasFlags(eRigidBodyState::kFlagAsleep) &&
                !body->HasFlags(eRigidBodyState::kFlagExactBounds)) {
                body->ReduceVolume();
                ++reduced;
            }
        }
    });
}

void ePhysics::AddToUpdateList(eBipedController* biped)
{
    if (biped == nullptr || biped->m_pNext != nullptr) {
        return;
    }
    LinkBeforeHead(m_pFirstBiped, biped);
}

void ePhysics::RemoveFromUpdateList(eBipedController* biped)
{
    if (biped == nullptr || biped->m_pNext == nullptr) {
        return;
    }
    Unlink(m_pFirstBiped, biped);
}

// The fallback here and those of the next two functions must equal the defaults in
// GetPhysicsMemPoolSize; otherwise the pool would be sized for other capacities than the world
// asks for.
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

int ePhysics::GetConstraintRecordCount()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    return config != nullptr ? config->m_physicsConstraintRecords : 1000;
}

cMemPool* ePhysics::GetPool()
{
    // The pool object is made on the first call and outlives each world; until that call
    // s_physicsPool is null.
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
    // The default capacities give 4700 + 80 * 500 + 96 * 1000 + 16 * 1000 = 156700. A negative sum
    // becomes 0 and one too large for an int becomes INT_MAX.
    return size < 0 ? 0 : (size > INT_MAX ? INT_MAX : static_cast<int>(size));
}

bool ePhysics::Initialize()
{
    platform::RecordCall("ePhysics::Initialize");
    // A failure at this point leaves a world that already exists untouched.
    if (platform::CallFails("ePhysics::Initialize")) {
        return false;
    }
    // The old world and its records lie in the pool, so they must be destroyed before its memory
    // is freed.
    Destroy();
    cMemPool* pool = GetPool();
    cMemAllocator* allocator = pool->GetAllocator();
    // The old block is given back so that the pool can be allocated at the size the current
    // configuration asks for.
    allocator->FreePoolMemory();
    // The budget counts the original's record sizes; pointers twice as wide need up to twice the room.
    const long long bytes = static_cast<long long>(GetPhysicsMemPoolSize()) * kPointerWidthFactor;
    // The product is formed in 64 bits and capped, because the cast to unsigned int would
    // otherwise cut off its high bits.
    allocator->AllocPoolMemory(bytes > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(bytes), nullptr);
    s_pPhysics = new (pool) ePhysics();
    // A world made again starts its chain of records anew.
    eCollisionConstraint::CreatePool(GetConstraintRecordCount(), pool);
    return true;
}

void ePhysics::Uninitialize()
{
    platform::RecordCall("ePhysics::Uninitialize");
    Destroy();
}

// Also runs before the first world exists, when Initialize calls it; deleting a null world does
// nothing. The pool keeps its memory until the next Initialize frees it.
void ePhysics::Destroy()
{
    eCollisionConstraint::DestroyPool();
    delete s_pPhysics;
    s_pPhysics = nullptr;
}

namespace {

// A static model leaving the world takes its pairs with it: none may name it afterwards.
void RemoveGeomPairs(const eGeom* geom)
{
    // A static model can leave while there is no world, and then there are no pairs to drop.
    if (ePhysics* world = ePhysics::Get()) {
        world->m_broadphase.RemoveGeomPairs(const_cast<eGeom*>(geom));
    }
}

// The engine configuration (a core record) answers the pool size through the physics system, and static models
// (a scene class) tell the broadphase when they leave the world.
struct ePhysicsConfigHook
{
    // Runs when the program's static objects are initialised, so the hooks need no set-up call.
    ePhysicsConfigHook()
    {
        eConfigBase::s_pPhysicsMemPoolSize = &ePhysics::GetPhysicsMemPoolSize;
        eStaticModel::s_pRemoveGeomPairs = &RemoveGeomPairs;
    }
} s_configHook;

} // namespace
