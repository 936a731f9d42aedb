#pragma once
// Host stand-in for the console's graphics processor command interface. Engine code calls these by the
// console's names; this back-end keeps the whole current state, logs every call with its arguments, counts
// commands and vertices per frame, and draws what display lists hold into a model of the embedded frame
// buffer (platform/gx/GXControl.h reads all of it back). Enumeration values are this back-end's own.
//
// Texture images, in this back-end's own layout (texture copies write it, sampling reads it): rows top to
// bottom, texels left to right, no tiles. I4: two texels a byte, the left one in the high nibble; IA4: one
// byte, alpha in the high nibble; I8: one byte; IA8: two bytes, alpha then intensity; RGB565 and RGB5A3:
// one big-endian 16-bit word; RGBA8: four bytes red, green, blue, alpha; Z8, Z16: the depth in one byte or
// one big-endian 16-bit word; Z24X8: one big-endian 32-bit word holding the depth in its low 24 bits.
// Compressed and other formats sample as transparent black.

#include <cstdint>

using GXBool = unsigned char;
constexpr GXBool GX_FALSE = 0;
constexpr GXBool GX_TRUE = 1;
constexpr GXBool GX_ENABLE = 1;
constexpr GXBool GX_DISABLE = 0;

// A colour in the processor's byte order.
struct GXColor
{
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

// 3 x 4 matrix for column vectors (position, normal and texture matrices) and 4 x 4 projection.
using Mtx = float[3][4];
using Mtx44 = float[4][4];
using MtxPtr = float (*)[4];

enum _GXCompare
{
    GX_NEVER,
    GX_LESS,
    GX_EQUAL,
    GX_LEQUAL,
    GX_GREATER,
    GX_NEQUAL,
    GX_GEQUAL,
    GX_ALWAYS,
};

enum _GXCullMode
{
    GX_CULL_NONE,
    GX_CULL_FRONT,
    GX_CULL_BACK,
    GX_CULL_ALL,
};

enum _GXBlendMode
{
    GX_BM_NONE,
    GX_BM_BLEND,
    GX_BM_LOGIC,
    GX_BM_SUBTRACT,
};

enum _GXBlendFactor
{
    GX_BL_ZERO,
    GX_BL_ONE,
    GX_BL_SRCCLR,
    GX_BL_INVSRCCLR,
    GX_BL_SRCALPHA,
    GX_BL_INVSRCALPHA,
    GX_BL_DSTALPHA,
    GX_BL_INVDSTALPHA,
};

enum _GXLogicOp
{
    GX_LO_CLEAR,
    GX_LO_AND,
    GX_LO_REVAND,
    GX_LO_COPY,
    GX_LO_INVAND,
    GX_LO_NOOP,
    GX_LO_XOR,
    GX_LO_OR,
    GX_LO_NOR,
    GX_LO_EQUIV,
    GX_LO_INV,
    GX_LO_REVOR,
    GX_LO_INVCOPY,
    GX_LO_INVOR,
    GX_LO_NAND,
    GX_LO_SET,
};

enum _GXAlphaOp
{
    GX_AOP_AND,
    GX_AOP_OR,
    GX_AOP_XOR,
    GX_AOP_XNOR,
};

enum _GXTevStageID
{
    GX_TEVSTAGE0,
    GX_TEVSTAGE1,
    GX_TEVSTAGE2,
    GX_TEVSTAGE3,
    GX_TEVSTAGE4,
    GX_TEVSTAGE5,
    GX_TEVSTAGE6,
    GX_TEVSTAGE7,
    GX_MAX_TEVSTAGE = 16,
};

enum _GXTevColorArg
{
    GX_CC_CPREV,
    GX_CC_APREV,
    GX_CC_C0,
    GX_CC_A0,
    GX_CC_C1,
    GX_CC_A1,
    GX_CC_C2,
    GX_CC_A2,
    GX_CC_TEXC,
    GX_CC_TEXA,
    GX_CC_RASC,
    GX_CC_RASA,
    GX_CC_ONE,
    GX_CC_HALF,
    GX_CC_KONST,
    GX_CC_ZERO,
};

enum _GXTevAlphaArg
{
    GX_CA_APREV,
    GX_CA_A0,
    GX_CA_A1,
    GX_CA_A2,
    GX_CA_TEXA,
    GX_CA_RASA,
    GX_CA_KONST,
    GX_CA_ZERO,
};

enum _GXTevOp
{
    GX_TEV_ADD,
    GX_TEV_SUB,
};

enum _GXTevBias
{
    GX_TB_ZERO,
    GX_TB_ADDHALF,
    GX_TB_SUBHALF,
};

enum _GXTevScale
{
    GX_CS_SCALE_1,
    GX_CS_SCALE_2,
    GX_CS_SCALE_4,
    GX_CS_DIVIDE_2,
};

enum _GXTevRegID
{
    GX_TEVPREV,
    GX_TEVREG0,
    GX_TEVREG1,
    GX_TEVREG2,
};

// Stage presets of GXSetTevOp.
enum _GXTevMode
{
    GX_MODULATE,
    GX_DECAL,
    GX_BLEND,
    GX_REPLACE,
    GX_PASSCLR,
};

enum _GXTevSwapSel
{
    GX_TEV_SWAP0,
    GX_TEV_SWAP1,
    GX_TEV_SWAP2,
    GX_TEV_SWAP3,
    GX_MAX_TEVSWAP,
};

// Constant-colour selections of a TEV stage: the four constant colours whole, or one of their components.
enum _GXTevKColorSel
{
    GX_TEV_KCSEL_1 = 0x00,
    GX_TEV_KCSEL_K0 = 0x0C,
    GX_TEV_KCSEL_K1 = 0x0D,
    GX_TEV_KCSEL_K2 = 0x0E,
    GX_TEV_KCSEL_K3 = 0x0F,
};
enum _GXTevKAlphaSel
{
    GX_TEV_KASEL_1 = 0x00,
    GX_TEV_KASEL_K0_A = 0x1C,
    GX_TEV_KASEL_K1_A = 0x1D,
    GX_TEV_KASEL_K2_A = 0x1E,
    GX_TEV_KASEL_K3_A = 0x1F,
};
enum _GXTevKColorID
{
    GX_KCOLOR0,
    GX_KCOLOR1,
    GX_KCOLOR2,
    GX_KCOLOR3,
};
// A TEV colour register value of signed 10-bit components.
struct GXColorS10
{
    std::int16_t r;
    std::int16_t g;
    std::int16_t b;
    std::int16_t a;
};
enum _GXTevColorChan
{
    GX_CH_RED,
    GX_CH_GREEN,
    GX_CH_BLUE,
    GX_CH_ALPHA,
};

enum _GXTexCoordID
{
    GX_TEXCOORD0,
    GX_TEXCOORD1,
    GX_TEXCOORD2,
    GX_TEXCOORD3,
    GX_TEXCOORD4,
    GX_TEXCOORD5,
    GX_TEXCOORD6,
    GX_TEXCOORD7,
    GX_MAX_TEXCOORD,
    GX_TEXCOORD_NULL = 0xFF,
};

enum _GXTexMapID
{
    GX_TEXMAP0,
    GX_TEXMAP1,
    GX_TEXMAP2,
    GX_TEXMAP3,
    GX_TEXMAP4,
    GX_TEXMAP5,
    GX_TEXMAP6,
    GX_TEXMAP7,
    GX_MAX_TEXMAP,
    GX_TEXMAP_NULL = 0xFF,
};

enum _GXChannelID
{
    GX_COLOR0,
    GX_COLOR1,
    GX_ALPHA0,
    GX_ALPHA1,
    GX_COLOR0A0,
    GX_COLOR1A1,
    GX_COLOR_ZERO,
    GX_COLOR_NULL = 0xFF,
};

enum _GXColorSrc
{
    GX_SRC_REG,
    GX_SRC_VTX,
};

// Light ids are bits so that a channel can name several.
enum _GXLightID
{
    GX_LIGHT_NULL = 0,
    GX_LIGHT0 = 0x01,
    GX_LIGHT1 = 0x02,
    GX_LIGHT2 = 0x04,
    GX_LIGHT3 = 0x08,
    GX_LIGHT4 = 0x10,
    GX_LIGHT5 = 0x20,
    GX_LIGHT6 = 0x40,
    GX_LIGHT7 = 0x80,
};

enum _GXDiffuseFn
{
    GX_DF_NONE,
    GX_DF_SIGN,
    GX_DF_CLAMP,
};

enum _GXAttnFn
{
    GX_AF_SPEC,
    GX_AF_SPOT,
    GX_AF_NONE,
};

enum _GXSpotFn
{
    GX_SP_OFF,
    GX_SP_FLAT,
    GX_SP_COS,
    GX_SP_COS2,
    GX_SP_SHARP,
    GX_SP_RING1,
    GX_SP_RING2,
};

enum _GXDistAttnFn
{
    GX_DA_OFF,
    GX_DA_GENTLE,
    GX_DA_MEDIUM,
    GX_DA_STEEP,
};

enum _GXTexGenType
{
    GX_TG_MTX3x4,
    GX_TG_MTX2x4,
    GX_TG_BUMP0,
    GX_TG_SRTG = 10,
};

enum _GXTexGenSrc
{
    GX_TG_POS,
    GX_TG_NRM,
    GX_TG_BINRM,
    GX_TG_TANGENT,
    GX_TG_TEX0,
    GX_TG_TEX1,
    GX_TG_TEX2,
    GX_TG_TEX3,
    GX_TG_TEX4,
    GX_TG_TEX5,
    GX_TG_TEX6,
    GX_TG_TEX7,
    GX_TG_COLOR0 = 20,
    GX_TG_COLOR1,
};

// Texture matrix identifiers: ten matrices three rows apart, and the identity.
enum _GXTexMtx
{
    GX_TEXMTX0 = 30,
    GX_TEXMTX1 = 33,
    GX_TEXMTX2 = 36,
    GX_TEXMTX3 = 39,
    GX_TEXMTX4 = 42,
    GX_TEXMTX5 = 45,
    GX_TEXMTX6 = 48,
    GX_TEXMTX7 = 51,
    GX_TEXMTX8 = 54,
    GX_TEXMTX9 = 57,
    GX_IDENTITY = 60,
};

// Post-transform matrix identifiers.
enum _GXPTTexMtx
{
    GX_PTTEXMTX0 = 64,
    GX_PTIDENTITY = 125,
};

enum _GXTexMtxType
{
    GX_MTX3x4,
    GX_MTX2x4,
};

// Position and normal matrix identifiers, three rows apart.
enum _GXPosNrmMtx
{
    GX_PNMTX0 = 0,
    GX_PNMTX1 = 3,
    GX_PNMTX2 = 6,
    GX_PNMTX9 = 27,
};

enum _GXProjectionType
{
    GX_PERSPECTIVE,
    GX_ORTHOGRAPHIC,
};

enum _GXFogType
{
    GX_FOG_NONE = 0,
    GX_FOG_PERSP_LIN = 2,
    GX_FOG_PERSP_EXP = 4,
    GX_FOG_ORTHO_LIN = 10,
};

enum _GXAttr
{
    GX_VA_PNMTXIDX,
    GX_VA_TEX0MTXIDX,
    GX_VA_TEX1MTXIDX,
    GX_VA_TEX2MTXIDX,
    GX_VA_TEX3MTXIDX,
    GX_VA_TEX4MTXIDX,
    GX_VA_TEX5MTXIDX,
    GX_VA_TEX6MTXIDX,
    GX_VA_TEX7MTXIDX,
    GX_VA_POS,
    GX_VA_NRM,
    GX_VA_CLR0,
    GX_VA_CLR1,
    GX_VA_TEX0,
    GX_VA_TEX1,
    GX_VA_TEX2,
    GX_VA_TEX3,
    GX_VA_TEX4,
    GX_VA_TEX5,
    GX_VA_TEX6,
    GX_VA_TEX7,
    GX_VA_MAX_ATTR,
    GX_VA_NULL = 0xFF,
};

enum _GXAttrType
{
    GX_NONE,
    GX_DIRECT,
    GX_INDEX8,
    GX_INDEX16,
};

enum _GXVtxFmt
{
    GX_VTXFMT0,
    GX_VTXFMT1,
    GX_VTXFMT2,
    GX_VTXFMT3,
    GX_VTXFMT4,
    GX_VTXFMT5,
    GX_VTXFMT6,
    GX_VTXFMT7,
    GX_MAX_VTXFMT,
};

// Component counts and types: one number space per attribute kind, as the hardware reads them.
using _GXCompCnt = int;
constexpr _GXCompCnt GX_POS_XY = 0;
constexpr _GXCompCnt GX_POS_XYZ = 1;
constexpr _GXCompCnt GX_NRM_XYZ = 0;
constexpr _GXCompCnt GX_NRM_NBT = 1;
constexpr _GXCompCnt GX_CLR_RGB = 0;
constexpr _GXCompCnt GX_CLR_RGBA = 1;
constexpr _GXCompCnt GX_TEX_S = 0;
constexpr _GXCompCnt GX_TEX_ST = 1;

using _GXCompType = int;
constexpr _GXCompType GX_U8 = 0;
constexpr _GXCompType GX_S8 = 1;
constexpr _GXCompType GX_U16 = 2;
constexpr _GXCompType GX_S16 = 3;
constexpr _GXCompType GX_F32 = 4;
constexpr _GXCompType GX_RGB565 = 0;
constexpr _GXCompType GX_RGB8 = 1;
constexpr _GXCompType GX_RGBX8 = 2;
constexpr _GXCompType GX_RGBA4 = 3;
constexpr _GXCompType GX_RGBA6 = 4;
constexpr _GXCompType GX_RGBA8 = 5;

enum _GXPrimitive
{
    GX_QUADS = 0x80,
    GX_TRIANGLES = 0x90,
    GX_TRIANGLESTRIP = 0x98,
    GX_TRIANGLEFAN = 0xA0,
    GX_LINES = 0xA8,
    GX_LINESTRIP = 0xB0,
    GX_POINTS = 0xB8,
};

enum _GXPixelFmt
{
    GX_PF_RGB8_Z24,
    GX_PF_RGBA6_Z24,
    GX_PF_RGB565_Z16,
    GX_PF_Z24,
};

enum _GXZFmt16
{
    GX_ZC_LINEAR,
    GX_ZC_NEAR,
    GX_ZC_MID,
    GX_ZC_FAR,
};

enum _GXTexFmt
{
    GX_TF_I4 = 0x0,
    GX_TF_I8 = 0x1,
    GX_TF_IA4 = 0x2,
    GX_TF_IA8 = 0x3,
    GX_TF_RGB565 = 0x4,
    GX_TF_RGB5A3 = 0x5,
    GX_TF_RGBA8 = 0x6,
    GX_TF_CMPR = 0xE,
    GX_TF_Z8 = 0x11,
    GX_TF_Z16 = 0x13,
    GX_TF_Z24X8 = 0x16,
};

// What a depth texture does to the depth of the pixels it is drawn on.
enum _GXZTexOp
{
    GX_ZT_DISABLE,
    GX_ZT_ADD,
    GX_ZT_REPLACE,
};

enum _GXTexWrapMode
{
    GX_CLAMP,
    GX_REPEAT,
    GX_MIRROR,
};

enum _GXTexFilter
{
    GX_NEAR,
    GX_LINEAR,
    GX_NEAR_MIP_NEAR,
    GX_LIN_MIP_NEAR,
    GX_NEAR_MIP_LIN,
    GX_LIN_MIP_LIN,
};

enum _GXAnisotropy
{
    GX_ANISO_1,
    GX_ANISO_2,
    GX_ANISO_4,
};

enum _GXGamma
{
    GX_GM_1_0,
    GX_GM_1_7,
    GX_GM_2_2,
};

// Television mode of a render-mode record.
enum _VITVMode
{
    VI_TVMODE_NTSC_INT = 0,
    VI_TVMODE_PAL_INT = 4,
    VI_TVMODE_EURGB60_INT = 20,
    VI_TVMODE_EURGB60_PROG = 22,
};

enum _VIXFBMode
{
    VI_XFBMODE_SF,
    VI_XFBMODE_DF,
};

// A render mode: the frame-buffer and video-interface geometry the program configures the display with.
struct GXRenderModeObj
{
    int viTVmode;
    std::uint16_t fbWidth;
    std::uint16_t efbHeight;
    std::uint16_t xfbHeight;
    std::uint16_t viXOrigin;
    std::uint16_t viYOrigin;
    std::uint16_t viWidth;
    std::uint16_t viHeight;
    int xFBmode;
    std::uint8_t field_rendering;
    std::uint8_t aa;
    std::uint8_t sample_pattern[12][2];
    std::uint8_t vfilter[7];
};

// The predefined modes: 480 progressive and 480 interlaced at 60 Hz, 528 interlaced at 50 Hz.
extern GXRenderModeObj GXEurgb60Hz480Prog;
extern GXRenderModeObj GXEurgb60Hz480IntDf;
extern GXRenderModeObj GXPal528IntDf;

// A texture object: an image and how it is sampled.
struct _GXTexObj
{
    void* image;
    std::uint16_t width;
    std::uint16_t height;
    int format;
    int wrapS;
    int wrapT;
    GXBool mipmap;
    int minFilter;
    int magFilter;
    float minLod;
    float maxLod;
    float lodBias;
    GXBool biasClamp;
    GXBool edgeLod;
    int maxAniso;
};
using GXTexObj = _GXTexObj;

// A light: colour, position, direction and attenuation.
struct GXLightObj
{
    GXColor color;
    float pos[3];
    float dir[3];
    float a[3]; // angle attenuation
    float k[3]; // distance attenuation
};

// A command FIFO's control record (the program allocates 128 bytes for each).
struct GXFifoObj
{
    void* base;
    std::uint32_t size;
    void* readPtr;
    void* writePtr;
    // Draw-done tokens written into this FIFO that the processor has not reached yet.
    std::uint32_t pendingDrawDone;
    std::uint32_t commandCount;
    std::uint8_t pad[88];
};
static_assert(sizeof(GXFifoObj) == 128, "FIFO objects are 128 bytes");

using GXDrawDoneCallback = void (*)();

// ---- Start-up, FIFOs and synchronisation -------------------------------------------------------

// Starts the processor with one FIFO over [base, base + size) that the CPU writes and the processor reads.
GXFifoObj* GXInit(void* base, std::uint32_t size);
void GXInitFifoBase(GXFifoObj* fifo, void* base, std::uint32_t size);
void GXInitFifoPtrs(GXFifoObj* fifo, void* readPtr, void* writePtr);
void GXSetCPUFifo(GXFifoObj* fifo);
// Makes the processor read this FIFO; the stand-in runs what it holds at once (its draw-done tokens fire).
void GXSetGPFifo(GXFifoObj* fifo);
// Copies the current CPU (processor) FIFO's state into fifo.
void GXGetCPUFifo(GXFifoObj* fifo);
void GXGetGPFifo(GXFifoObj* fifo);
// Writes a draw-done token, flushes and waits until the processor has reached it.
void GXDrawDone();
// Writes a draw-done token; the callback runs when the processor reaches it.
void GXSetDrawDone();
GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback);
void GXFlush();
void GXGetGPStatus(GXBool* overhi, GXBool* underlow, GXBool* readIdle, GXBool* cmdIdle, GXBool* brkpt);
// Processor synchronisation before the FIFOs change hands (a no-op on the host).
void PPCSync();

// ---- Frame buffer and display copy -------------------------------------------------------------

void GXSetCopyClear(GXColor color, std::uint32_t clearZ);
void GXCopyDisp(void* dest, GXBool clear);
void GXSetDispCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
void GXSetDispCopyDst(std::uint16_t width, std::uint16_t height);
float GXGetYScaleFactor(std::uint16_t efbHeight, std::uint16_t xfbHeight);
std::uint32_t GXSetDispCopyYScale(float yScale);
std::uint16_t GXGetNumXfbLines(std::uint16_t efbHeight, float yScale);
void GXSetDispCopyGamma(_GXGamma gamma);
void GXSetCopyFilter(GXBool aa, const std::uint8_t samplePattern[12][2], GXBool verticalFilter,
                     const std::uint8_t vfilter[7]);
void GXSetPixelFmt(_GXPixelFmt pixelFormat, _GXZFmt16 zFormat);
void GXSetFieldMode(GXBool fieldMode, GXBool halfAspectRatio);

// ---- Texture copies -----------------------------------------------------------------------------

// The frame-buffer rectangle the next texture copy reads.
void GXSetTexCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height);
// The texture it writes: size, format (RGBA8, RGB565 or Z24X8) and whether each texel is the average of
// two by two source pixels (the destination size is then half the source's).
void GXSetTexCopyDst(std::uint16_t width, std::uint16_t height, _GXTexFmt format, GXBool mipmap);
// Copies the source rectangle into dest in the layout above; with clear, the rectangle then takes the copy
// clear colour and depth.
void GXCopyTex(void* dest, GXBool clear);
// Waits until the pixel engine has finished earlier copies and pixel-format changes.
void GXPixModeSync();

// ---- Transform, viewport and scissor ------------------------------------------------------------

void GXSetProjection(const Mtx44 m, _GXProjectionType type);
// Projection vector: type, then six parameters.
void GXSetProjectionv(const float v[7]);
void GXGetProjectionv(float v[7]);
void GXSetViewport(float left, float top, float width, float height, float nearZ, float farZ);
void GXSetViewportJitter(float left, float top, float width, float height, float nearZ, float farZ,
                         std::uint32_t field);
void GXSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height);
void GXLoadPosMtxImm(const Mtx m, std::uint32_t id);
void GXLoadNrmMtxImm(const Mtx m, std::uint32_t id);
void GXLoadTexMtxImm(const Mtx m, std::uint32_t id, _GXTexMtxType type);
void GXSetCurrentMtx(std::uint32_t id);

// ---- Pixel engine -------------------------------------------------------------------------------

void GXSetBlendMode(_GXBlendMode mode, _GXBlendFactor src, _GXBlendFactor dst, _GXLogicOp op);
void GXSetZMode(GXBool compareEnable, _GXCompare func, GXBool updateEnable);
void GXSetZCompLoc(GXBool beforeTexture);
void GXSetAlphaCompare(_GXCompare comp0, std::uint8_t ref0, _GXAlphaOp op, _GXCompare comp1, std::uint8_t ref1);
void GXSetColorUpdate(GXBool enable);
void GXSetAlphaUpdate(GXBool enable);
void GXSetCullMode(_GXCullMode mode);
void GXSetFog(_GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor color);
// Depth from the texture of the last TEV stage (its texel plus bias); takes effect with depth compared after
// texturing.
void GXSetZTexture(_GXZTexOp op, _GXTexFmt format, std::uint32_t bias);
// While enabled, every alpha written to the frame buffer is this constant.
void GXSetDstAlpha(GXBool enable, std::uint8_t alpha);
void GXSetDither(GXBool dither);

// ---- Lighting channels --------------------------------------------------------------------------

void GXSetNumChans(std::uint8_t count);
void GXSetChanCtrl(_GXChannelID channel, GXBool enable, _GXColorSrc ambSrc, _GXColorSrc matSrc, std::uint32_t lightMask,
                   _GXDiffuseFn diffuse, _GXAttnFn attenuation);
void GXSetChanAmbColor(_GXChannelID channel, GXColor color);
void GXSetChanMatColor(_GXChannelID channel, GXColor color);
void GXInitLightColor(GXLightObj* light, GXColor color);
void GXInitLightPos(GXLightObj* light, float x, float y, float z);
void GXInitLightDir(GXLightObj* light, float nx, float ny, float nz);
void GXInitLightAttn(GXLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2);
void GXInitLightAttnA(GXLightObj* light, float a0, float a1, float a2);
void GXInitLightAttnK(GXLightObj* light, float k0, float k1, float k2);
void GXInitLightSpot(GXLightObj* light, float cutoff, _GXSpotFn spot);
void GXLoadLightObjImm(const GXLightObj* light, _GXLightID id);

// ---- Textures and texture environment ----------------------------------------------------------

// Fills a texture object with everything as given. The recorder samples the uncompressed formats and the
// compressed one (GX_TF_CMPR).
void GXInitTexObj(GXTexObj* obj, void* image, std::uint16_t width, std::uint16_t height, _GXTexFmt format,
                  _GXTexWrapMode wrapS, _GXTexWrapMode wrapT, GXBool mipmap);
void GXInitTexObjLOD(GXTexObj* obj, _GXTexFilter minFilter, _GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool edgeLod, _GXAnisotropy maxAniso);
void GXLoadTexObj(const GXTexObj* obj, _GXTexMapID map);
void GXInvalidateTexAll();
void GXSetNumTexGens(std::uint8_t count);
void GXSetTexCoordGen2(_GXTexCoordID coord, _GXTexGenType type, _GXTexGenSrc source, std::uint32_t matrix,
                       GXBool normalize, std::uint32_t postMatrix);
void GXSetNumTevStages(std::uint8_t count);
void GXSetTevOp(_GXTevStageID stage, _GXTevMode mode);
void GXSetTevColorIn(_GXTevStageID stage, _GXTevColorArg a, _GXTevColorArg b, _GXTevColorArg c, _GXTevColorArg d);
void GXSetTevAlphaIn(_GXTevStageID stage, _GXTevAlphaArg a, _GXTevAlphaArg b, _GXTevAlphaArg c, _GXTevAlphaArg d);
void GXSetTevColorOp(_GXTevStageID stage, _GXTevOp op, _GXTevBias bias, _GXTevScale scale, GXBool clamp,
                     _GXTevRegID out);
void GXSetTevAlphaOp(_GXTevStageID stage, _GXTevOp op, _GXTevBias bias, _GXTevScale scale, GXBool clamp,
                     _GXTevRegID out);
void GXSetTevOrder(_GXTevStageID stage, _GXTexCoordID coord, _GXTexMapID map, _GXChannelID channel);
void GXSetTevColor(_GXTevRegID reg, GXColor color);
// A colour register with signed 10-bit components (kept apart from the 8-bit value of GXSetTevColor).
void GXSetTevColorS10(_GXTevRegID reg, GXColorS10 color);
// The constant colours and each stage's choice among them.
void GXSetTevKColor(_GXTevKColorID id, GXColor color);
void GXSetTevKColorSel(_GXTevStageID stage, _GXTevKColorSel sel);
void GXSetTevKAlphaSel(_GXTevStageID stage, _GXTevKAlphaSel sel);
void GXSetTevSwapMode(_GXTevStageID stage, _GXTevSwapSel rasSel, _GXTevSwapSel texSel);
void GXSetTevSwapModeTable(_GXTevSwapSel table, _GXTevColorChan red, _GXTevColorChan green, _GXTevColorChan blue,
                           _GXTevColorChan alpha);

// ---- Vertices -----------------------------------------------------------------------------------

void GXClearVtxDesc();
void GXSetVtxDesc(_GXAttr attr, _GXAttrType type);
void GXSetVtxAttrFmt(_GXVtxFmt format, _GXAttr attr, _GXCompCnt count, _GXCompType type, std::uint8_t fracBits);
// Starts count vertices of one primitive; the vertex writes below follow.
void GXBegin(_GXPrimitive primitive, _GXVtxFmt format, std::uint16_t count);
void GXEnd();
void GXPosition3f32(float x, float y, float z);
void GXPosition3s16(std::int16_t x, std::int16_t y, std::int16_t z);
void GXColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
void GXTexCoord2f32(float s, float t);
void GXTexCoord2s16(std::int16_t s, std::int16_t t);
// Indexed immediate vertices: a position index starts each vertex, then its normal, colour and
// texture-coordinate indices.
void GXPosition1x16(std::uint16_t index);
void GXNormal1x8(std::uint8_t index);
void GXColor1x16(std::uint16_t index);
void GXTexCoord1x16(std::uint16_t index);
// The array an indexed attribute reads: entry i lies at base + i * stride (big-endian, as the format says).
void GXSetArray(_GXAttr attr, const void* base, std::uint8_t stride);
// Runs a display list of size bytes: no-op commands and primitives (the primitive command byte or-ed with
// the vertex format, a big-endian 16-bit vertex count, then the vertices as the format's direct
// attributes give them, big-endian). Decoding stops at any other command. Indexed attributes (8- or 16-bit
// indices into the arrays GXSetArray gave) are recorded and counted; the pixel model does not draw them.
void GXCallDisplayList(const void* list, std::uint32_t size);
