// Random rays against random triangles and boxes, compared with a plain double-precision reference written
// here with different formulations (plane crossing plus barycentric solve; min/max slabs). Cases within a
// small margin of an edge, a grazing angle or the length limit are skipped: there single-precision rounding
// may legitimately decide either way.

#include "math/mBox.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Used as it stands for barycentric weights and box coordinates, and multiplied by 1 + distance
// for ray distances.
constexpr double kMargin = 1e-3;

struct D3
{
    double x, y, z;
};

// Widening float to double is exact, so the reference starts from the very values the ray code
// sees. The fourth word is dropped.
D3 ToD(const mVec3& v)
{
    return {v.x, v.y, v.z};
}
D3 Sub(const D3& a, const D3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 Cross(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const D3& a)
{
    return std::sqrt(Dot(a, a));
}

// One seeded engine feeds every draw, so adding, removing or moving a call changes all the cases
// after it.
class Random
{
public:
    explicit Random(unsigned seed) : m_rng(seed) {}
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    bool Coin() { return std::uniform_int_distribution<int>(0, 1)(m_rng) == 1; }
    mVec3 Point(float extent)
    {
        mVec3 v(Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent));
        v.w = 0.0f;
        return v;
    }
    mVec3 Direction()
    {
        // Three independent normal values favour no direction, whereas a point drawn from a cube
        // would favour its corners.
        std::normal_distribution<float> n;
        mVec3 v(n(m_rng), n(m_rng), n(m_rng));
        v.w = 0.0f;
        // Normalize's result is used as the length before scaling. A very short vector has a
        // poorly defined direction, so it is drawn again.
        while (v.Normalize() < 1e-3f) {
            v.Set(n(m_rng), n(m_rng), n(m_rng));
        }
        return v;
    }
    // Mostly positive lengths, sometimes the "unbounded" negative one.
    float Length() { return Coin() && Coin() ? -1.0f : Uniform(1.0f, 80.0f); }

private:
    std::mt19937 m_rng;
};

// The two points must differ, or there is no direction to normalize.
mVec3 Towards(const mVec3& from, const mVec3& to)
{
    mVec3 d;
    d.Sub(to, from);
    d.Normalize();
    return d;
}

// The reference's verdict on one triangle; usable is false near an edge or at a grazing angle.
struct TriRef
{
    // When false, the other fields must not be relied on; after an early return they are all zero.
    bool usable;
    bool hit;
    // u is the weight of c1 and v that of c2; c0 has the rest, 1 - u - v.
    double t, u, v;
    D3 normal;
};

TriRef ReferenceTriangle(const mRay& ray, const mTriangle& tri, bool backFaces, double limit)
{
    // Zeroing makes the early return below report both unusable and no hit.
    TriRef r{};
    const D3 o = ToD(ray.origin);
    const D3 d = ToD(ray.dir);
    const D3 c0 = ToD(tri.c0);
    const D3 e1 = Sub(ToD(tri.c1), c0);
    const D3 e2 = Sub(ToD(tri.c2), c0);
    const D3 n = Cross(e1, e2);
    // The length of the cross product, which is twice the triangle's area.
    const double area = Length(n);
    const double denom = Dot(n, d);
    // With a unit direction, |denom| / area is the sine of the angle between ray and plane, so
    // 1e-2 rejects rays within about 0.6 degrees of it. This also keeps the divisions below away
    // from zero.
    if (area < 1e-2 || std::fabs(denom) < 1e-2 * area) {
        return r; // sliver or grazing: unusable
    }
    r.normal = {n.x / area, n.y / area, n.z / area};
    // For a triangle at z = 0 with normal +z and a ray going straight down from z = 3, this is -3
    // / -1 = 3.
    r.t = Dot(n, Sub(c0, o)) / denom;
    const D3 p = {o.x + d.x * r.t, o.y + d.y * r.t, o.z + d.z * r.t};
    const D3 w = Sub(p, c0);
    const double d11 = Dot(e1, e1);
    const double d22 = Dot(e2, e2);
    const double d12 = Dot(e1, e2);
    // Solves w = u * e1 + v * e2 from its dot products with e1 and e2. The determinant equals the
    // squared length of n, which the sliver check has kept above zero.
    const double den = d11 * d22 - d12 * d12;
    r.u = (d22 * Dot(w, e1) - d12 * Dot(w, e2)) / den;
    r.v = (d11 * Dot(w, e2) - d12 * Dot(w, e1)) / den;
    const double w0 = 1.0 - r.u - r.v;
    // Rounding error grows with distance, so the margin on t does too: about 0.001 near the
    // origin, 0.081 at t = 80.
    const double scale = 1.0 + std::fabs(r.t);
    const bool nearEdge = std::fabs(r.u) < kMargin || std::fabs(r.v) < kMargin || std::fabs(w0) < kMargin;
    const bool nearEnds = std::fabs(r.t) < kMargin * scale || std::fabs(r.t - limit) < kMargin * scale;
    r.usable = !nearEdge && !nearEnds;
    // A ray running against the normal meets the front face.
    const bool front = denom < 0.0;
    // Strict comparisons are enough, since cases close to a boundary have already been marked
    // unusable.
    r.hit = (front || backFaces) && r.u > 0.0 && r.v > 0.0 && w0 > 0.0 && r.t > 0.0 && r.t < limit;
    return r;
}

} // namespace

TEST(mRayCrossCheck, TrianglesAgreeWithADoublePrecisionReference)
{
    Random rnd(4242);
    int compared = 0;
    int hits = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // The cast drops the fraction, giving 0 to 5, so there are 1 to 6 triangles.
        const int count = 1 + static_cast<int>(rnd.Uniform(0.0f, 5.99f));
        std::vector<mTriangle> tris;
        for (int i = 0; i < count; ++i) {
            tris.emplace_back(rnd.Point(10.0f), rnd.Point(10.0f), rnd.Point(10.0f));
        }
        const mVec3 origin = rnd.Point(20.0f);
        mVec3 dir = rnd.Direction();
        if (rnd.Coin()) {
            // Aim at a point in or near the first triangle so that hits are common.
            const float a = rnd.Uniform(-0.3f, 1.0f);
            // The bound keeps c0's weight, 1 - a - b, at -0.3 or more. Each weight can therefore
            // go a little negative, which puts some targets just outside the triangle.
            const float b = rnd.Uniform(-0.3f, 1.0f - a + 0.3f);
            mVec3 target(0.0f, 0.0f, 0.0f);
            target.w = 0.0f;
            target.AddScaled(tris[0].c0, 1.0f - a - b, tris[0].c1, a);
            target.AddScaled(tris[0].c2, b);
            dir = Towards(origin, target);
        }
        const mRay ray(origin, dir, rnd.Length());
        const bool backFaces = rnd.Coin();
        // A negative length stands for a reach of 1,000,000. The figure must match the ray code's,
        // because a miss is expected to report it as t.
        const double limit = ray.length < 0.0f ? 1000000.0 : ray.length;

        // The reference keeps the nearest; a later triangle wins a tie, so near-ties are skipped.
        bool usable = true;
        int best = -1;
        TriRef bestRef{};
        std::vector<double> hitTs;
        for (int i = 0; i < count; ++i) {
            const TriRef r = ReferenceTriangle(ray, tris[i], backFaces, limit);
            // One doubtful triangle spoils the whole trial, even if the reference did not count it
            // as hit, because the float code may decide otherwise and change the winner.
            usable = usable && r.usable;
            if (r.hit) {
                hitTs.push_back(r.t);
                if (best < 0 || r.t <= bestRef.t) {
                    best = i;
                    bestRef = r;
                }
            }
        }
        // Once sorted, only neighbours need comparing to find two hits that are too close
        // together.
        std::sort(hitTs.begin(), hitTs.end());
        for (size_t i = 1; i < hitTs.size(); ++i) {
            usable = usable && hitTs[i] - hitTs[i - 1] > kMargin * (1.0 + hitTs[i]);
        }
        if (!usable) {
            continue;
        }
        ++compared;

        mRayTriHit hit;
        const bool got = ray.Intersect(tris.data(), count, backFaces, &hit);
        ASSERT_EQ(got, best >= 0) << "trial " << trial;

        // The same triangles as an index list over a shared vertex array.
        std::vector<mVec3> verts;
        std::vector<unsigned short> indices;
        for (const mTriangle& t : tris) {
            for (const mVec3* c : {&t.c0, &t.c1, &t.c2}) {
                // Corners are not shared, so triangle i starts at index 3 * i. With 18 vertices at
                // most, the cast to unsigned short loses nothing.
                indices.push_back(static_cast<unsigned short>(verts.size()));
                verts.push_back(*c);
            }
        }
        mRayTriHit indexed;
        ASSERT_EQ(ray.Intersect(verts.data(), indices.data(), count, backFaces, &indexed), got);
        if (!got) {
            // A miss still writes t, as the full limit.
            EXPECT_EQ(hit.t, static_cast<float>(limit));
            continue;
        }
        ++hits;
        const double tol = 1e-4 * (1.0 + bestRef.t);
        EXPECT_NEAR(hit.t, bestRef.t, tol) << "trial " << trial;
        EXPECT_NEAR(hit.u, bestRef.u, 1e-3) << "trial " << trial;
        EXPECT_NEAR(hit.v, bestRef.v, 1e-3) << "trial " << trial;
        EXPECT_NEAR(hit.normal.x, bestRef.normal.x, 1e-4);
        EXPECT_NEAR(hit.normal.y, bestRef.normal.y, 1e-4);
        EXPECT_NEAR(hit.normal.z, bestRef.normal.z, 1e-4);
        EXPECT_NEAR(hit.point.x, ray.origin.x + ray.dir.x * bestRef.t, tol);
        EXPECT_NEAR(hit.point.y, ray.origin.y + ray.dir.y * bestRef.t, tol);
        EXPECT_NEAR(hit.point.z, ray.origin.z + ray.dir.z * bestRef.t, tol);
        // The index form reports the position of the triangle's first index, not its number: the
        // third triangle gives 6.
        EXPECT_EQ(indexed.index, 3 * best);
        // Both forms work on identical coordinates, so the distances must match exactly, with no
        // tolerance.
        EXPECT_EQ(indexed.t, hit.t);
    }
    // Enough of both outcomes were compared for the check to mean something.
    EXPECT_GT(compared, 15000);
    // If the aiming or the margins changed so that few rays hit, the loop would still pass while
    // proving little; these totals catch that.
    EXPECT_GT(hits, 3000);
}

TEST(mRayCrossCheck, BoxesAgreeWithADoublePrecisionReference)
{
    Random rnd(1717);
    int compared = 0;
    int hits = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const mVec3 lo = rnd.Point(10.0f);
        // Each side is at least 0.5 long, so a box here is never empty, inverted or paper-thin.
        mVec3 hi(lo.x + rnd.Uniform(0.5f, 10.0f), lo.y + rnd.Uniform(0.5f, 10.0f), lo.z + rnd.Uniform(0.5f, 10.0f));
        hi.w = 0.0f;
        const mBox box(lo, hi);
        const mVec3 origin = rnd.Point(25.0f);
        mVec3 dir = rnd.Direction();
        if (rnd.Coin()) {
            mVec3 target(0.0f, 0.0f, 0.0f);
            target.w = 0.0f;
            for (int i = 0; i < 3; ++i) {
                const float ext = box.max[i] - box.min[i];
                // The target may lie up to a fifth of the side beyond either face, which mixes
                // hits with close misses.
                target[i] = rnd.Uniform(box.min[i] - 0.2f * ext, box.max[i] + 0.2f * ext);
            }
            dir = Towards(origin, target);
        }
        const mRay ray(origin, dir, rnd.Length());
        const double limit = ray.length < 0.0f ? 1000000.0 : ray.length;

        // Reference: entry and exit distances from the min and max planes directly.
        const D3 o = ToD(origin);
        const D3 d = ToD(dir);
        const double oa[3] = {o.x, o.y, o.z};
        const double da[3] = {d.x, d.y, d.z};
        bool usable = true;
        bool inside = true;
        double nears[3];
        // Starting values beyond any real distance, so that the first axis replaces both.
        double tNear = -1e300;
        double tFar = 1e300;
        int entry = -1;
        for (int i = 0; i < 3; ++i) {
            const double mn = box.min[i];
            const double mx = box.max[i];
            inside = inside && oa[i] >= mn && oa[i] <= mx;
            // A start close to a face plane could be judged inside or outside, so it is skipped.
            // The next line does the same for directions almost parallel to a face, where the
            // quotients become huge.
            usable = usable && std::fabs(oa[i] - mn) > kMargin && std::fabs(oa[i] - mx) > kMargin;
            usable = usable && std::fabs(da[i]) > kMargin;
            const double t1 = (mn - oa[i]) / da[i];
            const double t2 = (mx - oa[i]) / da[i];
            // Taking min and max copes with either direction: from 10 going down through a slab
            // from 2 to 4, t1 = 8 and t2 = 6, so the ray enters at 6 and leaves at 8.
            nears[i] = std::min(t1, t2);
            // The ray is in the box only once it has entered all three slabs, so the latest entry
            // decides both the distance and the face.
            if (nears[i] > tNear) {
                tNear = nears[i];
                entry = i;
            }
            tFar = std::min(tFar, std::max(t1, t2));
        }
        const double scale = 1.0 + std::fabs(tNear);
        for (int i = 0; i < 3; ++i) {
            // Entering through an edge or a corner: the face is ambiguous.
            usable = usable && (i == entry || tNear - nears[i] > kMargin * scale);
        }
        // Also skips rays that barely clip the box, and those whose entry or exit lies near the
        // start or whose entry lies near the limit.
        usable = usable && std::fabs(tFar - tNear) > kMargin * scale && std::fabs(tNear) > kMargin * scale &&
                 std::fabs(tNear - limit) > kMargin * scale && std::fabs(tFar) > kMargin * scale;
        if (!usable) {
            continue;
        }
        ++compared;
        // The ray's line meets the box if the last entry comes no later than the first exit; a
        // negative exit means the box is behind.
        const bool crosses = tNear <= tFar && tFar >= 0.0;
        const bool expected = !inside && crosses && tNear > 0.0 && tNear < limit;

        mRayVolHit hit;
        // Set to the wrong answer first, so the comparison fails unless Intersect writes the flag.
        bool gotInside = !inside;
        const bool got = ray.Intersect(box, &hit, &gotInside);
        ASSERT_EQ(gotInside, inside) << "trial " << trial;
        ASSERT_EQ(got, expected) << "trial " << trial;

        // The true/false form: inside, or crossing with the entry within a positive length.
        const bool tf = inside || (crosses && (ray.length <= 0.0f || (tNear >= 0.0 && tNear <= ray.length)));
        // This form answers true for a start inside, where the one that fills a record returns
        // false and only sets the flag.
        EXPECT_EQ(ray.Intersect(box), tf) << "trial " << trial;

        if (!got) {
            continue;
        }
        ++hits;
        const double tol = 1e-4 * scale;
        EXPECT_NEAR(hit.t, tNear, tol) << "trial " << trial;
        EXPECT_NEAR(hit.point.x, o.x + d.x * tNear, tol);
        EXPECT_NEAR(hit.point.y, o.y + d.y * tNear, tol);
        EXPECT_NEAR(hit.point.z, o.z + d.z * tNear, tol);
        for (int i = 0; i < 3; ++i) {
            // The face entered looks back at the ray: moving towards +x it is the min face, with
            // normal -1 on x and 0 on the other axes.
            const float n = i == entry ? (da[i] > 0.0 ? -1.0f : 1.0f) : 0.0f;
            EXPECT_EQ(hit.normal[i], n) << "trial " << trial << " axis " << i;
        }
    }
    // Guards against margins that skip so many trials that agreement would mean little.
    EXPECT_GT(compared, 12000);
    EXPECT_GT(hits, 2500);
}
