// Lights and lens flare: the static lights the map and its regions placed, and the map's sun, whose lens flare
// the viewports draw over the view: where the sun stands on viewport 0's screen and how strongly the flare
// shows.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/scene/eStaticLight.h"
#include "game/core/gcMap.h"
#include "math/mMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Counts the world's static lights and follows how strongly the map's sun flare would show. Start
// takes the counts and keeps a handle to the sun if its lens flare is an eLensFlare; Frame works
// from that handle, and Report prints what the two left in the members. Frame projects a point far
// out toward the sun, casts a ray at it through the world and fades the result by its distance
// from the screen's centre. Position and intensity are overwritten by each counted frame, so the
// report gives the last one beside the running totals.
class Lights : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_lights = 0;
        m_suns = 0;
        content.ForEach<eStaticLight>([this](const eStaticLight& light) {
            ++m_lights;
            m_suns += dcast<const eStaticSunLight*>(&light) != nullptr ? 1 : 0;
        });
        const eStaticSunLight* sun = content.GetMap().m_sunLight.Get();
        const eLensFlare* flare = sun != nullptr ? dcast<const eLensFlare*>(sun->m_lensFlare.Get()) : nullptr;
        // A sun without a usable flare is stored as null, which makes Frame return before it
        // counts anything.
        m_sun = cHandleT<eStaticSunLight>(flare != nullptr ? sun : nullptr);
        m_shown = 0;
        m_frames = 0;
        if (flare != nullptr) {
            m_flare = SnowvaleFormat("sun %s (heading %.0f, pitch %.0f) drew %s (%s)", SnowvaleQuoted(sun).c_str(),
                                     sun->m_fHeading, sun->m_fPitch, SnowvaleQuoted(flare).c_str(),
                                     SnowvaleCount(flare->m_sprites.GetSize(), "element").c_str());
        }
        return m_lights > 0 || flare != nullptr;
    }

    void Frame(const SnowvaleContent& content, const SnowvaleView&) override
    {
        // The handle is resolved anew each frame; if the sun or its flare is gone, the frame is
        // left out of m_frames too.
        const eStaticSunLight* sun = m_sun.Get();
        const eLensFlare* flare = sun != nullptr ? dcast<const eLensFlare*>(sun->m_lensFlare.Get()) : nullptr;
        if (flare == nullptr) {
            return;
        }
        ++m_frames;
        // Where the flare's point lands and how strongly it shows, as the viewport's draw sees it.
        const eCamera& camera = content.GetCamera();
        eCamera ortho;
        ortho.MakeOrtho(&camera);
        const mVec3 s = sun->GetSunDirection();
        mVec3 source = camera.m_cameraToWorld.origin;
        // GetSunDirection points away from the sun, so the negative scale moves the point from the
        // eye toward it.
        source.AddScaled(s, -1024.0f);
        mVec3 screen;
        const bool onScreen = camera.XformWorldToScreen(source, &screen, -1, -1);
        mVec3 start = camera.m_cameraToWorld.origin;
        // The ray starts a little way off the eye, along the same line toward the sun.
        start.AddScaled(s, -0.1f);
        mVec3 toSun(-s.x, -s.y, -s.z);
        toSun.w = 0.0f;
        eRayCast cast(flare->m_nOcclusionMask, start, toSun, source.Distance(camera.m_cameraToWorld.origin));
        const bool hidden = cast.Intersect(content.GetWorld(), nullptr);
        float n = 0.0f;
        float f = 0.0f;
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        ortho.m_frustum.GetOrtho(&n, &f, &left, &right, &top, &bottom);
        // Half the shorter side of the ortho view: 640 by 480 gives 240. The absolute values make
        // the order of the edges irrelevant.
        const float radius = std::min(std::fabs(right - left), std::fabs(top - bottom)) * 0.5f;
        const float len = mSqrt(screen.x * screen.x + screen.y * screen.y);
        // Full at the centre, falling evenly to nothing at the radius: with radius 240, a sun 60
        // from the centre gives 1 - 60 / 240 = 0.75. The test on len keeps the value from going
        // negative.
        m_intensity = onScreen && !hidden && len < radius ? 1.0f - len / radius : 0.0f;
        m_shown += m_intensity > 0.0f ? 1 : 0;
        m_where = onScreen ? SnowvaleFormat("on screen at (%.1f, %.1f)", screen.x, screen.y) : "off screen";
    }

    void Report(int) override
    {
        std::printf("  lights: %s (%d sun)\n", SnowvaleCount(m_lights, "static light").c_str(), m_suns);
        if (!m_flare.empty()) {
            std::printf("  lens flare: %s in %d of %d frames, the sun %s at intensity %.2f\n", m_flare.c_str(), m_shown,
                        m_frames, m_where.c_str(), m_intensity);
        }
    }

private:
    int m_lights = 0;
    int m_suns = 0;
    cHandleT<eStaticSunLight> m_sun;
    std::string m_flare;
    int m_shown = 0;
    int m_frames = 0;
    std::string m_where;
    float m_intensity = 0.0f;
};

} // namespace

SnowvaleKind& SnowvaleLights()
{
    static Lights s_kind;
    return s_kind;
}
