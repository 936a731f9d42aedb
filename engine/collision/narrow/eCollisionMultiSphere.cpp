// The multi-sphere's pairs: each of its spheres goes through the other shape's sphere routine as a temporary
// sphere shape, and the contacts are gathered labelled with the sphere's index. The inner tests write their
// separating axes into a scratch info, so the caller's separated flag is never touched.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eMultiSphereShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mOCS.h"

namespace {

// Sphere k of the multi-sphere as a sphere shape and its frame.
void MakeSphere(const eMultiSphereShape& multi, int k, const mOCS& frame, eSphereShape* sphere, mOCS* sphereFrame)
{
    sphere->SetRadius(multi.m_spheres[k].GetRadius());
    *sphereFrame = frame;
    sphereFrame->origin.AddScaled(frame.up, multi.m_spheres[k].GetCenter().z);
}

// The inner test's contacts, labelled; with turn, their normals point towards the routine's first shape and
// are turned round.
void Gather(const eCollisionContactInfo& local, unsigned short label, bool turn, eCollisionContactInfo* info)
{
    for (int i = 0; i < local.contactCount; ++i) {
        eCollisionContactInfo::eContactEntry entry = local.contacts[i];
        entry.subShapes = label;
        if (turn) {
            entry.normal.Scale(-1.0f);
        }
        info->Append(entry);
    }
}

int SphereCount(const eMultiSphereShape& multi)
{
    const int n = multi.m_nSphereCount;
    return n < 0 ? 0 : (n > eMultiSphereShape::kMaxSpheres ? eMultiSphereShape::kMaxSpheres : n);
}

// Each sphere k of the multi-sphere against the other shape through test(sphere, frame, local); contacts are
// labelled high | k, and turned round when the test's normals point towards the sphere.
template <typename Test>
bool EachSphere(const eMultiSphereShape& multi, const mOCS& multiFrame, eCollisionContactInfo* info, bool turn,
                Test test, int high = 0)
{
    bool any = false;
    for (int k = 0; k < SphereCount(multi); ++k) {
        eSphereShape sphere(nullptr);
        mOCS frame;
        MakeSphere(multi, k, multiFrame, &sphere, &frame);
        eCollisionContactInfo local;
        if (test(sphere, frame, &local)) {
            any = true;
            Gather(local, static_cast<unsigned short>(high | k), turn, info);
        }
    }
    return any;
}

} // namespace

bool eCollision::SphereMultiSphere(const eSphereShape& sphere, const eMultiSphereShape& multi, const mOCS& sphereFrame,
                                   const mOCS& multiFrame, eCollisionContactInfo* info)
{
    return EachSphere(multi, multiFrame, info, true,
                      [&](const eSphereShape& piece, const mOCS& frame, eCollisionContactInfo* local) {
                          return SphereSphere(piece, sphere, frame, sphereFrame, local);
                      });
}

bool eCollision::BoxMultiSphere(const eBoxShape& box, const eMultiSphereShape& multi, const mOCS& boxFrame,
                                const mOCS& multiFrame, eCollisionContactInfo* info)
{
    return EachSphere(multi, multiFrame, info, false,
                      [&](const eSphereShape& piece, const mOCS& frame, eCollisionContactInfo* local) {
                          return BoxSphere(box, piece, boxFrame, frame, local);
                      });
}

bool eCollision::ShapeMultiSphere(const eShape& shape, const eMultiSphereShape& multi, const mOCS& shapeFrame,
                                  const mOCS& multiFrame, eCollisionContactInfo* info)
{
    return EachSphere(multi, multiFrame, info, true,
                      [&](const eSphereShape& piece, const mOCS& frame, eCollisionContactInfo* local) {
                          return CollideShapes(piece, shape, 0, 0, frame, shapeFrame, local);
                      });
}

bool eCollision::MultiSphereCapsule(const eMultiSphereShape& multi, const eCapsuleShape& capsule,
                                    const mOCS& multiFrame, const mOCS& capsuleFrame, eCollisionContactInfo* info)
{
    return EachSphere(multi, multiFrame, info, false,
                      [&](const eSphereShape& piece, const mOCS& frame, eCollisionContactInfo* local) {
                          return SphereCapsule(piece, capsule, frame, capsuleFrame, local);
                      });
}

bool eCollision::MultiSphereConvexHull(const eMultiSphereShape& multi, const eConvexHullShape& hull,
                                       const mOCS& multiFrame, const mOCS& hullFrame, eCollisionContactInfo* info)
{
    return EachSphere(multi, multiFrame, info, false,
                      [&](const eSphereShape& piece, const mOCS& frame, eCollisionContactInfo* local) {
                          return SphereConvexHull(piece, hull, frame, hullFrame, local);
                      });
}

bool eCollision::MultiSphereMultiSphere(const eMultiSphereShape& a, const eMultiSphereShape& b, const mOCS& frameA,
                                        const mOCS& frameB, eCollisionContactInfo* info)
{
    bool any = false;
    for (int i = 0; i < SphereCount(a); ++i) {
        eSphereShape outer(nullptr);
        mOCS outerFrame;
        MakeSphere(a, i, frameA, &outer, &outerFrame);
        const bool hit = EachSphere(
            b, frameB, info, true,
            [&](const eSphereShape& inner, const mOCS& innerFrame, eCollisionContactInfo* local) {
                return SphereSphere(inner, outer, innerFrame, outerFrame, local);
            },
            i << 8);
        any = any || hit;
    }
    return any;
}
