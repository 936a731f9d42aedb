// GJK distance, GJK overlap and EPA depth queries on 64 seeded pairs of convex hulls of up to 64 points, beside
// a brute-force query that runs the same support loop over a fixed set of 256 sampled directions, and beside
// libccd (when installed), the GJK/EPA library most engines use, asked through its support callbacks on the
// same pairs. libccd has no distance query: its boolean GJK answers the separated pairs instead.

#include "engine/collision/narrow/eCollision.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/tests/NarrowTestShapes.h"
#include "math/mBox.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_CCD
#include <ccd/ccd.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The benchmarks that alternate between the two sets take their index modulo kPairs for both
// lists, so GetData has to fill each list with exactly this many pairs.
constexpr int kPairs = 64;
// Each sampled direction costs one support query on either hull, so a brute-force query makes 2 x
// 256 = 512 support calls. More directions tighten its answer and slow it in proportion.
constexpr int kDirections = 256;

// A convex hull of points in its own space, answering support queries the way a hull shape does: the
// direction into the hull's space, the furthest vertex (the first on ties), that vertex back out.
class bHullShape : public tNarrowShape
{
public:
    // The list must not be empty: GetSupport starts from the first point without a check.
    // HullPoints gives at least 8.
    explicit bHullShape(std::vector<mVec3> points) : m_points(std::move(points)) {}
    void AssignCopy(const cBase*) override {}
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        // The box is emptied first because Extend only grows it; bounds left from an earlier call
        // would otherwise stay in the result.
        box->SetEmpty();
        for (const mVec3& p : m_points) {
            mVec3 w;
            w.Xform(p, frame);
            box->Extend(1, &w, sizeof(mVec3));
        }
    }
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override
    {
        // The support against the axis is the lowest point along it and the support along the axis
        // the highest. Both are then projected on the same unreversed axis, so min comes out no
        // greater than max.
        mVec3 lo;
        mVec3 hi;
        GetSupport(mVec3(-axis.x, -axis.y, -axis.z), frame, &lo);
        GetSupport(axis, frame, &hi);
        *min = lo.Dot(axis);
        *max = hi.Dot(axis);
    }
    void GetSupport(const mVec3& dir, const mOCS& frame, mVec3* out) const override
    {
        // Dotting with the frame's three axes applies the transposed rotation, which undoes the
        // rotation only while the axes are perpendicular and of unit length. The origin plays no
        // part, because a direction has no position.
        const mVec3 local(dir.Dot(frame.right), dir.Dot(frame.forward), dir.Dot(frame.up));
        const mVec3* best = &m_points[0];
        // The search runs wholly in hull space, so only the winning vertex is transformed, not all
        // of up to 64.
        float bestDot = best->Dot(local);
        for (const mVec3& p : m_points) {
            const float d = p.Dot(local);
            if (d > bestDot) {
                bestDot = d;
                best = &p;
            }
        }
        out->Xform(*best, frame);
    }
    using eShape::GetSupport;

private:
    std::vector<mVec3> m_points;
};

// The shapes are held by pointer, so the raw pointers handed to the queries do not depend on where
// the Pair itself sits in its vector. The unique_ptrs also make a Pair movable but not copyable.
struct Pair
{
    std::unique_ptr<bHullShape> a;
    std::unique_ptr<bHullShape> b;
    mOCS frameA;
    mOCS frameB;
};

// Built once by GetData and read only afterwards; the benchmarks hold references into it while
// they run.
struct Data
{
    std::vector<Pair> apart;
    std::vector<Pair> overlapping;
    std::vector<mVec3> directions;
};

// Scatters 8 to 64 points over an ellipsoid whose half-axes are 0.6 to 1.0 times the radius. Since
// the squash never exceeds 1, no point lies further than the radius from the origin, which
// MakePair relies on to keep its apart pairs apart.
std::vector<mVec3> HullPoints(std::mt19937& rng, float radius)
{
    std::uniform_int_distribution<int> count(8, 64);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> squash(0.6f, 1.0f);
    const float sx = squash(rng);
    const float sy = squash(rng);
    const float sz = squash(rng);
    const int n = count(rng);
    std::vector<mVec3> points;
    // The loop counts accepted points, not tries, because the test below rejects some of the
    // draws.
    while (static_cast<int>(points.size()) < n) {
        mVec3 d(unit(rng), unit(rng), unit(rng));
        const float length = d.Normalize();
        // Draws come from a cube, and keeping only those within the unit ball stops directions
        // from crowding toward the cube's corners: (0.9, 0.9, 0.9) has length 1.56 and is dropped.
        // Very short draws go too, as their direction is poorly defined.
        if (length > 0.1f && length <= 1.0f) {
            points.emplace_back(d.x * radius * sx, d.y * radius * sy, d.z * radius * sz);
        }
    }
    return points;
}

// The sign of gapMin picks the kind of pair. With radii 0.8 and 0.6, a gap of 0.3 puts the centres
// 0.8 + 0.6 + 0.3 = 1.7 apart, while a gap of -0.25 puts them only 0.25 apart. All draws come from
// the caller's generator, so adding or moving one changes every later pair.
Pair MakePair(std::mt19937& rng, float gapMin, float gapMax)
{
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> size(0.5f, 1.0f);
    std::uniform_real_distribution<float> gap(gapMin, gapMax);
    std::normal_distribution<float> normal;
    const float ra = size(rng);
    const float rb = size(rng);
    Pair pair;
    pair.a = std::make_unique<bHullShape>(HullPoints(rng, ra));
    pair.b = std::make_unique<bHullShape>(HullPoints(rng, rb));
    // Three independent normal draws favour no direction once normalised, so the second hull may
    // lie on any side of the first.
    mVec3 dir(normal(rng), normal(rng), normal(rng));
    dir.Normalize();
    // Apart pairs sit further than the two bounding radii; overlapping ones a little off the same centre.
    const float distance = gapMin >= 0.0f ? ra + rb + gap(rng) : -gap(rng);
    mBasis basis;
    basis.SetHPR(angle(rng), angle(rng), angle(rng));
    // The first hull stays at the world origin and is only turned; the second carries the whole
    // offset.
    pair.frameA = mOCS(mVec3(0.0f, 0.0f, 0.0f), basis);
    basis.SetHPR(angle(rng), angle(rng), angle(rng));
    pair.frameB = mOCS(mVec3(dir.x * distance, dir.y * distance, dir.z * distance), basis);
    return pair;
}

const Data& GetData()
{
    // Built on the first call and shared from then on. Every benchmark calls GetData before its
    // timed loop, so the set-up is not measured and all queries see the same pairs.
    static const Data data = [] {
        Data d;
        std::mt19937 rng(55);
        for (int i = 0; i < kPairs; ++i) {
            d.apart.push_back(MakePair(rng, 0.05f, 1.0f));
            d.overlapping.push_back(MakePair(rng, -0.4f, 0.0f));
        }
        // The golden angle, about 2.4 radians. Turning by it at each step keeps successive
        // directions from lining up in columns around the sphere.
        const double golden = mPI_DOUBLE * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < kDirections; ++i) {
            // Equal steps in z cut the sphere into bands of equal area, which spreads the samples
            // evenly. The half offset keeps them off the poles: z runs from 0.996 at i = 0 to
            // -0.996 at i = 255, so r is never zero.
            const double z = 1.0 - 2.0 * (i + 0.5) / kDirections;
            const double r = std::sqrt(1.0 - z * z);
            d.directions.emplace_back(static_cast<float>(r * std::cos(golden * i)),
                                      static_cast<float>(r * std::sin(golden * i)), static_cast<float>(z));
        }
        return d;
    }();
    return data;
}

// How far a - b reaches along the unit direction, by the two shapes' supports.
float Extent(const Pair& p, const mVec3& d)
{
    mVec3 onA;
    mVec3 onB;
    p.a->GetSupport(d, p.frameA, &onA);
    p.b->GetSupport(mVec3(-d.x, -d.y, -d.z), p.frameB, &onB);
    // The highest point of a less the lowest point of b. If a spans -1 to 1 along d and b spans 2
    // to 3, the result is 1 - 2 = -1: negative means d separates the hulls, here by 1.
    return onA.Dot(d) - onB.Dot(d);
}

void BM_GJKDistance(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        // Walking through the pairs in turn averages the time over easy and hard shapes instead of
        // measuring a single one.
        const Pair& p = d.apart[i++ % d.apart.size()];
        mVec3 simplex[4];
        mVec3 closest;
        int count = 0;
        int iterations = 0;
        benchmark::DoNotOptimize(eCollision::GJK(p.a.get(), p.b.get(), p.frameA, p.frameB, true, 100, simplex, &closest,
                                                 &count, &iterations));
        benchmark::DoNotOptimize(closest);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GJKDistance);

// The separation of the pair as the largest gap over the sampled directions.
void BM_BruteForceDistance(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.apart[i++ % d.apart.size()];
        // Starts at the lowest float so that the first direction replaces it. The true separation
        // is the largest gap over all directions, so a sampled maximum can fall short of it but,
        // rounding aside, not pass it.
        float best = -3.4028235e38f;
        for (const mVec3& dir : d.directions) {
            best = std::max(best, -Extent(p, dir));
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceDistance);

// Overlap tests on the separated and the overlapping pairs in turn.
void BM_GJKOverlap(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        // The low bit picks the set and the remaining bits the pair: i = 0 is apart[0], 1 is
        // overlapping[0], 2 is apart[1], and the sequence repeats after 128 queries.
        const Pair& p = (i & 1) ? d.overlapping[(i >> 1) % kPairs] : d.apart[(i >> 1) % kPairs];
        ++i;
        mVec3 simplex[4];
        mVec3 v;
        int count = 0;
        int iterations = 0;
        benchmark::DoNotOptimize(
            eCollision::GJK(p.a.get(), p.b.get(), p.frameA, p.frameB, false, 100, simplex, &v, &count, &iterations));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GJKOverlap);

// EPA needs a simplex to start from, so each query first runs GJK, and the time covers both. When
// GJK reports no overlap EPA is left out, though the query still counts as an item.
void BM_EPADepth(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.overlapping[i++ % d.overlapping.size()];
        mVec3 simplex[4];
        mVec3 v;
        int count = 0;
        int iterations = 0;
        if (eCollision::GJK(p.a.get(), p.b.get(), p.frameA, p.frameB, false, 100, simplex, &v, &count, &iterations)) {
            mVec3 normal;
            float depth = 0.0f;
            // The simplex is the one GJK has just filled, so the shapes and frames must be the
            // same, in the same order.
            eCollision::EPA(p.a.get(), p.b.get(), p.frameA, p.frameB, simplex, &normal, &depth, 100, 0, nullptr,
                            &iterations);
            benchmark::DoNotOptimize(depth);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EPADepth);

// The depth as the least extent of a - b over the sampled directions.
void BM_BruteForceDepth(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.overlapping[i++ % d.overlapping.size()];
        // The true depth is the least extent over all directions, so a minimum over samples can
        // exceed it but, rounding aside, not go below it: the reverse of the distance case.
        float best = 3.4028235e38f;
        for (const mVec3& dir : d.directions) {
            best = std::min(best, Extent(p, dir));
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BruteForceDepth);

#if SNOW_HAVE_CCD

// libccd asks for supports through callbacks with a pointer to the object; the object is the shape and its frame.
struct CcdObject
{
    // Both pointers are borrowed from a Pair in the shared data, which outlives the query.
    const bHullShape* shape;
    const mOCS* frame;
};

// Converts libccd's vector to floats, asks the same GetSupport the engine's queries use, and
// converts back. Both sides thus pay for the same vertex scan, and the rest of the difference lies
// in the algorithms and this conversion.
void CcdSupport(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out)
{
    const auto* o = static_cast<const CcdObject*>(obj);
    mVec3 p;
    o->shape->GetSupport(
        mVec3(static_cast<float>(dir->v[0]), static_cast<float>(dir->v[1]), static_cast<float>(dir->v[2])), *o->frame,
        &p);
    ccdVec3Set(out, p.x, p.y, p.z);
}

// The hull's points are scattered about its own origin, so the frame's origin serves as its
// centre.
void CcdCentre(const void* obj, ccd_vec3_t* out)
{
    const auto* o = static_cast<const CcdObject*>(obj);
    ccdVec3Set(out, o->frame->origin.x, o->frame->origin.y, o->frame->origin.z);
}

ccd_t MakeCcd()
{
    ccd_t ccd;
    // Fills every field with the library's defaults, so it must come before the assignments below
    // or it would overwrite them.
    CCD_INIT(&ccd);
    ccd.support1 = CcdSupport;
    ccd.support2 = CcdSupport;
    ccd.center1 = CcdCentre;
    ccd.center2 = CcdCentre;
    // The same limit of 100 that the engine's GJK and EPA calls are given.
    ccd.max_iterations = 100;
    ccd.epa_tolerance = 1e-5;
    return ccd;
}

void BM_CcdGJKOverlapApart(benchmark::State& state)
{
    const Data& d = GetData();
    const ccd_t ccd = MakeCcd();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.apart[i++ % d.apart.size()];
        const CcdObject a{p.a.get(), &p.frameA};
        const CcdObject b{p.b.get(), &p.frameB};
        benchmark::DoNotOptimize(ccdGJKIntersect(&a, &b, &ccd));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CcdGJKOverlapApart);

// Runs the engine on the separated pairs alone, as the counterpart of BM_CcdGJKOverlapApart; it is
// therefore built only together with libccd.
void BM_GJKOverlapApart(benchmark::State& state)
{
    const Data& d = GetData();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.apart[i++ % d.apart.size()];
        mVec3 simplex[4];
        mVec3 v;
        int count = 0;
        int iterations = 0;
        benchmark::DoNotOptimize(
            eCollision::GJK(p.a.get(), p.b.get(), p.frameA, p.frameB, false, 100, simplex, &v, &count, &iterations));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GJKOverlapApart);

void BM_CcdGJKOverlap(benchmark::State& state)
{
    const Data& d = GetData();
    const ccd_t ccd = MakeCcd();
    size_t i = 0;
    for (auto _ : state) {
        // The same alternation as in BM_GJKOverlap, so both benchmarks query the same pairs in the
        // same order.
        const Pair& p = (i & 1) ? d.overlapping[(i >> 1) % kPairs] : d.apart[(i >> 1) % kPairs];
        ++i;
        const CcdObject a{p.a.get(), &p.frameA};
        const CcdObject b{p.b.get(), &p.frameB};
        benchmark::DoNotOptimize(ccdGJKIntersect(&a, &b, &ccd));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CcdGJKOverlap);

void BM_CcdGJKPenetration(benchmark::State& state)
{
    const Data& d = GetData();
    const ccd_t ccd = MakeCcd();
    size_t i = 0;
    for (auto _ : state) {
        const Pair& p = d.overlapping[i++ % d.overlapping.size()];
        const CcdObject a{p.a.get(), &p.frameA};
        const CcdObject b{p.b.get(), &p.frameB};
        // The call writes the depth only for an intersecting pair; the zero gives it a defined
        // value otherwise. This one call does both the overlap test and the expansion, which
        // matches the GJK and EPA calls timed together in BM_EPADepth.
        ccd_real_t depth = 0.0;
        ccd_vec3_t dir;
        ccd_vec3_t pos;
        benchmark::DoNotOptimize(ccdGJKPenetration(&a, &b, &ccd, &depth, &dir, &pos));
        benchmark::DoNotOptimize(depth);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CcdGJKPenetration);

#endif

} // namespace
