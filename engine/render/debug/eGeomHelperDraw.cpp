// Drawing of the debug shape helpers: every shape is written as one or more dynamic vertex chunks of
// position, colour and texture coordinate. A chunk that does not fit the frame's buffer skips the shape.

#include "engine/render/debug/eGeomHelper.h"
#include "math/mMath.h"

#include "engine/render/video/eDynamicVertChunk.h"
#include "math/mBasis.h"

#include <cmath>
#include <cstddef>

namespace {

// Turns debug shapes into vertices and, for nearly all of them, draws them within the same
// DrawHelper call. The usual path computes points, begins a chunk with the number of primitives,
// writes vertices through WriteVertex or WriteTriangle, then calls DrawChunk; when Begin fails the
// function returns before writing. Box, frustum and circle pick wireframe or solid from bit 0 of
// m_nFlags. Sphere, cylinder and capsule transform shared tables, so they call InitShapeTables
// before reading them. Triangles take their colour from m_color through FaceColor, which is why
// the triangle list swaps that member while it writes.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    // Sets w explicitly, so vectors built here, and through Add, Sub, Scale and Place, have a w of
    // 0.
    v.w = 0.0f;
    return v;
}

mVec3 Add(const mVec3& a, const mVec3& b)
{
    return V(a.x + b.x, a.y + b.y, a.z + b.z);
}

mVec3 Sub(const mVec3& a, const mVec3& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}

mVec3 Scale(const mVec3& a, float k)
{
    return V(a.x * k, a.y * k, a.z * k);
}

// The vertex colour word: red in the most significant byte.
std::uint32_t Rgba(eColor c)
{
    // The casts make the shifts unsigned 32-bit ones. Red 0x11, green 0x22, blue 0x33 and alpha
    // 0x44 give 0x11223344.
    return (static_cast<std::uint32_t>(c.GetR()) << 24) | (static_cast<std::uint32_t>(c.GetG()) << 16) |
           (static_cast<std::uint32_t>(c.GetB()) << 8) | c.GetA();
}

const mVec3 kOrigin = V(0.0f, 0.0f, 0.0f);

// A basis whose up row is d, placing the unit cylinder and capsule tables along a segment.
mBasis AxisBasis(const mVec3& d)
{
    // The X axis is the usual reference, but its cross product with a d lying on X would be zero
    // and give no right row, so Y takes its place there. A zero d does not count as lying on X.
    const bool alongX = std::fabs(d.y) < 1e-6f && std::fabs(d.z) < 1e-6f && d.x != 0.0f;
    const mVec3 ref = alongX ? V(0.0f, 1.0f, 0.0f) : V(1.0f, 0.0f, 0.0f);
    mVec3 right;
    right.Cross(ref, d);
    right.w = 0.0f;
    right.Normalize();
    mVec3 forward;
    // Not normalised: d is expected to be of unit length and right is a unit vector perpendicular
    // to it, so their cross product already has length 1.
    forward.Cross(d, right);
    forward.w = 0.0f;
    return mBasis(right, forward, d);
}

mVec3 Place(const mBasis& b, const mVec3& v, const mVec3& m)
{
    // The components of v weigh the right, forward and up rows in that order, then m is added.
    // Callers scale v beforehand, as the basis carries no size: (0, 0, 2) with up (1, 0, 0) and m
    // (5, 0, 0) gives (7, 0, 0).
    return V(b.right.x * v.x + b.forward.x * v.y + b.up.x * v.z + m.x,
             b.right.y * v.x + b.forward.y * v.y + b.up.y * v.z + m.y,
             b.right.z * v.x + b.forward.z * v.y + b.up.z * v.z + m.z);
}

// A segment between end points a and b: its mid-point, a basis about its axis and its length.
struct tSegment
{
    mVec3 mid;
    mBasis basis;
    // The full distance between the end points, not half of it.
    float length;
};

// The unit axis is left as it is when zero.
tSegment SegmentAxes(const mVec3& a, const mVec3& b)
{
    tSegment segment;
    segment.mid = Scale(Add(a, b), 0.5f);
    mVec3 axis = Sub(b, a);
    segment.length = std::sqrt(axis.Dot(axis));
    // Coincident end points give length 0, and the guard avoids dividing by it. For a = (0, 0, 0)
    // and b = (0, 0, 4) the mid-point is (0, 0, 2), the length 4 and the axis (0, 0, 1).
    if (segment.length > 0.0f) {
        axis = Scale(axis, 1.0f / segment.length);
    }
    segment.basis = AxisBasis(axis);
    return segment;
}

} // namespace

// ---- Shading and writing ---------------------------------------------------------------------------

std::int32_t eGeomHelper::ShadeLevel(const mVec3& n) const
{
    // Face normals are computed from points in the helper's own space, so the light direction is
    // first expressed along the rows of m_frame. Without this step the shading would ignore how
    // the helper is turned.
    const mVec3 light = V(s_lightDir.Dot(m_frame.right), s_lightDir.Dot(m_frame.forward), s_lightDir.Dot(m_frame.up));
    // Maps the cosine from -1..1 to a level that never falls below about half: 1 gives 255, 0
    // gives 191 and -1 gives 127. This range holds for unit vectors; a larger dot product would
    // exceed 255, which the byte casts in FaceColor cannot hold.
    return static_cast<std::int32_t>(255.0f * (n.Dot(light) + 3.0f) * 0.25f);
}

eColor eGeomHelper::FaceColor(const mVec3& a, const mVec3& b, const mVec3& c) const
{
    if (!IsShaded()) {
        return m_color;
    }
    // The order of a, b and c decides which way the normal points, so reversing a triangle's
    // winding also changes its shade.
    mVec3 n;
    n.MakeNormal(a, b, c);
    const std::uint32_t g = static_cast<std::uint32_t>(ShadeLevel(n));
    eColor shaded = m_color;
    // Integer scaling that rounds down: a red of 200 at level 191 becomes 149. Alpha is not scaled
    // and stays that of m_color.
    shaded.SetR(static_cast<std::uint8_t>(m_color.GetR() * g / 255u));
    shaded.SetG(static_cast<std::uint8_t>(m_color.GetG() * g / 255u));
    shaded.SetB(static_cast<std::uint8_t>(m_color.GetB() * g / 255u));
    return shaded;
}

void eGeomHelper::WriteVertex(eDynamicVertChunk& chunk, const mVec3& p, eColor color, float s, float t)
{
    // The colour is written as given; shading, where wanted, has to be applied before this call.
    // Callers that pass no s and t use the defaults from the declaration.
    chunk.AddVertex(p.x, p.y, p.z, Rgba(color), s, t);
}

void eGeomHelper::WriteTriangle(eDynamicVertChunk& chunk, const mVec3& a, const mVec3& b, const mVec3& c) const
{
    // One colour for all three vertices, so a triangle is shaded flat.
    const eColor color = FaceColor(a, b, c);
    WriteVertex(chunk, a, color);
    WriteVertex(chunk, b, color);
    WriteVertex(chunk, c, color);
}

void eGeomHelper::DrawChunk(eDynamicVertChunk& chunk)
{
    // End comes before Draw, and the chunk must have been begun successfully by the caller.
    chunk.End(nullptr);
    chunk.Draw();
}

namespace {

// Writes a triangle table over already placed points; flipped, each triangle's winding is reversed.
void WriteTableTriangles(const eGeomHelper& h, eDynamicVertChunk& chunk, const mVec3* points,
                         const std::uint16_t* indices, int count, bool flip = false)
{
    for (int t = 0; t < count; ++t) {
        // The table indices count from 1, so index 1 means points[0]; an index of 0 would read
        // before the array.
        const mVec3& a = points[indices[3 * t] - 1];
        // Flipping swaps the second and third corner and keeps the first: the triple 1, 2, 3 is
        // written as points 0, 2, 1.
        const mVec3& b = points[indices[3 * t + (flip ? 2 : 1)] - 1];
        const mVec3& c = points[indices[3 * t + (flip ? 1 : 2)] - 1];
        h.WriteTriangle(chunk, a, b, c);
    }
}

// One triangle list of a table over already placed points; nothing when the list cannot be begun.
void DrawTableTriangles(const eGeomHelper& h, const mVec3* points, const std::uint16_t* indices, int count)
{
    eDynamicVertChunk chunk;
    // The count is in primitives, not vertices: count triangles means 3 * count vertices written
    // below.
    if (!chunk.BeginTriList(count, 0.0f, kOrigin)) {
        return;
    }
    WriteTableTriangles(h, chunk, points, indices, count);
    eGeomHelper::DrawChunk(chunk);
}

} // namespace

// ---- Box and frustum -------------------------------------------------------------------------------

namespace {

// A face lists one edge and then the opposite edge in the same direction, (c0, c1) and (c2, c3): its outline,
// which a quad takes, runs c0, c1, c3, c2. The quad then splits into (c0, c1, c3) and (c0, c3, c2), turned the
// same way as (c0, c1, c2).
constexpr int kQuadCorner[4] = {0, 1, 3, 2};

void DrawCornerEdges(const mVec3* corners, eColor color)
{
    eDynamicVertChunk chunk;
    // Twelve edges with two corners each make the 24 entries read below. Unlike the sphere,
    // cylinder and capsule tables, s_boxIndices counts from 0.
    if (!chunk.BeginLineList(12, 0.0f, kOrigin)) {
        return;
    }
    for (int i = 0; i < 24; ++i) {
        eGeomHelper::WriteVertex(chunk, corners[eGeomHelper::s_boxIndices[i]], color);
    }
    eGeomHelper::DrawChunk(chunk);
}

} // namespace

void eBoxHelper::DrawHelper(const eCamera& camera)
{
    if ((m_nFlags & 0x01u) != 0) {
        DrawWireframe(camera);
    } else {
        DrawSolid(camera);
    }
}

void eBoxHelper::DrawWireframe(const eCamera&)
{
    mVec3 corners[8];
    m_box.GetCorners(corners);
    DrawCornerEdges(corners, m_color);
}

void eBoxHelper::DrawSolid(const eCamera&)
{
    mVec3 corners[8];
    m_box.GetCorners(corners);
    eDynamicVertChunk chunk;
    if (!chunk.BeginQuads(6, 0.0f, kOrigin)) {
        return;
    }
    for (int f = 0; f < 6; ++f) {
        // Four entries per face: face 2 uses entries 8 to 11.
        const std::uint8_t* face = &s_boxFaces[4 * f];
        // Shaded by the normal of (c0, c1, c2), which faces outward.
        const eColor color = FaceColor(corners[face[0]], corners[face[1]], corners[face[2]]);
        for (int k : kQuadCorner) {
            WriteVertex(chunk, corners[face[k]], color);
        }
    }
    DrawChunk(chunk);
}

void eFrustumHelper::DrawHelper(const eCamera& camera)
{
    if ((m_nFlags & 0x01u) != 0) {
        DrawWireframe(camera);
    } else {
        DrawSolid(camera);
    }
}

void eFrustumHelper::DrawWireframe(const eCamera&)
{
    mVec3 corners[8];
    // Gives the corners a defined value first, so one that GetCorners did not write would sit at
    // the origin instead of being read uninitialised.
    for (mVec3& c : corners) {
        c = kOrigin;
    }
    m_frustum.GetCorners(corners);
    DrawCornerEdges(corners, m_color);
}

void eFrustumHelper::DrawSolid(const eCamera&)
{
    mVec3 corners[8];
    for (mVec3& c : corners) {
        c = kOrigin;
    }
    m_frustum.GetCorners(corners);
    eDynamicVertChunk chunk;
    if (!chunk.BeginQuads(6, 0.0f, kOrigin)) {
        return;
    }
    // The unit square's corners in the face's corner order: c0 and c1 along s, c2 and c3 one further in t.
    static const float kUV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    for (int f = 0; f < 6; ++f) {
        for (int k : kQuadCorner) {
            // The faces use m_color directly, without FaceColor, so a solid frustum is not shaded
            // as a box is. In the order of kQuadCorner the texture coordinates run (0, 0), (1, 0),
            // (1, 1), (0, 1) around the face.
            WriteVertex(chunk, corners[s_boxFaces[4 * f + k]], m_color, kUV[k][0], kUV[k][1]);
        }
    }
    DrawChunk(chunk);
}

// ---- Circle, grid, line, ray -----------------------------------------------------------------------

void eCircleHelper::DrawHelper(const eCamera& camera)
{
    if ((m_nFlags & 0x01u) != 0) {
        DrawWireframe(camera);
    } else {
        DrawSolid(camera);
    }
}

void eCircleHelper::DrawWireframe(const eCamera&)
{
    eDynamicVertChunk chunk;
    if (!chunk.BeginLineList(32, 0.0f, kOrigin)) {
        return;
    }
    for (int k = 0; k < 32; ++k) {
        // A line list shares no vertices, so each of the 32 segments of 11.25 degrees writes both
        // its ends, 64 vertices in all. Segment 0 runs from 0 to 11.25 degrees.
        for (int e = k; e <= k + 1; ++e) {
            const float a = static_cast<float>(e) * 11.25f * mPI / 180.0f;
            WriteVertex(chunk, V(m_fRadius * std::cos(a), m_fRadius * std::sin(a), 0.0f), m_color);
        }
    }
    DrawChunk(chunk);
}

void eCircleHelper::DrawSolid(const eCamera&)
{
    eDynamicVertChunk chunk;
    // 32 triangles take 34 vertices: the centre and 33 rim points, the last repeating the first.
    if (!chunk.BeginFan(32, 0.0f, kOrigin)) {
        return;
    }
    WriteVertex(chunk, kOrigin, m_color);
    for (int k = 0; k <= 32; ++k) {
        // The last rim point closes the fan exactly on the first.
        const float a = static_cast<float>(k % 32) * 11.25f * mPI / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        // The texture coordinates are the plain cosine and sine, so they run from -1 to 1 with (0,
        // 0) expected at the centre.
        WriteVertex(chunk, V(m_fRadius * c, m_fRadius * s, 0.0f), m_color, c, s);
    }
    DrawChunk(chunk);
}

void eGridHelper::DrawHelper(const eCamera&)
{
    // Counts come from the creator; a grid too large for one chunk is not drawn (Begin refuses it too).
    if (m_nColumns < 0 || m_nRows < 0 ||
        static_cast<long long>(m_nColumns) + m_nRows + 2 > eDynamicVertChunk::kMaxCount) {
        return;
    }
    eDynamicVertChunk chunk;
    // n cells need n + 1 lines in each direction, hence the 2: 10 columns and 10 rows take 22
    // lines. The int sum cannot overflow here, because the check above made it in 64 bits and
    // bounded it.
    if (!chunk.BeginLineList(m_nColumns + m_nRows + 2, 0.0f, kOrigin)) {
        return;
    }
    // Centres the grid on the origin: 10 columns with a spacing of 2 give lines from x = -10 to x
    // = 10.
    const float halfX = static_cast<float>(m_nColumns) * m_fSpacing * 0.5f;
    const float halfY = static_cast<float>(m_nRows) * m_fSpacing * 0.5f;
    // A local copy, so drawing leaves the member unchanged and the pattern starts alike next time.
    // The count runs on from the column lines into the row lines.
    std::int32_t counter = m_nFirstMajorCount;
    // Advances the counter as a side effect, so it must be called exactly once per line and in
    // drawing order.
    auto lineColor = [&](float coordinate, float axisOffset) {
        eColor color = m_color;
        if (m_nMajorInterval != -1 && m_nMajorInterval == counter + 1) {
            color = m_majorColor;
            counter = 0;
        } else {
            ++counter;
        }
        // Tested after the counter has moved, so an axis line replaces the major colour without
        // disturbing the spacing of major lines. The comparison is exact: the sum must be
        // precisely 0.
        if (m_bAxisLines && coordinate + axisOffset == 0.0f) {
            color = m_axisColor;
        }
        return color;
    };
    for (std::int32_t k = 0; k <= m_nColumns; ++k) {
        const float x = -halfX + static_cast<float>(k) * m_fSpacing;
        const eColor color = lineColor(x, m_fAxisOffsetX);
        WriteVertex(chunk, V(x, -halfY, 0.0f), color);
        WriteVertex(chunk, V(x, halfY, 0.0f), color);
    }
    for (std::int32_t k = 0; k <= m_nRows; ++k) {
        const float y = -halfY + static_cast<float>(k) * m_fSpacing;
        const eColor color = lineColor(y, m_fAxisOffsetY);
        WriteVertex(chunk, V(-halfX, y, 0.0f), color);
        WriteVertex(chunk, V(halfX, y, 0.0f), color);
    }
    DrawChunk(chunk);
}

void eLineHelper::DrawHelper(const eCamera&)
{
    eDynamicVertChunk chunk;
    if (!chunk.BeginLineList(1, 0.0f, kOrigin)) {
        return;
    }
    WriteVertex(chunk, m_start, m_color);
    WriteVertex(chunk, m_end, m_color);
    DrawChunk(chunk);
}

void eRayHelper::DrawHelper(const eCamera&)
{
    // A negative length stands for an endless ray and is drawn 1000000 long. The length multiplies
    // m_direction as it is, so it is a true distance for a unit direction.
    const float length = m_fLength < 0.0f ? 1000000.0f : m_fLength;
    const mVec3 end = Add(m_origin, Scale(m_direction, length));
    // The arrow head scales with the ray: for length 10 it starts 1 before the end, and its four
    // points lie 0.5 to the sides along the basis's right and up.
    const float s = length * 0.1f;
    mBasis basis;
    basis.SetDir(m_direction);
    const mVec3 back = Sub(end, Scale(m_direction, s));
    eDynamicVertChunk chunk;
    // One line for the shaft and four from the tip to the head points.
    if (!chunk.BeginLineList(5, 0.0f, kOrigin)) {
        return;
    }
    // The shaft's two ends have different colours, m_color at the origin and m_tipColor at the
    // end.
    WriteVertex(chunk, m_origin, m_color);
    WriteVertex(chunk, end, m_tipColor);
    const mVec3 heads[4] = {Add(back, Scale(basis.right, s * 0.5f)), Sub(back, Scale(basis.right, s * 0.5f)),
                            Add(back, Scale(basis.up, s * 0.5f)), Sub(back, Scale(basis.up, s * 0.5f))};
    for (const mVec3& h : heads) {
        WriteVertex(chunk, end, m_tipColor);
        WriteVertex(chunk, h, m_tipColor);
    }
    DrawChunk(chunk);
}

// The frame's axes go through the immediate path, which draws nothing on this console.
void eOCSHelper::DrawHelper(const eCamera& camera)
{
    static const std::uint32_t kTips[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int axis = 0; axis < 3; ++axis) {
        eRayHelper ray;
        ray.m_origin = m_frame.origin;
        ray.m_direction = m_frame[axis];
        ray.m_fLength = m_fAxisLength;
        ray.m_color = eColor(0xFFFFFFFFu);
        ray.m_tipColor = eColor(kTips[axis]);
        ray.DrawImmediate(camera);
    }
}

// ---- Tables: sphere, cylinder, capsule -------------------------------------------------------------

void eSphereHelper::DrawHelper(const eCamera&)
{
    // Must come before the loop, which reads the tables.
    InitShapeTables();
    mVec3 points[kSphereVerts];
    for (int i = 0; i < kSphereVerts; ++i) {
        const mVec3& v = s_sphereVerts[i];
        // Each axis is scaled separately, so an uneven m_scale gives an ellipsoid; the centre is
        // added afterwards and is not scaled. A table x of 1 with scale 2, radius 3 and centre 10
        // lands at 16.
        points[i] = V(v.x * m_scale.x * m_fRadius + m_center.x, v.y * m_scale.y * m_fRadius + m_center.y,
                      v.z * m_scale.z * m_fRadius + m_center.z);
    }
    DrawTableTriangles(*this, points, s_sphereIndices, kSphereTris);
}

void eCylinderHelper::DrawHelper(const eCamera&)
{
    InitShapeTables();
    const tSegment segment = SegmentAxes(m_a, m_b);
    mVec3 points[kCylinderVerts];
    for (int i = 0; i < kCylinderVerts; ++i) {
        const mVec3& v = s_cylinderVerts[i];
        // The radius applies across the axis and half the length along it, so table heights of -1
        // and 1 land on the two end points.
        points[i] = Place(segment.basis, V(v.x * m_fRadius, v.y * m_fRadius, v.z * segment.length * 0.5f), segment.mid);
    }
    DrawTableTriangles(*this, points, s_cylinderIndices, kCylinderTris);
}

void eCapsuleHelper::DrawHelper(const eCamera&)
{
    InitShapeTables();
    const tSegment segment = SegmentAxes(m_a, m_b);
    const mBasis& basis = segment.basis;
    const mVec3& mid = segment.mid;
    const float length = segment.length;
    mVec3 tube[kCapsuleCylVerts];
    for (int i = 0; i < kCapsuleCylVerts; ++i) {
        const mVec3& v = s_capsuleCylVerts[i];
        // Here the height takes the full length, unlike the cylinder's half: the tube meets the
        // caps, which are shifted by half the length, at table heights of -0.5 and 0.5.
        tube[i] = Place(basis, V(v.x * m_fRadius, v.y * m_fRadius, v.z * length), mid);
    }
    mVec3 top[kCapsuleCapVerts];
    mVec3 bottom[kCapsuleCapVerts];
    const float half = length * 0.5f;
    for (int i = 0; i < kCapsuleCapVerts; ++i) {
        const mVec3& v = s_capsuleCapVerts[i];
        // The cap is scaled by the radius alone and then moved out by half the length, so it stays
        // round however long the capsule is. With radius 1 and length 4, a table z of 1 goes to 3
        // here and to -3 in the bottom cap.
        top[i] = Place(basis, V(v.x * m_fRadius, v.y * m_fRadius, v.z * m_fRadius + half), mid);
        bottom[i] = Place(basis, V(v.x * m_fRadius, v.y * m_fRadius, -v.z * m_fRadius - half), mid);
    }
    eDynamicVertChunk chunk;
    // Tube and both caps share one chunk, so the capsule is drawn whole or not at all.
    if (!chunk.BeginTriList(kCapsuleCylTris + 2 * kCapsuleCapTris, 0.0f, kOrigin)) {
        return;
    }
    WriteTableTriangles(*this, chunk, tube, s_capsuleCylIndices, kCapsuleCylTris);
    WriteTableTriangles(*this, chunk, top, s_capsuleCapIndices, kCapsuleCapTris);
    // The mirrored cap keeps its faces outward by reversing each triangle.
    WriteTableTriangles(*this, chunk, bottom, s_capsuleCapIndices, kCapsuleCapTris, true);
    DrawChunk(chunk);
}

// ---- Triangles ----------------------------------------------------------------------------------------

void eTriangleHelper::DrawHelper(const eCamera&)
{
    eDynamicVertChunk chunk;
    if (!chunk.BeginTriList(1, 0.0f, kOrigin)) {
        return;
    }
    WriteTriangle(chunk, m_triangle.c0, m_triangle.c1, m_triangle.c2);
    DrawChunk(chunk);
}

void eTriangleListHelper::DrawHelper(const eCamera&)
{
    const std::int32_t count = m_triangles.m_nCount;
    if (count <= 0 || m_triangles.m_pData == nullptr) {
        return;
    }
    eDynamicVertChunk chunk;
    if (!chunk.BeginTriList(count, 0.0f, kOrigin)) {
        return;
    }
    // WriteTriangle takes its colour from m_color, so that member is swapped for each triangle. It
    // has to be restored after the loop, or the helper would keep the last triangle's colour.
    const eColor saved = m_color;
    for (std::int32_t i = 0; i < count; ++i) {
        const mTriangle& t = m_triangles.m_pData[i];
        // The colour list may be shorter than the triangle list: with 5 triangles and 3 colours,
        // triangles 3 and 4 use the helper's own colour.
        m_color = i < m_colors.m_nCount ? m_colors.m_pData[i] : saved;
        WriteTriangle(chunk, t.c0, t.c1, t.c2);
    }
    m_color = saved;
    DrawChunk(chunk);
}

void eMeshHelper::DrawHelper(const eCamera&)
{
    // One source of positions is enough; when both are set, the compressed one is used.
    if (m_pTriangles == nullptr || m_nTriangleCount <= 0 ||
        (m_pCompressedPositions == nullptr && m_pPositions == nullptr)) {
        return;
    }
    eDynamicVertChunk chunk;
    if (!chunk.BeginTriList(m_nTriangleCount, 0.0f, kOrigin)) {
        return;
    }
    // A stride of 0 means the positions are packed.
    auto position = [&](std::uint16_t index) {
        if (m_pCompressedPositions != nullptr) {
            // The stride is in bytes and defaults to 6, three 16-bit values, so index 4 starts at
            // byte 24.
            const std::size_t stride = m_nStride > 0 ? static_cast<std::size_t>(m_nStride) : 3 * sizeof(std::int16_t);
            const std::int16_t* p = reinterpret_cast<const std::int16_t*>(
                reinterpret_cast<const unsigned char*>(m_pCompressedPositions) + stride * index);
            // Each stored integer is multiplied by the common scale: 100 at a scale of 0.01
            // becomes 1.
            return V(p[0] * m_fPositionScale, p[1] * m_fPositionScale, p[2] * m_fPositionScale);
        }
        // Packed here means whole mVec3 objects, w included, not three bare floats.
        const std::size_t stride = m_nStride > 0 ? static_cast<std::size_t>(m_nStride) : sizeof(mVec3);
        const mVec3* p =
            reinterpret_cast<const mVec3*>(reinterpret_cast<const unsigned char*>(m_pPositions) + stride * index);
        return V(p->x, p->y, p->z);
    };
    for (std::int32_t t = 0; t < m_nTriangleCount; ++t) {
        // Three indices per triangle, counting from 0 unlike the shape tables. They are used as
        // given, so whoever fills the helper must keep them within the positions.
        const mVec3 a = position(m_pTriangles[3 * t]);
        const mVec3 b = position(m_pTriangles[3 * t + 1]);
        const mVec3 c = position(m_pTriangles[3 * t + 2]);
        WriteTriangle(chunk, a, b, c);
    }
    DrawChunk(chunk);
}
