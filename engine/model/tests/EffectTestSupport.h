#pragma once
// The strip effects' tests: a trail material that records its per-draw set-up, a ray-cast stand-in that
// records every ray and hits a horizontal plane or a wall, the frame's dynamic display lists read back as
// vertices, and a fixture holding a world, a camera and a registered material. The material class takes id
// 747, which no engine class and no other class of this program uses.

#include "ModelTestSupport.h"

#include "engine/collision/queries/eRayCast.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class tTrailMtl : public eGeomTrailMtl
{
    SNOW_TYPE(tTrailMtl)
public:
    static constexpr int kTypeId = 729;
    struct Call
    {
        float scale;
        float opacity;
        mVec3 origin;
    };
    explicit tTrailMtl(cBase* owner) : eGeomTrailMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& placement, float scale, float opacity) const override
    {
        s_calls.push_back(Call{scale, opacity, placement.origin});
    }
    static std::vector<Call> s_calls;
};

// One ray the stand-in was asked about.
struct tRecordedRay
{
    mVec3 origin;
    mVec3 direction;
    float length;
    int ignoreCount;
    const eDynamicGeom* firstIgnore;
};

// The ray-cast stand-in: a floor plane z = floorHeight (when on) and a wall plane y = wallY facing -y (when on).
struct tRayWorld
{
    bool floor = true;
    float floorHeight = 0.0f;
    bool wall = false;
    float wallY = 0.0f;
    // The geometry a hit reports.
    const eGeom* hitGeom = nullptr;
    std::vector<tRecordedRay> rays;

    static tRayWorld* s_pCurrent;
    static bool Intersect(eRayCast* cast, const eWorld*, const eRoom*);
};

struct tDrawnVertex
{
    float x, y, z;
    std::uint32_t rgba;
    float s, t;
    unsigned int Alpha() const { return rgba & 0xFFu; }
};

// Every chunk written to the current dynamic display list, in order.
std::vector<std::vector<tDrawnVertex>> DrawnChunks();

class EffectFixture : public ModelFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a geometry of the template's instance class through the template, owned by the fixture.
    template <class G> G* Make(eGeomTemplate* geomTemplate)
    {
        eGeom* geom = nullptr;
        eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, geomTemplate, &geom);
        m_geoms.push_back(geom);
        return dcast<G*>(geom);
    }
    // Places a root geometry at a point with the identity basis, or a whole frame.
    static void MoveTo(eDynamicGeom* geom, float x, float y, float z);
    // The draw records one cull of the geometry adds (cull ids count up from 1000).
    int CullCount(const eGeom* geom, float opacity = 1.0f, int overrideCount = 0);
    // Culls into fresh bins and draws the one record; the chunks written.
    std::vector<std::vector<tDrawnVertex>> CullAndDraw(const eGeom* geom, float opacity = 1.0f);
    // Draws a record made by hand with the opacity; the chunks written.
    std::vector<std::vector<tDrawnVertex>> DrawWith(const eGeom* geom, float opacity);

    tTrailMtl m_material{nullptr};
    cHandleT<eMaterial> m_materialHandle;
    eWorld m_world;
    eCamera m_camera;
    tRayWorld m_rays;
    std::unique_ptr<ScopedDisplayLists> m_lists;
    std::vector<eGeom*> m_geoms;
    unsigned int m_nextCullId = 1000;
};
