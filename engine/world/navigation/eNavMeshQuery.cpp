// The navigation queries: placing positions on meshes, moving them across meshes, random positions and
// steering directions from the route tables. None of them allocates.

#include "core/system/cRand.h"
#include "math/mMath.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/eNavMeshPos.h"

#include <cmath>

namespace {

constexpr float kEpsilon = 0.00001f;
// The funnel counts as closed once its half-angle is below about 5 degrees.
constexpr float kClosedFunnel = 0.99619f;
// How many meshes one movement may pass through: linked meshes that lead back into each other would
// otherwise keep it going for ever.
constexpr int kMaxMeshChanges = 64;
constexpr int kMaxLocalSteps = 50;
constexpr int kPortalDepth = 5;

// The factor lies just under 1 / 2^32, so a 32-bit random value gives a result from 0 to just
// below 1.
float Random01()
{
    return static_cast<float>(cRand()) * 2.328306e-10f;
}

float LengthSquared(const mVec3& a, const mVec3& b)
{
    mVec3 d;
    d.Sub(a, b);
    return d.Dot(d);
}

mVec3 Flat(const mVec3& v)
{
    mVec3 f(v.x, v.y, 0.0f);
    f.w = 0.0f;
    return f;
}

// normalise(a - b), in plan.
mVec3 FlatDirection(const mVec3& a, const mVec3& b)
{
    mVec3 d(a.x - b.x, a.y - b.y, 0.0f);
    d.w = 0.0f;
    d.Normalize();
    return d;
}

// The cosine is that of the funnel's half-angle: rays 60 degrees apart give cos 30, about 0.866. A
// direction lies within the funnel when its dot product with the bisector is at least this, so a
// larger cosine means a narrower funnel.
void Recompute(const mVec3* rays, mVec3& bisector, float& cosine)
{
    bisector.Set(rays[0].x + rays[1].x, rays[0].y + rays[1].y, rays[0].z + rays[1].z);
    bisector.w = 0.0f;
    bisector.Normalize();
    cosine = bisector.Dot(rays[0]);
}

} // namespace

// Tries the triangle the position already names, then scans the mesh. The scan follows a segment
// from a triangle's centroid to the point: crossing no edge means the point lies over that
// triangle, otherwise the crossed edge is the one it lies beyond. Whatever the result, the
// position names this mesh afterwards.
bool eNavMesh::ClampPoint(eNavMeshPos* pos, bool snap, bool* inside) const
{
    pos->m_mesh = cHandleT<eNavMesh>(this);
    mVec3 local;
    local.Sub(pos->m_point, m_origin);
    local.w = 0.0f;

    // The position's own triangle, then its neighbours, before any search.
    if (pos->m_nTri != kNoTri) {
        if (inside != nullptr) {
            *inside = true;
        }
        // A hit here leaves the point as it is, height included and even with snap; to get the
        // surface height, clear the triangle first, as FindRandomPos does.
        if (ContainsPointAtTri(pos->m_point, pos->m_nTri)) {
            return true;
        }
        if (pos->m_nTri < m_tris.GetSize()) {
            const eNavTri& t = m_tris[pos->m_nTri];
            for (unsigned char n : t.neighbours) {
                if (n != kNoTri && ContainsPointAtTri(pos->m_point, n)) {
                    pos->m_nTri = n;
                    return true;
                }
            }
        }
    }

    if (inside != nullptr) {
        *inside = false;
    }
    float bestDistance = -1.0f;
    int bestTri = -1;
    int bestEdge = kNoEdge;
    mVec3 bestPoint = local;
    bool foundInside = false;
    for (int i = 0; i < m_tris.GetSize(); ++i) {
        const mVec3 p0 = GetCorner(i, 0);
        const mVec3 p1 = GetCorner(i, 1);
        const mVec3 p2 = GetCorner(i, 2);
        // A triangle wholly above the point cannot be the ground under it. One corner at or below
        // the point is enough to keep a sloping triangle.
        if (p0.z > local.z + kEpsilon && p1.z > local.z + kEpsilon && p2.z > local.z + kEpsilon) {
            continue;
        }
        mVec3 c = GetCentroid(i, 0.333333f);
        const int edge = ClampToEdge(i, &c, &local, nullptr, nullptr, kNoTri);
        c.z = local.z;
        float distance = 0.0f;
        mVec3 candidate;
        int candidateEdge = kNoEdge;
        if (edge == kNoEdge) {
            // Without snap the first triangle in index order wins and the point keeps its height.
            if (!snap) {
                pos->m_nTri = static_cast<unsigned char>(i);
                if (inside != nullptr) {
                    *inside = true;
                }
                return true;
            }
            candidate = local;
            GetPointOnNavTri(&candidate, static_cast<unsigned char>(i));
            distance = LengthSquared(candidate, local);
            if (!foundInside) {
                // Any triangle under the point beats every edge beside it.
                foundInside = true;
                bestDistance = -1.0f;
            }
        } else {
            // An edge with a neighbour is skipped, as the surface goes on beyond it; and once some
            // triangle holds the point, edges no longer compete.
            if (foundInside || m_tris[i].neighbours[edge - 1] != kNoTri) {
                continue;
            }
            candidate = c;
            candidateEdge = edge;
            distance = LengthSquared(c, local);
        }
        if (bestDistance < 0.0f || distance < bestDistance) {
            bestDistance = distance;
            bestTri = i;
            bestEdge = candidateEdge;
            bestPoint = candidate;
        }
    }

    if (bestTri < 0) {
        return false;
    }
    if (inside != nullptr) {
        *inside = foundInside;
    }
    // The crossing on the way from the centroid need not be the nearest point of the edge. It
    // served to pick the edge, onto which the local point is now projected.
    if (!foundInside && bestEdge != kNoEdge) {
        bestPoint = local;
        FindClosestPoint(&bestPoint, static_cast<unsigned char>(bestTri), static_cast<eNavEdge>(bestEdge));
    }
    pos->m_nTri = static_cast<unsigned char>(bestTri);
    pos->m_point.Set(bestPoint.x + m_origin.x, bestPoint.y + m_origin.y, bestPoint.z + m_origin.z);
    return true;
}

// Projects the point onto the edge by measuring back from its second end. For an edge from (0, 0)
// to (4, 0) and the point (3, 2), the distance to that end is 2.236 and the cosine 0.447, so the
// result lies 1 before the end, at (3, 0).
bool eNavMesh::FindClosestPoint(mVec3* point, unsigned char tri, eNavEdge edge) const
{
    if (edge == kNoEdge || m_tris.GetSize() == 0 || tri >= m_tris.GetSize()) {
        return false;
    }
    mVec3 ends[2];
    int indices[2];
    GetEdgeVerts(tri, edge, ends, indices);
    const mVec3& a = ends[0];
    const mVec3& b = ends[1];
    mVec3 e;
    e.Sub(b, a);
    e.w = 0.0f;
    e.Normalize();
    mVec3 w;
    w.Sub(*point, a);
    w.Normalize();
    // Off either end, the point lands a little inside that end.
    if (w.Dot(e) < kEpsilon) {
        point->AddScaled(a, e, 0.02f);
        return true;
    }
    mVec3 back = e;
    back.Scale(-1.0f);
    mVec3 wb;
    wb.Sub(*point, b);
    const float distance = std::sqrt(wb.Dot(wb));
    wb.Normalize();
    const float along = wb.Dot(back);
    if (along < kEpsilon) {
        point->AddScaled(b, back, 0.02f);
        return true;
    }
    point->AddScaled(b, back, distance * along);
    return true;
}

// Follows the segment from triangle to triangle: ClampToEdge moves from onto a crossing, and the
// loop goes on in the neighbour found there. A false result covers arrival, a boundary and a mesh
// without triangles alike, so ClampMovement compares the points afterwards.
bool eNavMesh::ClampLocalMovement(eNavMeshPos* pos, const mVec3* target, float, bool snapHeight) const
{
    if (m_tris.GetSize() == 0) {
        return false;
    }
    if (ContainsPointAtTri(*target, pos->m_nTri)) {
        pos->m_point.Set(target->x, target->y, target->z);
        return false;
    }
    auto lift = [this](mVec3& local, unsigned char tri) {
        mVec3 surface = local;
        GetPointOnNavTri(&surface, tri);
        if (local.z < surface.z + s_fNavMeshTol) {
            local.z = surface.z + s_fNavMeshTol;
        }
    };
    if (std::fabs(pos->m_point.x - target->x) <= kEpsilon && std::fabs(pos->m_point.y - target->y) <= kEpsilon) {
        if (snapHeight) {
            mVec3 local;
            local.Sub(pos->m_point, m_origin);
            lift(local, pos->m_nTri);
            pos->m_point.z = local.z + m_origin.z;
        }
        return false;
    }
    mVec3 from;
    from.Sub(pos->m_point, m_origin);
    from.w = 0.0f;
    mVec3 to;
    to.Sub(*target, m_origin);
    to.w = 0.0f;
    unsigned char ignore = kNoTri;
    for (int step = 0; step < kMaxLocalSteps; ++step) {
        const unsigned char tri = pos->m_nTri;
        unsigned char neighbour = kNoTri;
        bool linked = false;
        const int edge = ClampToEdge(tri, &from, &to, &neighbour, &linked, ignore);
        // The edge back into the triangle just left is not crossed again.
        ignore = tri;
        // The triangle advances before the link test, so the portal is looked up on the triangle
        // across the edge, or on the current one when there is no neighbour.
        if (neighbour != kNoTri) {
            pos->m_nTri = neighbour;
        }
        if (linked) {
            // A portal into a mesh that is gone, or onto a triangle that mesh does not have, is a wall:
            // taking it would leave the position on no triangle of any mesh.
            const eNavPortal* portal = IsLinkedTri(pos->m_nTri, kNoEdge);
            const eNavMesh* next = portal != nullptr ? portal->m_mesh.Get() : nullptr;
            if (next != nullptr && portal->m_nLinkedTri < next->GetTriCount()) {
                // The small step along the movement carries the point past the crossing instead of
                // leaving it exactly on the border. The rest of the movement is left to the next
                // mesh's call.
                mVec3 ahead;
                ahead.Sub(to, from);
                ahead.Normalize();
                pos->m_mesh = portal->m_mesh;
                pos->m_nTri = portal->m_nLinkedTri;
                pos->m_point.Set(from.x + s_fNavMeshTol * ahead.x + m_origin.x,
                                 from.y + s_fNavMeshTol * ahead.y + m_origin.y,
                                 from.z + s_fNavMeshTol * ahead.z + m_origin.z);
                return true;
            }
        }
        if (edge == kNoEdge) {
            from = to;
        }
        if (neighbour == kNoTri) {
            break;
        }
    }
    if (snapHeight) {
        lift(from, pos->m_nTri);
    }
    pos->m_point.Set(from.x + m_origin.x, from.y + m_origin.y, from.z + m_origin.z);
    return false;
}

bool eNavMesh::ClampMovement(eNavMeshPos* pos, const mVec3* target, float unused, bool snapHeight)
{
    const eNavMesh* mesh = pos->m_mesh.Get();
    if (mesh == nullptr || pos->m_nTri == kNoTri) {
        return false;
    }
    int changes = 0;
    while (mesh->ClampLocalMovement(pos, target, unused, snapHeight)) {
        mesh = pos->m_mesh.Get();
        if (++changes >= kMaxMeshChanges) {
            return true;
        }
        if (mesh == nullptr) {
            // The portal named a mesh that is gone: the movement ends at its edge.
            break;
        }
    }
    // Height counts as well, so a point that snapHeight lifted off the target's height is reported
    // as short of it, though it arrived in plan.
    return std::fabs(pos->m_point.x - target->x) > kEpsilon || std::fabs(pos->m_point.y - target->y) > kEpsilon ||
           std::fabs(pos->m_point.z - target->z) > kEpsilon;
}

// Takes the position's own mesh first and returns at once when the position already fits there.
// Otherwise that result competes with the active meshes: a mesh that holds the point beats an edge
// clamp, and between equals the smaller squared distance wins.
bool eNavMesh::ClampToClosest(eNavMeshPos* pos)
{
    if (s_nActiveNavMeshes <= 0) {
        return false;
    }
    eNavMeshPos best = *pos;
    float bestDistance = -1.0f;
    if (const eNavMesh* own = pos->m_mesh.Get()) {
        // Only a clamp that placed the position counts; a failed one leaves the point where it was and
        // would read as a perfect fit.
        if (own->ClampPoint(&best, false, nullptr)) {
            const float d = LengthSquared(best.m_point, pos->m_point);
            if (std::fabs(d) <= kEpsilon) {
                *pos = best;
                return true;
            }
            bestDistance = d;
        } else {
            best = *pos;
        }
    }
    // The own mesh's result can only be an edge clamp here: without snap, a triangle holding the
    // point leaves it unmoved, at distance 0, and the function has returned above.
    bool bestInside = false;
    for (const eNavMesh* mesh : s_pActiveNavMeshes) {
        if (mesh == nullptr) {
            continue;
        }
        if (bestDistance >= 0.0f) {
            mVec3 centre((mesh->m_bounds.min.x + mesh->m_bounds.max.x) * 0.5f + mesh->m_origin.x,
                         (mesh->m_bounds.min.y + mesh->m_bounds.max.y) * 0.5f + mesh->m_origin.y,
                         (mesh->m_bounds.min.z + mesh->m_bounds.max.z) * 0.5f + mesh->m_origin.z);
            const float r2 = LengthSquared(mesh->m_bounds.max, mesh->m_bounds.min) * 0.25f;
            if (LengthSquared(pos->m_point, centre) - r2 > bestDistance) {
                continue;
            }
        }
        eNavMeshPos candidate;
        candidate.m_point = pos->m_point;
        bool inside = false;
        if (!mesh->ClampPoint(&candidate, true, &inside)) {
            continue;
        }
        if (bestInside && !inside) {
            continue;
        }
        // The first mesh holding the point clears the best distance, so it replaces an edge clamp
        // even when that lay nearer: an edge 1 unit away loses here to a floor 5 units below.
        if (inside && !bestInside) {
            bestInside = true;
            bestDistance = -1.0f;
        }
        const float d = LengthSquared(pos->m_point, candidate.m_point);
        if (bestDistance < 0.0f || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    if (bestDistance < 0.0f) {
        return false;
    }
    *pos = best;
    return true;
}

// Uses the moved point only to choose a triangle, then picks a random spot inside that triangle,
// so the final distance and direction are approximate.
bool eNavMesh::FindRandomPos(eNavMeshPos* pos, float distance, mVec3* direction, bool followLinks)
{
    const eNavMesh* mesh = pos->m_mesh.Get();
    // A mesh without triangles has no point to pick.
    if (mesh == nullptr || pos->m_nTri == kNoTri || mesh->m_tris.GetSize() == 0) {
        return false;
    }
    if (direction != nullptr) {
        pos->m_point.AddScaled(*direction, distance);
    } else {
        const float r = Random01();
        // Headings run from +179.9 to -179.9 degrees with 0 along +y; r = 0.25 gives 89.95
        // degrees, which moves the point by almost the full distance along -x.
        const float heading = 179.9f * (1.0f - 2.0f * r) * mDEG_TO_RAD;
        pos->m_point.x += -std::sin(heading) * distance;
        pos->m_point.y += std::cos(heading) * distance;
    }
    // The cleared triangle makes ClampPoint search, and from this height the nearest surface is
    // the topmost one under the point.
    pos->m_nTri = kNoTri;
    pos->m_point.z = 10000.0f;
    if (!mesh->ClampPoint(pos, true, nullptr)) {
        const float r = Random01();
        pos->m_nTri = static_cast<unsigned char>(static_cast<int>(r * static_cast<float>(mesh->m_tris.GetSize() - 1)));
    } else if (followLinks) {
        if (const eNavPortal* portal = mesh->IsLinkedTri(pos->m_nTri, kNoEdge)) {
            const eNavMesh* linked = portal->m_mesh.Get();
            if (linked == nullptr || portal->m_nLinkedTri >= linked->m_tris.GetSize()) {
                return false;
            }
            pos->m_mesh = portal->m_mesh;
            pos->m_nTri = portal->m_nLinkedTri;
            mesh = linked;
        }
    }
    const mVec3 p0 = mesh->GetCorner(pos->m_nTri, 0);
    const mVec3 p1 = mesh->GetCorner(pos->m_nTri, 1);
    const mVec3 p2 = mesh->GetCorner(pos->m_nTri, 2);
    // Goes s of the way from corner 0 to corner 1, then t of the way from there to corner 2. Both
    // stay between 0.05 and 0.95, which keeps the spot off corners and edges. With corners (0, 0),
    // (4, 0), (0, 4) and both at 0.5, q is (2, 0), then (1, 2).
    const float s = 0.05f + 0.9f * Random01();
    const float t = 0.05f + 0.9f * Random01();
    mVec3 q;
    q.Sub(p1, p0);
    q.Scale(s);
    q.Set(q.x + p0.x, q.y + p0.y, q.z + p0.z);
    mVec3 toward;
    toward.Sub(p2, q);
    q.AddScaled(toward, t);
    pos->m_point.Set(q.x + mesh->m_origin.x, q.y + mesh->m_origin.y, q.z + mesh->m_origin.z);
    return true;
}

namespace {

// The edge's endpoints seen from p in plan, pulled toward each other by the radius when there is room.
void FunnelEdge(const eNavMesh& mesh, unsigned char tri, eNavMesh::eNavEdge edge, const mVec3& p, float radius,
                mVec3* ends, mVec3& middle)
{
    int indices[2];
    mesh.GetEdgeVerts(tri, edge, ends, indices);
    ends[0] = Flat(ends[0]);
    ends[1] = Flat(ends[1]);
    const mVec3 flat = Flat(p);
    const float r2 = radius * radius;
    // A point within the radius of either end gets the full edge. Otherwise an edge of length 4
    // with radius 1 shrinks to the stretch from 1 to 3; both ends move equally, so the middle
    // stays put.
    if (radius > 0.0f && LengthSquared(ends[0], flat) >= r2 && LengthSquared(ends[1], flat) >= r2) {
        mVec3 along;
        along.Sub(ends[1], ends[0]);
        const float length = along.Normalize();
        if (length > radius) {
            ends[0].AddScaled(along, radius);
            ends[1].AddScaled(along, -radius);
        }
    }
    middle.Set((ends[0].x + ends[1].x) * 0.5f, (ends[0].y + ends[1].y) * 0.5f, 0.0f);
    middle.w = 0.0f;
}

// The edge's solid corners, then its funnel ends and middle; false, with no funnel, when neither corner is solid.
bool SolidFunnelEdge(const eNavMesh& mesh, unsigned char tri, eNavMesh::eNavEdge edge, const mVec3& p, float radius,
                     int* solid, mVec3* ends, mVec3& middle)
{
    if (!mesh.GetSolidVerts(tri, edge, solid)) {
        return false;
    }
    FunnelEdge(mesh, tri, edge, p, radius, ends, middle);
    return true;
}

} // namespace

bool eNavMesh::InitializeTestRays(unsigned char tri, eNavEdge edge, const mVec3& point, mVec3& bisector, float& cosine,
                                  mVec3* rays, float radius) const
{
    int solid[2];
    mVec3 ends[2];
    mVec3 middle;
    if (!SolidFunnelEdge(*this, tri, edge, point, radius, solid, ends, middle)) {
        return false;
    }
    const bool s0 = solid[0] >= 0;
    const bool s1 = solid[1] >= 0;
    if (s0) {
        rays[0] = FlatDirection(ends[0], point);
        if (!s1) {
            // A corner that is not solid sets no limit, so its side opens to the opposite
            // direction, half a turn away.
            rays[1] = rays[0];
            rays[1].Scale(-1.0f);
        }
    }
    if (s1) {
        rays[1] = FlatDirection(ends[1], point);
        if (!s0) {
            rays[0] = rays[1];
            rays[0].Scale(-1.0f);
        }
    }
    if (s0 != s1) {
        // One solid corner: the free side leans toward the edge's middle.
        mVec3 toMiddle = middle;
        // Until this lean the two rays are exact opposites, whose sum in Recompute would be zero
        // and give no bisector.
        toMiddle.Sub(middle, Flat(point));
        rays[1].AddScaled(toMiddle, 0.1f);
        rays[1].Normalize();
    }
    Recompute(rays, bisector, cosine);
    return true;
}

// A larger dot product with the bisector means a corner nearer the funnel's centre. With a
// half-angle of 30 degrees (0.866), a corner 10 degrees off (0.985) can narrow the funnel and one
// 50 degrees off (0.643) cannot. The false returns come before any change, so the caller can go on
// using the old funnel.
bool eNavMesh::ConstrainTestRays(unsigned char tri, eNavEdge edge, const mVec3& point, mVec3& bisector, float& cosine,
                                 mVec3* rays, float radius) const
{
    int solid[2];
    mVec3 ends[2];
    mVec3 middle;
    if (!SolidFunnelEdge(*this, tri, edge, point, radius, solid, ends, middle)) {
        return false;
    }
    const mVec3 ray0 = FlatDirection(ends[0], point);
    const mVec3 ray1 = FlatDirection(ends[1], point);
    // -2 is below any cosine, so a corner that is not solid fails each test that follows.
    const float c0 = solid[0] >= 0 ? ray0.Dot(bisector) : -2.0f;
    const float c1 = solid[1] >= 0 ? ray1.Dot(bisector) : -2.0f;
    if (c0 >= cosine && c1 >= cosine) {
        rays[0] = ray0;
        rays[1] = ray1;
        Recompute(rays, bisector, cosine);
        return true;
    }
    const mVec3 m = FlatDirection(middle, point);
    if (m.Dot(bisector) <= cosine) {
        return false;
    }
    // The middle separates the two sides: a new ray lying toward the old ray 0 as seen from the
    // middle replaces ray 0, any other replaces ray 1.
    mVec3 k;
    k.Sub(rays[0], m);
    auto replace = [&](const mVec3& ray) {
        mVec3 d;
        d.Sub(ray, m);
        rays[d.Dot(k) > 0.0f ? 0 : 1] = ray;
    };
    if (c0 > 0.0f && c0 > cosine) {
        replace(ray0);
    } else if (c1 > 0.0f && c1 > cosine) {
        replace(ray1);
    } else {
        return false;
    }
    Recompute(rays, bisector, cosine);
    return true;
}

// Steers straight at the goal unless the corridor of routed triangles forces a bend. The route
// table names the exit edge of a triangle, the solid corners of these edges narrow a funnel seen
// from the start, and a goal direction outside the funnel is turned to its nearer ray. steps
// limits how many triangles are looked at ahead.
bool eNavMesh::FindLocalPath(mVec3* direction, const eNavMeshPos* from, const eNavMeshPos* to, int steps,
                             float radius) const
{
    if (!(from->m_mesh == to->m_mesh)) {
        return false;
    }
    if (from->m_nTri == to->m_nTri) {
        mVec3 d(to->m_point.x - from->m_point.x, to->m_point.y - from->m_point.y, 0.0f);
        d.w = 0.0f;
        d.Normalize();
        *direction = d;
        return true;
    }
    const int route = GetRoute(from->m_nTri, to->m_nTri);
    if (route == kNoEdge) {
        return false;
    }
    mVec3 p;
    p.Sub(from->m_point, m_origin);
    p.w = 0.0f;
    mVec3 goal(to->m_point.x - from->m_point.x, to->m_point.y - from->m_point.y, 0.0f);
    goal.w = 0.0f;
    goal.Normalize();
    float cosine = 0.0f;
    mVec3 bisector = Flat(goal);
    mVec3 rays[2] = {goal, goal};
    bool valid = InitializeTestRays(from->m_nTri, static_cast<eNavEdge>(route), p, bisector, cosine, rays, radius);

    int current = from->m_nTri;
    int edge = route;
    const int passes = steps > 1 ? steps : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int next = edge != kNoEdge ? m_tris[current].neighbours[edge - 1] : kNoTri;
        const int nextRoute = next != kNoTri ? GetRoute(next, to->m_nTri) : kNoEdge;
        bool last = next == to->m_nTri || nextRoute == kNoEdge || next == kNoTri;
        if (!last) {
            const unsigned char n = static_cast<unsigned char>(next);
            if (!valid) {
                valid = InitializeTestRays(n, static_cast<eNavEdge>(nextRoute), p, bisector, cosine, rays, radius);
            } else if (!ConstrainTestRays(n, static_cast<eNavEdge>(nextRoute), p, bisector, cosine, rays, radius) &&
                       current != from->m_nTri) {
                // The corridor turns out of the funnel: steer by what the funnel holds now.
                last = true;
            }
            current = next;
            edge = nextRoute;
        }
        if (valid) {
            // A goal 40 degrees off the bisector (0.766) lies outside a half-angle of 30 (0.866)
            // and becomes the nearer ray. The turned goal is carried into the next pass, where a
            // narrower funnel can turn it further.
            const float along = goal.Dot(bisector);
            if (along < 0.0f || along < cosine) {
                goal = rays[0].Dot(goal) > rays[1].Dot(goal) ? rays[0] : rays[1];
            }
        }
        if (last || cosine > kClosedFunnel) {
            break;
        }
    }
    *direction = goal;
    return true;
}

namespace {

// The choices of one portal search, each mesh and depth once. Depth falls by one at every portal, so a
// choice never waits on itself. The table holds six depths of some three hundred meshes, more than a map
// loads; a choice that finds no room is worked out again where it is needed.
struct PortalMemo
{
    const eNavMesh* mesh;
    int depth;
    eNavMesh::cPortalChoice choice;
};
constexpr int kPortalMemoSize = 2048;
PortalMemo s_portalMemo[kPortalMemoSize];
// Entries in use. The key holds mesh and depth but not target or destination, so FindBestPortal
// must empty the table for each search; being shared, the table serves one search at a time.
int s_nPortalMemo = 0;

} // namespace

// The runner-up spares a second search: the excluded triangle can rule out the best portal, and
// other was chosen to lead to a different triangle.
int eNavMesh::PickPortal(const cPortalChoice& choice, unsigned char excludeTri, float* cost) const
{
    if (choice.best < 0) {
        return -1;
    }
    // A portal reached directly is taken whatever the search came through.
    if (choice.direct || m_portals[choice.best].m_nLinkedTri != excludeTri) {
        *cost = choice.bestCost;
        return choice.best;
    }
    *cost = choice.otherCost;
    return choice.other;
}

// A portal straight into the destination wins without comparison with longer chains. Failing that,
// a portal's cost adds the best cost from the mesh behind it, asked for with depth one lower, so
// the recursion ends at depth 0.
eNavMesh::cPortalChoice eNavMesh::ChoosePortals(const mVec3& target, const eNavMesh* destination, int depth) const
{
    for (int i = 0; i < s_nPortalMemo; ++i) {
        if (s_portalMemo[i].mesh == this && s_portalMemo[i].depth == depth) {
            return s_portalMemo[i].choice;
        }
    }
    ++s_nFindBestPortalCalls;
    cPortalChoice choice{-1, -1.0f, -1, -1.0f, false};
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        const eNavPortal& portal = m_portals[i];
        if (portal.m_mesh.Get() != destination) {
            continue;
        }
        // Costs are squared distances from portal to target, and chains add them up: portals 3 and
        // 4 units away cost 9 + 16 = 25. They rank portals and are not path lengths.
        const float d = LengthSquared(GetPortalPoint(portal), target);
        if (choice.bestCost < 0.0f || d < choice.bestCost) {
            choice.best = i;
            choice.bestCost = d;
        }
    }
    choice.direct = choice.best >= 0;
    if (!choice.direct && depth > 0) {
        // The cost through portal i, or false when no chain leads on from it.
        auto through = [&](int i, float* total) {
            const eNavPortal& portal = m_portals[i];
            const eNavMesh* linked = portal.m_mesh.Get();
            if (linked == nullptr) {
                return false;
            }
            float sub = 0.0f;
            // Excluding this portal's own triangle index keeps a chain from turning straight back
            // through the portal it came by.
            if (linked->PickPortal(linked->ChoosePortals(target, destination, depth - 1), portal.m_nTri, &sub) < 0) {
                return false;
            }
            *total = sub + LengthSquared(GetPortalPoint(portal), target);
            return true;
        };
        for (int i = 0; i < m_portals.GetSize(); ++i) {
            float total = 0.0f;
            if (through(i, &total) && (choice.bestCost < 0.0f || total < choice.bestCost)) {
                choice.best = i;
                choice.bestCost = total;
            }
        }
        // A second pass is needed because the runner-up depends on the final best. The linked
        // meshes' choices come from the table where they found room.
        for (int i = 0; choice.best >= 0 && i < m_portals.GetSize(); ++i) {
            float total = 0.0f;
            if (m_portals[i].m_nLinkedTri != m_portals[choice.best].m_nLinkedTri && through(i, &total) &&
                (choice.otherCost < 0.0f || total < choice.otherCost)) {
                choice.other = i;
                choice.otherCost = total;
            }
        }
    }
    if (s_nPortalMemo < kPortalMemoSize) {
        s_portalMemo[s_nPortalMemo++] = {this, depth, choice};
    }
    return choice;
}

const eNavPortal* eNavMesh::FindBestPortal(const mVec3& target, const eNavMesh* destination, int depth, float* cost,
                                           unsigned char excludeTri) const
{
    s_nPortalMemo = 0;
    float best = 0.0f;
    const int index = PickPortal(ChoosePortals(target, destination, depth), excludeTri, &best);
    s_nPortalMemo = 0;
    if (index < 0) {
        return nullptr;
    }
    if (cost != nullptr) {
        *cost = best;
    }
    return &m_portals[index];
}

// Gives a direction only; the position changes meshes later, when ClampMovement carries it through
// the portal. For another mesh it picks a portal and steers toward it with FindLocalPath, as if
// the portal's triangle were the target.
bool eNavMesh::FindPath(mVec3* direction, const eNavMeshPos* from, const eNavMeshPos* to, int steps, float radius)
{
    const eNavMesh* source = from->m_mesh.Get();
    const eNavMesh* destination = to->m_mesh.Get();
    if (source == nullptr || destination == nullptr || from->m_nTri == kNoTri || to->m_nTri == kNoTri ||
        from->m_nTri >= source->m_tris.GetSize() || to->m_nTri >= destination->m_tris.GetSize()) {
        return false;
    }
    if (from->m_mesh == to->m_mesh) {
        return source->FindLocalPath(direction, from, to, steps, radius);
    }
    // The search measures to the centroid of the starting triangle, so portal costs tell how far
    // portals lie from the walker.
    mVec3 start = source->GetCentroid(from->m_nTri, 0.3333333f);
    start.Set(start.x + source->m_origin.x, start.y + source->m_origin.y, start.z + source->m_origin.z);
    const eNavPortal* portal = source->FindBestPortal(start, destination, kPortalDepth, nullptr, kNoTri);
    if (portal == nullptr) {
        return false;
    }
    mVec3 goal;
    if (portal->m_nEdge == kNoEdge) {
        goal = source->GetCentroid(portal->m_nTri, 0.3333333f);
    } else {
        const eNavEdge edge = static_cast<eNavEdge>(portal->m_nEdge);
        mVec3 ends[2];
        int indices[2];
        source->GetEdgeVerts(portal->m_nTri, edge, ends, indices);
        if (from->m_nTri == portal->m_nTri) {
            // Both products are positive when the point projects between the ends: for ends (0, 0)
            // and (4, 0) and the point (1, 2) they are 4 and 12. At (-1, 2) the first is -4, and
            // the path aims at the edge's middle instead.
            mVec3 local;
            local.Sub(from->m_point, source->m_origin);
            mVec3 la;
            la.Sub(local, ends[0]);
            mVec3 lb;
            lb.Sub(local, ends[1]);
            mVec3 ab;
            ab.Sub(ends[1], ends[0]);
            mVec3 ba;
            ba.Sub(ends[0], ends[1]);
            // Squarely in front of the portal edge: walk straight through it.
            if (la.Dot(ab) > s_fNavMeshTol && lb.Dot(ba) > s_fNavMeshTol) {
                source->GetEdgeNormal(portal->m_nTri, edge, *direction);
                return true;
            }
        }
        goal.Set((ends[0].x + ends[1].x) * 0.5f, (ends[0].y + ends[1].y) * 0.5f, (ends[0].z + ends[1].z) * 0.5f);
        goal.w = 0.0f;
    }
    // A temporary target on the source mesh: sharing from's mesh handle passes FindLocalPath's
    // mesh check, and the portal's triangle is where the local route ends.
    eNavMeshPos target;
    target.m_mesh = from->m_mesh;
    target.m_point.Set(goal.x + source->m_origin.x, goal.y + source->m_origin.y, goal.z + source->m_origin.z);
    target.m_nTri = portal->m_nTri;
    return source->FindLocalPath(direction, from, &target, steps, radius);
}
