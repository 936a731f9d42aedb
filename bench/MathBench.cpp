// Frame point transforms and frame composition over 10,000 items, mOCS against Eigen's Affine3f.

#include "math/mOCS.h"

#include <benchmark/benchmark.h>

#if SNOW_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

#include <random>
#include <vector>

namespace {

constexpr int kItems = 10000;

// Input shared by the benchmarks; the Eigen set is converted from it, so both libraries work on
// the same numbers.
struct Data
{
    std::vector<mOCS> frames;
    std::vector<mVec3> points;
};

const Data& GetData()
{
    // Filled once, on the first call, from a fixed seed. The benchmarks fetch it before their
    // timed loops, so the generation is not measured.
    static const Data data = [] {
        Data d;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
        std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
        d.frames.resize(kItems);
        d.points.resize(kItems);
        for (int i = 0; i < kItems; ++i) {
            // The compiler chooses the order in which these arguments draw from the generator, so
            // values may differ between compilers. The comparison still holds, since the Eigen
            // side copies the results instead of drawing its own.
            d.frames[i].SetHPR(angle(rng), angle(rng), angle(rng));
            d.frames[i].origin.Set(coord(rng), coord(rng), coord(rng));
            d.points[i].Set(coord(rng), coord(rng), coord(rng));
            d.points[i].w = 0.0f;
        }
        return d;
    }();
    return data;
}

void BM_mOCS_XformPoints(benchmark::State& state)
{
    const Data& d = GetData();
    std::vector<mVec3> out(kItems);
    // A single frame moves all the points, so the loop measures the transform and not the loading
    // of frames.
    const mOCS& f = d.frames[0];
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            out[i].Xform(d.points[i], f);
        }
        // Together these two make the compiler treat the results as read after each pass; without
        // them it could drop the writes, and with them the work being timed.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mOCS_XformPoints);

void BM_mOCS_Compose(benchmark::State& state)
{
    const Data& d = GetData();
    std::vector<mOCS> out(kItems);
    const mOCS& parent = d.frames[0];
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            // Results go to a separate array, so the inputs stay unchanged and each pass repeats
            // the same work.
            out[i].Xform(d.frames[i], parent);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_mOCS_Compose);

#if SNOW_HAVE_EIGEN

// The same frames as column-vector affine transforms (the transposed basis, the same translation).
struct EigenData
{
    // Affine3f is a fixed-size type that Eigen may vectorise and so needs its alignment kept
    // inside a vector, hence Eigen's allocator.
    std::vector<Eigen::Affine3f, Eigen::aligned_allocator<Eigen::Affine3f>> frames;
    std::vector<Eigen::Vector3f, Eigen::aligned_allocator<Eigen::Vector3f>> points;
};

const EigenData& GetEigenData()
{
    static const EigenData data = [] {
        const Data& d = GetData();
        EigenData e;
        for (int i = 0; i < kItems; ++i) {
            Eigen::Affine3f a = Eigen::Affine3f::Identity();
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // Row r of the mOCS becomes column r here: element [0][1] goes to (1, 0).
                    // Without the swap the matrix would hold the inverse rotation.
                    a.linear()(c, r) = d.frames[i][r][c];
                }
            }
            // The origin needs no such change, as it is the same offset under either convention.
            a.translation() = Eigen::Vector3f(d.frames[i].origin.x, d.frames[i].origin.y, d.frames[i].origin.z);
            e.frames.push_back(a);
            e.points.emplace_back(d.points[i].x, d.points[i].y, d.points[i].z);
        }
        return e;
    }();
    return data;
}

void BM_Affine3f_XformPoints(benchmark::State& state)
{
    const EigenData& d = GetEigenData();
    std::vector<Eigen::Vector3f, Eigen::aligned_allocator<Eigen::Vector3f>> out(kItems);
    const Eigen::Affine3f& f = d.frames[0];
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            // Applies the linear part and then adds the translation, the counterpart of
            // mVec3::Xform with one frame.
            out[i] = f * d.points[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Affine3f_XformPoints);

void BM_Affine3f_Compose(benchmark::State& state)
{
    const EigenData& d = GetEigenData();
    std::vector<Eigen::Affine3f, Eigen::aligned_allocator<Eigen::Affine3f>> out(kItems);
    const Eigen::Affine3f& parent = d.frames[0];
    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i) {
            // With column vectors the right-hand transform acts first, so the parent stands on the
            // left: a point passes through frame i and then through the parent.
            out[i] = parent * d.frames[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counted per composed frame, as in the mOCS benchmark, so the two item rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Affine3f_Compose);

#endif

} // namespace
