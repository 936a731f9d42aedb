#pragma once
// The view of one viewport: where it looks from, what it sees, how the picture is projected, and the
// per-view settings drawing reads (fog, ambient colour, weather opacity, override material, render
// target, effects). A plain value: game cameras embed one, draw bins keep copies, passes build them
// on the stack.
//
// Camera space is x right, y forward, z up; the frame's basis rows are right, forward and up. The
// graphics processor's camera space is x right, y up, looking down -z. Screen positions are centred on
// the viewport, y up.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/render/video/eColor.h"
#include "engine/render/video/eViewport.h"
#include "engine/world/camera/eCameraEffectMgr.h"
#include "math/mFrustum.h"
#include "math/mMatrix4.h"
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"

class eRect;
class eRoom;
class eWorld;
struct eVideoCameraInfo;

class eCamera
{
public:
    enum eFlags : unsigned int
    {
        kFlagFog = 0x2,             // linear fog on
        kFlagMatricesDirty = 0x4,   // the projection matrices trail the frustum or the frame
        kFlagMotionReset = 0x8,     // the motion measures were reset since the last Update
        kFlagNoCullDistance = 0x10, // geometry ignores its cull and fade distances
    };

    // Bits of s_nRenderFlags: features culled into the bins while set.
    enum eRenderFlags : unsigned int
    {
        kRenderShadows = 0x8,
        kRenderProjectors = 0x10,
        kRenderDynamicLights = 0x20,
        kRenderCameraEffects = 0x800,
        kRenderCullAllLayers = 0x2000,
    };

    // The built-in defaults used without an engine configuration.
    static constexpr float kDefaultFOV = 75.0f;
    static constexpr float kDefaultNear = 0.05f;
    static constexpr float kDefaultFar = 600.0f;
    static constexpr float kDefaultProjectionFar = 2048.0f;

    // Identity frame, no render target, effects off; then Reset.
    eCamera();
    eCamera(const eCamera&) = default;
    eCamera& operator=(const eCamera&) = default;

    // Restores the defaults: configured (or built-in) view over the whole virtual screen at the
    // identity frame, fog and motion cleared, no world, effects switched off. The render target stays.
    void Reset();
    // Stores a camera-space frustum and brings the world-space planes and the view-angle scale along.
    void SetFrustum(const mFrustum& frustum);
    // A perspective frustum whose angle (degrees) spans the larger viewport dimension.
    void SetFOV(float fieldOfView, float nearDist, float farDist);
    // Recomputes m_fFOVScale: the horizontal angle over the configured one.
    void UpdateFOVScalar();
    // Takes the rectangle (null: the whole virtual screen); with adjust the frustum is refitted to it.
    void SetViewport(const eViewport* viewport, bool adjust);
    // Refits the frustum to the viewport's aspect, keeping its larger angle or extent.
    void AdjustFrustum();
    // The horizontal and vertical angles of a view whose larger viewport dimension spans fieldOfView.
    void GetAdjustedFOV(float fieldOfView, float* horizontal, float* vertical, float distance) const;
    // The larger extent of the orthographic frustum.
    float GetOrthoZoom() const;
    // An orthographic frustum whose larger extent is size, keeping near and far.
    void SetOrtho(float size);
    // Turns the camera into a screen-space 2D camera (a copy of source first, when given): origin at the
    // viewport centre, x right, y up, one unit per virtual (or fixed-resolution) pixel, no fog.
    void MakeOrtho(const eCamera* source);
    // The 2D layout rectangle of an orthographic camera.
    void GetOrthoRect(eRect* rect) const;
    // Moves the camera and updates the smoothed motion measures (reset to zero with resetMotion, and for
    // the rest of the frame after a reset).
    void SetCameraToWorld(const mOCS& frame, bool resetMotion);
    // Once per frame after the frame was set: the motion measures smooth again from the next move.
    void Update(cTimeValue time);
    int GetMaterialOverride() const { return m_nMaterialOverride; }

    // Whether m_frustum is orthographic.
    bool IsOrtho() const { return IsOrtho(m_frustum); }
    // The one orthographic test: the side planes face exactly opposite ways.
    static bool IsOrtho(const mFrustum& frustum);

    // ---- Matrices and screen transforms ----

    // Rebuilds m_projection, m_worldToProj and m_worldToCamera. A cache of the frustum and frame, so it
    // may run on a const camera.
    void UpdateWorldToProj() const;
    // The screen position (centred, y up) of a world point and its clip depth before the division; false
    // behind the camera or off the width x height area (negative sizes: the 2D units of MakeOrtho). The
    // output is always written.
    bool XformWorldToScreen(const mVec3& world, mVec3* screen, int width, int height) const;
    // The near-plane point under a centred screen position.
    void XformScreenToWorld(const mVec2& screen, mVec3* world) const;

    // The world-to-camera matrix in the graphics processor's axes, and that times the projection.
    static void CalculateWorldToCamera(const mOCS& cameraToWorld, const mMatrix4& projection, mMatrix4* worldToProj,
                                       mMatrix4* worldToCamera);
    // The projection of a frustum: near to depth 0, far to depth 1.
    static void GetProjection(const mFrustum& frustum, mMatrix4* m);
    // The world-to-texture matrix of a projector: (s, t, q) in the first three columns. The view frame is
    // not used.
    static void MakeTextureProjectionMatrix(mMatrix4* textureProjection, mMatrix4* projection, const mOCS& viewFrame,
                                            const mOCS& projectorFrame, const mFrustum& frustum, bool ortho);
    // The depth ramp of a projector: the second column runs from 0.96875 at nearDist to 0.03125 at
    // farDist, the texel centres of a 16-texel ramp. The view frame is not used.
    static void MakeClipMatrix(mMatrix4* clip, const mOCS& viewFrame, const mOCS& projectorFrame,
                               const mFrustum& frustum, float nearDist, float farDist);

    // What the video device reads of a camera (installed with eVideo::SetCameraInfoFunc): brings the
    // matrices up to date first.
    static bool GetVideoInfo(const eCamera& camera, eVideoCameraInfo* info);

    // ---- Fields, read and written directly by the camera's users ----

    // The matrix flag is the cache's validity bit, cleared by const users that refresh the cache.
    mutable unsigned int m_nFlags;
    eViewport m_viewport;
    mFrustum m_frustum;
    // m_frustum's planes in world space, always in step with it and the frame.
    mFrustum m_worldFrustum;
    mOCS m_cameraToWorld;
    mutable mMatrix4 m_projection;
    mutable mMatrix4 m_worldToProj;
    mutable mMatrix4 m_worldToCamera;
    // Far distance of the perspective projection; the frustum's own far plane is the cull distance.
    float m_fProjectionFar;
    // Horizontal angle over the configured one; 1 for orthographic views and without a configuration.
    float m_fFOVScale;
    eColor m_fogColor;
    float m_fFogStart;
    float m_fFogEnd;
    float m_fWeatherOpacity;
    mVec3 m_prevPosition;
    // Smoothed displacement per SetCameraToWorld call.
    mVec3 m_velocity;
    mVec3 m_prevHPR;
    // Smoothed change of view direction per SetCameraToWorld call, in degrees.
    float m_fAngularSpeed;
    int m_nMaterialOverride;
    mVec3 m_ambientColor;
    cHandle m_renderTarget;
    const eWorld* m_pWorld;
    eRoom* m_pRoom;
    eCameraEffectMgr m_effects;

    // Global render-feature mask (eRenderFlags); 0x2000, 0x4000 and 0x8000 start clear.
    static unsigned int s_nRenderFlags;
    // Camera space to the graphics processor's: (x, y, z) to (x, z, -y).
    static const mOCS s_cameraToAPI;

private:
    // Rebuilds the world-space planes from m_frustum and the frame.
    void UpdateWorldFrustum();
};
