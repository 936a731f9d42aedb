#pragma once
// The renderer's frame and screen interface: the frame cycle every render loop follows (PreFlip, BeginFrame,
// Clear, drawing, EndFrame, Flip), the virtual screen and its mapping onto the frame buffer, camera and fog
// loading, and the per-flip bookkeeping (hooks, statistics, engine clock, frame number). All static; main
// thread only.

#include "engine/render/video/eColor.h"
#include "engine/render/video/eViewport.h"
#include "math/mMatrix4.h"
#include "math/mVec3.h"
#include "math/mVec4.h"

class cTimeValue;
class eCamera;
class eIVideoRegisterInit;
class eVertexShader;

// What the frame back-end reads of a camera. The camera fills it through the function installed with
// eVideo::SetCameraInfoFunc, bringing its own projection up to date first.
struct eVideoCameraInfo
{
    // Normals of the frustum's left and right planes: opposite for an orthographic view.
    mVec3 leftNormal;
    mVec3 rightNormal;
    // Near, far, left, right, top, bottom of the orthographic box.
    float ortho[6];
    // Near, far, and the left, right, top, bottom extents at the near distance of the perspective window.
    float perspective[6];
    // The far distance perspective projections are built with (not the frustum's far plane).
    float projectionFar;
    // The camera's world-to-view matrix.
    mMatrix4 worldToView;
    // Linear fog: on when the camera's fog flag is set.
    bool fog;
    float fogStart;
    float fogEnd;
    float nearDist;
    float farDist;
    eColor fogColor;
};

class eVideo
{
public:
    // Display modes; the mode is fixed at start-up on this console.
    // Modes 0 to 2 as scripts name them; any int is a mode.
    enum eVideoMode : int
    {
        kVideoModeDefault = 0,
    };

    using CameraInfoFunc = bool (*)(const eCamera& camera, eVideoCameraInfo* info);

    // ---- Frame cycle ----

    // Shows two empty frames (loading screens, the disc-error loop, closing dialogs).
    static void Flush();
    // Called before a frame is begun; nothing to do on this console.
    static void PreFlip();
    // Starts building a frame: the HOME button icon's update, the material switch forgotten, stencil state reset.
    static void BeginFrame();
    // Sets the colour the next display copy clears the frame buffer to (0xAARRGGBB) and the deepest depth;
    // the flags, the depth value and the viewport are not used here.
    static void Clear(bool colour, bool depth, unsigned int clearColour, float depthValue, const eViewport* viewport);
    // Ends the frame: the HOME button icon, the display copy with clear, the draw-done token.
    static void EndFrame();
    // Waits for the previous frame, shows the new display buffer at the configured pace, swaps the command
    // buffers and runs the per-flip bookkeeping with the fixed frame time.
    static void Flip();
    // Per-flip bookkeeping: every hook's Flip, statistics zeroed, engine clock and frame number advanced.
    static void FlipRegistered(cTimeValue frameTime);

    // ---- Screen ----

    // Replaces the aspect at *pW x *pH by the smallest rectangle of that aspect that encloses a w x h box.
    static void GetAspectWidthHeight(int w, int h, int* pW, int* pH);
    // The virtual screen 2D drawing and pointer input use.
    static void GetVirtualWidthHeight(int* pW, int* pH);
    // The largest virtual screen: 854 x 480 on a 16:9 console, else 640 x 480.
    static void GetMaxWidthHeight(int* w, int* h);
    // Whether the console's aspect setting is 16:9.
    static bool IsWidescreen();
    static void SetFullscreenViewport(const eViewport& viewport);
    static eViewport* GetFullscreenViewport();
    // Every mode can be shown; setting one does nothing (the mode is chosen at start-up).
    static bool CanDisplayVideoMode(eVideoMode mode);
    static void SetVideoMode(eVideoMode mode);
    static void SetDefaultVideoMode();

    // ---- State ----

    // Packs four values clamped to [0, 1] into s_nClearColor: the first is alpha, then red, green, blue.
    static void SetClearColor4f(float a, float r, float g, float b);
    // Viewport and scissor on the virtual screen (null: the whole screen); nothing is sent when unchanged.
    static void SetViewport(const eViewport* viewport);
    static void SetScissor(const eViewport* scissor);
    static void GetViewport(eViewport* viewport);
    static void GetScissor(eViewport* scissor);
    // Loads the camera's projection and keeps its world-to-view matrix.
    static void SetCamera(const eCamera& camera);
    // Loads the camera's fog (null: fog off); nothing is sent for the camera given last.
    static void SetFogInfo(const eCamera* camera);
    // One quad in the current projection and state from (x0, y0) to (x1, y1) (the second coordinate is the
    // engine's z), texture corners st = (s0, t0, s1, t1) with (x0, y0) at (s0, t1); colour holds red in its
    // most significant byte. Changes nothing but the vertex format; nothing when the list has no room.
    static void DrawQuad(float x0, float y0, float x1, float y1, const mVec4& st, unsigned int colour);
    // The draw bins call these around the stencil layers; the end puts back a frame whose mask went unread.
    static void BeginStencil(int layer);
    static void EndStencil();
    // Invalidates the texture cache after textures were copied or rendered into.
    static void InvalidateTextureCache();
    // Vertex shaders do not exist on this console.
    static void ApplyVertexShader(const eCamera* camera, const eVertexShader* shader);
    // Same as eVideoPlatform::SetAlphaBlendEnable and EnableAlphaWrite.
    static void SetAlphaBlendEnable(bool on);
    static void SetAlphaWriteEnable(bool on);
    // Mirrors face culling for views drawn through a reflection; re-sends the cached cull mode.
    static void SetFlippedBFCMode(bool flipped);

    // ---- Hooks of services built on top ----

    // The camera's side of SetCamera and SetFogInfo; without it cameras load nothing and give no fog.
    static void SetCameraInfoFunc(CameraInfoFunc func);
    // The HOME button menu's not-available icon: while *state is not 3 (idle) BeginFrame calls update and
    // EndFrame calls draw. Null for all three detaches it.
    static void SetHomeButtonIcon(const int* state, void (*update)(), void (*draw)());

    static eViewport s_fullscreenViewport;
    static eIVideoRegisterInit* s_pRegisterInit;
    static int s_nRenderedStaticTris;
    static int s_nRenderedDynamicTris;
    static int s_nRenderedLines;
    static int s_nRenderedVerts;
    static int s_nDrawCalls;
    static int s_nDrawInfos;
    static int s_nDrawnLights;
    static int s_nVertexShaderSwitch;
    // The engine clock: the sum of every frame time handed to FlipRegistered.
    static cTimeValue s_engineTime;
    // The frame number: starts at 1, never 0 or negative.
    static int s_nCurFrame;
    static eColor s_nClearColor;
    // The video mode chosen at start-up; nothing changes it.
    static int s_videoMode;
};
