// Ray-triangle and ray-box tests and frustum culling of boxes over 10,000 items each, every one against a
// plain reference implementation written here and run on the same data.

#include "math/mBox.h"
#include "math/mFrustum.h"
#include "math/mRay.h"
#include "math/mTriangle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Times the engine's ray-triangle, ray-box and box-frustum tests beside plain versions of the same
// tests, all on one shared data set. GetData builds that set on its first call, which each
// benchmark makes before its timed loop, so generation is not measured. A ray is paired with the
// triangle or box of the same index, which gives 10,000 tests per iteration and not every ray
// against every shape. Hit counts and mask sums only keep the work from being optimised away; they
// are neither reported nor compared between the two sides.
constexpr int kItems = 10000;

struct Data
{
    std::vector<mRay> rays;
    std::vector<mTriangle> tris;
    std::vector<mBox> boxes;
    mFrustum frustum;
};

mVec3 Vec(float x, float y, float z)
{
    mVec3 v(x, y, z);
    // Set explicitly so that the fourth component does not depend on what the three-argument
    // constructor leaves there.
    v.w = 0.0f;
    return v;
}

const Data& GetData()
{
    // A function-local static runs the lambda once, so all benchmarks read the same const items
    // whichever of them runs first.
    static const Data data = [] {
        Data d;
        // The fixed seed repeats the same sequence on every run, which keeps timings comparable
        // between runs.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
        std::uniform_real_distribution<float> size(0.5f, 20.0f);
        std::normal_distribution<float> normal;
        d.rays.reserve(kItems);
        d.tris.reserve(kItems);
        d.boxes.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            const mVec3 a = Vec(coord(rng), coord(rng), coord(rng));
            const mVec3 b = Vec(a.x + size(rng), a.y + size(rng) - 10.0f, a.z + size(rng) - 10.0f);
            const mVec3 c = Vec(a.x - size(rng) + 10.0f, a.y + size(rng), a.z + size(rng) - 10.0f);
            d.tris.emplace_back(a, b, c);
            // The extents are drawn from 0.5 to 20, so max lies above min on every axis and no box
            // is empty or inverted.
            d.boxes.emplace_back(a, Vec(a.x + size(rng), a.y + size(rng), a.z + size(rng)));
            // About half of the rays aim at their triangle's centre, so both outcomes are exercised.
            const mVec3 origin = Vec(coord(rng), coord(rng), coord(rng));
            mVec3 dir = Vec(normal(rng), normal(rng), normal(rng));
            if (i % 2 == 0) {
                dir.Set((a.x + b.x + c.x) / 3.0f - origin.x, (a.y + b.y + c.y) / 3.0f - origin.y,
                        (a.z + b.z + c.z) / 3.0f - origin.z);
            }
            // The aimed direction is a plain difference of points, so it is scaled to unit length
            // here; that makes the reference tests' t a distance that can be compared with the
            // ray's length.
            dir.Normalize();
            // 200 is long enough for every aimed ray: the centroid lies at most about 110, 110 and
            // 107 from the origin along x, y and z, a distance of about 189.
            d.rays.emplace_back(origin, dir, 200.0f);
        }
        d.frustum.SetFOV(70.0f, 50.0f, 1.0f, 60.0f);
        return d;
    }();
    return data;
}

// Plain references.

struct RefHit
{
    // t is the distance along the ray; u and v weight the second and third corners, so the hit
    // point is (1 - u - v) * c0 + u * c1 + v * c2.
    float t, u, v;
};

// Moller-Trumbore, front faces only, as usually written.
bool RefRayTriangle(const float o[3], const float d[3], float limit, const float* c0, const float* c1, const float* c2,
                    RefHit* hit)
{
    const float e1[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
    const float e2[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
    const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // det is the negated dot product of the direction with e1 x e2, so it is positive when the ray
    // runs against that normal. One comparison therefore drops back faces, parallel rays and
    // nearly edge-on ones, and keeps the division below away from zero.
    if (det < 1e-5f) {
        return false;
    }
    // For corners (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,1) along (0,0,-1), det is 1,
    // u and v are 0.25 and t is 1.
    const float inv = 1.0f / det;
    const float s[3] = {o[0] - c0[0], o[1] - c0[1], o[2] - c0[2]};
    const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    if (t < 0.0f || t > limit) {
        return false;
    }
    *hit = {t, u, v};
    return true;
}

// Slab test with reciprocal directions.
bool RefRayBox(const float o[3], const float inv[3], float limit, const float* lo, const float* hi, float* t)
{
    // Starting the interval at 0 rejects boxes wholly behind the origin and gives t = 0 when the
    // origin is inside the box.
    float tmin = 0.0f;
    float tmax = limit;
    for (int i = 0; i < 3; ++i) {
        const float t1 = (lo[i] - o[i]) * inv[i];
        const float t2 = (hi[i] - o[i]) * inv[i];
        // A negative direction makes the hi plane the nearer one, so the two distances are ordered
        // before they narrow the interval. With origin 0, direction 1 and a slab from 2 to 5, the
        // interval becomes 2 to 5.
        tmin = std::max(tmin, std::min(t1, t2));
        tmax = std::min(tmax, std::max(t1, t2));
    }
    *t = tmin;
    return tmin <= tmax;
}

// All eight corners against every plane.
unsigned int RefClipBox(const mFrustum& f, const mBox& b)
{
    unsigned int mask = mFrustum::kMaskRoot;
    for (int p = 0; p < mFrustum::kPlaneCount; ++p) {
        const mVec3& n = f.planes[p].normal;
        int in = 0;
        for (int c = 0; c < 8; ++c) {
            // The bits of c choose max or min per axis: c = 5 gives max.x, min.y, max.z.
            const float x = (c & 4) != 0 ? b.max.x : b.min.x;
            const float y = (c & 2) != 0 ? b.max.y : b.min.y;
            const float z = (c & 1) != 0 ? b.max.z : b.min.z;
            in += n.x * x + n.y * y + n.z * z >= n.w ? 1 : 0;
        }
        // All corners outside one plane proves the box is outside. A box that is outside the
        // frustum but not wholly behind any single plane still gets a mask.
        if (in == 0) {
            return 0;
        }
        if (in == 8) {
            // The plane's bit is set only when the whole box is inside it; a plane the box
            // straddles leaves its bit as it was.
            mask |= 1u << p;
        }
    }
    return mask;
}

void BM_mRay_Triangle(benchmark::State& state)
{
    const Data& d = GetData();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            mRayTriHit hit;
            hits += d.rays[i].Intersect(&d.tris[i], 1, false, &hit) ? 1 : 0;
            // Keeps the hit record itself alive, so the cost of filling it is not optimised out.
            benchmark::DoNotOptimize(hit);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mRay_Triangle);

void BM_Reference_RayTriangle(benchmark::State& state)
{
    const Data& d = GetData();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            const mRay& r = d.rays[i];
            const mTriangle& t = d.tris[i];
            const float o[3] = {r.origin.x, r.origin.y, r.origin.z};
            const float dir[3] = {r.dir.x, r.dir.y, r.dir.z};
            RefHit hit;
            // The corner pointers are read as [0] to [2], which relies on x, y and z lying next to
            // each other in mVec3.
            hits += RefRayTriangle(o, dir, r.length, &t.c0.x, &t.c1.x, &t.c2.x, &hit) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Reference_RayTriangle);

void BM_mRay_Box(benchmark::State& state)
{
    const Data& d = GetData();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            mRayVolHit hit;
            bool inside;
            hits += d.rays[i].Intersect(d.boxes[i], &hit, &inside) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mRay_Box);

void BM_mRay_BoxTrueFalse(benchmark::State& state)
{
    const Data& d = GetData();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            // This overload returns just a yes or no, so there is no hit record to keep and the
            // count is enough.
            hits += d.rays[i].Intersect(d.boxes[i]) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mRay_BoxTrueFalse);

void BM_Reference_RayBox(benchmark::State& state)
{
    const Data& d = GetData();
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            const mRay& r = d.rays[i];
            const mBox& b = d.boxes[i];
            const float o[3] = {r.origin.x, r.origin.y, r.origin.z};
            // The reciprocals are computed inside the timed loop, so three divisions per ray are
            // part of the reference's cost.
            const float inv[3] = {1.0f / r.dir.x, 1.0f / r.dir.y, 1.0f / r.dir.z};
            float t;
            hits += RefRayBox(o, inv, r.length, &b.min.x, &b.max.x, &t) ? 1 : 0;
            benchmark::DoNotOptimize(t);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Reference_RayBox);

void BM_mFrustum_ClipBoxes(benchmark::State& state)
{
    const Data& d = GetData();
    unsigned int sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            sum += d.frustum.Clip(d.boxes[i], mFrustum::kMaskRoot);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mFrustum_ClipBoxes);

void BM_Reference_ClipBoxes(benchmark::State& state)
{
    const Data& d = GetData();
    unsigned int sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            sum += RefClipBox(d.frustum, d.boxes[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Reference_ClipBoxes);

} // namespace
