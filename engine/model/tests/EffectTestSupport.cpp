/*
 * Lets effect tests run against a simple analytic world and read back the vertices they draw.
 * SetUp points the engine's ray hook at the fixture's own ray world and prepares a camera and
 * display lists. The draw helpers rewind the current list, draw one geometry and decode what was
 * written. The hook and the current ray world are static, so TearDown clears both before the next
 * test.
 */
#include "EffectTestSupport.h"

#include "core/system/cByteOrder.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"

#include <cmath>

SNOW_DEFINE_TYPE(tTrailMtl, eGeomTrailMtl, tTrailMtl::kTypeId)

std::vector<tTrailMtl::Call> tTrailMtl::s_calls;
tRayWorld* tRayWorld::s_pCurrent = nullptr;

namespace {

} // namespace

// The hook is a static function and finds its world through s_pCurrent, which must be set before
// any cast. The nearest surface within the ray's length wins, and a miss leaves the cast's result
// untouched.
bool tRayWorld::Intersect(eRayCast* cast, const eWorld*, const eRoom*)
{
    tRayWorld* self = s_pCurrent;
    const mRay& ray = cast->m_ray;
    // Recorded before the surfaces are tested, so tests see the rays that miss as well.
    self->rays.push_back(tRecordedRay{ray.origin, ray.dir, ray.length, cast->m_nIgnoreCount,
                                      cast->m_nIgnoreCount > 0 ? cast->m_pIgnoreList[0] : nullptr});
    float best = ray.length;
    bool hit = false;
    mVec3 normal(0.0f, 0.0f, 1.0f);
    // Only a falling ray can hit the floor, which also rules out a division by zero. From height 2
    // straight down to a floor at 0, t is 2: a ray of length 3 hits, one of length 1 misses.
    if (self->floor && ray.dir.z < 0.0f) {
        const float t = (self->floorHeight - ray.origin.z) / ray.dir.z;
        if (t >= 0.0f && t <= best) {
            best = t;
            hit = true;
            normal.Set(0.0f, 0.0f, 1.0f);
        }
    }
    if (self->wall && ray.dir.y > 0.0f) {
        // best already holds any floor distance, so a wall at 1.5 replaces a floor at 2. On a tie
        // the wall wins.
        const float t = (self->wallY - ray.origin.y) / ray.dir.y;
        if (t >= 0.0f && t <= best) {
            best = t;
            hit = true;
            normal.Set(0.0f, -1.0f, 0.0f);
        }
    }
    if (!hit) {
        return false;
    }
    cast->m_result.t = best;
    cast->m_result.point.Set(ray.origin.x + ray.dir.x * best, ray.origin.y + ray.dir.y * best,
                             ray.origin.z + ray.dir.z * best);
    cast->m_result.normal.Set(normal.x, normal.y, normal.z);
    cast->m_result.geom = self->hitGeom;
    return true;
}

std::vector<std::vector<tDrawnVertex>> DrawnChunks()
{
    std::vector<std::vector<tDrawnVertex>> out;
    const eDisplayList* list = eDisplayList::GetCurrent();
    const unsigned char* p = list->m_pBase;
    while (p < list->m_pCurrent) {
        std::vector<tDrawnVertex> chunk;
        // The vertex count is big-endian: bytes 1 and 4 give 260. The vertices start after a
        // 4-byte header and take 24 bytes each.
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i < count; ++i) {
            const unsigned char* v = p + 4 + 24 * i;
            chunk.push_back({cLoadBEFloat(v), cLoadBEFloat(v + 4), cLoadBEFloat(v + 8), cLoadBE32(v + 12),
                             cLoadBEFloat(v + 16), cLoadBEFloat(v + 20)});
        }
        out.push_back(chunk);
        // The step uses the engine's own block size. The walk relies on the list holding nothing
        // but vertex chunks.
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return out;
}

void EffectFixture::SetUp()
{
    ModelFixture::SetUp();
    tTrailMtl::Type();
    tTrailMtl::s_calls.clear();
    Register(&m_material, 300);
    m_materialHandle = cHandleT<eMaterial>(&m_material);
    m_material.m_nPassMask = 0x01;
    tRayWorld::s_pCurrent = &m_rays;
    eRayCast::s_pIntersectHook = &tRayWorld::Intersect;
    mOCS view = mOCS::Identity();
    view.origin.Set(0.0f, -10.0f, 2.0f);
    m_camera.SetCameraToWorld(view, true);
    m_lists = std::make_unique<ScopedDisplayLists>(0x40000);
    ASSERT_TRUE(m_lists->Ok());
}

void EffectFixture::TearDown()
{
    // The geometry is deleted while the display lists and the ray hook are still in place; the
    // base fixture goes last.
    for (eGeom* geom : m_geoms) {
        delete geom;
    }
    m_geoms.clear();
    eGeom::CleanNeedsUpdateList();
    m_lists.reset();
    eRayCast::s_pIntersectHook = nullptr;
    tRayWorld::s_pCurrent = nullptr;
    ModelFixture::TearDown();
}

void EffectFixture::MoveTo(eDynamicGeom* geom, float x, float y, float z)
{
    mOCS frame = mOCS::Identity();
    frame.origin.Set(x, y, z);
    geom->ApplyLocalToWorld(frame);
}

int EffectFixture::CullCount(const eGeom* geom, float opacity, int overrideCount)
{
    auto bins = std::make_unique<eCameraBins>(0x01, &m_world);
    geom->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, bins.get(), 0, overrideCount, nullptr, opacity);
    return bins->GetCount();
}

std::vector<std::vector<tDrawnVertex>> EffectFixture::CullAndDraw(const eGeom* geom, float opacity)
{
    auto bins = std::make_unique<eCameraBins>(0x01, &m_world);
    geom->Cull(m_nextCullId++, m_camera, m_camera.m_frustum, bins.get(), 0, 0, nullptr, opacity);
    EXPECT_EQ(bins->GetCount(), 1);
    // EXPECT_EQ does not end the function, so this return keeps GetDrawInfo from asking for a
    // record that isn't there.
    if (bins->GetCount() != 1) {
        return {};
    }
    // Rewinding the list makes DrawnChunks decode this draw alone.
    eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
    geom->Draw(bins->GetDrawInfo(0));
    return DrawnChunks();
}

std::vector<std::vector<tDrawnVertex>> EffectFixture::DrawWith(const eGeom* geom, float opacity)
{
    // The record is filled in by hand, so Draw can be tested with an opacity or state for which
    // Cull might queue nothing.
    eDrawInfo info{};
    info.m_pMaterial = &m_material;
    info.m_pGeom = geom;
    info.m_pCamera = &m_camera;
    info.m_fOpacity = opacity;
    eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
    geom->Draw(info);
    return DrawnChunks();
}
