// Reads arbitrary bytes as collision shapes the way data holds them: up to three in a row, each a type id and
// then the shape's blocks, for every shape class there is. A shape that reads is asked for its bounds, mass,
// volume under a plane, supports, a ray and a sphere cast, its contacts with moving and resting spheres and a
// collision with a sphere; its box is clipped by a plane through it. The numbers come from the shape's own
// data. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionInfo.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactCollector.h"
#include "engine/collision/eConvexHullUtil.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eTriangleShape.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzBlocks.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The box's faces, counter-clockwise from outside, for corners numbered as mBox::GetCorners numbers them.
const unsigned char kBoxIndices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
const unsigned char kBoxCounts[6] = {4, 4, 4, 4, 4, 4};

void Exercise(eShape& shape)
{
    const mOCS& frame = shape.m_localFrame;
    // A triangle's corners are its holder's to fill: take them from the frame that was read.
    if (eTriangleShape* triangle = dcast<eTriangleShape*>(&shape)) {
        triangle->m_corners[0] = frame.origin;
        triangle->m_corners[1] = frame.right;
        triangle->m_corners[2] = frame.forward;
        triangle->m_nEdgeFlags = shape.m_nSurfaceIndex;
    }

    mBox box;
    shape.GetAABB(&box, frame);
    shape.ComputeMinAxis();
    mVec3 inertia;
    shape.GetInertialTensor(shape.m_fBoundingRadius, &inertia);
    (void)shape.GetVolume();
    float min = 0.0f;
    float max = 0.0f;
    shape.GetProjectedMinMax(frame.up, frame, &min, &max);
    mVec3 point;
    shape.GetSupport(frame.up, frame, &point);
    eCollisionSupport support;
    support.kind = eCollisionSupport::kPoint;
    support.indexCount = 0;
    support.edgeMask = ~0u;
    shape.GetSupport(frame.up, frame, &support);
    float radius = 0.0f;
    (void)shape.NeedsRollingFriction(&radius);

    // A fluid surface through the middle of the box, along the frame's up row.
    mVec3 centre(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z));
    mVec3 up = frame.up;
    if (up.Normalize() == 0.0f) {
        up.Set(0.0f, 0.0f, 1.0f);
    }
    const mPlane plane(up, up.Dot(centre));
    if (!shape.IsA(eTriangleShape::Type())) {
        eDragAreaUtil drag;
        float volume = 0.0f;
        mVec3 centroid;
        shape.GetVolumeUnderPlane(&drag, plane, frame, &volume, &centroid);
        drag.m_frame = frame;
        (void)drag.ComputeDrag(frame.right);
    }
    mVec3 corners[8];
    box.GetCorners(corners);
    eConvexHullUtil clipped;
    eDragAreaUtil clippedDrag;
    // Eight corners and six faces are always within the clip's limits.
    if (!eConvexHullUtil::ClipHull(plane, corners, 8, kBoxIndices, kBoxCounts, 6, &clipped, &clippedDrag)) {
        std::abort();
    }
    (void)clippedDrag.ComputeDrag(up);

    eCollisionInfo info;
    info.m_pShape = &shape;
    mVec3 normal;
    float t = 0.0f;
    mVec3 from;
    from.AddScaled(frame.origin, frame.right, -2.0f);
    const mRay ray(from, up, 2.0f * shape.m_fBoundingRadius + 4.0f);
    (void)shape.CastRay(ray, info, &point, &normal, &t);
    const mSphere moving(from, 0.5f);
    mCollideInfo move;
    move.Set(from, frame.origin);
    (void)shape.CastSphere(moving, move, info, &point, &normal, &t);

    eContactCollector collector;
    for (int& count : collector.counts) {
        count = 0;
    }
    collector.shapeToWorld = frame;
    collector.moveDirection = move.dir;
    collector.moveLength = move.length;
    const mSphere spheres[2] = {moving, mSphere(frame.origin, 0.25f)};
    const mCollideInfo moves[2] = {move, move};
    (void)shape.GetSweptContacts(2, spheres, moves, info, &collector);
    (void)shape.GetEmbedContacts(2, spheres, info, &collector);

    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    eCollisionContactInfo contacts;
    (void)shape.Collide(&ball, 0, 1, frame, mOCS::Identity(), &contacts);
    (void)ball.Collide(&shape, 1, 0, mOCS::Identity(), frame, &contacts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("shape");
    static cDynamicMemPool pool("ShapeFuzz", 0x10000, 0);
    const FuzzInput scope;
    if (!FuzzWriteDataFile(disc, "/Shapes/fuzz.dat", data, size)) {
        return 0;
    }
    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/Shapes/fuzz.dat")) {
            return 0;
        }
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            int id = -1;
            if (!file.Read(id)) {
                break;
            }
            const cType* type = cType::FromId(id);
            if (type == nullptr || !type->IsDerivedFrom(eShape::Type()) || type->GetNewFunc() == nullptr) {
                break;
            }
            eShape* shape = static_cast<eShape*>(type->GetNewFunc()(&pool, nullptr));
            if (shape == nullptr) {
                break;
            }
            const bool read = shape->Read(file, &pool);
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
            if (read) {
                Exercise(*shape);
            }
            delete shape;
        }
        file.Close(false);
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
