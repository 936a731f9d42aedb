#pragma once
// The pixel model's texture environment (internal to platform/gx): the value table a pixel's stages work on, the
// lanes of a stage's colour and alpha combiners resolved at set-up, a pixel's stage worked one lane at a time, and
// the stages worked over a whole run of pixels in 16-bit vector lanes.

#include <cstdint>

namespace platform::gx::pixel {

// A pixel's TEV works on a table of values: the four registers (the previous-result register, then colour
// registers 0 to 2), the stage's texture and rasterised colours, and the constants one, a half and zero.
enum ValueRow : std::uint8_t
{
    kPrev,
    kReg0,
    kReg1,
    kReg2,
    kTex,
    kRas,
    kOne,
    kHalf,
    kZero,
    kValueRows,
};

// What one TEV input reads: a row of the value table, and whether its alpha stands for every component.
struct Input
{
    std::uint8_t row;
    bool alpha;
};

// The inputs of the colour and alpha combiners' arguments.
Input ColorInput(int arg);
Input AlphaInput(int arg);

// One lane of a TEV stage: lanes 0 to 2 are the colour combiner's red, green and blue, lane 3 the alpha
// combiner. Inputs are offsets into the pixel's value table.
// How a lane works its inputs out: d alone (d an 8-bit input, nothing mixed, biased or scaled), the product of
// b and c alone (a and d zero, added, unbiased, unscaled, both 8-bit), the formula with a mix that is one input
// whole (c the constant one takes b, c zero takes a), the same added to d unbiased and unscaled, or the whole
// formula.
enum LaneKind : std::uint8_t
{
    kPassD,
    kProduct,
    kTakeOne,
    kAddOne,
    kFormula,
};

struct Lane
{
    LaneKind kind;
    int in[4];
    bool mixes;     // a, b or c can be other than zero, so that the mix has to be worked out
    int taken;      // for kTakeOne and kAddOne, the input the mix is
    bool registers; // a, b or c reads a register, which may hold values outside 0 to 255
    int sign;       // +1 adds the mix to d, -1 subtracts it
    int bias;       // 0, +128 or -128
    int scale;      // 1, 2 or 4; 0 halves
    int lo, hi;     // the clamp: 0 to 255, or the signed range
};

// A lane of the stage's combiner from its four inputs, operation, bias, scale and clamp.
Lane LaneOf(const Input in[4], int lane, int op, int bias, int scale, bool clamp);

struct StageSetup;
// One pixel's stage over its value table v, specialised on the kinds of the colour lanes and the alpha lane.
using CombineFn = void (*)(const StageSetup& st, int* v);
CombineFn CombineFunction(LaneKind colour, LaneKind alpha);

#if defined(__SSE2__)
// A stage's lanes for two pixels side by side, as 16-bit vector lanes: where each input's colour lanes and alpha
// lane sit in the value table, and the lanes' sign, bias, scale and clamp.
struct StageVector
{
    alignas(16) std::int16_t sign[8]; // -1 subtracts the mix
    alignas(16) std::int16_t bias[8];
    alignas(16) std::int16_t scale[8]; // 0 where the lane halves
    alignas(16) std::int16_t half[8];  // -1 where the lane halves
    alignas(16) std::int16_t lo[8];
    alignas(16) std::int16_t hi[8];
    int row[4];        // the first of the colour lanes' row
    bool broadcast[4]; // the colour lanes read the row's alpha
    int alpha[4];      // the alpha lane's value
    bool oneRow;       // colour and alpha go to one register
    bool clampInputs;  // a, b or c reads a register, which may hold values outside 0 to 255
    bool scaled;       // a lane scales or halves
    bool product;      // every lane is the product of b and c alone, written to one register
};

// The vector form of a stage's lanes, which write colour to the register row colorOut and alpha to alphaOut.
StageVector VectorOf(const Lane lane[4], int colorOut, int alphaOut);

struct DrawSetup;
struct Fragment;
struct RunScratch;
// The stages over the run's n pixels, from the registers as set: the result is in the previous-result row.
void CombineRun(const DrawSetup& d, RunScratch& r, int n, const Fragment& span);
#endif

} // namespace platform::gx::pixel
