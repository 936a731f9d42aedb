// Reads arbitrary bytes as collision shapes the way data holds them: up to three in a row, each a type id and
// then the shape's blocks, for every shape class there is. A shape that reads is asked for its bounds, mass,
// volume under a plane, supports, a ray and a sphere cast, its contacts with moving and resting spheres, its
// mover handlers and a pair test with a sphere, a box, a capsule and itself; its box is clipped by a plane through it,
// and it is copied. The numbers come from the shape's own data. In place of a type id, kMakeHull builds a convex hull
// from the rest of the bytes: four 16-bit counts as they come, then the vertices, edge pairs, face indices and face
// counts that many (zeros once the bytes run out), and asks it the same. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/eBoxShape.h"
#include "engine/collision/eCapsuleShape.h"
#include "engine/collision/eCollisionContactInfo.h"
#include "engine/collision/eCollisionInfo.h"
#include "engine/collision/eCollisionSupport.h"
#include "engine/collision/eContactCollector.h"
#include "engine/collision/eConvexHullShape.h"
#include "engine/collision/eConvexHullUtil.h"
#include "engine/collision/eDragAreaUtil.h"
#include "engine/collision/eSphereShape.h"
#include "engine/collision/eTriangleShape.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzBlocks.h"
#include "math/mBasis.h"
#include "math/mBox.h"
#include "math/mCollide.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The box's faces, counter-clockwise from outside, for corners numbered as mBox::GetCorners numbers them.
const unsigned char kBoxIndices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
const unsigned char kBoxCounts[6] = {4, 4, 4, 4, 4, 4};

// Not a type id: the marker of a hull built from counts and tables.
constexpr int kMakeHull = 0x4D4B4855;

void Exercise(eShape& shape, cMemPool* pool)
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

    (void)shape.GetCollisionHandler(move);
    (void)shape.GetCollisionHandler(frame.origin);

    // A pair test against each primitive, both ways round, and against the shape itself.
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    eBoxShape crate(nullptr);
    crate.SetHalfExtents(mVec3(0.5f, 1.0f, 0.75f));
    eCapsuleShape body(nullptr);
    body.SetSize(0.5f, 1.0f);
    const eShape* others[] = {&ball, &crate, &body, &shape};
    const mOCS beside(mVec3(0.25f, 0.5f, 0.0f), mBasis::Identity());
    for (const eShape* other : others) {
        eCollisionContactInfo contacts;
        (void)shape.Collide(other, 0, 1, frame, beside, &contacts);
        contacts.Clear();
        (void)other->Collide(&shape, 1, 0, beside, frame, &contacts);
    }

    if (const eConvexHullShape* hull = dcast<const eConvexHullShape*>(&shape)) {
        for (const mVec3& dir : {frame.up, frame.right, up}) {
            support.kind = eCollisionSupport::kPoint;
            support.indexCount = 0;
            hull->GetLocalSupport(dir, &support);
        }
    }
    // A copy owns what it holds: both are freed on their own.
    delete shape.Copy(pool, nullptr);
}

// The bytes of the file from its position on, read big-endian, zeros past the end.
class ByteSource
{
public:
    explicit ByteSource(cFile& file)
    {
        unsigned char byte = 0;
        while (file.GetCurrentPos() < file.GetSize() && file.Read(byte)) {
            m_bytes.push_back(byte);
        }
    }
    unsigned char Byte() { return m_next < m_bytes.size() ? m_bytes[m_next++] : 0; }
    int Short()
    {
        const int high = Byte();
        return static_cast<short>((high << 8) | Byte());
    }
    float Float()
    {
        std::uint32_t word = 0;
        for (int i = 0; i < 4; ++i) {
            word = (word << 8) | Byte();
        }
        float value = 0.0f;
        static_assert(sizeof(value) == sizeof(word));
        std::memcpy(&value, &word, sizeof(value));
        return value;
    }

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_next = 0;
};

// The tables hold as many entries as the counts say, so MakeShape may trust them; the counts themselves are
// the input's.
void MakeHull(cFile& file, cMemPool* pool)
{
    ByteSource in(file);
    const int vertexCount = in.Short();
    const int edgeCount = in.Short();
    const int indexCount = in.Short();
    const int faceCount = in.Short();
    std::vector<mVec3> vertices(vertexCount > 0 ? vertexCount : 0, mVec3(0.0f, 0.0f, 0.0f));
    for (mVec3& v : vertices) {
        v.Set(in.Float(), in.Float(), in.Float());
        v.w = 0.0f;
    }
    std::vector<unsigned char> edges(edgeCount > 0 ? 2 * static_cast<std::size_t>(edgeCount) : 0);
    for (unsigned char& e : edges) {
        e = in.Byte();
    }
    std::vector<unsigned char> indices(indexCount > 0 ? indexCount : 0);
    for (unsigned char& i : indices) {
        i = in.Byte();
    }
    std::vector<unsigned char> counts(faceCount > 0 ? faceCount : 0);
    for (unsigned char& c : counts) {
        c = in.Byte();
    }
    eConvexHullShape* hull = static_cast<eConvexHullShape*>(eConvexHullShape::New(pool, nullptr));
    if (hull == nullptr) {
        return;
    }
    (void)hull->MakeShape(vertexCount, edgeCount, indexCount, faceCount, vertices.data(), edges.data(), indices.data(),
                          counts.data());
    hull->ComputeMinAxis();
    Exercise(*hull, pool);
    delete hull;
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
            if (id == kMakeHull) {
                MakeHull(file, &pool);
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
                Exercise(*shape, &pool);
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
