// eVideo: frame begin and end, screen queries, viewport, scissor, camera and fog.

#include "engine/render/video/eVideo.h"

#include "core/system/cSaturate.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/MTX.h"
#include "platform/settings/SC.h"
#include "platform/vi/VI.h"

#include <cmath>
#include <cstring>

eViewport eVideo::s_fullscreenViewport{};
eIVideoRegisterInit* eVideo::s_pRegisterInit = nullptr;
int eVideo::s_nRenderedStaticTris = 0;
int eVideo::s_nRenderedDynamicTris = 0;
int eVideo::s_nRenderedLines = 0;
int eVideo::s_nRenderedVerts = 0;
int eVideo::s_nDrawCalls = 0;
int eVideo::s_nDrawInfos = 0;
int eVideo::s_nDrawnLights = 0;
int eVideo::s_nVertexShaderSwitch = 0;
int eVideo::s_nCurFrame = 1;
eColor eVideo::s_nClearColor{};
int eVideo::s_videoMode = 1;

namespace {

// Null until SetCameraInfoFunc installs one, so SetCamera and SetFogInfo test it before calling.
eVideo::CameraInfoFunc g_cameraInfo = nullptr;

// The HOME button icon; idle (3) while nobody installed it.
constexpr int kHomeIconIdle = 3;
const int* g_homeIconState = nullptr;
void (*g_homeIconUpdate)() = nullptr;
void (*g_homeIconDraw)() = nullptr;

bool HomeIconActive()
{
    return g_homeIconState != nullptr && *g_homeIconState != kHomeIconIdle;
}

// 640 / 854 as the single-precision constant 0x3F3FD9A1.
float WidescreenScale()
{
    const std::uint32_t bits = 0x3F3FD9A1u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Virtual-screen to frame-buffer scale factors; 1 while a render target is selected.
void ScreenScale(float* sx, float* sy)
{
    // Otherwise the virtual screen is mapped onto the frame buffer: a width of 854 becomes about
    // 640, and a height of 480 becomes 456 lines at 0.95 or 528 at 1.1.
    if (eVideoPlatform::s_nRenderTargetActive > 0) {
        *sx = *sy = 1.0f;
        return;
    }
    *sx = eVideo::IsWidescreen() ? WidescreenScale() : 1.0f;
    *sy = eVideoPlatform::s_bPal60 ? 0.95f : 1.1f;
}

// The rectangle a null viewport or scissor stands for, in virtual units that ScreenScale's factors
// have yet to be applied to.
eViewport WholeScreen()
{
    return eViewport{0, 0, eVideo::IsWidescreen() ? 854 : 640, 480};
}

// A float scissor coordinate truncated as the hardware register takes it.
std::uint32_t ScissorCoord(float v)
{
    // Goes through a signed integer because converting a negative float straight to an unsigned
    // one is undefined.
    return static_cast<std::uint32_t>(cSaturateCast<std::int32_t>(v));
}

void SendScissor(const eViewport& v, float sx, float sy)
{
    // Single precision throughout: 480 x 0.95f is 456.0f, where double precision gives 455.99.
    const float x = static_cast<float>(v.x) * sx;
    const float y = static_cast<float>(v.y) * sy;
    const float w = static_cast<float>(v.width) * sx;
    const float h = static_cast<float>(v.height) * sy;
    GXSetScissor(ScissorCoord(x), ScissorCoord(y), ScissorCoord(w), ScissorCoord(h));
}

float Clamp01(float v)
{
    // A NaN fails both comparisons and is returned as it is.
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

std::uint8_t ClearByte(float v)
{
    return static_cast<std::uint8_t>(cSaturateCast<int>(255.0f * Clamp01(v)));
}

} // namespace

void eVideo::PreFlip() {}

void eVideo::BeginFrame()
{
    if (HomeIconActive() && g_homeIconUpdate != nullptr) {
        g_homeIconUpdate();
    }
    // The first draw of the frame applies its material in full.
    eMaterial::s_pLastMaterial = nullptr;
    eMaterial::s_pLastVirtualTextureCamera = nullptr;
    // At 0, ApplyStencilTexture does nothing until EnableStencil starts a new mask; left at 2 or
    // 3, it would bind the previous frame's mask.
    eVideoPlatform::s_nCurStencilState = 0;
}

void eVideo::Clear(bool, bool, unsigned int clearColour, float, const eViewport*)
{
    // The display copy of EndFrame clears the frame buffer; this only chooses the colour.
    GXSetCopyClear(eVideoPlatform::ToGXColor(eColor(clearColour)), 0xFFFFFF);
}

void eVideo::EndFrame()
{
    // The icon lies over everything else.
    if (HomeIconActive() && g_homeIconDraw != nullptr) {
        g_homeIconDraw();
    }
    // The clear that goes with a display copy obeys the depth and alpha write switches, so both
    // must be on or the old depth and alpha would survive into the next frame.
    eVideoPlatform::SetZMode(true, true, GX_LEQUAL);
    eVideoPlatform::EnableAlphaWrite(true);
    GXSetCopyClear(eVideoPlatform::ToGXColor(s_nClearColor), 0xFFFFFF);
    GXCopyDisp(eVideoPlatform::s_pBuffer[eVideoPlatform::s_nCurBuffer], GX_TRUE);
    // Queues the token without waiting for it; the flush then pushes the buffered commands out to
    // the graphics processor.
    GXSetDrawDone();
    GXFlush();
    eVideoPlatform::s_bFrameDrawn = true;
    // The next frame binds its textures again.
    eVideoPlatform::s_rstate.textures[0] = nullptr;
    eVideoPlatform::s_rstate.textures[1] = nullptr;
}

// Keeps the box side that limits the fit and derives the other from the aspect. For a 640 x 480
// box, 16 x 9 is the wider shape, so the height stays 480 and the width is 480 * 16 / 9 = 853,
// truncated; 1 x 1 is narrower and gives 640 x 640. The products are 64-bit so that they cannot
// overflow before the division. Both aspect values must be positive on entry, since either may be
// the divisor.
void eVideo::GetAspectWidthHeight(int w, int h, int* pW, int* pH)
{
    const int aw = *pW;
    const int ah = *pH;
    const float box = static_cast<float>(w) / static_cast<float>(h);
    const float aspect = static_cast<float>(aw) / static_cast<float>(ah);
    if (box > aspect) {
        *pW = w;
        *pH = static_cast<int>(static_cast<long long>(w) * ah / aw);
    } else {
        *pW = static_cast<int>(static_cast<long long>(h) * aw / ah);
        *pH = h;
    }
}

void eVideo::GetMaxWidthHeight(int* w, int* h)
{
    *w = IsWidescreen() ? 854 : 640;
    *h = 480;
}

bool eVideo::IsWidescreen()
{
    return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
}

void eVideo::SetFullscreenViewport(const eViewport& viewport)
{
    s_fullscreenViewport = viewport;
}

eViewport* eVideo::GetFullscreenViewport()
{
    // Hands out the stored viewport itself, so writing through the pointer changes it just as
    // SetFullscreenViewport does.
    return &s_fullscreenViewport;
}

bool eVideo::CanDisplayVideoMode(eVideoMode)
{
    return true;
}

void eVideo::SetVideoMode(eVideoMode) {}

void eVideo::SetDefaultVideoMode() {}

void eVideo::SetClearColor4f(float a, float r, float g, float b)
{
    // Each channel is truncated, not rounded: (1, 0.5, 0, 0) packs to 0xFF7F0000, as 127.5 becomes
    // 127.
    s_nClearColor =
        eColor((static_cast<std::uint32_t>(ClearByte(a)) << 24) | (static_cast<std::uint32_t>(ClearByte(r)) << 16) |
               (static_cast<std::uint32_t>(ClearByte(g)) << 8) | ClearByte(b));
}

void eVideo::SetViewport(const eViewport* viewport)
{
    const eViewport v = viewport != nullptr ? *viewport : WholeScreen();
    // The comparison is between virtual rectangles, before scaling, so a change of scale alone
    // sends nothing. Returning here also leaves a scissor set since then in place.
    if (v == eVideoPlatform::s_viewport) {
        return;
    }
    eVideoPlatform::s_viewport = v;
    // A new viewport resets the scissor to the same rectangle, so a narrower scissor has to be set
    // after the viewport.
    eVideoPlatform::s_scissor = v;
    float sx;
    float sy;
    ScreenScale(&sx, &sy);
    const float x = static_cast<float>(v.x) * sx;
    const float y = static_cast<float>(v.y) * sy;
    const float w = static_cast<float>(v.width) * sx;
    const float h = static_cast<float>(v.height) * sy;
    // When single fields are rendered, the jittered viewport shifts the picture by half a line
    // according to the field shown next, so that alternate fields sample alternate lines. With no
    // render mode set, the plain viewport is used.
    if (eVideoPlatform::s_pRenderMode != nullptr && eVideoPlatform::s_pRenderMode->field_rendering != 0) {
        GXSetViewportJitter(x, y, w, h, 0.0f, 1.0f, VIGetNextField());
    } else {
        GXSetViewport(x, y, w, h, 0.0f, 1.0f);
    }
    SendScissor(v, sx, sy);
}

void eVideo::SetScissor(const eViewport* scissor)
{
    const eViewport v = scissor != nullptr ? *scissor : WholeScreen();
    // Compares with the last scissor, whether it came from here or from SetViewport; the viewport
    // itself is not touched.
    if (v == eVideoPlatform::s_scissor) {
        return;
    }
    eVideoPlatform::s_scissor = v;
    float sx;
    float sy;
    ScreenScale(&sx, &sy);
    SendScissor(v, sx, sy);
}

void eVideo::GetViewport(eViewport* viewport)
{
    *viewport = eVideoPlatform::s_viewport;
}

void eVideo::GetScissor(eViewport* scissor)
{
    *scissor = eVideoPlatform::s_scissor;
}

void eVideo::SetCamera(const eCamera& camera)
{
    eVideoCameraInfo info;
    // Without a function, or when it reports failure, the previous projection and view matrix stay
    // in force.
    if (g_cameraInfo == nullptr || !g_cameraInfo(camera, &info)) {
        return;
    }
    Mtx44 projection;
    // Orthographic when the side planes face exactly opposite ways.
    if (std::fabs(info.leftNormal.Dot(info.rightNormal) + 1.0f) <= 0.00001f) {
        const float* o = info.ortho; // near, far, left, right, top, bottom
        // The library takes top, bottom, left, right, near, far, hence the reordered indices.
        C_MTXOrtho(projection, o[4], o[5], o[2], o[3], o[0], o[1]);
        GXSetProjection(projection, GX_ORTHOGRAPHIC);
    } else {
        const float* p = info.perspective;
        // Same argument order as above, but the far distance is projectionFar and p[1] goes
        // unused.
        C_MTXFrustum(projection, p[4], p[5], p[2], p[3], p[0], info.projectionFar);
        GXSetProjection(projection, GX_PERSPECTIVE);
    }
    eVideoPlatform::s_rstate.viewMatrix = info.worldToView;
    // Reads back the projection just loaded, so the cached copy matches the hardware whichever
    // branch ran.
    GXGetProjectionv(eVideoPlatform::s_rstate.projection);
}

void eVideo::SetFogInfo(const eCamera* camera)
{
    // Only the pointer is compared: new fog settings in the same camera are not sent until a
    // different camera, or null, has been given in between.
    if (camera == eVideoPlatform::s_rstate.fogCamera) {
        return;
    }
    eVideoPlatform::s_rstate.fogCamera = camera;
    eVideoCameraInfo info;
    // The order of the tests matters: info is filled only by a successful call, so its fog flag is
    // read last.
    if (camera == nullptr || g_cameraInfo == nullptr || !g_cameraInfo(*camera, &info) || !info.fog) {
        GXSetFog(GX_FOG_NONE, 0.0f, 0.0f, 0.0f, 0.0f, GXColor{0, 0, 0, 0});
        return;
    }
    GXSetFog(GX_FOG_PERSP_LIN, info.fogStart, info.fogEnd, info.nearDist, info.farDist,
             eVideoPlatform::ToGXColor(info.fogColor));
}

void eVideo::InvalidateTextureCache()
{
    GXInvalidateTexAll();
}

void eVideo::ApplyVertexShader(const eCamera*, const eVertexShader*) {}

void eVideo::SetAlphaBlendEnable(bool on)
{
    eVideoPlatform::SetAlphaBlendEnable(on);
}

void eVideo::SetAlphaWriteEnable(bool on)
{
    eVideoPlatform::EnableAlphaWrite(on);
}

void eVideo::SetFlippedBFCMode(bool flipped)
{
    eVideoPlatform::s_bFlipBFCMode = flipped;
    // The mode itself has not changed, only the way it is to be applied, so the send is forced
    // with true.
    eVideoPlatform::SetCullMode(eVideoPlatform::s_rstate.cullMode, true);
}

void eVideo::SetCameraInfoFunc(CameraInfoFunc func)
{
    g_cameraInfo = func;
}

void eVideo::SetHomeButtonIcon(const int* state, void (*update)(), void (*draw)())
{
    // The pointer is kept and read again at each frame's begin and end, so the integer must
    // outlive its installation here.
    g_homeIconState = state;
    g_homeIconUpdate = update;
    g_homeIconDraw = draw;
}
