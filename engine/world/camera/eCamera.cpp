// eCamera: view set-up, viewport fitting, orthographic 2D cameras and motion measures.

#include "engine/world/camera/eCamera.h"

#include "core/objects/eConfigBase.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/scene/eWorld.h"
#include "math/mMath.h"

#include <cmath>

// Shared by all cameras. Every bit starts set except 13, 14 and 15.
unsigned int eCamera::s_nRenderFlags = 0xFFFF1FFFu;

namespace {

float Tan(float radians)
{
    return static_cast<float>(std::tan(static_cast<double>(radians)));
}

float Atan(float v)
{
    return static_cast<float>(std::atan(static_cast<double>(v)));
}

// The configured fixed-UI resolution, when one is in use. The index comes from data: one outside the
// table counts as no fixed resolution, as the virtual screen's own size does.
bool FixedResolution(const eConfigBase* config, int* x, int* y)
{
    // When this returns false, x and y are left unwritten, so callers must test the result before
    // reading them.
    if (config == nullptr || !config->m_useVirtualResolution) {
        return false;
    }
    const int index = config->m_virtualResolution;
    if (index < 0 || index >= eConfigBase::kResolutionCount) {
        return false;
    }
    *x = eConfigBase::s_nResolutionX[index];
    *y = eConfigBase::s_nResolutionY[index];
    return true;
}

} // namespace

eCamera::eCamera()
    : m_nFlags(0), m_viewport{}, m_frustum{}, m_worldFrustum{}, m_cameraToWorld(mOCS::Identity()),
      m_projection(mMatrix4::Identity()), m_worldToProj(mMatrix4::Identity()), m_worldToCamera(mMatrix4::Identity()),
      m_fProjectionFar(kDefaultProjectionFar), m_fFOVScale(1.0f), m_fogColor(0xFFFFFFFFu), m_fFogStart(0.0f),
      m_fFogEnd(1000.0f), m_fWeatherOpacity(1.0f), m_prevPosition(0.0f, 0.0f, 0.0f), m_velocity(0.0f, 0.0f, 0.0f),
      m_prevHPR(0.0f, 0.0f, 0.0f), m_fAngularSpeed(0.0f), m_nMaterialOverride(-1), m_ambientColor(0.0f, 0.0f, 0.0f),
      m_renderTarget(), m_pWorld(nullptr), m_pRoom(nullptr), m_effects()
{
    // The initialisers above pass only x, y and z, so w is zeroed separately.
    m_prevPosition.w = m_velocity.w = m_prevHPR.w = m_ambientColor.w = 0.0f;
    Reset();
}

// Left and right planes that face each other have opposite normals, whose dot product is -1. A
// perspective frustum opens the planes and moves the product away from -1: with unit normals, a 90
// degree field gives 0.
bool eCamera::IsOrtho(const mFrustum& frustum)
{
    const float d = frustum.planes[mFrustum::kLeft].normal.Dot(frustum.planes[mFrustum::kRight].normal);
    return std::fabs(-1.0f - d) <= 0.00001f;
}

// Order matters here. The world pointer is cleared before the frame is set, so no room lookup
// runs, and the viewport is set before the field of view, which takes its aspect ratio from it.
void eCamera::Reset()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    m_nFlags = kFlagMatricesDirty;
    m_fProjectionFar = config != nullptr ? config->m_cameraDepthExtent : kDefaultProjectionFar;
    m_fFOVScale = 1.0f;
    m_fogColor = eColor(0xFFFFFFFFu);
    m_fFogStart = 0.0f;
    m_fFogEnd = 1000.0f;
    m_fWeatherOpacity = 1.0f;
    m_fAngularSpeed = 0.0f;
    m_nMaterialOverride = -1;
    m_pWorld = nullptr;
    m_pRoom = nullptr;
    m_ambientColor.Set(0.0f, 0.0f, 0.0f);
    m_velocity.Set(0.0f, 0.0f, 0.0f);
    // No adjustment is asked for, because the SetFOV call below replaces the frustum anyway.
    SetViewport(nullptr, false);
    if (config != nullptr) {
        SetFOV(config->m_fieldOfView, config->m_nearPlane, config->m_farPlane);
    } else {
        SetFOV(kDefaultFOV, kDefaultNear, kDefaultFar);
    }
    SetCameraToWorld(mOCS::Identity(), true);
    m_effects.Reset();
}

// Derived from m_frustum and m_cameraToWorld, so it must run again after either changes.
// SetFrustum and SetCameraToWorld both do this.
void eCamera::UpdateWorldFrustum()
{
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        m_worldFrustum.planes[i].Xform(m_frustum.planes[i], m_cameraToWorld);
    }
}

// SetFOV, SetOrtho and MakeOrtho all end here, which keeps the world planes, the dirty flag and
// the field-of-view scale in step with the frustum. Writing m_frustum directly would leave them
// stale.
void eCamera::SetFrustum(const mFrustum& frustum)
{
    m_frustum = frustum;
    UpdateWorldFrustum();
    m_nFlags |= kFlagMatricesDirty;
    UpdateFOVScalar();
}

void eCamera::UpdateFOVScalar()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    if (IsOrtho() || config == nullptr) {
        m_fFOVScale = 1.0f;
        return;
    }
    // Uses the horizontal angle: 45 degrees against a configured 90 gives 0.5. On a viewport
    // taller than wide, the configured field itself scales below 1, since SetFOV then narrows the
    // horizontal angle.
    float h;
    float v;
    m_frustum.GetFOV(&h, &v);
    // A ratio of angles, not of their tangents.
    m_fFOVScale = h / config->m_fieldOfView;
}

// Gives the requested angle to the longer viewport side and derives the other through the
// half-extent t at the given distance. At 90 degrees and 16:9, t equals the distance and the
// vertical angle is 2 * atan(0.5625), about 58.7 degrees. The distance cancels out but must not be
// zero.
void eCamera::GetAdjustedFOV(float fieldOfView, float* horizontal, float* vertical, float distance) const
{
    const float aspect = static_cast<float>(m_viewport.width) / static_cast<float>(m_viewport.height);
    const float t = distance * Tan(0.5f * fieldOfView * mDEG_TO_RAD);
    if (aspect > 1.0f) {
        *horizontal = fieldOfView;
        *vertical = 2.0f * Atan((t / aspect) / distance) * mRAD_TO_DEG;
    } else {
        *horizontal = 2.0f * Atan((t * aspect) / distance) * mRAD_TO_DEG;
        *vertical = fieldOfView;
    }
}

void eCamera::SetFOV(float fieldOfView, float nearDist, float farDist)
{
    float h;
    float v;
    GetAdjustedFOV(fieldOfView, &h, &v, nearDist);
    mFrustum frustum;
    frustum.SetFOV(h, v, nearDist, farDist);
    SetFrustum(frustum);
}

// A null viewport selects the full size reported by eVideo. Without adjust, the frustum keeps its
// old aspect ratio until it is next rebuilt.
void eCamera::SetViewport(const eViewport* viewport, bool adjust)
{
    if (viewport != nullptr) {
        m_viewport = *viewport;
    } else {
        int w;
        int h;
        eVideo::GetMaxWidthHeight(&w, &h);
        m_viewport = eViewport{0, 0, w, h};
    }
    if (adjust) {
        AdjustFrustum();
    }
}

// Refits the frustum to the current viewport, keeping the near and far distances and the larger
// angle or extent. Going from 16:9 to 9:16, angles of 90 by 58.7 degrees become 58.7 by 90.
void eCamera::AdjustFrustum()
{
    if (IsOrtho()) {
        SetOrtho(GetOrthoZoom());
        return;
    }
    const float nearDist = m_frustum.planes[mFrustum::kNear].GetD();
    const float farDist = -m_frustum.planes[mFrustum::kFar].GetD();
    float h;
    float v;
    m_frustum.GetFOV(&h, &v);
    const float fov = h > v ? h : v;
    GetAdjustedFOV(fov, &h, &v, nearDist);
    mFrustum frustum;
    frustum.SetFOV(h, v, nearDist, farDist);
    SetFrustum(frustum);
}

// Meaningful only for an orthographic frustum. Right and top are negated because those planes
// store their distance with the opposite sign to left and bottom. The larger extent is returned
// because SetOrtho expects that as its size.
float eCamera::GetOrthoZoom() const
{
    const float left = m_frustum.planes[mFrustum::kLeft].GetD();
    const float right = -m_frustum.planes[mFrustum::kRight].GetD();
    const float top = -m_frustum.planes[mFrustum::kTop].GetD();
    const float bottom = m_frustum.planes[mFrustum::kBottom].GetD();
    const float width = right - left;
    const float height = top - bottom;
    return width > height ? width : height;
}

// The size spans the longer viewport side: 200 at an aspect of 2 gives -100 to 100 across and -50
// to 50 up. Depth limits carry over from the current frustum.
void eCamera::SetOrtho(float size)
{
    const float nearDist = m_frustum.planes[mFrustum::kNear].GetD();
    const float farDist = -m_frustum.planes[mFrustum::kFar].GetD();
    const float aspect = static_cast<float>(m_viewport.width) / static_cast<float>(m_viewport.height);
    float left;
    float right;
    float top;
    float bottom;
    if (aspect > 1.0f) {
        left = -size / 2.0f;
        right = size / 2.0f;
        top = size / (2.0f * aspect);
        bottom = -size / (2.0f * aspect);
    } else {
        left = -size * aspect / 2.0f;
        right = size * aspect / 2.0f;
        top = size / 2.0f;
        bottom = -size / 2.0f;
    }
    mFrustum frustum;
    frustum.SetOrtho(nearDist, farDist, left, right, top, bottom);
    SetFrustum(frustum);
}

// Turns this camera, or a copy of the source, into a centred 2D camera with one unit per pixel of
// the chosen size. 1920 by 1080 gives -960 to 960 and -540 to 540, with depth 0 to 1.
void eCamera::MakeOrtho(const eCamera* source)
{
    if (source != nullptr && source != this) {
        *this = *source;
    }
    // Read after the copy, so the source's viewport supplies the default size.
    int w = m_viewport.width;
    int h = m_viewport.height;
    const eConfigBase* config = eConfigBase::s_pInstance;
    int x;
    int y;
    if (FixedResolution(config, &x, &y)) {
        if (config->m_keepAspect) {
            eVideo::GetAspectWidthHeight(x, y, &w, &h);
        } else {
            w = x;
            h = y;
        }
    }
    const float halfW = static_cast<float>(w) / 2.0f;
    const float halfH = static_cast<float>(h) / 2.0f;
    mFrustum frustum;
    frustum.SetOrtho(0.0f, 1.0f, -halfW, halfW, halfH, -halfH);
    SetFrustum(frustum);
    SetCameraToWorld(mOCS::Identity(), true);
    m_nFlags &= ~static_cast<unsigned int>(kFlagFog);
}

void eCamera::GetOrthoRect(eRect* rect) const
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    float width;
    float height;
    int x;
    int y;
    // With m_keepAspect, MakeOrtho may build a frustum of another size than the fixed resolution,
    // so the resolution is returned directly here.
    if (FixedResolution(config, &x, &y) && config->m_keepAspect && config->m_virtualOrthographicScreen) {
        width = static_cast<float>(x);
        height = static_cast<float>(y);
    } else {
        const float left = m_frustum.planes[mFrustum::kLeft].GetD();
        const float right = -m_frustum.planes[mFrustum::kRight].GetD();
        const float top = -m_frustum.planes[mFrustum::kTop].GetD();
        const float bottom = m_frustum.planes[mFrustum::kBottom].GetD();
        width = std::fabs(right - left);
        height = std::fabs(top - bottom);
    }
    *rect = eRect(-width / 2.0f, -height / 2.0f, width, height);
}

void eCamera::SetCameraToWorld(const mOCS& frame, bool resetMotion)
{
    // The frame may be this camera's own: read everything needed of it first.
    const mOCS next = frame;
    float h0;
    float p0;
    float r0;
    // The old pose must be read before m_cameraToWorld is overwritten, as both motion measures
    // compare against it.
    m_cameraToWorld.GetHPR(&h0, &p0, &r0);
    m_prevHPR.Set(h0, p0, r0);
    m_prevPosition.Set(m_cameraToWorld.origin.x, m_cameraToWorld.origin.y, m_cameraToWorld.origin.z);
    m_cameraToWorld = next;
    UpdateWorldFrustum();
    // After a cut the measures stay at zero for the rest of the frame, however often the camera moves.
    if (resetMotion || (m_nFlags & kFlagMotionReset) != 0) {
        m_velocity.Set(0.0f, 0.0f, 0.0f);
        m_fAngularSpeed = 0.0f;
        m_nFlags |= kFlagMotionReset;
    } else {
        mVec3 delta;
        delta.Sub(next.origin, m_prevPosition);
        // Keeps 0.8 of the old value and adds 0.2 of the new step: from rest, two steps of 10 give
        // 2, then 3.6. The result is distance per call, not per second.
        m_velocity.Set(0.8f * (m_velocity.x - delta.x) + delta.x, 0.8f * (m_velocity.y - delta.y) + delta.y,
                       0.8f * (m_velocity.z - delta.z) + delta.z);
        float h1;
        float p1;
        float r1;
        next.GetHPR(&h1, &p1, &r1);
        // The view directions (-cos p sin h, cos p cos h, sin p) of the old and the new frame.
        auto direction = [](float h, float p, float* d) {
            const float hr = h * mDEG_TO_RAD;
            const float pr = p * mDEG_TO_RAD;
            d[0] = -mCos(pr) * mSin(hr);
            d[1] = mCos(pr) * mCos(hr);
            d[2] = mSin(pr);
        };
        float d0[3];
        float d1[3];
        direction(h0, p0, d0);
        direction(h1, p1, d1);
        // Rounding can push the product of two unit vectors just past 1, outside the domain of the
        // arc cosine.
        const float dot = mClamp(d0[0] * d1[0] + d0[1] * d1[1] + d0[2] * d1[2], -1.0f, 1.0f);
        const float angle = mAcos(dot) * mRAD_TO_DEG;
        // Turn in degrees per call, weighted to the newest: from zero, an 8 degree turn gives 6.
        // Roll has no effect, since only view directions are compared.
        m_fAngularSpeed = 0.25f * m_fAngularSpeed + 0.75f * angle;
    }
    if (m_pWorld != nullptr) {
        m_pRoom = m_pWorld->GetRoomFromPos(m_pRoom, m_cameraToWorld.origin);
    }
    m_nFlags |= kFlagMatricesDirty;
}

// Ends the hold set by a motion reset, so the next SetCameraToWorld without a reset measures
// movement again. The time value is unused.
void eCamera::Update(cTimeValue)
{
    m_nFlags &= ~static_cast<unsigned int>(kFlagMotionReset);
}
