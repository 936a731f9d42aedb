#pragma once
// This console's video device (command FIFOs, display frame buffers, television mode) and the render-state
// cache through which every material, texture and screen pass sets the graphics processor's fixed-function
// state: a setter sends nothing when its value is unchanged. All static; main thread only.

#include "engine/render/video/eColor.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/video/eViewport.h"
#include "math/mMatrix4.h"
#include "platform/gx/GX.h"
#include "platform/vi/OSSemaphore.h"

class cMemPool;
class eCamera;
class eTexture;
class eWorld;
class mOCS;
class mVec3;

class eVideoPlatform
{
public:
    // Vertex formats: which attributes a vertex has and how each is given.
    enum eVertexFormat : int
    {
        kVertexFormatIndexed = 0,      // position, normal, texture coordinate: 16-bit indices
        kVertexFormatWorld = 1,        // world geometry: position, normal index, RGB565 colour, texture coordinate
        kVertexFormatDynamic = 2,      // direct float position, RGBA8 colour, float texture coordinate
        kVertexFormatIndexedColor = 3, // as 2 through 16-bit indices
        kVertexFormatScreen = 4,       // direct 16-bit position (4 fraction bits) and texture coordinate
        kVertexFormatScreenInt = 5,    // direct 16-bit position and texture coordinate
    };

    // How texture slot 1 combines with the result of slot 0.
    enum eSecondPassBlendMode : int
    {
        kSecondPassAdd = 0,      // + material colour 2 x texture 1
        kSecondPassBlend = 1,    // fade to texture 1 by its alpha
        kSecondPassSubtract = 2, // - material colour 2 x texture 1
        kSecondPassModulate = 3, // x texture 1
    };

    // The cached graphics state.
    struct eRenderState
    {
        float projection[7];
        mMatrix4 viewMatrix;
        mMatrix4 textureMatrix[2];
        int textureMatrixType[2];
        mMatrix4 textureProjectionMatrix;
        mMatrix4 textureClipMatrix;
        const eCamera* fogCamera;
        int numTevStages;
        int numTexGens;
        int curTevStage;
        int curTexMap;
        int curTexCoord;
        eMaterial::eBlendMode blendMode;
        bool blendEnable;
        eVertexFormat vertexFormat;
        bool zWrite;
        bool zTest;
        _GXCompare zCompare;
        eColor materialColor;
        eColor materialColor2;
        eColor ambientColor;
        eColor lightColor;
        const eTexture* textures[2];
        _GXTexGenType texGenType[2];
        unsigned int texGenMatrix[2];
        _GXTexGenSrc texGenSrc[2];
        bool alphaTest;
        unsigned int alphaRef;
        bool lighting;
        bool colorWrite;
        bool alphaWrite;
        _GXCullMode cullMode;
        eSecondPassBlendMode secondPassBlendMode;
    };

    // ---- Device start-up and shut-down ----

    // Starts the device: command FIFOs, television mode, frame buffers, primed frames. False when its
    // buffers cannot be allocated.
    static bool Preinitialize();
    // Starts every video hook in list order; false at the first that fails (the rest are not started).
    static bool Initialize();
    // Stops every hook and frees the device's buffers.
    static void Uninitialize();
    // The graphics processor's draw-done interrupt: releases the flip's wait.
    static void DrawDoneCallback();

    // ---- Device queries ----

    // The embedded frame buffer: 640 x 528 at 50 Hz, 640 x 456 in the 480-line modes.
    static void GetFrameBufferWidthHeight(int* w, int* h);
    // Size of the frame-buffer copy block that movies, the safety screen and the ROM font borrow.
    static unsigned int GetAuxiliaryMemorySize();
    // Display-copy filtering: de-flicker on (off in progressive scan), or off.
    static void SetCopyFilterNormal();
    static void SetCopyFilterNone();
    // The pool every device buffer comes from.
    static cMemPool* GetPool();

    // ---- Render state ----

    static void SetAlphaBlendEnable(bool on);
    static void SetBlendMode(eMaterial::eBlendMode mode);
    // Takes effect when the next texture pair is bound.
    static void SetSecondPassBlendMode(eSecondPassBlendMode mode);
    // Depth writes, depth test and compare function (note the order).
    static void SetZMode(bool write, bool test, _GXCompare compare);
    // On: pixels pass with alpha at least ref, depth compared after texturing. Off: every pixel passes.
    static void SetAlphaRef(bool on, unsigned char ref);
    static void EnableColorWrite(bool on);
    static void EnableAlphaWrite(bool on);
    // Face culling; front and back swap while culling is mirrored. force sends even an unchanged mode.
    static void SetCullMode(_GXCullMode mode, bool force);
    static void EnableLighting(bool on);
    // Load hardware light 0 (always sent).
    static void SetDirectionalLight(const mVec3& direction, eColor colour);
    static void SetPointLight(const mVec3& position, float radius, eColor colour);
    // Ambient of unlit (vertex-coloured) drawing, carried by light 0.
    static void SetAmbientColorVC(eColor colour);
    // Ambient of lit drawing.
    static void SetAmbientColorDL(eColor colour);
    static void SetMaterialColor(eColor colour);
    // The colour the second-pass stages multiply texture 1 by.
    static void SetMaterialColor2(eColor colour);
    // Appends the TEV stages of one texture slot; textures call these from Apply while SetTextures runs.
    static void SetTevStages(int slot, GXTexObj* texture, bool useAlpha);
    static void SetTevStages(int slot, GXTexObj* colour, GXTexObj* alpha);
    // Binds a texture pair and builds its stages; nothing when the pair is the bound one.
    static void SetTextures(const eTexture* t0, const eTexture* t1, const eCamera* camera, const eWorld* world);
    // Loads a texture matrix (always sent) and keeps it for the slot.
    static void SetTextureMatrix(int slot, const mMatrix4& m, unsigned int id, _GXTexMtxType type);
    // The slot's coordinate generation, used when its stages are next built.
    static void SetTextureMatrixType(int slot, _GXTexGenType type, _GXTexGenSrc source, unsigned int matrixId);
    static void SetTextureProjectionMatrix(const mMatrix4& m);
    static void SetTextureClipMatrix(const mMatrix4& m);
    static const mMatrix4& GetTextureProjectionMatrix();
    static const mMatrix4& GetTextureClipMatrix();
    // Loads the object-to-view matrices of a placed object (always sent).
    static void SetLocalToWorld(const mOCS& frame, const mVec3& scale);
    static void SetVertexFormat(eVertexFormat format);
    // Declares the attribute formats of every vertex format.
    static void ConfigureVertexFormats();
    static void SaveState();
    // Re-applies the saved state through the setters, then makes the cache equal to it.
    static void RestoreState();
    // Puts the processor and both records into the engine's default state.
    static void ResetState();

    // ---- Screen passes ----
    // Each builds its quads in the frame's dynamic display list; all but SetOrtho leave the render state as
    // they found it, and draw nothing when the list has no room.

    // Orthographic projection (near 0, far 1) with the fixed 2D view: x right, z up on the screen, y = 0.
    static void SetOrtho(float top, float bottom, float left, float right);
    // Clears the current viewport's colour and/or depth with a quad of colour c.
    static void ClearViewport(bool colour, bool depth, eColor c);
    // Draws a saved frame-buffer copy over the current viewport, with its depth when given one.
    static void RestoreCopyBuffer(GXTexObj* colour, GXTexObj* depth);
    // Draws the bound texture four times additively, shifted by half of scale x (+-dx, +-dy).
    static void DrawBlurSprites(eColor c, float dx, float dy, float scale);
    // The stencil technique: saving the frame and clearing it for a mask (on), or starting a new mask after
    // the last one was applied.
    static void EnableStencil(bool on);
    // Copies the drawn mask into the stencil texture and puts the saved frame back (once per mask), then adds
    // the stencil texture as the given texture slot.
    static void ApplyStencilTexture(int slot);
    // Ends the stencil layers: a mask nothing has applied yet goes to the stencil texture and the saved frame is
    // put back, so that later draws land on the frame and a later apply still finds the mask.
    static void CloseStencil();

    // ---- Device state ----

    static void* s_pFifoA;
    static void* s_pFifoB;
    static GXFifoObj* s_pFifoObjA;
    static GXFifoObj* s_pFifoObjB;
    static GXRenderModeObj* s_pRenderMode;
    static int s_nBufferWidth;
    static int s_nBufferHeight;
    static void* s_pBuffer[2];
    static int s_nCurBuffer;
    static void* s_pBufferCopy;
    static void* s_pStencil;
    static GXTexObj s_bufferCopyTexObj;
    static GXTexObj s_stencilTexObj;
    static OSSemaphore s_drawDoneSema;
    static bool s_bPal60;
    static bool s_bFrameDrawn;
    static int s_nRenderTargetActive;
    static int s_nCurStencilState;
    static eViewport s_viewport;
    static eViewport s_scissor;

    // ---- Render-state cache ----

    static bool s_bFlipBFCMode;
    static int s_nInsideApplyTex;
    static eRenderState s_rstate;
    static eRenderState s_prevState;

    // Sizes of the device's buffers.
    static constexpr unsigned int kPoolSize = 0x59F400;
    static constexpr unsigned int kFifoSize = 0x80000;
    static constexpr unsigned int kFifoObjSize = 128;
    static constexpr unsigned int kBufferCopySize = 0x24A000;
    static constexpr unsigned int kCopyTextureSize = 0x14A000;
    static constexpr unsigned int kStencilSize = 0x100000;

    // The colour in the processor's byte order.
    static GXColor ToGXColor(eColor colour)
    {
        return GXColor{colour.GetR(), colour.GetG(), colour.GetB(), colour.GetA()};
    }

    // Internal steps shared by the device and the cache.
    static void SetPixelFormatAndFieldMode();
    // Stage 0 passing the rasterised colour and alpha, no texture read: the stage an unbound pair means.
    static void SendUntexturedStage();
    static void SetVertexDescriptors(eVertexFormat format);
};
