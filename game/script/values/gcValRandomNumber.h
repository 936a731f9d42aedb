#pragma once
// The data value that draws a number from the game's seeded generator: between two bounds or around
// a centre, as a float or a whole number.

#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValRandomNumber : public gcValueFrame<gcValRandomNumber>
{
    SNOW_TYPE(gcValRandomNumber)
public:
    static constexpr unsigned int kVersion = 1;

    // How the bounds are taken; stored in script data. Other modes give 0.0 and draw nothing.
    enum eMode : int
    {
        kRange = 1,  // lower end, upper end
        kSpread = 2, // centre, spread
    };

    // The bit pattern of the factor that turns a draw into [0, 1): 2^-32 - 3 * 2^-56, so that even a
    // draw that rounds up to 2^32 stays below 1.
    static constexpr unsigned int kUnitBits = 0x2F7FFFFDu;

    // Mode 1, no bounds, float results.
    explicit gcValRandomNumber(cBase* owner) : gcValueFrame(owner), m_first(this), m_second(this) {}
    gcValRandomNumber(const gcValRandomNumber&) = delete;
    // The mode, the flag and deep copies of the bounds.
    gcValRandomNumber& operator=(const gcValRandomNumber&) = default;

    // The data-value frame: mode, integer flag, then each bound in a nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the first bound, then the second.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Both bounds are evaluated first (empty ones count as 0.0), then modes 1 and 2 draw exactly
    // once (cRand) and give Draw's number.
    float Compute() const;

    // The number of mode, integer flag and bounds a and b for draw r. Whole-number bounds are a and
    // b truncated toward zero (gcTruncateToInt); their sums and differences wrap at 32 bits.
    static float Draw(int mode, bool bInteger, float a, float b, unsigned int r);
    // The factor of a draw: r * 2^-32, rounded so that it is less than 1.
    static float Unit(unsigned int r);

    // Draws since start-up and the lowest and highest number they gave, for the program's report.
    static int s_nDraws;
    static float s_fLowestDrawn;
    static float s_fHighestDrawn;

    int m_nMode = kRange;
    bool m_bInteger = false;
    gcDesiredValue m_first;
    gcDesiredValue m_second;
};
