// Reads arbitrary bytes as light-grid, static-light and lens-flare blocks. The first byte chooses the reader of
// each of up to three blocks in a row (block i by (mode + i) % 7: light grid, point, spot, surface, sky and sun
// light, lens flare); the harness writes the file header. What reads is used and copied: grids are searched
// (every answer must name one of their samples or none, and no search may go on without end), lights are
// sampled, flares are drawn over a default view; nothing may stay allocated afterwards.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/scene/eLightGrid.h"
#include "engine/world/scene/eStaticLight.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "math/mRay.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Each call moves the caller's seed on, so successive calls give different points while the same
// starting seed repeats the same sequence.
mVec3 Point(uint32_t& seed)
{
    float c[3];
    for (float& v : c) {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves at most 24 bits, so the cast to int cannot go negative. The remainder,
        // 0 to 4000, becomes -2000 to 2000, and the 1/32 scale gives coordinates from -62.5 to
        // 62.5, all exact in a float.
        v = static_cast<float>(static_cast<int>(seed >> 8) % 4001 - 2000) * 0.03125f;
    }
    mVec3 p(c[0], c[1], c[2]);
    p.w = 0.0f;
    return p;
}

// The seed comes by value, so the eight rounds here leave the caller's seed unchanged.
void Search(const eLightGrid& grid, uint32_t seed)
{
    for (int i = 0; i < 8; ++i) {
        float best = eLightGrid::kSearchBound;
        int index = -1;
        grid.Locate(0, Point(seed), &best, &index);
        // -1 stands for no sample found. The distance test is negated so that a NaN fails it too;
        // best > kSearchBound would let one through.
        if (index < -1 || index >= grid.m_samples.GetSize() || !(best <= eLightGrid::kSearchBound)) {
            std::abort();
        }
        eColor colour;
        grid.GetColor(Point(seed), &colour);
    }
}

// The results are thrown away: the calls matter only for running the sampling code on whatever
// values were read. A light reporting no samples skips the loop.
void Sample(const eStaticLight& light, uint32_t seed)
{
    for (int i = 0; i < light.GetNumStratifiedSamples(); ++i) {
        const mVec3 point = Point(seed);
        mVec3 normal(0.0f, 0.0f, 1.0f);
        normal.w = 0.0f;
        mRay ray;
        mVec3 lightNormal(0.0f, 0.0f, 0.0f);
        light.GetSampleRay(&ray, &lightNormal, point, normal);
        mVec3 out;
        light.GetDirectLight(&out, point, normal, ray, lightNormal);
    }
}

// A failed Read still reaches the final delete, so whatever a partly read light holds must be
// released by its destructor.
template <class T> void ReadLight(cFile& file, cMemPool& pool, uint32_t seed)
{
    T* light = new (&pool) T(nullptr);
    if (light == nullptr) {
        return;
    }
    if (light->Read(file, &pool)) {
        Sample(*light, seed);
        T* copy = new (&pool) T(nullptr);
        if (copy != nullptr) {
            copy->AssignCopy(light);
            // The shifted seed tries the copy at other points than the original.
            Sample(*copy, seed + 1);
        }
        delete copy;
        // The run-time cast from cBase lets one template body compile for every light type; only a
        // sun light gets past it.
        if (const eStaticSunLight* sun = dcast<const eStaticSunLight*>(static_cast<cBase*>(light))) {
            eCamera camera;
            eCamera screen;
            screen.MakeOrtho(&camera);
            sun->DrawLensFlare(nullptr, camera, screen);
        }
    }
    delete light;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("light");
    static cDynamicMemPool pool("StaticLightFuzz", 0x80000, 0);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    // The size check above must come first, since decrementing a size of zero would wrap round.
    ++data;
    --size;

    std::FILE* out = disc.Create("/Light/fuzz.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    // Closing flushes the buffered bytes, so the file has to be closed before cFile opens it
    // below.
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/Light/fuzz.dat")) {
            return 0;
        }
        // Built only from the size and mode, so a replayed input searches and samples the same
        // points.
        const uint32_t seed = static_cast<uint32_t>(size) * 2654435761u ^ mode;
        // The blocks share one file position: each reader starts where the last one stopped, even
        // if that one failed.
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            // The sum is an int and does not wrap at 256: mode 255 gives 3, 4 and 5, so surface,
            // sky and sun light.
            switch ((mode + i) % 7) {
            case 0: {
                eLightGrid* grid = new (&pool) eLightGrid(nullptr);
                if (grid == nullptr) {
                    // This leaves only the switch; the loop goes on with the next reader.
                    break;
                }
                if (grid->Read(file, &pool)) {
                    Search(*grid, seed);
                    eLightGrid* copy = new (&pool) eLightGrid(nullptr);
                    if (copy != nullptr) {
                        copy->AssignCopy(grid);
                        Search(*copy, seed + 1);
                    }
                    delete copy;
                }
                delete grid;
                break;
            }
            case 1:
                ReadLight<eStaticPointLight>(file, pool, seed);
                break;
            case 2:
                ReadLight<eStaticSpotLight>(file, pool, seed);
                break;
            case 3:
                ReadLight<eStaticSurfaceLight>(file, pool, seed);
                break;
            case 4:
                ReadLight<eStaticSkyLight>(file, pool, seed);
                break;
            case 5:
                ReadLight<eStaticSunLight>(file, pool, seed);
                break;
            default: {
                eLensFlare* flare = new (&pool) eLensFlare(nullptr);
                if (flare == nullptr) {
                    break;
                }
                if (flare->Read(file, &pool)) {
                    eCamera camera;
                    eCamera screen;
                    screen.MakeOrtho(&camera);
                    mVec3 toward(0.0f, -1.0f, 0.0f);
                    toward.w = 0.0f;
                    mVec3 point(0.0f, 100.0f, 0.0f);
                    point.w = 0.0f;
                    flare->Draw(nullptr, camera, screen, point, toward);
                    eLensFlare* copy = new (&pool) eLensFlare(nullptr);
                    if (copy != nullptr) {
                        copy->AssignCopy(flare);
                    }
                    delete copy;
                }
                delete flare;
                break;
            }
            }
            // The loop condition alone would end quietly on an overrun, so a position past the end
            // is caught here after each block.
            if (file.GetCurrentPos() > file.GetSize()) {
                std::abort();
            }
        }
        file.Close(false);
    }
    // Checked once the inner scope has destroyed the file, against the earlier figure because the
    // pool outlives each input.
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
