#pragma once
// Test controls of the recording graphics back-end: the current state, the call log, the per-frame counts
// and the pixel model (the embedded frame buffer, the display copies, the rasteriser's switch). Nothing in
// the engine calls these.

#include "platform/gx/GX.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gx {

// One TEV stage as the last calls left it.
struct TevStage
{
    int preset; // last GXSetTevOp mode, -1 when none
    int colorIn[4];
    int alphaIn[4];
    int colorOp, colorBias, colorScale, colorOut;
    bool colorClamp;
    int alphaOp, alphaBias, alphaScale, alphaOut;
    bool alphaClamp;
    int texCoord, texMap, channel;
    int rasSwap, texSwap;
    int kColorSel, kAlphaSel;
};

// One texture-coordinate generator.
struct TexGen
{
    int type, source;
    std::uint32_t matrix, postMatrix;
    bool normalize;
};

// One lighting channel's control.
struct ChanCtrl
{
    bool enable;
    int ambSrc, matSrc;
    std::uint32_t lightMask;
    int diffuse, attenuation;
};

// One vertex attribute's format in a vertex-format slot.
struct AttrFmt
{
    int count, type;
    int fracBits;
};

// A loaded texture map: the object's contents at load time and its address.
struct TexMap
{
    const GXTexObj* object;
    GXTexObj contents;
};

// A loaded matrix and, for texture matrices, its shape.
struct Matrix
{
    float m[3][4];
    int type;
    bool loaded;
};

// Per-frame counts: a frame ends at each display copy.
struct FrameCounts
{
    std::uint64_t commands;   // every call
    std::uint64_t vertices;   // vertices announced by GXBegin
    std::uint64_t primitives; // GXBegin calls
    std::uint64_t displayLists;
    std::uint64_t listPrimitives;  // primitives decoded from display lists
    std::uint64_t listVertices;    // their vertices
    std::uint64_t indexedVertices; // immediate indexed vertices (GXPosition1x16)
};

// One attribute array as GXSetArray gave it.
struct Array
{
    const void* base;
    int stride;
};

// The whole state the calls leave behind.
struct State
{
    // Start-up, FIFOs, synchronisation.
    bool initialised;
    GXFifoObj* cpuFifo;
    GXFifoObj* gpFifo;
    GXDrawDoneCallback drawDoneCallback;
    std::uint64_t drawDoneTokens; // tokens written
    std::uint64_t drawDoneFired;  // tokens the processor reached (callbacks run)

    // Copy and frame buffer.
    GXColor copyClearColor;
    std::uint32_t copyClearZ;
    std::uint16_t copySrc[4];
    std::uint16_t copyDst[2];
    float copyYScale;
    int gamma;
    bool copyAA;
    bool copyVerticalFilter;
    std::uint8_t copyVFilter[7];
    int pixelFormat, zFormat;
    bool fieldMode, halfAspectRatio;
    void* lastCopyDest;
    std::uint64_t displayCopies;
    std::uint64_t textureInvalidations;

    // Texture copies.
    std::uint16_t texCopySrc[4]; // left, top, width, height
    std::uint16_t texCopyDst[2];
    int texCopyFormat;
    bool texCopyMipmap;
    void* lastTexCopyDest;
    std::uint64_t textureCopies;
    std::uint64_t pixModeSyncs;

    // Transform.
    int projectionType;
    float projection[6];
    float viewport[6]; // left, top, width, height, near, far
    int viewportField; // field given to GXSetViewportJitter, -1 for GXSetViewport
    std::uint32_t scissor[4];
    Matrix posMtx[10];
    Matrix nrmMtx[10];
    Matrix texMtx[10];
    std::uint32_t currentMtx;

    // Pixel engine.
    int blendMode, blendSrc, blendDst, logicOp;
    bool zCompare, zUpdate;
    int zFunc;
    bool zCompBeforeTex;
    int alphaComp0, alphaComp1, alphaOp;
    std::uint8_t alphaRef0, alphaRef1;
    bool colorUpdate, alphaUpdate;
    int cullMode;
    int fogType;
    float fogStart, fogEnd, fogNear, fogFar;
    GXColor fogColor;
    int zTexOp, zTexFormat;
    std::uint32_t zTexBias;
    bool dstAlphaEnable;
    std::uint8_t dstAlpha;
    bool dither;

    // Lighting.
    int numChans;
    ChanCtrl color0, alpha0, color1, alpha1;
    GXColor ambColor[2];
    GXColor matColor[2];
    GXLightObj lights[8];
    std::uint8_t lightsLoaded; // bit per light

    // Texture environment.
    TexMap texMaps[8];
    int numTexGens;
    TexGen texGens[8];
    int numTevStages;
    TevStage tev[16];
    GXColor tevColor[4];
    GXColorS10 tevColorS10[4]; // the registers' signed 10-bit values (tevColor clamps them)
    GXColor tevKColor[4];
    int swapTable[4][4];

    // Vertices.
    int vtxDesc[GX_VA_MAX_ATTR];
    AttrFmt vtxAttrFmt[GX_MAX_VTXFMT][GX_VA_MAX_ATTR];
    bool inBegin;
    int beginPrimitive, beginFormat;
    std::uint32_t beginCount, verticesWritten;
    Array arrays[GX_VA_MAX_ATTR];
};

// One logged call: its name and its arguments as text.
struct Call
{
    const char* name;
    std::string args;
};

// The current state.
const State& GetState();
// Back to the power-on state; empties the log and the counts.
void Reset();

// The calls since the last ClearLog (at most LogCapacity; later calls are counted, not kept).
const std::vector<Call>& Log();
void ClearLog();
constexpr std::size_t kLogCapacity = 1u << 16;
// One immediate-mode vertex write (GXPosition*, GXColor4u8 without alpha, GXTexCoord*) as the caller gave
// its values, before any fixed-point scaling.
struct VertexWrite
{
    enum Kind
    {
        Position,
        Color,
        TexCoord,
    };
    Kind kind;
    float v[3];
};
// The vertex writes since the last ClearLog (at most kLogCapacity; not kept while logging is off).
const std::vector<VertexWrite>& VertexWrites();
// One vertex of an indexed primitive met in a display list: its primitive and vertex format and the index of
// each attribute (-1 for attributes the vertex does not index).
struct ListVertex
{
    int primitive;
    int format;
    int position, normal, color, texCoord;
};
// The indexed vertices of display lists since the last ClearLog (at most kLogCapacity; not kept while logging
// is off). Each indexed primitive is also logged (not counted as a command) as "GXListPrimitive" with its
// primitive, format and vertex count.
const std::vector<ListVertex>& ListVertices();
// The immediate indexed vertices (GXPosition1x16 and the index writes after it) since the last ClearLog, with
// the primitive and format of their GXBegin (at most kLogCapacity; not kept while logging is off).
const std::vector<ListVertex>& ImmediateIndexedVertices();
// Calls dropped because the log was full.
std::uint64_t DroppedCalls();
// How many logged calls have this name.
std::size_t CountCalls(const char* name);
// The logged calls as lines "name(args)".
std::string LogText();
// Turns logging off (true by default); state and counts are still kept.
void SetLogging(bool on);

// Counts of the frame being built, and of the last completed frame.
const FrameCounts& CurrentFrame();
const FrameCounts& LastFrame();
// Frames completed (display copies) since Reset.
std::uint64_t FrameCount();
// Every call since Reset.
std::uint64_t TotalCommands();

// ---- Pixel model ---------------------------------------------------------------------------------
// The embedded frame buffer: 640 x 528 pixels of 8-bit red, green, blue and alpha and 24-bit depth. Pixel
// formats without alpha (RGB8_Z24, RGB565_Z16) keep the stored alpha untouched and read it as 255.

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 528;
constexpr std::uint32_t kMaxDepth = 0xFFFFFF;

// A colour (red, green, blue, alpha) in the frame buffer; out-of-range reads give transparent black.
GXColor ReadColor(int x, int y);
// A depth; out-of-range reads give 0.
std::uint32_t ReadDepth(int x, int y);
// Fill a rectangle (clipped to the buffer) with a colour or a depth; nothing is logged.
void FillColor(int x, int y, int width, int height, GXColor color);
void FillDepth(int x, int y, int width, int height, std::uint32_t depth);

// A display copy: the copied rectangle's pixels, rows top to bottom.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<GXColor> pixels;
};
// The last display copy (empty before the first).
const Image& LastDisplayCopy();

// Image files: the frame buffer's colour as a binary PPM, its alpha as an 8-bit PGM and its depth as a
// 16-bit PGM (the top 16 of the 24 bits); the last display copy as a PPM. False when the file cannot be
// written (or, for the display copy, when there is none).
bool WriteColorPPM(const char* path);
bool WriteAlphaPGM(const char* path);
bool WriteDepthPGM(const char* path);
bool WriteDisplayCopyPPM(const char* path);

// A texel of any texture memory, laid out as the texture copies write it and the sampler reads it (rows top
// to bottom, multi-byte texels big-endian): x and y count texels of a width x height image of the format.
// Depth formats give their depth bytes as red, green and blue; the compressed format (0xE) is decoded from its
// 8 x 8 blocks. Outside the image, for a null image and for formats the model does not decode the result is
// transparent black.
GXColor ReadTexel(const void* image, int width, int height, int format, int x, int y);

// Turns the pixel model off (on by default): display lists are then only logged and counted, and copies are
// logged and counted but move no pixels: nothing is drawn, so nothing would read them. The frame buffer, the
// last display copy and the copies' destinations keep what they hold.
void SetRasterizing(bool on);
bool IsRasterizing();
// Turns the shading and writing of the drawn triangles' pixels off (on by default): primitives are still
// decoded, transformed, clipped, culled and counted, and a texture copy writes zeroes over its whole
// destination instead of the frame's pixels. The fuzz targets draw and copy whole frames for every input.
void SetShading(bool on);
// Bands of rows the rasteriser fills at once on worker threads: 1 to 8 for every batch of draws, or 0 (the
// default after Reset) for as many as a batch's size is worth, up to one per core and eight. The picture and
// the counts are the same for any number.
void SetRasterBands(int bands);
// Whether draws wait and are filled together at the next point that needs their pixels (on, the default after
// Reset) or each is filled as it is made. The picture and the counts are the same either way. Waiting draws read
// their textures when filled, as the console's processor does: the memory of a drawn texture must not change or
// be freed before drawing is done (GXDrawDone, GXSetDrawDone, GXPixModeSync, a copy, GXInvalidateTexAll).
void SetDeferredFill(bool on);
// Whether copies, pixel syncs and texture invalidations let the CPU go on while the draws before them are filled
// (on), or return with every draw before them filled and the copy made (off, the default after Reset). On, with
// deferred fill, copies run in order behind the draws on the model's own thread, as on the console: a copy's
// destination, like a drawn texture, must then not be read, changed or freed by the CPU before drawing is done
// (GXDrawDone, GXSetDrawDone). The picture and the counts are the same either way.
void SetOverlappedCopies(bool on);

// What the rasteriser did since Reset.
struct RasterCounts
{
    std::uint64_t triangles;       // triangles of the drawn primitives
    std::uint64_t culled;          // of those, culled, clipped away or empty
    std::uint64_t pixels;          // pixels that reached the colour or depth write
    std::uint64_t skippedVertices; // vertices of primitives the model does not draw (lines, points, indexed data)
    std::uint64_t stoppedLists;    // display lists whose decoding met an unknown command or ran short
};
const RasterCounts& Raster();

// The next n status reads report the processor busy.
void SetBusyPolls(int n);
// Status reads since Reset.
std::uint64_t StatusPolls();

} // namespace platform::gx
