// Collision: two rays from viewport 0's camera through the map's world, one along its view and one straight
// down, and what each hit first: the geometry's kind and template, the surface and the distance.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eStaticModel.h"

#include <cstdio>
#include <string>

namespace {

// Far enough to cross any map the program is likely to be given.
constexpr float kRayLength = 1000.0f;

class Collision : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_text.clear();
        const eWorld* world = content.GetWorld();
        if (world == nullptr) {
            return false;
        }
        const mOCS& frame = content.GetCamera().m_cameraToWorld;
        mVec3 down(0.0f, 0.0f, -1.0f);
        down.w = 0.0f;
        bool hit = false;
        const std::string along = Cast(world, frame.origin, frame.forward, &hit);
        const std::string below = Cast(world, frame.origin, down, &hit);
        if (!hit) {
            return false;
        }
        m_text = "ray along the view " + along + "; ray straight down " + below;
        return true;
    }

    void Report(int) override { std::printf("  collision: %s\n", m_text.c_str()); }

private:
    static std::string Cast(const eWorld* world, const mVec3& origin, const mVec3& direction, bool* anyHit)
    {
        eRayCast cast(0xFFFFFFFFu, origin, direction, kRayLength);
        if (!cast.Intersect(world, world->GetRoomFromPos(nullptr, origin))) {
            return SnowvaleFormat("hit nothing within %.0f units", kRayLength);
        }
        *anyHit = true;
        const eRayHit& hit = cast.m_result;
        const char* kind = dcast<const eHeightmap*>(hit.geom) != nullptr     ? "heightmap"
                           : dcast<const eStaticModel*>(hit.geom) != nullptr ? "static model"
                                                                             : "geometry";
        const eGeomTemplate* geomTemplate = hit.geom != nullptr ? hit.geom->GetTemplate() : nullptr;
        return std::string("hit ") + kind + " of template " + SnowvaleQuoted(geomTemplate) + " on surface " +
               SnowvaleQuoted(hit.surface.Get()) + SnowvaleFormat(" at %.2f units", hit.t);
    }

    std::string m_text;
};

} // namespace

SnowvaleKind& SnowvaleCollision()
{
    static Collision s_kind;
    return s_kind;
}
