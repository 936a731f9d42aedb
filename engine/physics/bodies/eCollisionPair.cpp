/*
 * Decides whether two physics sides may touch, finds their contacts and turns these into solver
 * rows. Side A must be a body, while side B is a second body or, when that is null, one shape of a
 * static geom. CanCollide and IsDisjoint are separate screens that Collide does not run itself,
 * though CanCollide's report-only flag changes what Collide does. Collide runs the shape test,
 * reports the hit, then adds contact, error-correction, rolling and friction rows in that order.
 * Impulses survive between frames in the pair's contact records and saved impulse slots, so the
 * old records must stay listed until the new ones have copied from them.
 */
#include "engine/physics/bodies/eCollisionPair.h"

#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/static/eHeightmapTemplate.h"

#include <cmath>
#include <cstdint>

namespace {

// Sets w to 0 explicitly, so the sums, differences and negations built from x, y and z below carry
// no stray fourth component.
mVec3 Vec(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// A vector in the frame's axes brought to world axes.
mVec3 ToWorld(const mVec3& v, const mOCS& frame)
{
    mVec3 out;
    out.XformVec(v, frame);
    out.w = 0.0f;
    return out;
}

// The surface of a mesh shape's triangle list as the geometry holding the shape names it.
eSurface* TriListSurface(const eGeom* geom, const eShape* shape, int index)
{
    // A shape that is not a mesh, a list that does not resolve or a missing geom gives null, which
    // the callers treat as no surface.
    const eMeshShape* mesh = dcast<const eMeshShape*>(shape);
    const eMeshShapeTriList* list = mesh != nullptr ? mesh->GetTriList(index) : nullptr;
    if (geom == nullptr || list == nullptr) {
        return nullptr;
    }
    return dcast<eSurface*>(geom->GetSurface(list->m_nSurface).Get());
}

// The bit of a sub-object in a sibling mask: index 3 gives 0x8. An index of 32 or more would be an
// undefined shift, so it gives 0, which fails the mask test in CanCollide and keeps such siblings
// from colliding.
unsigned int SiblingBit(int index)
{
    return index >= 0 && index < 32 ? 1u << index : 0u;
}

// The surface must not be null; CanCollide tests both surfaces before it asks.
bool IsNonSolid(const eSurface* surface)
{
    return (surface->m_nFlags & eSurface::kNonSolid) != 0;
}

// Wakes the body when it sleeps under a simulated controller.
void WakeBody(eRigidBodyState* body)
{
    if (body == nullptr || !body->HasFlags(eRigidBodyState::kFlagAsleep)) {
        return;
    }
    if (eSimulatedState* state = eSimulatedController::GetStateOf(body)) {
        state->WakeUp();
    }
}

// A missing body, as on the static side, or a body without a controller counts as standing still,
// so relative velocities need no special case.
mVec3 BodyVelocityAt(const eRigidBodyState* body, const mVec3& point)
{
    mVec3 v = Vec(0.0f, 0.0f, 0.0f);
    if (body != nullptr && body->m_pController != nullptr) {
        body->m_pController->GetVelocity(body->m_pController->GetBodyIndex(*body), point, &v);
        v.w = 0.0f;
    }
    return v;
}

} // namespace

// The first differing key decides. Addresses are compared as integers because ordering unrelated
// pointers with < is not specified by the language. These four fields must not change while the
// pair is in an ordered set, or lookups would go astray; the static shape takes no part in the
// order.
template <> int cRedBlackTreeCompare::Compare<eCollisionPair>(const eCollisionPair& a, const eCollisionPair& b)
{
    const auto word = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t keysA[3] = {word(a.m_pBodyA), word(a.m_pBodyB), word(a.m_pStaticGeom)};
    const std::uintptr_t keysB[3] = {word(b.m_pBodyA), word(b.m_pBodyB), word(b.m_pStaticGeom)};
    for (int i = 0; i < 3; ++i) {
        if (keysA[i] != keysB[i]) {
            return keysA[i] < keysB[i] ? -1 : 1;
        }
    }
    if (a.m_nSubObjectIndex != b.m_nSubObjectIndex) {
        return a.m_nSubObjectIndex < b.m_nSubObjectIndex ? -1 : 1;
    }
    return 0;
}

// With the last frame at 0, Collide on a new pair does nothing if it is called with frame 0, so
// frame numbers have to start elsewhere.
eCollisionPair::eCollisionPair()
    : m_separatingAxis(0.0f, 0.0f, 0.0f), m_pBodyA(nullptr), m_pBodyB(nullptr), m_pStaticGeom(nullptr),
      m_pStaticShape(nullptr), m_pRingNext(nullptr), m_pRingPrev(nullptr), m_pNextA(nullptr), m_pPrevA(nullptr),
      m_pNextB(nullptr), m_pPrevB(nullptr), m_nSubObjectIndex(0), m_nFlags(0), m_nContactCount(0), m_nLastFrame(0),
      m_pFirstContact(nullptr), m_savedImpulses{0.0f, 0.0f, 0.0f, 0.0f}
{
    m_separatingAxis.w = 0.0f;
}

int eCollisionPair::GetTriListCount(const eRigidBodyState* body)
{
    if (body == nullptr || !body->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        return 0;
    }
    const eMeshShape* mesh = dcast<const eMeshShape*>(body->m_pShape);
    return mesh != nullptr ? mesh->m_triLists.GetSize() : 0;
}

// A static side counts as asleep, so a static pair sleeps as soon as body A does. One awake body
// is enough to keep a body pair active.
bool eCollisionPair::BodiesSleeping() const
{
    return m_pBodyA != nullptr && m_pBodyA->HasFlags(eRigidBodyState::kFlagAsleep) &&
           (m_pBodyB == nullptr || m_pBodyB->HasFlags(eRigidBodyState::kFlagAsleep));
}

// Static pairs answer false even when the static shape is a mesh.
bool eCollisionPair::HasMeshShape() const
{
    if (m_pBodyA == nullptr || m_pBodyB == nullptr) {
        return false;
    }
    if (!m_pBodyA->HasFlags(eRigidBodyState::kFlagSimulated) && !m_pBodyB->HasFlags(eRigidBodyState::kFlagSimulated)) {
        return false;
    }
    return m_pBodyA->HasFlags(eRigidBodyState::kFlagMeshShape) || m_pBodyB->HasFlags(eRigidBodyState::kFlagMeshShape);
}

// A mesh body has a surface per triangle list, chosen by the pair's sub-object index and not by
// the body's own. Other bodies carry one surface.
eSurface* eCollisionPair::GetBodySurface(const eRigidBodyState* body) const
{
    if (body == nullptr) {
        return nullptr;
    }
    if (body->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        return TriListSurface(body->m_pGeom, body->m_pShape, m_nSubObjectIndex);
    }
    return body->m_surface.Get();
}

eSurface* eCollisionPair::GetBodyBSurface() const
{
    if (m_pBodyB != nullptr) {
        return GetBodySurface(m_pBodyB);
    }
    if (m_pStaticShape == nullptr) {
        return nullptr;
    }
    if (dcast<const eMeshShape*>(m_pStaticShape) != nullptr) {
        return TriListSurface(m_pStaticGeom, m_pStaticShape, m_nSubObjectIndex);
    }
    // What is neither a body nor a mesh is tried as a heightmap, where the sub-object index picks
    // a tile. The index is unsigned, so only the upper bound needs a check.
    const eHeightmapShape* heightmap = dcast<const eHeightmapShape*>(m_pStaticShape);
    const eHeightmapTemplate* heightmapTemplate = heightmap != nullptr ? heightmap->GetTemplate() : nullptr;
    if (heightmapTemplate == nullptr || m_nSubObjectIndex >= heightmapTemplate->GetTileCount()) {
        return nullptr;
    }
    return dcast<eSurface*>(heightmapTemplate->m_tiles[m_nSubObjectIndex].m_surface.Get());
}

// The flag it may set is not cleared anywhere in this class, so the result lasts as long as the
// pair keeps its flags.
bool eCollisionPair::CanCollide()
{
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    if (a == nullptr) {
        return false;
    }
    if (b == nullptr) {
        if (!a->HasFlags(eRigidBodyState::kFlagSimulated)) {
            return false;
        }
        const eSurface* surfaceA = GetBodySurface(a);
        const eSurface* surfaceB = GetBodyBSurface();
        if (surfaceA == nullptr || surfaceB == nullptr) {
            return false;
        }
        // Against static geometry only the body's mask is tested, since side B has no mask of its
        // own beyond that of its surface.
        if ((a->m_nCollisionMask & surfaceB->m_nCollisionMask) == 0) {
            return false;
        }
        // A non-solid static surface is dropped unless the body wants to hear of it; then the pair
        // is kept for reports and Collide adds no rows for it.
        if (IsNonSolid(surfaceB)) {
            if (!a->HasFlags(eRigidBodyState::kFlagReportsNonSolid)) {
                return false;
            }
            m_nFlags |= kFlagReportOnly;
        }
        return true;
    }

    constexpr unsigned int kMoving = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagCharacter;
    if (!a->HasFlags(eRigidBodyState::kFlagSimulated) && !b->HasFlags(eRigidBodyState::kFlagSimulated)) {
        return false;
    }
    const eSurface* surfaceA = GetBodySurface(a);
    const eSurface* surfaceB = GetBodyBSurface();
    if (surfaceA == nullptr || surfaceB == nullptr) {
        return false;
    }
    // Each mask is tested against the surface of the opposite side, and only for a side that moves
    // under the simulation or as a character.
    if (a->HasFlags(kMoving) && (a->m_nCollisionMask & surfaceB->m_nCollisionMask) == 0) {
        return false;
    }
    if (b->HasFlags(kMoving)) {
        if ((b->m_nCollisionMask & surfaceA->m_nCollisionMask) == 0) {
            return false;
        }
        if (!b->HasFlags(eRigidBodyState::kFlagReportsNonSolid) && IsNonSolid(surfaceA)) {
            return false;
        }
    }
    if (!a->HasFlags(eRigidBodyState::kFlagReportsNonSolid) && IsNonSolid(surfaceB)) {
        return false;
    }
    if ((a->HasFlags(eRigidBodyState::kFlagReportsNonSolid) && IsNonSolid(surfaceB)) ||
        (b->HasFlags(eRigidBodyState::kFlagReportsNonSolid) && IsNonSolid(surfaceA))) {
        m_nFlags |= kFlagReportOnly;
    }
    // Bodies of one geom must each admit the other. With A at index 0 and B at index 3, A's
    // sibling mask needs 0x8 and B's needs 0x1; one missing bit rejects the pair.
    if (a->m_pGeom == b->m_pGeom) {
        if ((a->m_nSiblingMask & SiblingBit(b->m_nSubObjectIndex)) == 0 ||
            (b->m_nSiblingMask & SiblingBit(a->m_nSubObjectIndex)) == 0) {
            return false;
        }
    }
    return true;
}

bool eCollisionPair::IsDisjoint() const
{
    if (BodiesSleeping()) {
        return true;
    }
    // Only body pairs use the cached axis; a static pair gets past here only by sleeping.
    if ((m_nFlags & kFlagSeparatingAxis) == 0 || m_pBodyB == nullptr) {
        return false;
    }
    if (m_pBodyA->m_pShape == nullptr || m_pBodyB->m_pShape == nullptr) {
        return false;
    }
    float minA = 0.0f;
    float maxA = 0.0f;
    float minB = 0.0f;
    float maxB = 0.0f;
    // Both shapes are projected at their current transforms, so an axis cached some frames ago
    // still gives a sound answer: a gap on any axis proves the shapes apart, and no gap merely
    // leaves the decision to Collide.
    m_pBodyA->m_pShape->GetProjectedMinMax(m_separatingAxis, m_pBodyA->m_localToWorld, &minA, &maxA);
    m_pBodyB->m_pShape->GetProjectedMinMax(m_separatingAxis, m_pBodyB->m_localToWorld, &minB, &maxB);
    // With A over 0 to 1 and B over 1.5 to 2, the gap is 0.5 and the pair is disjoint. With B over
    // 1 to 2 it is 0, which counts as touching.
    return minB - maxA > 0.0f || maxB - minA < 0.0f;
}

void eCollisionPair::RemoveContacts()
{
    while (eCollisionConstraint* record = m_pFirstContact) {
        // The head moves on before the record is freed, because its link cannot be relied on
        // afterwards.
        m_pFirstContact = record->m_pNext;
        eCollisionConstraint::Free(record);
        // The count is unsigned, so the test keeps it from wrapping from 0 to 65535.
        if (m_nContactCount > 0) {
            --m_nContactCount;
        }
    }
}

void eCollisionPair::WakeBodies()
{
    WakeBody(m_pBodyA);
    WakeBody(m_pBodyB);
}

bool eCollisionPair::Collide(unsigned short frame, eConstraintSolver* solver)
{
    if (frame == m_nLastFrame) {
        return false;
    }
    // The frame is stamped before the sleep test, so a pair skipped as sleeping is not tried again
    // in the same frame, even if something wakes its bodies later in it.
    m_nLastFrame = frame;
    if (BodiesSleeping()) {
        return false;
    }
    // At least one body is awake here, and contacts held from before mean that its motion may
    // disturb the other, so a sleeping partner is woken.
    if (m_nContactCount != 0) {
        WakeBodies();
    }
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    const eShape* shapeA = a->m_pShape;
    const eShape* shapeB = b != nullptr ? b->m_pShape : m_pStaticShape;
    if (shapeA == nullptr || shapeB == nullptr || solver == nullptr) {
        return false;
    }
    const mOCS& frameA = a->m_localToWorld;
    const mOCS& frameB = b != nullptr ? b->m_localToWorld : m_pStaticGeom->GetLocalToWorld();

    // The sub-object index belongs to the static shape or else to a mesh body, with A asked first;
    // the other side is tested with index 0.
    int indexA = 0;
    int indexB = 0;
    if (b == nullptr) {
        indexB = m_nSubObjectIndex;
    } else if (a->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        indexA = m_nSubObjectIndex;
    } else if (b->HasFlags(eRigidBodyState::kFlagMeshShape)) {
        indexB = m_nSubObjectIndex;
    }
    eCollisionContactInfo info;
    info.Clear();
    if (!shapeA->Collide(shapeB, indexA, indexB, frameA, frameB, &info)) {
        // The axis is kept for IsDisjoint. Contacts and impulses go because the touch has ended,
        // and a later touch must not start from forces of the old one.
        if (info.separated) {
            m_separatingAxis = info.separatingAxis;
            m_nFlags |= kFlagSeparatingAxis;
        }
        RemoveContacts();
        for (float& impulse : m_savedImpulses) {
            impulse = 0.0f;
        }
        return false;
    }
    // The narrow phase's count is capped at the capacity of the contact array, which also bounds
    // the records array below.
    const int n = info.contactCount < eCollisionContactInfo::kMaxContacts ? info.contactCount
                                                                          : eCollisionContactInfo::kMaxContacts;
    if (n <= 0) {
        return false;
    }
    eSurface* surfaceA = GetBodySurface(a);
    eSurface* surfaceB = GetBodyBSurface();
    const eSurfacePropertyPair* surfacePair = eSurfacePropertyTable::GetPair(surfaceA, surfaceB);
    if (surfacePair == nullptr) {
        return false;
    }
    // Reporting comes before the report-only exit, since for such pairs the report is the whole
    // result.
    ReportContacts(info, n, surfaceA, surfaceB);
    if ((m_nFlags & kFlagReportOnly) != 0) {
        return false;
    }

    eCollisionConstraint* records[eCollisionContactInfo::kMaxContacts];
    ContactPatch patch;
    // The masses are held while all rows of this pair are added. There is no return before
    // ReleaseMasses, and an added one would have to release them too.
    solver->HoldMasses(a, b);
    // Must run before RemoveContacts, since it copies impulses out of the old records. Old and new
    // records are therefore taken from the pool at the same time.
    const int recordCount = AddContactRows(info, n, surfacePair, solver, records, &patch);
    // The rows push body A, so they take the contact normal reversed.
    const mVec3 pushed = Vec(-patch.normal.x, -patch.normal.y, -patch.normal.z);
    solver->AddErrorCorrectionConstraint(a, b, pushed, patch.pointA, patch.pointB, patch.depth);
    AddRollingRow(shapeA, shapeB, info, n, surfacePair, patch, solver);
    solver->AddFrictionConstraint(a, b, surfacePair, pushed, patch.pointA, patch.pointB, m_savedImpulses, patch.radius,
                                  patch.linked, patch.linkedCount);
    solver->ReleaseMasses();

    // The previous records go; the new ones are attached head first, so the list runs from the last contact.
    RemoveContacts();
    for (int i = 0; i < recordCount; ++i) {
        records[i]->m_pNext = m_pFirstContact;
        m_pFirstContact = records[i];
        ++m_nContactCount;
    }
    // Touching shapes have no separating axis, so IsDisjoint must stop using the cached one.
    m_nFlags &= static_cast<unsigned short>(~kFlagSeparatingAxis);
    return true;
}

// Merges the contacts into one report with their mean point and common normal. Each reporting body
// is told of the other side's owner, surface and sub-object index; a static side has no owner and
// index 0.
void eCollisionPair::ReportContacts(const eCollisionContactInfo& info, int n, eSurface* surfaceA,
                                    eSurface* surfaceB) const
{
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    if (!a->HasFlags(eRigidBodyState::kFlagReportsContacts) &&
        (b == nullptr || !b->HasFlags(eRigidBodyState::kFlagReportsContacts))) {
        return;
    }
    mVec3 point = Vec(0.0f, 0.0f, 0.0f);
    mVec3 normal = Vec(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < n; ++i) {
        point = Vec(point.x + info.contacts[i].pointA.x, point.y + info.contacts[i].pointA.y,
                    point.z + info.contacts[i].pointA.z);
        normal = Vec(normal.x + info.contacts[i].normal.x, normal.y + info.contacts[i].normal.y,
                     normal.z + info.contacts[i].normal.z);
    }
    const float inv = 1.0f / static_cast<float>(n);
    point = Vec(point.x * inv, point.y * inv, point.z * inv);
    // The normals are only summed, as normalizing removes the scale anyway.
    normal.Normalize();
    const mVec3 vA = BodyVelocityAt(a, point);
    const mVec3 vB = BodyVelocityAt(b, point);
    mVec3 d = Vec(vA.x - vB.x, vA.y - vB.y, vA.z - vB.z);
    // The length of the relative velocity becomes the speed, and the cosine tells how squarely the
    // bodies met. A velocity of (3, -4, 0) against a normal of (0, 1, 0) gives speed 5 and cosine
    // 0.8; pure sliding gives 0.
    const float speed = d.Normalize();
    const float cosine = std::fabs(d.Dot(normal));
    if (a->HasFlags(eRigidBodyState::kFlagReportsContacts)) {
        if (eSimulatedController* controller = dcast<eSimulatedController*>(a->m_pController)) {
            cBase* other = b != nullptr && b->m_pGeom != nullptr ? b->m_pGeom->GetOwner() : nullptr;
            controller->AddContact(point, normal, other, cHandleT<eSurface>(surfaceB),
                                   b != nullptr ? b->m_nSubObjectIndex : 0, speed, cosine);
        }
    }
    if (b != nullptr && b->HasFlags(eRigidBodyState::kFlagReportsContacts)) {
        if (eSimulatedController* controller = dcast<eSimulatedController*>(b->m_pController)) {
            cBase* other = a->m_pGeom != nullptr ? a->m_pGeom->GetOwner() : nullptr;
            // Body B sees the contact from the other side, so its normal is reversed.
            controller->AddContact(point, Vec(-normal.x, -normal.y, -normal.z), other, cHandleT<eSurface>(surfaceA),
                                   a->m_nSubObjectIndex, speed, cosine);
        }
    }
}

int eCollisionPair::AddContactRows(const eCollisionContactInfo& info, int n, const eSurfacePropertyPair* surfacePair,
                                   eConstraintSolver* solver, eCollisionConstraint** records, ContactPatch* patch) const
{
    // One record and one non-penetration row per contact; a contact found again by its keys keeps its impulse.
    const float w = 1.0f / static_cast<float>(n);
    int recordCount = 0;
    patch->linked = nullptr;
    patch->linkedCount = 0;
    mVec3 averageA = Vec(0.0f, 0.0f, 0.0f);
    mVec3 averageB = Vec(0.0f, 0.0f, 0.0f);
    mVec3 averageNormal = Vec(0.0f, 0.0f, 0.0f);
    float averageDepth = 0.0f;
    for (int i = 0; i < n; ++i) {
        const eCollisionContactInfo::eContactEntry& contact = info.contacts[i];
        // An empty record pool leaves the contact without a row: its impulse would have nowhere to live.
        if (eCollisionConstraint* record = eCollisionConstraint::Take()) {
            record->m_fImpulse = 0.0f;
            record->m_nKey1 = GetFirstKey(contact);
            record->m_nKey2 = GetSecondKey(contact);
            // Both keys must match for a contact to count as the same one. It then starts from its
            // last impulse, while a new contact starts from 0.
            for (const eCollisionConstraint* old = m_pFirstContact; old != nullptr; old = old->m_pNext) {
                if (old->m_nKey1 == record->m_nKey1 && old->m_nKey2 == record->m_nKey2) {
                    record->m_fImpulse = old->m_fImpulse;
                    break;
                }
            }
            records[recordCount++] = record;
            const mVec3 pushed = Vec(-contact.normal.x, -contact.normal.y, -contact.normal.z);
            // The row receives the address of the record's impulse, so the record has to outlive
            // the row; Collide hangs it on the pair for that.
            eSolverRow* row = solver->AddNonPenetrationConstraint(m_pBodyA, m_pBodyB, surfacePair, pushed,
                                                                  contact.pointA, contact.pointB, &record->m_fImpulse);
            // A refused row is left out of the count, so the linked rows are exactly those the
            // solver accepted.
            if (row != nullptr) {
                if (patch->linked == nullptr) {
                    patch->linked = row;
                }
                ++patch->linkedCount;
            }
        }
        // A contact without a record still counts in the averages, because the weights of 1/n add
        // up to 1 only over all n contacts.
        averageA = Vec(averageA.x + w * contact.pointA.x, averageA.y + w * contact.pointA.y,
                       averageA.z + w * contact.pointA.z);
        averageB = Vec(averageB.x + w * contact.pointB.x, averageB.y + w * contact.pointB.y,
                       averageB.z + w * contact.pointB.z);
        averageNormal = Vec(averageNormal.x + w * contact.normal.x, averageNormal.y + w * contact.normal.y,
                            averageNormal.z + w * contact.normal.z);
        averageDepth += w * contact.depth;
    }
    averageNormal.Normalize();
    averageNormal.w = 0.0f;
    float patchRadius = 0.0f;
    for (int i = 0; i < n; ++i) {
        const mVec3& p = info.contacts[i].pointA;
        const mVec3 d = Vec(p.x - averageA.x, p.y - averageA.y, p.z - averageA.z);
        // The radius is the mean distance from the average point: contacts at x = 0 and x = 2
        // average to 1 and give 0.5 + 0.5 = 1. A single contact gives 0, which the minimum below
        // replaces.
        patchRadius += w * std::sqrt(d.Dot(d));
    }
    if (patchRadius <= surfacePair->m_fMinContactRadius) {
        patchRadius = surfacePair->m_fMinContactRadius;
    }
    patch->pointA = averageA;
    patch->pointB = averageB;
    patch->normal = averageNormal;
    patch->depth = averageDepth;
    patch->radius = patchRadius;
    return recordCount;
}

void eCollisionPair::AddRollingRow(const eShape* shapeA, const eShape* shapeB, const eCollisionContactInfo& info, int n,
                                   const eSurfacePropertyPair* surfacePair, const ContactPatch& patch,
                                   eConstraintSolver* solver)
{
    // Round shapes also resist rolling; the axis comes from the spin, or from the two points of a held pair.
    eRigidBodyState* a = m_pBodyA;
    eRigidBodyState* b = m_pBodyB;
    float radiusA = 0.0f;
    float radiusB = 0.0f;
    // Shape B is asked only when A does not need the row, and a static shape is not asked at all.
    bool rolls = shapeA->NeedsRollingFriction(&radiusA);
    if (!rolls && b != nullptr) {
        rolls = shapeB->NeedsRollingFriction(&radiusB);
    }
    if (!rolls) {
        return;
    }
    mVec3 axis = Vec(0.0f, 0.0f, 0.0f);
    if (n == 1) {
        // Angular velocities are kept in each body's own frame, so both are brought to world axes
        // before their difference gives the relative spin.
        axis = ToWorld(a->m_angularVelocity, a->m_localToWorld);
        if (b != nullptr) {
            const mVec3 spinB = ToWorld(b->m_angularVelocity, b->m_localToWorld);
            axis = Vec(axis.x - spinB.x, axis.y - spinB.y, axis.z - spinB.z);
        }
    } else if (m_nContactCount == 2) {
        const mVec3& p0 = info.contacts[0].pointA;
        const mVec3& p1 = info.contacts[1].pointA;
        axis = Vec(p0.x - p1.x, p0.y - p1.y, p0.z - p1.z);
    }
    // Equal spins, coinciding points or a contact count that fits neither case leave a zero axis.
    // It cannot be normalized, and no rolling row is added.
    if (axis.Dot(axis) > 0.0f) {
        axis.Normalize();
        axis.w = 0.0f;
        // When A rolls, radiusB is still 0, so an A radius of 0.5 gives a sum of 0.5; the
        // surfaces' minimum contact radius is the lower limit.
        const float sum = radiusA + radiusB;
        const float scale = sum <= surfacePair->m_fMinContactRadius ? surfacePair->m_fMinContactRadius : sum;
        solver->AddRollingFrictionConstraint(a, b, surfacePair, axis, patch.pointA, patch.pointB,
                                             &m_savedImpulses[kRolling], scale, patch.linked, patch.linkedCount);
    }
}

// Does not stamp the frame, so Collide can still run in the same frame. Collide frees this record
// on a miss as well as on a solved hit.
bool eCollisionPair::AddExternalContact(const mVec3& point, const mVec3& normal, eConstraintSolver* solver)
{
    if (BodiesSleeping() || solver == nullptr) {
        return false;
    }
    if (m_nContactCount != 0) {
        WakeBodies();
    }
    const eSurfacePropertyPair* surfacePair =
        eSurfacePropertyTable::GetPair(GetBodySurface(m_pBodyA), GetBodyBSurface());
    if (surfacePair == nullptr) {
        return false;
    }
    // The record is taken before the first row is added, so an empty pool leaves the solver
    // untouched.
    eCollisionConstraint* record = eCollisionConstraint::Take();
    if (record == nullptr) {
        return false;
    }
    // The impulse stays 0, as the row below is given no place to store one. Even if a later
    // contact had these same keys, it would copy 0 and start like a new one.
    record->m_fImpulse = 0.0f;
    record->m_nKey1 = 0;
    record->m_nKey2 = 0xFFFF;
    const mVec3 pushed = Vec(-normal.x, -normal.y, -normal.z);
    eSolverRow* linked =
        solver->AddNonPenetrationConstraint(m_pBodyA, m_pBodyB, surfacePair, pushed, point, point, nullptr);
    solver->AddErrorCorrectionConstraint(m_pBodyA, m_pBodyB, pushed, point, point, 0.0f);
    // With a single point there is no spread to measure, so the radius is fixed at 1. The saved
    // impulses are not passed and keep the values from Collide.
    solver->AddFrictionConstraint(m_pBodyA, m_pBodyB, surfacePair, pushed, point, point, nullptr, 1.0f, linked,
                                  linked != nullptr ? 1 : 0);
    record->m_pNext = m_pFirstContact;
    m_pFirstContact = record;
    // Counting the record makes the next Collide or external contact wake a sleeping partner.
    ++m_nContactCount;
    return true;
}
