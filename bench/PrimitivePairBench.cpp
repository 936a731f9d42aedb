// The ten primitive pair routines (the box and hull pairs with hulls on both the axis path and the generic path)
// on 64 seeded poses each, beside a brute-force test on the same poses that samples one shape's surface a tenth
// apart and measures every sample against the other shape; and a full static cull bin of 500 mixed pair tests,
// whose time is also given as a share of a 16.7 ms frame.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/narrow/eCollisionContactInfo.h"
#include "engine/collision/shapes/eBoxShape.h"
#include "engine/collision/shapes/eCapsuleShape.h"
#include "engine/collision/shapes/eConvexHullShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mBasis.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Builds a fixed table of shape pairs once and times two answers to the same question over it: do
// these two placed shapes touch? Cases() owns the shapes and gives each pair its collision call, a
// bSolid per shape from the SolidOf overloads, and stored poses from Poses(). BM_Routine and
// BM_BruteForce pick a case by the same index, so their times and "touching" counts refer to
// identical poses, while BM_FullBin cycles through the whole table. The stored callables refer to
// the shapes instead of copying them, so the shapes must live as long as the table.
constexpr int kPoses = 64;
// Target spacing of surface samples, in shape units. Sphere sample counts grow with its inverse
// square, so halving it makes about four times as many.
constexpr float kStep = 0.1f;

struct bSphere : eSphereShape
{
    explicit bSphere(float r) : eSphereShape(nullptr) { SetRadius(r); }
};
struct bCapsule : eCapsuleShape
{
    bCapsule(float r, float h) : eCapsuleShape(nullptr) { SetSize(r, h); }
};
struct bBox : eBoxShape
{
    bBox(float x, float y, float z) : eBoxShape(nullptr) { SetHalfExtents(mVec3(x, y, z)); }
};

// A box hull (3 normals, 3 directions: the axis path) or the ten-sided prism (6 and 6: the generic path).
struct bHull : eConvexHullShape
{
    explicit bHull(bool prism) : eConvexHullShape(nullptr)
    {
        if (prism) {
            MakeCylinder(0.5f, 0.4f);
            return;
        }
        mVec3 v[8];
        for (int i = 0; i < 8; ++i) {
            // The index bits choose the signs: 4 for x, 2 for y, 1 for z. Vertex 5 (4 + 1) is
            // therefore (0.5, -0.3, 0.4). The edge and face tables below rely on this numbering.
            v[i].Set((i & 4) ? 0.5f : -0.5f, (i & 2) ? 0.3f : -0.3f, (i & 1) ? 0.4f : -0.4f);
            v[i].w = 0.0f;
        }
        // Twelve vertex pairs, four along each axis in the order x, y, z: the two ends of a pair
        // differ in just one index bit.
        const unsigned char edges[24] = {0, 4, 1, 5, 2, 6, 3, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 1, 2, 3, 4, 5, 6, 7};
        // Six faces of four vertices, in the order -x, +x, -y, +y, -z, +z, each running
        // counter-clockwise seen from outside. Face -x, for example, is 0, 1, 3, 2, the vertices
        // without bit 4.
        const unsigned char indices[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
        const unsigned char counts[6] = {4, 4, 4, 4, 4, 4};
        MakeShape(8, 12, 24, 6, v, edges, indices, counts);
    }
};

// Signed distance to a placed shape (a lower bound outside a hull) and its surface samples in its own space.
struct bSolid
{
    std::function<float(const mVec3&, const mOCS&)> distance;
    std::vector<mVec3> samples;
};

// Projects p onto the line through a and b and clamps the parameter to the segment; a zero-length
// segment gives t = 0 and so the distance to a. For p = (0.3, 0, 0.9) and ends at z = -0.5 and
// 0.5, t is 1.4, clamped to 1, and the result is sqrt(0.09 + 0.16) = 0.5.
float SegmentDistance(const mVec3& p, const mVec3& a, const mVec3& b)
{
    mVec3 ab;
    ab.Sub(b, a);
    mVec3 ap;
    ap.Sub(p, a);
    const float l = ab.Dot(ab);
    const float t = std::clamp(l > 0.0f ? ap.Dot(ab) / l : 0.0f, 0.0f, 1.0f);
    mVec3 q;
    q.AddScaled(a, ab, t);
    return p.Distance(q);
}

std::vector<mVec3> SphereSamples(const mVec3& centre, float radius)
{
    // The sphere's area divided by the step squared, times 2.25 so that the mean spacing is the
    // step over 1.5. A radius of 0.5 gives 707 + 1 = 708 points.
    const int count = static_cast<int>(std::ceil(2.25f * 4.0f * mPI * radius * radius / (kStep * kStep))) + 1;
    const float golden = mPI * (3.0f - std::sqrt(5.0f));
    std::vector<mVec3> out;
    for (int i = 0; i < count; ++i) {
        // Equal steps in z cut a sphere into bands of equal area, and turning by the golden angle
        // per point spreads them around the axis. The half-step offset keeps z off the poles, so
        // the square root below has a positive argument.
        const float z = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float r = std::sqrt(1.0f - z * z);
        const float a = golden * static_cast<float>(i);
        out.emplace_back(centre.x + radius * r * std::cos(a), centre.y + radius * r * std::sin(a),
                         centre.z + radius * z);
    }
    return out;
}

bSolid SolidOf(const bSphere& s)
{
    const float r = s.GetRadius();
    // Only the frame's origin matters, since turning a sphere about its centre changes nothing.
    return {[r](const mVec3& p, const mOCS& f) { return p.Distance(f.origin) - r; }, SphereSamples(mVec3(0, 0, 0), r)};
}

bSolid SolidOf(const bCapsule& c)
{
    const float r = c.m_fRadius;
    const float h = c.m_fHalfLength;
    std::vector<mVec3> samples;
    // Spheres are strung along the axis from end to end. The slack lets the last one survive
    // rounding in the repeated addition; it reaches the top end only if the full length is a whole
    // number of steps, as with half lengths 0.5 and 0.2.
    for (float z = -h; z <= h + 1e-4f; z += kStep) {
        for (const mVec3& p : SphereSamples(mVec3(0, 0, z), r)) {
            // Drops points buried inside the capsule, keeping those on its surface within a small
            // rounding tolerance.
            if (SegmentDistance(p, mVec3(0, 0, -h), mVec3(0, 0, h)) >= r - 1e-4f) {
                samples.push_back(p);
            }
        }
    }
    return {[r, h](const mVec3& p, const mOCS& f) {
                mVec3 l;
                l.XformInv(p, f);
                return SegmentDistance(l, mVec3(0, 0, -h), mVec3(0, 0, h)) - r;
            },
            samples};
}

bSolid SolidOf(const bBox& box)
{
    const mVec3 h = box.m_halfExtents;
    std::vector<mVec3> samples;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        // Rounding up keeps the spacing at or below the step, and the floor of one avoids a
        // division by zero for a flat box. Both ends of each span are sampled, so points on edges
        // and corners appear once for each face they belong to.
        const int nu = std::max(1, static_cast<int>(std::ceil(2.0f * h[u] / kStep)));
        const int nv = std::max(1, static_cast<int>(std::ceil(2.0f * h[v] / kStep)));
        for (float side : {-1.0f, 1.0f}) {
            for (int i = 0; i <= nu; ++i) {
                for (int j = 0; j <= nv; ++j) {
                    mVec3 p(0, 0, 0);
                    p[axis] = side * h[axis];
                    p[u] = -h[u] + 2.0f * h[u] * static_cast<float>(i) / static_cast<float>(nu);
                    p[v] = -h[v] + 2.0f * h[v] * static_cast<float>(j) / static_cast<float>(nv);
                    samples.push_back(p);
                }
            }
        }
    }
    return {[h](const mVec3& p, const mOCS& f) {
                mVec3 l;
                l.XformInv(p, f);
                float outside = 0.0f;
                float inside = -FLT_MAX;
                for (int k = 0; k < 3; ++k) {
                    // Excess over the half extent on this axis: positive beyond that pair of
                    // faces, negative between them. Positive excesses combine as a Euclidean
                    // distance; with none, the largest one is minus the depth to the nearest face.
                    // Half extents (0.6, 0.4, 0.3) and the local point (0.9, 0.8, 0) give 0.3, 0.4
                    // and -0.3, so the distance is 0.5.
                    const float d = std::fabs(l[k]) - h[k];
                    outside += d > 0.0f ? d * d : 0.0f;
                    inside = std::max(inside, d);
                }
                return outside > 0.0f ? std::sqrt(outside) : inside;
            },
            samples};
}

bSolid SolidOf(const bHull& hull)
{
    std::vector<mVec3> samples;
    for (int f = 0; f < hull.GetFaceCount(); ++f) {
        const eConvexHullShape::eFace& face = hull.GetFace(f);
        const unsigned char* index = hull.m_faceIndices.GetData() + face.first;
        // Splits the face into a fan of triangles around its first vertex, which works because
        // hull faces are convex; a four-sided face gives two.
        for (int j = 0; j + 2 < face.count; ++j) {
            const mVec3& a = hull.m_vertices[index[0]];
            const mVec3& b = hull.m_vertices[index[j + 1]];
            const mVec3& c = hull.m_vertices[index[j + 2]];
            const float longest = std::max({a.Distance(b), b.Distance(c), c.Distance(a)});
            const int m = std::max(1, static_cast<int>(std::ceil(longest / kStep)));
            for (int i = 0; i <= m; ++i) {
                // Keeping i + k within m keeps all three corner weights from going negative, so
                // samples stay inside the triangle.
                for (int k = 0; i + k <= m; ++k) {
                    const float u = static_cast<float>(i) / static_cast<float>(m);
                    const float v = static_cast<float>(k) / static_cast<float>(m);
                    mVec3 p;
                    p.AddScaled(a, 1.0f - u - v, b, u);
                    p.AddScaled(c, v);
                    samples.push_back(p);
                }
            }
        }
    }
    // Takes the largest signed distance to any face plane, using the face's first vertex as a
    // point on its plane. The sign is right everywhere, which is all Brute() needs, but beyond an
    // edge the value falls short: 0.3 and 0.4 past two perpendicular faces gives 0.4, not 0.5. The
    // hull is held by reference and must outlive the solid.
    return {[&hull](const mVec3& p, const mOCS& f) {
                mVec3 l;
                l.XformInv(p, f);
                float d = -FLT_MAX;
                for (int i = 0; i < hull.GetFaceCount(); ++i) {
                    const mVec3 n = hull.GetFaceNormal(i);
                    d = std::max(d, n.Dot(l) - n.Dot(hull.m_vertices[hull.m_faceIndices[hull.GetFace(i).first]]));
                }
                return d;
            },
            samples};
}

struct bPose
{
    mOCS a;
    mOCS b;
};

// A stays at the origin with a random turn, and B gets its own turn and an offset of up to reach
// on each axis. The reach of each case is chosen near the pair's combined size, so touching and
// separate poses both occur.
std::vector<bPose> Poses(unsigned int seed, float reach)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> offset(-reach, reach);
    std::vector<bPose> poses;
    for (int i = 0; i < kPoses; ++i) {
        bPose pose;
        mBasis turn;
        turn.SetHPR(angle(rng), angle(rng), angle(rng));
        pose.a = mOCS(mVec3(0, 0, 0), turn);
        turn.SetHPR(angle(rng), angle(rng), angle(rng));
        pose.b = mOCS(mVec3(offset(rng), offset(rng), offset(rng)), turn);
        poses.push_back(pose);
    }
    return poses;
}

// One pair: the routine on a pose and the brute-force test of the same pose (whether a sample of A lies in B).
struct bPairCase
{
    const char* name;
    std::function<bool(const bPose&, eCollisionContactInfo*)> routine;
    bSolid solidA;
    bSolid solidB;
    std::vector<bPose> poses;

    // Tests samples both ways, because a shape wholly inside the other has none of the outer one's
    // surface points in it. The first hit ends the search, so separate poses cost the most. An
    // overlap lying between samples can be missed.
    bool Brute(const bPose& pose) const
    {
        for (const mVec3& local : solidA.samples) {
            mVec3 p;
            p.Xform(local, pose.a);
            if (solidB.distance(p, pose.b) <= 0.0f) {
                return true;
            }
        }
        for (const mVec3& local : solidB.samples) {
            mVec3 p;
            p.Xform(local, pose.b);
            if (solidA.distance(p, pose.a) <= 0.0f) {
                return true;
            }
        }
        return false;
    }
};

// The shapes, built on first use rather than during static initialisation.
struct bShapes
{
    bSphere ball{0.5f};
    bSphere small{0.3f};
    bCapsule capsule{0.3f, 0.5f};
    bCapsule stubby{0.4f, 0.2f};
    bBox box{0.6f, 0.4f, 0.3f};
    bBox cube{0.4f, 0.4f, 0.4f};
    bHull cubeHull{false};
    bHull prism{true};
};

// Captures a and b by reference for the routine call, so both must outlive the returned case;
// temporaries would dangle.
template <class A, class B, class R>
bPairCase Case(const char* name, const A& a, const B& b, R routine, unsigned int seed, float reach)
{
    return {name,
            [&a, &b, routine](const bPose& p, eCollisionContactInfo* info) { return routine(a, b, p.a, p.b, info); },
            SolidOf(a), SolidOf(b), Poses(seed, reach)};
}

const std::vector<bPairCase>& Cases()
{
    eCollision::InitContactFunctions();
    // Declared before the table so that it is built first and destroyed last, as the cases point
    // into it.
    static const bShapes s;
    static const std::vector<bPairCase> cases = {
        Case("SphereSphere", s.ball, s.small, eCollision::SphereSphere, 1, 0.9f),
        Case("SphereCapsule", s.ball, s.capsule, eCollision::SphereCapsule, 2, 1.0f),
        Case("CapsuleCapsule", s.capsule, s.stubby, eCollision::CapsuleCapsule, 3, 1.1f),
        Case("BoxSphere", s.box, s.ball, eCollision::BoxSphere, 4, 1.1f),
        Case("BoxCapsule", s.box, s.capsule, eCollision::BoxCapsule, 5, 1.2f),
        Case("BoxBox", s.box, s.cube, eCollision::BoxBox, 6, 1.1f),
        Case("SphereConvexHull", s.ball, s.cubeHull, eCollision::SphereConvexHull, 7, 1.1f),
        Case("CapsuleConvexHull", s.capsule, s.cubeHull, eCollision::CapsuleConvexHull, 8, 1.2f),
        Case("BoxConvexHull/axes", s.box, s.cubeHull, eCollision::BoxConvexHull, 9, 1.2f),
        Case("BoxConvexHull/generic", s.box, s.prism, eCollision::BoxConvexHull, 10, 1.2f),
        Case("ConvexHullConvexHull/axes", s.cubeHull, s.cubeHull, eCollision::ConvexHullConvexHull, 11, 1.2f),
        Case("ConvexHullConvexHull/generic", s.prism, s.prism, eCollision::ConvexHullConvexHull, 12, 1.1f),
    };
    return cases;
}

void BM_Routine(benchmark::State& state)
{
    // The first call builds the whole table here, before the timed loop starts.
    const bPairCase& c = Cases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.name);
    int touching = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports touching poses out of 64 and does not grow
        // with the iteration count.
        touching = 0;
        for (const bPose& pose : c.poses) {
            eCollisionContactInfo info;
            touching += c.routine(pose, &info) ? 1 : 0;
            benchmark::DoNotOptimize(info.contactCount);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoses);
    state.counters["touching"] = touching;
}

void BM_BruteForce(benchmark::State& state)
{
    const bPairCase& c = Cases()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.name);
    int touching = 0;
    for (auto _ : state) {
        touching = 0;
        for (const bPose& pose : c.poses) {
            touching += c.Brute(pose) ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoses);
    state.counters["touching"] = touching;
}

// A full static cull bin: 500 pair tests running through the twelve cases in turn.
void BM_FullBin(benchmark::State& state)
{
    const std::vector<bPairCase>& cases = Cases();
    for (auto _ : state) {
        for (int i = 0; i < 500; ++i) {
            // The pose index moves on once per round of twelve cases, so the 12 below must match
            // the table's size. The last test, i = 499, runs case 7 on pose 41.
            const bPairCase& c = cases[static_cast<std::size_t>(i) % cases.size()];
            eCollisionContactInfo info;
            benchmark::DoNotOptimize(c.routine(c.poses[static_cast<std::size_t>(i / 12) % kPoses], &info));
        }
    }
    // The counter below is an inverted rate, elapsed time over iterations times 0.0167 s: 1,000
    // bins in 0.835 s give 0.05.
    state.SetItemsProcessed(state.iterations() * 500);
    // The share of a 16.7 ms frame one bin takes.
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 16.7e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Both ends are included, so 0 to 11 covers the twelve entries of Cases(); a case added there
// needs both ranges widened.
BENCHMARK(BM_Routine)->DenseRange(0, 11);
BENCHMARK(BM_BruteForce)->DenseRange(0, 11);
BENCHMARK(BM_FullBin);
