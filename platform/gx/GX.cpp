/*
 * Emulates the GX graphics calls in memory: a setter writes its arguments into one shared State
 * record, while drawing, copies and pixel syncs go on to the pixel model together with that state.
 * Commands first pass through Record, which counts them for the frame and the FIFO and appends
 * text to a bounded log; streamed vertices and texture-object setup bypass it. The platform::gx
 * accessors expose the state, logs and counters, and Reset returns them to their start. State is
 * read at the moment of a draw or copy, so formats, descriptors and matrices must be set
 * beforehand. A display copy closes the frame, and draw-done tokens wait in a FIFO until something
 * runs it.
 */
#include "platform/gx/GX.h"

#include "platform/gx/GXControl.h"
#include "platform/gx/GXPixelModel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Render-mode records. Only the fields the program reads or overwrites carry meaning here.
GXRenderModeObj GXEurgb60Hz480Prog = {
    VI_TVMODE_EURGB60_PROG,
    640,
    480,
    480,
    40,
    0,
    640,
    480,
    VI_XFBMODE_SF,
    0,
    0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {0, 0, 21, 22, 21, 0, 0}};
// Same 640 by 480 geometry as the progressive record above; the TV mode, the frame-buffer mode and
// the vertical filter differ. Both filters add up to 64 (0+0+21+22+21+0+0 and 8+8+10+12+10+8+8),
// so switching between them changes the blur between lines but not the overall brightness.
GXRenderModeObj GXEurgb60Hz480IntDf = {
    VI_TVMODE_EURGB60_INT,
    640,
    480,
    480,
    40,
    0,
    640,
    480,
    VI_XFBMODE_DF,
    0,
    0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8}};
// The one record here whose two buffer heights differ: 528 lines are rendered and 574 are
// displayed, so the display copy has to stretch by 574 / 528, about 1.087. GXGetYScaleFactor
// computes that ratio.
GXRenderModeObj GXPal528IntDf = {
    VI_TVMODE_PAL_INT,
    640,
    528,
    574,
    40,
    0,
    640,
    574,
    VI_XFBMODE_DF,
    0,
    0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8}};

namespace platform::gx {
namespace {

// The single copy of the emulated registers. PowerOn clears it bytewise, so its members must stay
// plain data: a string or vector inside State would be corrupted by the memset.
State g_state;
// Logged calls in order, at most kLogCapacity of them. The newest calls are the ones lost when it
// is full, so the start of a capture survives.
std::vector<Call> g_log;
// Immediate-mode vertex writes since the last ClearLog: their values as the caller gave them.
std::vector<VertexWrite> g_vertexWrites;
// Indexed display-list vertices since the last ClearLog.
std::vector<ListVertex> g_listVertices;
// Immediate indexed vertices since the last ClearLog.
std::vector<ListVertex> g_immediateIndexed;

// Calls that found g_log full while logging was on. The vertex logs stop at the same capacity
// without adding to this number.
std::uint64_t g_dropped = 0;
// Gates the call log and the three vertex logs. Counters and state changes carry on while it is
// false.
bool g_logging = true;

// Keeps the raw arguments of one immediate-mode write, before any fixed-point scaling. Three
// floats are all an entry holds, so shorter attributes pad with zero. Writes beyond the capacity
// are left out.
void NoteVertex(VertexWrite::Kind kind, float a, float b, float c)
{
    if (g_logging && g_vertexWrites.size() < kLogCapacity) {
        g_vertexWrites.push_back(VertexWrite{kind, {a, b, c}});
    }
}
// Counters of the frame being built. EndFrame moves them to g_last and starts again from zero, so
// g_last describes a complete frame.
FrameCounts g_current;
FrameCounts g_last;
std::uint64_t g_frames = 0;
// Runs across frames, unlike g_current.commands; Reset is what takes it back to zero.
std::uint64_t g_totalCommands = 0;
// How many further GXGetGPStatus calls will report a busy processor. Each such call uses up one.
int g_busyPolls = 0;
std::uint64_t g_statusPolls = 0;
// The FIFO GXInit made, used until the program installs its own.
GXFifoObj g_defaultFifo;

// Counts one call and logs it with its arguments, printf-style.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void Record(const char* name, const char* format, ...)
{
    // Counting comes before the logging checks, so the totals stay right when the log is off or
    // full. The CPU FIFO current at this moment gets the command, which is why callers that swap
    // or clear a FIFO must mind whether they record before or after doing so.
    ++g_current.commands;
    ++g_totalCommands;
    if (g_state.cpuFifo != nullptr) {
        ++g_state.cpuFifo->commandCount;
    }
    if (!g_logging) {
        return;
    }
    if (g_log.size() >= kLogCapacity) {
        ++g_dropped;
        return;
    }
    // Longer argument text is cut at 255 characters plus the terminator; vsnprintf bounds the
    // write, so a matrix with long numbers loses its tail and does not overrun the buffer.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The entry keeps name as a C string that CountCalls later hands to strcmp, so pass a string
    // literal or something else that outlives the log.
    g_log.push_back(Call{name, text});
}

// Puts a stage into a neutral setup: four zero inputs, add, no bias, scale one, result to
// GX_TEVPREV, and no texture or colour channel attached. The preset of -1 means that GXSetTevOp
// has not been used on the stage.
void ResetTev(TevStage& s)
{
    s.preset = -1;
    for (int i = 0; i < 4; ++i) {
        s.colorIn[i] = GX_CC_ZERO;
        s.alphaIn[i] = GX_CA_ZERO;
    }
    s.colorOp = s.alphaOp = GX_TEV_ADD;
    s.colorBias = s.alphaBias = GX_TB_ZERO;
    s.colorScale = s.alphaScale = GX_CS_SCALE_1;
    s.colorOut = s.alphaOut = GX_TEVPREV;
    s.colorClamp = s.alphaClamp = true;
    s.texCoord = GX_TEXCOORD_NULL;
    s.texMap = GX_TEXMAP_NULL;
    s.channel = GX_COLOR_NULL;
    s.rasSwap = s.texSwap = GX_TEV_SWAP0;
    s.kColorSel = GX_TEV_KCSEL_1;
    s.kAlphaSel = GX_TEV_KASEL_1;
}

// Rebuilds g_state from zero and then sets the fields whose starting value is not zero. It leaves
// the logs, the frame counters and the pixel model alone; Reset deals with those.
void PowerOn()
{
    // This also drops the FIFO pointers and the draw-done callback, so after GXInit a program has
    // to install its callback again.
    std::memset(&g_state, 0, sizeof g_state);
    g_state.colorUpdate = true;
    g_state.alphaUpdate = true;
    g_state.zCompare = true;
    g_state.zUpdate = true;
    g_state.zFunc = GX_LEQUAL;
    g_state.zCompBeforeTex = true;
    g_state.alphaComp0 = g_state.alphaComp1 = GX_ALWAYS;
    g_state.cullMode = GX_CULL_BACK;
    // -1 marks a viewport set without a field. GXSetViewport restores it and GXSetViewportJitter
    // replaces it with the field number.
    g_state.viewportField = -1;
    g_state.currentMtx = GX_PNMTX0;
    g_state.copyClearZ = 0xFFFFFF;
    g_state.copyYScale = 1.0f;
    g_state.numChans = 0;
    for (TevStage& s : g_state.tev) {
        ResetTev(s);
    }
    for (auto& table : g_state.swapTable) {
        for (int c = 0; c < 4; ++c) {
            // Identity mapping: entry c selects component c, so a stage that uses any of the
            // tables sees its colour components in their usual places until GXSetTevSwapModeTable
            // changes one.
            table[c] = c;
        }
    }
    for (TexGen& g : g_state.texGens) {
        g = TexGen{GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_PTIDENTITY, false};
    }
    g_state.texCopyFormat = GX_TF_RGBA8;
    g_state.zTexOp = GX_ZT_DISABLE;
    g_state.zTexFormat = GX_TF_Z24X8;
    // The processor dithers from power-on.
    g_state.dither = true;
}

// Runs PowerOn during static initialisation, so the non-zero defaults are there even for code that
// reads the state before GXInit. The object has to stay below g_state in this file, since objects
// within one file are initialised in order of definition.
struct PowerOnAtStart
{
    PowerOnAtStart() { PowerOn(); }
} s_powerOnAtStart;

// The processor reaches every draw-done token the FIFO holds.
void RunFifo(GXFifoObj* fifo)
{
    if (fifo == nullptr) {
        return;
    }
    while (fifo->pendingDrawDone > 0) {
        // The token is taken off before the callback runs. A callback that itself calls GXFlush or
        // GXDrawDone then re-enters this loop with the right count, and no token fires twice.
        --fifo->pendingDrawDone;
        ++g_state.drawDoneFired;
        // The pointer is read again for each token, so a callback may replace or remove itself and
        // the next token honours the change. Without a callback the token still counts as fired.
        if (g_state.drawDoneCallback != nullptr) {
            g_state.drawDoneCallback();
        }
    }
}

// Gives the stage record, or null for a number outside 0 to 15. The cast turns negative values
// into large ones, so one comparison covers both ends. Callers record the call first and then skip
// the state change on null.
TevStage* Stage(_GXTevStageID stage)
{
    return static_cast<unsigned>(stage) < 16 ? &g_state.tev[stage] : nullptr;
}

// Stores a matrix in one of ten slots. Ids advance by 3 per matrix, so with first = 0 an id of 6
// lands in slot 2, an id of 7 is refused as misaligned, and an id of 30 is refused because it
// would be slot 10. Refused ids change nothing.
void StoreMtx(Matrix* table, std::uint32_t id, std::uint32_t first, const Mtx m, int type)
{
    // The id < first test must come first: the subtractions are unsigned and would wrap to a huge
    // offset for a smaller id.
    if (id < first || (id - first) % 3 != 0 || (id - first) / 3 >= 10) {
        return;
    }
    Matrix& dst = table[(id - first) / 3];
    // The size comes from the destination array. As a parameter, m is just a pointer, and sizeof m
    // would give the pointer's size.
    std::memcpy(dst.m, m, sizeof dst.m);
    dst.type = type;
    dst.loaded = true;
}

void EndFrame()
{
    g_last = g_current;
    g_current = FrameCounts{};
    ++g_frames;
}

} // namespace

const State& GetState()
{
    return g_state;
}

// Goes further than PowerOn: it also resets the pixel model, empties the logs, turns logging back
// on and zeroes the counters. The default FIFO is wiped but not attached, so cpuFifo stays null
// until GXInit or GXSetCPUFifo.
void Reset()
{
    PowerOn();
    model::Reset();
    g_log.clear();
    g_vertexWrites.clear();
    g_listVertices.clear();
    g_immediateIndexed.clear();
    g_dropped = 0;
    g_logging = true;
    g_current = g_last = FrameCounts{};
    g_frames = 0;
    g_totalCommands = 0;
    g_busyPolls = 0;
    g_statusPolls = 0;
    std::memset(&g_defaultFifo, 0, sizeof g_defaultFifo);
}

// Hands out the live vector, not a snapshot. Later calls append to it and may move its storage, so
// don't hold iterators or element references across GX calls or ClearLog.
const std::vector<Call>& Log()
{
    return g_log;
}

const std::vector<VertexWrite>& VertexWrites()
{
    return g_vertexWrites;
}

const std::vector<ListVertex>& ListVertices()
{
    return g_listVertices;
}

const std::vector<ListVertex>& ImmediateIndexedVertices()
{
    return g_immediateIndexed;
}

// Empties the captures and the dropped-call count, so a fresh capture can start mid-run. State,
// frame counters and the logging switch are kept, in contrast to Reset.
void ClearLog()
{
    g_vertexWrites.clear();
    g_listVertices.clear();
    g_immediateIndexed.clear();
    g_log.clear();
    g_dropped = 0;
}

std::uint64_t DroppedCalls()
{
    return g_dropped;
}

// Compares by text, so name need not be the pointer that was logged. The result covers what is in
// g_log at present: calls made with logging off, dropped or cleared are not included, while
// GXListPrimitive entries from display lists can be found as well.
std::size_t CountCalls(const char* name)
{
    std::size_t n = 0;
    for (const Call& c : g_log) {
        if (std::strcmp(c.name, name) == 0) {
            ++n;
        }
    }
    return n;
}

// Writes one call per line in logged order; for example, GXSetNumChans with 1 becomes
// "GXSetNumChans(1)" followed by a newline.
std::string LogText()
{
    std::string text;
    for (const Call& c : g_log) {
        text += c.name;
        text += '(';
        text += c.args;
        text += ")\n";
    }
    return text;
}

void SetLogging(bool on)
{
    g_logging = on;
}

// Refers to the running counters, so the values move with the next GX call and fall to zero at a
// display copy. Copy the struct to keep a reading; LastFrame is steady between display copies.
const FrameCounts& CurrentFrame()
{
    return g_current;
}

const FrameCounts& LastFrame()
{
    return g_last;
}

std::uint64_t FrameCount()
{
    return g_frames;
}

std::uint64_t TotalCommands()
{
    return g_totalCommands;
}

// Makes the next n status polls report busy, so a caller's wait loop can be exercised. With n = 2,
// two calls of GXGetGPStatus say busy and the third says idle; zero or less means idle at once.
void SetBusyPolls(int n)
{
    g_busyPolls = n;
}

std::uint64_t StatusPolls()
{
    return g_statusPolls;
}

} // namespace platform::gx

using namespace platform::gx;

// ---- Start-up, FIFOs and synchronisation -------------------------------------------------------

GXFifoObj* GXInit(void* base, std::uint32_t size)
{
    // Has to come first: it wipes g_state, including the initialised flag and FIFO pointers set
    // just below.
    PowerOn();
    g_state.initialised = true;
    std::memset(&g_defaultFifo, 0, sizeof g_defaultFifo);
    g_defaultFifo.base = base;
    g_defaultFifo.size = size;
    g_defaultFifo.readPtr = g_defaultFifo.writePtr = base;
    // CPU and processor start on the same FIFO, which is the condition GXFlush needs to run
    // tokens. Recording after this line credits GXInit itself to the new FIFO, so its commandCount
    // begins at 1.
    g_state.cpuFifo = g_state.gpFifo = &g_defaultFifo;
    Record("GXInit", "%p, %u", base, size);
    return &g_defaultFifo;
}

void GXInitFifoBase(GXFifoObj* fifo, void* base, std::uint32_t size)
{
    Record("GXInitFifoBase", "%p, %p, %u", static_cast<void*>(fifo), base, size);
    if (fifo == nullptr) {
        return;
    }
    // Forgets tokens and counts left in the object. If fifo is the current CPU FIFO, the count
    // Record has just added for this call is erased too.
    std::memset(fifo, 0, sizeof *fifo);
    fifo->base = base;
    fifo->size = size;
    fifo->readPtr = fifo->writePtr = base;
}

void GXInitFifoPtrs(GXFifoObj* fifo, void* readPtr, void* writePtr)
{
    Record("GXInitFifoPtrs", "%p, %p, %p", static_cast<void*>(fifo), readPtr, writePtr);
    if (fifo == nullptr) {
        return;
    }
    fifo->readPtr = readPtr;
    fifo->writePtr = writePtr;
    // Moving the pointers discards what was queued: draw-done tokens still pending here will not
    // fire their callback.
    fifo->pendingDrawDone = 0;
    fifo->commandCount = 0;
}

void GXSetCPUFifo(GXFifoObj* fifo)
{
    // Recorded before the switch, so this call is counted against the outgoing FIFO and the new
    // one starts with the following command.
    Record("GXSetCPUFifo", "%p", static_cast<void*>(fifo));
    g_state.cpuFifo = fifo;
}

void GXSetGPFifo(GXFifoObj* fifo)
{
    Record("GXSetGPFifo", "%p", static_cast<void*>(fifo));
    g_state.gpFifo = fifo;
    // Nothing to draw: the processor gets through the FIFO at once.
    RunFifo(fifo);
}

// Copies the whole FIFO object, pending tokens and counters included, into the caller's. Later
// commands do not update that copy. With no CPU FIFO set, the caller's object is left as it was.
void GXGetCPUFifo(GXFifoObj* fifo)
{
    Record("GXGetCPUFifo", "%p", static_cast<void*>(fifo));
    // The inequality test matters because memcpy must not be given overlapping memory; for the
    // current FIFO itself there is nothing to copy anyway.
    if (fifo != nullptr && g_state.cpuFifo != nullptr && fifo != g_state.cpuFifo) {
        std::memcpy(fifo, g_state.cpuFifo, sizeof *fifo);
    }
}

void GXGetGPFifo(GXFifoObj* fifo)
{
    Record("GXGetGPFifo", "%p", static_cast<void*>(fifo));
    if (fifo != nullptr && g_state.gpFifo != nullptr && fifo != g_state.gpFifo) {
        std::memcpy(fifo, g_state.gpFifo, sizeof *fifo);
    }
}

// The blocking form: it finishes the model's drawing, queues a token and runs the CPU FIFO at
// once, so the callback has run by the time it returns. Older tokens waiting in the same FIFO fire
// along with it.
void GXDrawDone()
{
    Record("GXDrawDone", "%s", "");
    model::FinishDrawing();
    ++g_state.drawDoneTokens;
    if (g_state.cpuFifo != nullptr) {
        ++g_state.cpuFifo->pendingDrawDone;
        RunFifo(g_state.cpuFifo);
    }
}

// The non-blocking form: the token stays in the CPU FIFO until GXFlush, GXDrawDone or GXSetGPFifo
// runs that FIFO. With no CPU FIFO it is counted in drawDoneTokens but never reaches the callback.
void GXSetDrawDone()
{
    Record("GXSetDrawDone", "%s", "");
    model::FinishDrawing();
    ++g_state.drawDoneTokens;
    if (g_state.cpuFifo != nullptr) {
        ++g_state.cpuFifo->pendingDrawDone;
    }
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback callback)
{
    Record("GXSetDrawDoneCallback", "%p", reinterpret_cast<void*>(callback));
    GXDrawDoneCallback previous = g_state.drawDoneCallback;
    g_state.drawDoneCallback = callback;
    return previous;
}

// Fires waiting draw-done tokens only when both sides share one FIFO. If the CPU is filling a
// separate one, its tokens must wait until GXSetGPFifo hands it to the processor.
void GXFlush()
{
    Record("GXFlush", "%s", "");
    // While the CPU and the processor share one FIFO, what was written runs now.
    if (g_state.cpuFifo != nullptr && g_state.cpuFifo == g_state.gpFifo) {
        RunFifo(g_state.cpuFifo);
    }
}

// Reports the processor as idle unless SetBusyPolls asked otherwise. Any pointer may be null when
// the caller doesn't want that flag, and a busy poll is used up regardless of which flags are
// requested.
void GXGetGPStatus(GXBool* overhi, GXBool* underlow, GXBool* readIdle, GXBool* cmdIdle, GXBool* brkpt)
{
    Record("GXGetGPStatus", "%s", "");
    ++g_statusPolls;
    // Decided before the decrement, so the last remaining busy poll still reports busy.
    const bool busy = g_busyPolls > 0;
    if (busy) {
        --g_busyPolls;
    }
    if (overhi != nullptr) {
        *overhi = GX_FALSE;
    }
    if (underlow != nullptr) {
        *underlow = GX_TRUE;
    }
    if (readIdle != nullptr) {
        *readIdle = busy ? GX_FALSE : GX_TRUE;
    }
    if (cmdIdle != nullptr) {
        *cmdIdle = busy ? GX_FALSE : GX_TRUE;
    }
    if (brkpt != nullptr) {
        *brkpt = GX_FALSE;
    }
}

void PPCSync()
{
    Record("PPCSync", "%s", "");
}

// ---- Frame buffer and display copy -------------------------------------------------------------

void GXSetCopyClear(GXColor color, std::uint32_t clearZ)
{
    Record("GXSetCopyClear", "%u, %u, %u, %u, 0x%06X", color.r, color.g, color.b, color.a, clearZ);
    g_state.copyClearColor = color;
    g_state.copyClearZ = clearZ;
}

// Ends the frame. The order matters: Record and the model run first, so the copy belongs to the
// frame it closes, and EndFrame then publishes the counters through LastFrame.
void GXCopyDisp(void* dest, GXBool clear)
{
    Record("GXCopyDisp", "%p, %u", dest, clear);
    g_state.lastCopyDest = dest;
    ++g_state.displayCopies;
    model::CopyDisplay(g_state, clear != 0);
    EndFrame();
}

void GXSetDispCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height)
{
    Record("GXSetDispCopySrc", "%u, %u, %u, %u", left, top, width, height);
    g_state.copySrc[0] = left;
    g_state.copySrc[1] = top;
    g_state.copySrc[2] = width;
    g_state.copySrc[3] = height;
}

void GXSetDispCopyDst(std::uint16_t width, std::uint16_t height)
{
    Record("GXSetDispCopyDst", "%u, %u", width, height);
    g_state.copyDst[0] = width;
    g_state.copyDst[1] = height;
}

// Ratio of displayed to rendered lines: 528 and 574 give about 1.087, equal heights give 1. A
// rendered height of zero yields 1 and avoids the division.
float GXGetYScaleFactor(std::uint16_t efbHeight, std::uint16_t xfbHeight)
{
    Record("GXGetYScaleFactor", "%u, %u", efbHeight, xfbHeight);
    return efbHeight == 0 ? 1.0f : static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

// Stores the scale and returns the resulting number of lines, rounded to nearest. The height comes
// from the last GXSetDispCopySrc, so call that first: a source of 480 lines at 1.0 returns 480,
// while an unset source returns 0.
std::uint32_t GXSetDispCopyYScale(float yScale)
{
    Record("GXSetDispCopyYScale", "%g", yScale);
    g_state.copyYScale = yScale;
    return static_cast<std::uint32_t>(static_cast<float>(g_state.copySrc[3]) * yScale + 0.5f);
}

// The same rounding as GXSetDispCopyYScale, but on a height passed in and without touching the
// state. 528 lines at about 1.0871 come to 574.5 after adding one half, which truncates to 574.
std::uint16_t GXGetNumXfbLines(std::uint16_t efbHeight, float yScale)
{
    Record("GXGetNumXfbLines", "%u, %g", efbHeight, yScale);
    return static_cast<std::uint16_t>(static_cast<float>(efbHeight) * yScale + 0.5f);
}

void GXSetDispCopyGamma(_GXGamma gamma)
{
    Record("GXSetDispCopyGamma", "%d", gamma);
    g_state.gamma = gamma;
}

void GXSetCopyFilter(GXBool aa, const std::uint8_t samplePattern[12][2], GXBool verticalFilter,
                     const std::uint8_t vfilter[7])
{
    (void)samplePattern;
    Record("GXSetCopyFilter", "%u, %u", aa, verticalFilter);
    g_state.copyAA = aa != 0;
    g_state.copyVerticalFilter = verticalFilter != 0;
    // A null filter keeps the coefficients of the previous call; the two flags above are updated
    // either way.
    if (vfilter != nullptr) {
        std::memcpy(g_state.copyVFilter, vfilter, sizeof g_state.copyVFilter);
    }
}

void GXSetPixelFmt(_GXPixelFmt pixelFormat, _GXZFmt16 zFormat)
{
    Record("GXSetPixelFmt", "%d, %d", pixelFormat, zFormat);
    g_state.pixelFormat = pixelFormat;
    g_state.zFormat = zFormat;
}

void GXSetFieldMode(GXBool fieldMode, GXBool halfAspectRatio)
{
    Record("GXSetFieldMode", "%u, %u", fieldMode, halfAspectRatio);
    g_state.fieldMode = fieldMode != 0;
    g_state.halfAspectRatio = halfAspectRatio != 0;
}

// ---- Texture copies -----------------------------------------------------------------------------

void GXSetTexCopySrc(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height)
{
    Record("GXSetTexCopySrc", "%u, %u, %u, %u", left, top, width, height);
    g_state.texCopySrc[0] = left;
    g_state.texCopySrc[1] = top;
    g_state.texCopySrc[2] = width;
    g_state.texCopySrc[3] = height;
}

void GXSetTexCopyDst(std::uint16_t width, std::uint16_t height, _GXTexFmt format, GXBool mipmap)
{
    Record("GXSetTexCopyDst", "%u, %u, %d, %u", width, height, format, mipmap);
    g_state.texCopyDst[0] = width;
    g_state.texCopyDst[1] = height;
    g_state.texCopyFormat = format;
    g_state.texCopyMipmap = mipmap != 0;
}

// Unlike GXCopyDisp this does not end the frame, so a frame may hold several texture copies.
// Source, size and format are read from the state now, so set them before calling.
void GXCopyTex(void* dest, GXBool clear)
{
    Record("GXCopyTex", "%p, %u", dest, clear);
    g_state.lastTexCopyDest = dest;
    ++g_state.textureCopies;
    model::CopyTexture(g_state, dest, clear != 0);
}

// Has the pixel model catch up on waiting work before it counts the sync, so what follows sees
// finished pixels.
void GXPixModeSync()
{
    Record("GXPixModeSync", "%s", "");
    model::SyncPixels();
    ++g_state.pixModeSyncs;
}

// ---- Transform, viewport and scissor ------------------------------------------------------------

void GXSetProjection(const Mtx44 m, _GXProjectionType type)
{
    Record("GXSetProjection", "%d, %g %g %g %g / %g %g %g %g / %g %g %g %g / %g %g %g %g", type, m[0][0], m[0][1],
           m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1],
           m[3][2], m[3][3]);
    // The remaining matrix entries appear in the log text but are not stored, so anything a caller
    // puts there has no effect on projection.
    g_state.projectionType = type;
    g_state.projection[0] = m[0][0];
    g_state.projection[2] = m[1][1];
    g_state.projection[4] = m[2][2];
    g_state.projection[5] = m[2][3];
    // The offsets sit in different columns. A perspective matrix has them in column 2, where they
    // multiply z; an orthographic one has them in column 3 as plain translations. A wrong type
    // would pick up the wrong column.
    if (type == GX_PERSPECTIVE) {
        g_state.projection[1] = m[0][2];
        g_state.projection[3] = m[1][2];
    } else {
        g_state.projection[1] = m[0][3];
        g_state.projection[3] = m[1][3];
    }
}

// Takes the seven-number form: v[0] is the type and v[1] to v[6] are the packed values in the
// order GXSetProjection stores them. Any v[0] other than zero selects orthographic.
void GXSetProjectionv(const float v[7])
{
    Record("GXSetProjectionv", "%g, %g, %g, %g, %g, %g, %g", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    g_state.projectionType = v[0] == 0.0f ? GX_PERSPECTIVE : GX_ORTHOGRAPHIC;
    for (int i = 0; i < 6; ++i) {
        g_state.projection[i] = v[i + 1];
    }
}

// The inverse of GXSetProjectionv, so a caller can save the projection, change it and put it back.
// v needs room for seven floats.
void GXGetProjectionv(float v[7])
{
    Record("GXGetProjectionv", "%s", "");
    v[0] = static_cast<float>(g_state.projectionType);
    for (int i = 0; i < 6; ++i) {
        v[i + 1] = g_state.projection[i];
    }
}

void GXSetViewport(float left, float top, float width, float height, float nearZ, float farZ)
{
    Record("GXSetViewport", "%g, %g, %g, %g, %g, %g", left, top, width, height, nearZ, farZ);
    const float v[6] = {left, top, width, height, nearZ, farZ};
    std::memcpy(g_state.viewport, v, sizeof v);
    g_state.viewportField = -1;
}

void GXSetViewportJitter(float left, float top, float width, float height, float nearZ, float farZ, std::uint32_t field)
{
    Record("GXSetViewportJitter", "%g, %g, %g, %g, %g, %g, %u", left, top, width, height, nearZ, farZ, field);
    const float v[6] = {left, top, width, height, nearZ, farZ};
    std::memcpy(g_state.viewport, v, sizeof v);
    // The field is kept beside the rectangle, which is stored exactly as given; no half-line shift
    // is applied here.
    g_state.viewportField = static_cast<int>(field);
}

void GXSetScissor(std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height)
{
    Record("GXSetScissor", "%u, %u, %u, %u", left, top, width, height);
    g_state.scissor[0] = left;
    g_state.scissor[1] = top;
    g_state.scissor[2] = width;
    g_state.scissor[3] = height;
}

// Positions and normals use the same ids but separate tables, so loading both with one id fills
// the same slot in each. GXSetCurrentMtx then names that id.
void GXLoadPosMtxImm(const Mtx m, std::uint32_t id)
{
    Record("GXLoadPosMtxImm", "%u, %g %g %g %g / %g %g %g %g / %g %g %g %g", id, m[0][0], m[0][1], m[0][2], m[0][3],
           m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]);
    StoreMtx(g_state.posMtx, id, GX_PNMTX0, m, GX_MTX3x4);
}

void GXLoadNrmMtxImm(const Mtx m, std::uint32_t id)
{
    Record("GXLoadNrmMtxImm", "%u, %g %g %g / %g %g %g / %g %g %g", id, m[0][0], m[0][1], m[0][2], m[1][0], m[1][1],
           m[1][2], m[2][0], m[2][1], m[2][2]);
    StoreMtx(g_state.nrmMtx, id, GX_PNMTX0, m, GX_MTX3x4);
}

void GXLoadTexMtxImm(const Mtx m, std::uint32_t id, _GXTexMtxType type)
{
    Record("GXLoadTexMtxImm", "%u, %d, %g %g %g %g / %g %g %g %g / %g %g %g %g", id, type, m[0][0], m[0][1], m[0][2],
           m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3]);
    // Texture matrices count from GX_TEXMTX0, and the type is stored with the matrix because a
    // texture matrix may be 2x4 or 3x4. Twelve values are copied in both cases, so m must have
    // three full rows.
    StoreMtx(g_state.texMtx, id, GX_TEXMTX0, m, type);
}

void GXSetCurrentMtx(std::uint32_t id)
{
    Record("GXSetCurrentMtx", "%u", id);
    g_state.currentMtx = id;
}

// ---- Pixel engine -------------------------------------------------------------------------------

void GXSetBlendMode(_GXBlendMode mode, _GXBlendFactor src, _GXBlendFactor dst, _GXLogicOp op)
{
    Record("GXSetBlendMode", "%d, %d, %d, %d", mode, src, dst, op);
    g_state.blendMode = mode;
    g_state.blendSrc = src;
    g_state.blendDst = dst;
    g_state.logicOp = op;
}

// The flags are normalised to bool here and in the setters below, so any non-zero GXBool counts as
// on.
void GXSetZMode(GXBool compareEnable, _GXCompare func, GXBool updateEnable)
{
    Record("GXSetZMode", "%u, %d, %u", compareEnable, func, updateEnable);
    g_state.zCompare = compareEnable != 0;
    g_state.zFunc = func;
    g_state.zUpdate = updateEnable != 0;
}

void GXSetZCompLoc(GXBool beforeTexture)
{
    Record("GXSetZCompLoc", "%u", beforeTexture);
    g_state.zCompBeforeTex = beforeTexture != 0;
}

void GXSetAlphaCompare(_GXCompare comp0, std::uint8_t ref0, _GXAlphaOp op, _GXCompare comp1, std::uint8_t ref1)
{
    Record("GXSetAlphaCompare", "%d, %u, %d, %d, %u", comp0, ref0, op, comp1, ref1);
    g_state.alphaComp0 = comp0;
    g_state.alphaRef0 = ref0;
    g_state.alphaOp = op;
    g_state.alphaComp1 = comp1;
    g_state.alphaRef1 = ref1;
}

void GXSetColorUpdate(GXBool enable)
{
    Record("GXSetColorUpdate", "%u", enable);
    g_state.colorUpdate = enable != 0;
}

void GXSetAlphaUpdate(GXBool enable)
{
    Record("GXSetAlphaUpdate", "%u", enable);
    g_state.alphaUpdate = enable != 0;
}

void GXSetCullMode(_GXCullMode mode)
{
    Record("GXSetCullMode", "%d", mode);
    g_state.cullMode = mode;
}

void GXSetFog(_GXFogType type, float startZ, float endZ, float nearZ, float farZ, GXColor color)
{
    Record("GXSetFog", "%d, %g, %g, %g, %g, %u, %u, %u, %u", type, startZ, endZ, nearZ, farZ, color.r, color.g, color.b,
           color.a);
    g_state.fogType = type;
    g_state.fogStart = startZ;
    g_state.fogEnd = endZ;
    g_state.fogNear = nearZ;
    g_state.fogFar = farZ;
    g_state.fogColor = color;
}

void GXSetZTexture(_GXZTexOp op, _GXTexFmt format, std::uint32_t bias)
{
    Record("GXSetZTexture", "%d, %d, %u", op, format, bias);
    g_state.zTexOp = op;
    g_state.zTexFormat = format;
    g_state.zTexBias = bias;
}

void GXSetDstAlpha(GXBool enable, std::uint8_t alpha)
{
    Record("GXSetDstAlpha", "%u, %u", enable, alpha);
    g_state.dstAlphaEnable = enable != 0;
    g_state.dstAlpha = alpha;
}

void GXSetDither(GXBool dither)
{
    Record("GXSetDither", "%u", dither);
    g_state.dither = dither != 0;
}

// ---- Lighting channels --------------------------------------------------------------------------

void GXSetNumChans(std::uint8_t count)
{
    Record("GXSetNumChans", "%u", count);
    g_state.numChans = count;
}

// Builds one control record and stores it under the channel named. The combined ids write two
// records, so GX_COLOR0A0 overwrites earlier separate settings of both GX_COLOR0 and GX_ALPHA0.
// Other ids are logged and change nothing.
void GXSetChanCtrl(_GXChannelID channel, GXBool enable, _GXColorSrc ambSrc, _GXColorSrc matSrc, std::uint32_t lightMask,
                   _GXDiffuseFn diffuse, _GXAttnFn attenuation)
{
    Record("GXSetChanCtrl", "%d, %u, %d, %d, 0x%X, %d, %d", channel, enable, ambSrc, matSrc, lightMask, diffuse,
           attenuation);
    const ChanCtrl c{enable != 0, ambSrc, matSrc, lightMask, diffuse, attenuation};
    switch (channel) {
    case GX_COLOR0:
        g_state.color0 = c;
        break;
    case GX_ALPHA0:
        g_state.alpha0 = c;
        break;
    case GX_COLOR0A0:
        g_state.color0 = g_state.alpha0 = c;
        break;
    case GX_COLOR1:
        g_state.color1 = c;
        break;
    case GX_ALPHA1:
        g_state.alpha1 = c;
        break;
    case GX_COLOR1A1:
        g_state.color1 = g_state.alpha1 = c;
        break;
    default:
        break;
    }
}

void GXSetChanAmbColor(_GXChannelID channel, GXColor color)
{
    Record("GXSetChanAmbColor", "%d, %u, %u, %u, %u", channel, color.r, color.g, color.b, color.a);
    // Ids of channel 1, whether colour, alpha or both, choose entry 1; every other id chooses
    // entry 0. GXSetChanMatColor uses the same rule.
    g_state.ambColor[channel == GX_COLOR1 || channel == GX_ALPHA1 || channel == GX_COLOR1A1 ? 1 : 0] = color;
}

void GXSetChanMatColor(_GXChannelID channel, GXColor color)
{
    Record("GXSetChanMatColor", "%d, %u, %u, %u, %u", channel, color.r, color.g, color.b, color.a);
    g_state.matColor[channel == GX_COLOR1 || channel == GX_ALPHA1 || channel == GX_COLOR1A1 ? 1 : 0] = color;
}

// This and the other GXInitLight functions write the caller's object only. The processor state
// sees the changes when GXLoadLightObjImm copies the object, so an edit after loading needs
// another load.
void GXInitLightColor(GXLightObj* light, GXColor color)
{
    Record("GXInitLightColor", "%p, %u, %u, %u, %u", static_cast<void*>(light), color.r, color.g, color.b, color.a);
    light->color = color;
}

void GXInitLightPos(GXLightObj* light, float x, float y, float z)
{
    Record("GXInitLightPos", "%p, %g, %g, %g", static_cast<void*>(light), x, y, z);
    light->pos[0] = x;
    light->pos[1] = y;
    light->pos[2] = z;
}

void GXInitLightDir(GXLightObj* light, float nx, float ny, float nz)
{
    Record("GXInitLightDir", "%p, %g, %g, %g", static_cast<void*>(light), nx, ny, nz);
    light->dir[0] = nx;
    light->dir[1] = ny;
    light->dir[2] = nz;
}

// Sets the angle terms a and distance terms k together. GXInitLightAttnA and GXInitLightAttnK
// replace one group and leave the other.
void GXInitLightAttn(GXLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2)
{
    Record("GXInitLightAttn", "%p, %g, %g, %g, %g, %g, %g", static_cast<void*>(light), a0, a1, a2, k0, k1, k2);
    light->a[0] = a0;
    light->a[1] = a1;
    light->a[2] = a2;
    light->k[0] = k0;
    light->k[1] = k1;
    light->k[2] = k2;
}

void GXInitLightAttnA(GXLightObj* light, float a0, float a1, float a2)
{
    Record("GXInitLightAttnA", "%p, %g, %g, %g", static_cast<void*>(light), a0, a1, a2);
    light->a[0] = a0;
    light->a[1] = a1;
    light->a[2] = a2;
}

void GXInitLightAttnK(GXLightObj* light, float k0, float k1, float k2)
{
    Record("GXInitLightAttnK", "%p, %g, %g, %g", static_cast<void*>(light), k0, k1, k2);
    light->k[0] = k0;
    light->k[1] = k1;
    light->k[2] = k2;
}

void GXInitLightSpot(GXLightObj* light, float cutoff, _GXSpotFn spot)
{
    Record("GXInitLightSpot", "%p, %g, %d", static_cast<void*>(light), cutoff, spot);
    // A spot that is off leaves the angle attenuation at pass-all.
    if (spot == GX_SP_OFF || cutoff <= 0.0f || cutoff > 90.0f) {
        // With the coefficients 1, 0, 0 the angle polynomial a0 + a1*x + a2*x*x is 1 at every
        // angle, so the light reaches all directions equally.
        light->a[0] = 1.0f;
        light->a[1] = 0.0f;
        light->a[2] = 0.0f;
    }
}

// The id is a bit mask with one bit per light: 0x04 fills slot 2, and 0x05 would fill slots 0 and
// 2 with the same light. The object is copied, so the caller may reuse it at once. lightsLoaded
// gathers the slots filled since power-on.
void GXLoadLightObjImm(const GXLightObj* light, _GXLightID id)
{
    Record("GXLoadLightObjImm", "%p, 0x%X", static_cast<const void*>(light), id);
    for (int i = 0; i < 8; ++i) {
        if ((id & (1 << i)) != 0) {
            g_state.lights[i] = *light;
            g_state.lightsLoaded = static_cast<std::uint8_t>(g_state.lightsLoaded | (1 << i));
        }
    }
}

// ---- Textures and texture environment ----------------------------------------------------------

// The texture object functions fill the object only: nothing reaches the processor, so they are neither counted
// nor logged, and the background loader calls them while textures load.
void GXInitTexObj(GXTexObj* obj, void* image, std::uint16_t width, std::uint16_t height, _GXTexFmt format,
                  _GXTexWrapMode wrapS, _GXTexWrapMode wrapT, GXBool mipmap)
{
    // Clears the LOD fields as well, so GXInitTexObjLOD must be called after this function, not
    // before it. Don't add Record here: it changes plain shared counters and vectors without a
    // lock.
    std::memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = wrapS;
    obj->wrapT = wrapT;
    obj->mipmap = mipmap;
    // Starting filters: trilinear when the texture has mipmaps, otherwise linear. GXInitTexObjLOD
    // can override both.
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
}

void GXInitTexObjLOD(GXTexObj* obj, _GXTexFilter minFilter, _GXTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, GXBool biasClamp, GXBool edgeLod, _GXAnisotropy maxAniso)
{
    obj->minFilter = minFilter;
    obj->magFilter = magFilter;
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->maxAniso = maxAniso;
}

// Keeps the object's address and a copy of its contents. The copy preserves the settings as they
// were at load time, even if the caller then changes the object. A null object or a map outside 0
// to 7 leaves the slots alone.
void GXLoadTexObj(const GXTexObj* obj, _GXTexMapID map)
{
    Record("GXLoadTexObj", "%p, %d", static_cast<const void*>(obj), map);
    if (static_cast<unsigned>(map) < 8 && obj != nullptr) {
        g_state.texMaps[map].object = obj;
        g_state.texMaps[map].contents = *obj;
    }
}

void GXInvalidateTexAll()
{
    Record("GXInvalidateTexAll", "%s", "");
    // Texture memory changes around an invalidation: what waits is filled before more changes come.
    model::SyncPixels();
    ++g_state.textureInvalidations;
}

void GXSetNumTexGens(std::uint8_t count)
{
    Record("GXSetNumTexGens", "%u", count);
    g_state.numTexGens = count;
}

void GXSetTexCoordGen2(_GXTexCoordID coord, _GXTexGenType type, _GXTexGenSrc source, std::uint32_t matrix,
                       GXBool normalize, std::uint32_t postMatrix)
{
    Record("GXSetTexCoordGen2", "%d, %d, %d, %u, %u, %u", coord, type, source, matrix, normalize, postMatrix);
    // The unsigned comparison also rejects a negative id and the null coordinate, so such calls
    // are logged without writing past the eight entries.
    if (static_cast<unsigned>(coord) < 8) {
        g_state.texGens[coord] = TexGen{type, source, matrix, postMatrix, normalize != 0};
    }
}

void GXSetNumTevStages(std::uint8_t count)
{
    Record("GXSetNumTevStages", "%u", count);
    g_state.numTevStages = count;
}

// Expands a preset into explicit stage inputs. A stage outputs d + (1 - c) * a + c * b, with a to
// d in elements 0 to 3, so each case below picks four inputs that make this formula give the
// wanted result. Operation, bias, scale, clamp and output are also reset, so custom settings must
// come after this call. Texture order, constant selectors and swap tables are not touched.
void GXSetTevOp(_GXTevStageID stage, _GXTevMode mode)
{
    Record("GXSetTevOp", "%d, %d", stage, mode);
    TevStage* s = Stage(stage);
    if (s == nullptr) {
        return;
    }
    // The presets as combinations of the stage inputs.
    const int prevC = stage == GX_TEVSTAGE0 ? GX_CC_RASC : GX_CC_CPREV;
    // The first stage has no earlier result to build on, so it takes the rasterised colour and
    // alpha; later stages take the previous stage's output.
    const int prevA = stage == GX_TEVSTAGE0 ? GX_CA_RASA : GX_CA_APREV;
    s->preset = mode;
    switch (mode) {
    // a and d are zero, which leaves c * b: texture times incoming. A texture of 0.5 over an
    // incoming 0.5 gives 0.25, for colour and alpha alike.
    case GX_MODULATE:
        s->colorIn[0] = GX_CC_ZERO, s->colorIn[1] = GX_CC_TEXC, s->colorIn[2] = prevC, s->colorIn[3] = GX_CC_ZERO;
        s->alphaIn[0] = GX_CA_ZERO, s->alphaIn[1] = GX_CA_TEXA, s->alphaIn[2] = prevA, s->alphaIn[3] = GX_CA_ZERO;
        break;
    // Mixes by texture alpha: at 0.25 the colour is 0.75 of the incoming plus 0.25 of the texture.
    // Incoming alpha passes through d unchanged.
    case GX_DECAL:
        s->colorIn[0] = prevC, s->colorIn[1] = GX_CC_TEXC, s->colorIn[2] = GX_CC_TEXA, s->colorIn[3] = GX_CC_ZERO;
        s->alphaIn[0] = GX_CA_ZERO, s->alphaIn[1] = GX_CA_ZERO, s->alphaIn[2] = GX_CA_ZERO, s->alphaIn[3] = prevA;
        break;
    // The texture colour is the weight between incoming and one: incoming 0.2 with texture 0.5
    // gives 0.5 * 0.2 + 0.5 = 0.6. Alpha is multiplied as in GX_MODULATE.
    case GX_BLEND:
        s->colorIn[0] = prevC, s->colorIn[1] = GX_CC_ONE, s->colorIn[2] = GX_CC_TEXC, s->colorIn[3] = GX_CC_ZERO;
        s->alphaIn[0] = GX_CA_ZERO, s->alphaIn[1] = GX_CA_TEXA, s->alphaIn[2] = prevA, s->alphaIn[3] = GX_CA_ZERO;
        break;
    // a, b and c are zero, so the texture in d comes out alone and the incoming value is ignored.
    case GX_REPLACE:
        s->colorIn[0] = GX_CC_ZERO, s->colorIn[1] = GX_CC_ZERO, s->colorIn[2] = GX_CC_ZERO, s->colorIn[3] = GX_CC_TEXC;
        s->alphaIn[0] = GX_CA_ZERO, s->alphaIn[1] = GX_CA_ZERO, s->alphaIn[2] = GX_CA_ZERO, s->alphaIn[3] = GX_CA_TEXA;
        break;
    // Any other mode passes the incoming colour and alpha through d without using the texture.
    default:
        s->colorIn[0] = GX_CC_ZERO, s->colorIn[1] = GX_CC_ZERO, s->colorIn[2] = GX_CC_ZERO, s->colorIn[3] = prevC;
        s->alphaIn[0] = GX_CA_ZERO, s->alphaIn[1] = GX_CA_ZERO, s->alphaIn[2] = GX_CA_ZERO, s->alphaIn[3] = prevA;
        break;
    }
    s->colorOp = s->alphaOp = GX_TEV_ADD;
    s->colorBias = s->alphaBias = GX_TB_ZERO;
    s->colorScale = s->alphaScale = GX_CS_SCALE_1;
    s->colorClamp = s->alphaClamp = true;
    s->colorOut = s->alphaOut = GX_TEVPREV;
}

// Replaces the four colour inputs and nothing else. The stage's preset field still names the last
// GXSetTevOp, so the inputs, not the preset, describe what the stage computes.
void GXSetTevColorIn(_GXTevStageID stage, _GXTevColorArg a, _GXTevColorArg b, _GXTevColorArg c, _GXTevColorArg d)
{
    Record("GXSetTevColorIn", "%d, %d, %d, %d, %d", stage, a, b, c, d);
    if (TevStage* s = Stage(stage)) {
        s->colorIn[0] = a;
        s->colorIn[1] = b;
        s->colorIn[2] = c;
        s->colorIn[3] = d;
    }
}

void GXSetTevAlphaIn(_GXTevStageID stage, _GXTevAlphaArg a, _GXTevAlphaArg b, _GXTevAlphaArg c, _GXTevAlphaArg d)
{
    Record("GXSetTevAlphaIn", "%d, %d, %d, %d, %d", stage, a, b, c, d);
    if (TevStage* s = Stage(stage)) {
        s->alphaIn[0] = a;
        s->alphaIn[1] = b;
        s->alphaIn[2] = c;
        s->alphaIn[3] = d;
    }
}

void GXSetTevColorOp(_GXTevStageID stage, _GXTevOp op, _GXTevBias bias, _GXTevScale scale, GXBool clamp,
                     _GXTevRegID out)
{
    Record("GXSetTevColorOp", "%d, %d, %d, %d, %u, %d", stage, op, bias, scale, clamp, out);
    if (TevStage* s = Stage(stage)) {
        s->colorOp = op;
        s->colorBias = bias;
        s->colorScale = scale;
        s->colorClamp = clamp != 0;
        s->colorOut = out;
    }
}

void GXSetTevAlphaOp(_GXTevStageID stage, _GXTevOp op, _GXTevBias bias, _GXTevScale scale, GXBool clamp,
                     _GXTevRegID out)
{
    Record("GXSetTevAlphaOp", "%d, %d, %d, %d, %u, %d", stage, op, bias, scale, clamp, out);
    if (TevStage* s = Stage(stage)) {
        s->alphaOp = op;
        s->alphaBias = bias;
        s->alphaScale = scale;
        s->alphaClamp = clamp != 0;
        s->alphaOut = out;
    }
}

// Ties a stage to its texture coordinate, texture map and colour channel. The values are stored
// unchecked, since the NULL ids are legitimate and mean that the stage uses none.
void GXSetTevOrder(_GXTevStageID stage, _GXTexCoordID coord, _GXTexMapID map, _GXChannelID channel)
{
    Record("GXSetTevOrder", "%d, %d, %d, %d", stage, coord, map, channel);
    if (TevStage* s = Stage(stage)) {
        s->texCoord = coord;
        s->texMap = map;
        s->channel = channel;
    }
}

// Writes the 8-bit and the signed 16-bit view of the register together, so a reader may use
// either. GXSetTevColorS10 keeps the same pairing.
void GXSetTevColor(_GXTevRegID reg, GXColor color)
{
    Record("GXSetTevColor", "%d, %u, %u, %u, %u", reg, color.r, color.g, color.b, color.a);
    if (static_cast<unsigned>(reg) < 4) {
        g_state.tevColor[reg] = color;
        g_state.tevColorS10[reg] = GXColorS10{color.r, color.g, color.b, color.a};
    }
}

void GXSetTevColorS10(_GXTevRegID reg, GXColorS10 color)
{
    Record("GXSetTevColorS10", "%d, %d, %d, %d, %d", reg, color.r, color.g, color.b, color.a);
    if (static_cast<unsigned>(reg) < 4) {
        g_state.tevColorS10[reg] = color;
        // The 8-bit view of the register sees the components clamped.
        auto clamp = [](std::int16_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
        // Components outside 0 to 255 survive in tevColorS10 alone: -20 reads as 0 here and 300 as
        // 255.
        g_state.tevColor[reg] = GXColor{clamp(color.r), clamp(color.g), clamp(color.b), clamp(color.a)};
    }
}

void GXSetTevKColor(_GXTevKColorID id, GXColor color)
{
    Record("GXSetTevKColor", "%d, %u, %u, %u, %u", id, color.r, color.g, color.b, color.a);
    if (static_cast<unsigned>(id) < 4) {
        g_state.tevKColor[id] = color;
    }
}

void GXSetTevKColorSel(_GXTevStageID stage, _GXTevKColorSel sel)
{
    Record("GXSetTevKColorSel", "%d, %d", stage, sel);
    if (TevStage* s = Stage(stage)) {
        s->kColorSel = sel;
    }
}

void GXSetTevKAlphaSel(_GXTevStageID stage, _GXTevKAlphaSel sel)
{
    Record("GXSetTevKAlphaSel", "%d, %d", stage, sel);
    if (TevStage* s = Stage(stage)) {
        s->kAlphaSel = sel;
    }
}

// Stores which swap table the stage applies to the rasterised colour and which to the texture.
// These are table numbers, so a later GXSetTevSwapModeTable affects the stages that name that
// table.
void GXSetTevSwapMode(_GXTevStageID stage, _GXTevSwapSel rasSel, _GXTevSwapSel texSel)
{
    Record("GXSetTevSwapMode", "%d, %d, %d", stage, rasSel, texSel);
    if (TevStage* s = Stage(stage)) {
        s->rasSwap = rasSel;
        s->texSwap = texSel;
    }
}

void GXSetTevSwapModeTable(_GXTevSwapSel table, _GXTevColorChan red, _GXTevColorChan green, _GXTevColorChan blue,
                           _GXTevColorChan alpha)
{
    Record("GXSetTevSwapModeTable", "%d, %d, %d, %d, %d", table, red, green, blue, alpha);
    if (static_cast<unsigned>(table) < 4) {
        g_state.swapTable[table][0] = red;
        g_state.swapTable[table][1] = green;
        g_state.swapTable[table][2] = blue;
        g_state.swapTable[table][3] = alpha;
    }
}

// ---- Vertices -----------------------------------------------------------------------------------

void GXClearVtxDesc()
{
    Record("GXClearVtxDesc", "%s", "");
    // Descriptors persist between draws, so clearing them keeps an attribute of an earlier draw
    // from changing the vertex layout of the next one.
    for (int& d : g_state.vtxDesc) {
        d = GX_NONE;
    }
}

void GXSetVtxDesc(_GXAttr attr, _GXAttrType type)
{
    Record("GXSetVtxDesc", "%d, %d", attr, type);
    if (static_cast<unsigned>(attr) < GX_VA_MAX_ATTR) {
        g_state.vtxDesc[attr] = type;
    }
}

// Describes one attribute in one of the vertex formats. Fixed later takes fracBits from here, so
// set the format before writing 16-bit vertices that use it.
void GXSetVtxAttrFmt(_GXVtxFmt format, _GXAttr attr, _GXCompCnt count, _GXCompType type, std::uint8_t fracBits)
{
    Record("GXSetVtxAttrFmt", "%d, %d, %d, %d, %u", format, attr, count, type, fracBits);
    if (static_cast<unsigned>(format) < GX_MAX_VTXFMT && static_cast<unsigned>(attr) < GX_VA_MAX_ATTR) {
        g_state.vtxAttrFmt[format][attr] = AttrFmt{count, type, fracBits};
    }
}

// Opens a primitive and remembers its format for the fixed-point writes that follow. Frame totals
// grow by the announced count, while verticesWritten restarts at zero and follows the positions
// that really arrive, so the two can be compared.
void GXBegin(_GXPrimitive primitive, _GXVtxFmt format, std::uint16_t count)
{
    Record("GXBegin", "%d, %d, %u", primitive, format, count);
    g_state.inBegin = true;
    g_state.beginPrimitive = primitive;
    g_state.beginFormat = format;
    g_state.beginCount = count;
    g_state.verticesWritten = 0;
    ++g_current.primitives;
    g_current.vertices += count;
    model::BeginImmediate(g_state, primitive, format, count);
}

void GXEnd()
{
    Record("GXEnd", "%s", "");
    g_state.inBegin = false;
    model::EndImmediate(g_state);
}

namespace {

// A fixed-point component of the current immediate-mode format.
float Fixed(std::int16_t v, _GXAttr attr)
{
    const int format = g_state.beginFormat;
    const int bits = static_cast<unsigned>(format) < GX_MAX_VTXFMT ? g_state.vtxAttrFmt[format][attr].fracBits : 0;
    // Divides by two to the power of the fraction bits: 384 with 8 bits becomes 1.5. The shift is
    // held to 0 to 31, and an unknown format counts as zero bits, so the integer passes unchanged.
    return std::ldexp(static_cast<float>(v), -(bits < 0 ? 0 : (bits > 31 ? 31 : bits)));
}

} // namespace

// Vertex data is streamed, not commanded: it is counted, not logged.
void GXPosition3f32(float x, float y, float z)
{
    platform::gx::NoteVertex(platform::gx::VertexWrite::Position, x, y, z);
    // Positions advance the vertex count; colours and texture coordinates add to a vertex and
    // leave it alone.
    ++g_state.verticesWritten;
    model::ImmediatePosition(g_state, x, y, z);
}

// The log gets the raw integers and the model gets the scaled values, so 384 with 8 fraction bits
// is noted as 384 and drawn at 1.5.
void GXPosition3s16(std::int16_t x, std::int16_t y, std::int16_t z)
{
    platform::gx::NoteVertex(platform::gx::VertexWrite::Position, x, y, z);
    ++g_state.verticesWritten;
    model::ImmediatePosition(g_state, Fixed(x, GX_VA_POS), Fixed(y, GX_VA_POS), Fixed(z, GX_VA_POS));
}

void GXColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // The note has room for three values, so alpha reaches the model but not the log.
    platform::gx::NoteVertex(platform::gx::VertexWrite::Color, r, g, b);
    model::ImmediateColor(r, g, b, a);
}

void GXTexCoord2f32(float s, float t)
{
    platform::gx::NoteVertex(platform::gx::VertexWrite::TexCoord, s, t, 0.0f);
    model::ImmediateTexCoord(s, t);
}

void GXTexCoord2s16(std::int16_t s, std::int16_t t)
{
    platform::gx::NoteVertex(platform::gx::VertexWrite::TexCoord, s, t, 0.0f);
    // Scaling uses the format of texture coordinate 0, which may have a different number of
    // fraction bits from the position.
    model::ImmediateTexCoord(Fixed(s, GX_VA_TEX0), Fixed(t, GX_VA_TEX0));
}

namespace {

// An immediate index write: the position starts a vertex, the other attributes fill in the last one.
void NoteIndex(_GXAttr attr, int index)
{
    using platform::gx::g_immediateIndexed;
    if (attr == GX_VA_POS) {
        // The counters move before the logging check, so they include vertices that are not
        // recorded.
        ++g_state.verticesWritten;
        ++g_current.indexedVertices;
        if (platform::gx::g_logging && g_immediateIndexed.size() < platform::gx::kLogCapacity) {
            // The three -1 values mean that no normal, colour or texture index has been given.
            // Later index writes fill them in, which is why the position has to be written first.
            g_immediateIndexed.push_back(
                platform::gx::ListVertex{g_state.beginPrimitive, g_state.beginFormat, index, -1, -1, -1});
        }
        return;
    }
    if (!platform::gx::g_logging || g_immediateIndexed.empty()) {
        return;
    }
    // Picks the field by attribute: normal, colour 0, and anything else as the texture index. For
    // position 5, normal 2, texture 7 the entry ends as 5, 2, -1, 7 with the colour still absent.
    platform::gx::ListVertex& v = g_immediateIndexed.back();
    (attr == GX_VA_NRM ? v.normal : attr == GX_VA_CLR0 ? v.color : v.texCoord) = index;
}

} // namespace

// Indexed vertices name entries of the arrays GXSetArray gave; the pixel model does not draw them.
void GXPosition1x16(std::uint16_t index)
{
    NoteIndex(GX_VA_POS, index);
}

void GXNormal1x8(std::uint8_t index)
{
    NoteIndex(GX_VA_NRM, index);
}

void GXColor1x16(std::uint16_t index)
{
    NoteIndex(GX_VA_CLR0, index);
}

void GXTexCoord1x16(std::uint16_t index)
{
    NoteIndex(GX_VA_TEX0, index);
}

// Stores the address and stride without reading the data, so the array stays the caller's and must
// remain valid for as long as something uses the pointer. A stride is the distance in bytes from
// one element to the next.
void GXSetArray(_GXAttr attr, const void* base, std::uint8_t stride)
{
    Record("GXSetArray", "%d, %p, %u", attr, base, stride);
    if (static_cast<unsigned>(attr) < GX_VA_MAX_ATTR) {
        g_state.arrays[attr] = Array{base, stride};
    }
}

namespace platform::gx {
namespace {

// Counts and records the primitives of a display list. Stops where the model's decoder stops: at an unknown
// command or a primitive the list cannot hold.
void ParseDisplayList(const std::uint8_t* list, std::uint32_t size)
{
    std::uint32_t at = 0;
    while (list != nullptr && at < size) {
        const std::uint8_t command = list[at++];
        // These two commands are a single byte with no data behind them, so the scan moves
        // straight on.
        if (command == 0x00 || command == 0x48) {
            continue;
        }
        // A primitive has its top bit set, is not in the 0x88 group, and needs two more bytes for
        // its count. at never exceeds size here, so the unsigned subtraction cannot wrap.
        if ((command & 0x80) == 0 || (command & 0xF8) == 0x88 || size - at < 2) {
            return;
        }
        // One byte carries both: the upper five bits are the primitive and the lower three the
        // vertex format. 0x9B splits into primitive 0x98 and format 3.
        const int primitive = command & 0xF8;
        const int format = command & 0x07;
        // The count is big-endian whatever the host: bytes 0x01 and 0x04 give 260 vertices.
        const std::uint32_t count = (static_cast<std::uint32_t>(list[at]) << 8) | list[at + 1];
        at += 2;
        bool drawable = true;
        // The size depends on the descriptors and formats in force at the call, not on anything in
        // the list, so a list has to be called with the setup it was built for. drawable starts
        // true and the call can clear it.
        const std::size_t vertexSize = model::VertexSize(g_state, format, &drawable);
        // This check covers the whole primitive before anything is counted or read: 4 vertices of
        // 6 bytes need 24 bytes left. The index reads below have no check of their own and rely on
        // it.
        if (vertexSize * count > size - at) {
            return;
        }
        ++g_current.listPrimitives;
        g_current.listVertices += count;
        if (drawable) {
            // Direct vertices are the pixel model's to decode.
            at += static_cast<std::uint32_t>(vertexSize * count);
            continue;
        }
        // Logged, not counted as a command: it is part of the call that holds it.
        if (g_logging && g_log.size() < kLogCapacity) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%02X, %d, %u", primitive, format, count);
            g_log.push_back(Call{"GXListPrimitive", text});
        }
        // The loop runs with logging off too, because at still has to reach the next command.
        for (std::uint32_t v = 0; v < count; ++v) {
            ListVertex out{primitive, format, -1, -1, -1, -1};
            // p walks the attributes inside one vertex, while at stays at its start and advances
            // by the full vertex size afterwards.
            std::uint32_t p = at;
            for (int attr = 0; attr < GX_VA_MAX_ATTR; ++attr) {
                const int desc = g_state.vtxDesc[attr];
                if (desc == GX_NONE) {
                    continue;
                }
                if (desc == GX_DIRECT) {
                    // Direct vertices are the pixel model's to decode: only indexed ones are recorded.
                    break;
                }
                // An 8-bit index takes one byte and a 16-bit index two, high byte first: 0x01 and
                // 0x2C give 300. The bytes are consumed even for attributes that are not recorded,
                // otherwise the next attribute would be read from the wrong place.
                int index = list[p++];
                if (desc == GX_INDEX16) {
                    index = (index << 8) | list[p++];
                }
                if (attr == GX_VA_POS) {
                    out.position = index;
                } else if (attr == GX_VA_NRM) {
                    out.normal = index;
                } else if (attr == GX_VA_CLR0) {
                    out.color = index;
                } else if (attr == GX_VA_TEX0) {
                    out.texCoord = index;
                }
            }
            if (g_logging && g_listVertices.size() < kLogCapacity) {
                g_listVertices.push_back(out);
            }
            at += static_cast<std::uint32_t>(vertexSize);
        }
    }
}

} // namespace
} // namespace platform::gx

// Counts the list as one command and one display list, whatever it contains; its primitives go to
// separate counters. The parser changes counters and logs but no registers, so the model then
// decodes the same bytes under the same state.
void GXCallDisplayList(const void* list, std::uint32_t size)
{
    Record("GXCallDisplayList", "%p, %u", list, size);
    ++g_current.displayLists;
    platform::gx::ParseDisplayList(static_cast<const std::uint8_t*>(list), size);
    model::CallDisplayList(g_state, static_cast<const std::uint8_t*>(list), size);
}
