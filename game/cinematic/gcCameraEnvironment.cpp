// gcCamera: fog, weather and ambient tint taken from the engine camera's room and written into the engine camera.

#include "game/cinematic/gcCamera.h"

#include "core/system/cSaturate.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"

#include <cmath>
#include <cstdint>

namespace {

// Fog counts as off while its start lies this close to the far distance.
constexpr float kFogOffMargin = 0.001f;

// Moves a scalar to x over ticks, at the speed that arrives in that time; 0 ticks: at once. A negative time from
// a damaged environment would make a negative speed limit that drives the value away for ever: it counts as 0.
void MoveTo(gcCamera::gcScalarMotion& motion, float x, int ticks)
{
    if (ticks <= 0) {
        motion.Snap(x);
        return;
    }
    const float seconds = static_cast<float>(ticks) * cTimeValue::SECONDS_PER_TICK;
    motion.target = x;
    motion.maxSpeed = std::fabs(x - motion.current) / seconds;
}

void SetTo(gcCamera::gcXYZMotion& motion, const mVec3& x)
{
    motion.current = x;
    motion.target = x;
    motion.velocity = gcCamera::Zero();
}

void MoveTo(gcCamera::gcXYZMotion& motion, const mVec3& x, int ticks)
{
    if (ticks <= 0) {
        SetTo(motion, x);
        return;
    }
    const float seconds = static_cast<float>(ticks) * cTimeValue::SECONDS_PER_TICK;
    const float dx = x.x - motion.current.x;
    const float dy = x.y - motion.current.y;
    const float dz = x.z - motion.current.z;
    motion.target = x;
    motion.maxSpeed = std::sqrt(dx * dx + dy * dy + dz * dz) / seconds;
}

// A colour with its fourth word cleared.
mVec3 Color(float r, float g, float b)
{
    mVec3 v(r, g, b);
    v.w = 0.0f;
    return v;
}

mVec3 FogColor(const eRoomEnvironment& environment)
{
    const eColor c = environment.m_fogColor;
    return Color(static_cast<float>(c.GetR()) / 255.0f, static_cast<float>(c.GetG()) / 255.0f,
                 static_cast<float>(c.GetB()) / 255.0f);
}

// 255 x value truncated to its low eight bits: values above 1 wrap round instead of saturating.
std::uint8_t Quantise(float value)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(cSaturateCast<int>(255.0f * value)) & 0xFFu);
}

const eRoomEnvironment* RoomEnvironment(const eCamera& camera)
{
    return camera.m_pRoom != nullptr ? camera.m_pRoom->GetEnvironment(true) : nullptr;
}

} // namespace

float gcCamera::GetFarDistance() const
{
    return -m_camera.m_frustum.planes[mFrustum::kFar].GetD();
}

void gcCamera::UpdateEnvironment(cTimeValue elapsed, bool roomChanged)
{
    if (m_bSnap) {
        SnapEnvironment();
    }
    const float far = GetFarDistance();
    if (roomChanged) {
        if (const eRoomEnvironment* environment = RoomEnvironment(m_camera)) {
            const int ticks = static_cast<int>(environment->m_transitionTime);
            if (environment->m_bFogOn) {
                const mVec3 color = FogColor(*environment);
                const bool fogWasOff = m_fogStart.current >= far - kFogOffMargin;
                MoveTo(m_fogStart, environment->m_fFogStart, ticks);
                MoveTo(m_fogEnd, environment->m_fFogEnd, ticks);
                // The colour fades only while fog was already visible; fog coming in shows its own colour.
                if (fogWasOff || ticks <= 0) {
                    SetTo(m_fogColor, color);
                } else {
                    MoveTo(m_fogColor, color, ticks);
                }
            } else {
                MoveTo(m_fogStart, far, ticks);
                MoveTo(m_fogEnd, far, ticks);
            }
            MoveTo(m_weather, environment->m_bWeatherOn ? 1.0f : 0.0f, ticks);
        } else {
            m_fogStart.Snap(far);
            m_fogEnd.Snap(far);
            m_weather.Snap(0.0f);
        }
    }

    const float dt = static_cast<float>(static_cast<int>(elapsed)) * cTimeValue::SECONDS_PER_TICK;
    if (dt > 0.0f) {
        const float invDt = 1.0f / dt;
        m_fogStart.Update(dt, invDt);
        m_fogEnd.Update(dt, invDt);
        m_weather.Update(dt, invDt);
        m_fogColor.Update(dt, invDt);
        m_ambientTint.Update(dt, invDt);
    }

    if (m_fogStart.current < far - kFogOffMargin) {
        m_camera.m_nFlags |= eCamera::kFlagFog;
    } else {
        m_camera.m_nFlags &= ~static_cast<unsigned int>(eCamera::kFlagFog);
    }
    const mVec3& tint = m_ambientTint.current;
    m_camera.m_ambientColor =
        Color(static_cast<float>(Quantise(tint.x)) / 255.0f, static_cast<float>(Quantise(tint.y)) / 255.0f,
              static_cast<float>(Quantise(tint.z)) / 255.0f);
    const mVec3& fog = m_fogColor.current;
    m_camera.m_fogColor = eColor((static_cast<std::uint32_t>(Quantise(fog.x)) << 16) |
                                 (static_cast<std::uint32_t>(Quantise(fog.y)) << 8) | Quantise(fog.z));
    m_camera.m_fFogStart = m_fogStart.current;
    m_camera.m_fFogEnd = m_fogEnd.current;
    m_camera.m_fWeatherOpacity = m_weather.current;
}

void gcCamera::SnapEnvironment()
{
    const float far = GetFarDistance();
    const eRoomEnvironment* environment = RoomEnvironment(m_camera);
    if (environment == nullptr) {
        m_fogStart.Snap(far);
        m_fogEnd.Snap(far);
        m_weather.Snap(0.0f);
        return;
    }
    if (environment->m_bFogOn) {
        m_fogStart.Snap(environment->m_fFogStart);
        m_fogEnd.Snap(environment->m_fFogEnd);
        SetTo(m_fogColor, FogColor(*environment));
    } else {
        m_fogStart.Snap(far);
        m_fogEnd.Snap(far);
    }
    m_weather.Snap(environment->m_bWeatherOn ? 1.0f : 0.0f);
}
