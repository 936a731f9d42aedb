/*
 * Draws a float or whole number between two bounds or around a centre. For a known mode, Compute
 * passes the evaluated bounds and one cRand number to Draw, which works from its arguments alone,
 * so equal arguments give equal results. Compute also updates the statistics shared by all
 * instances; a direct call of Draw leaves them alone.
 */
#include "game/script/values/gcValRandomNumber.h"

#include "core/system/cRand.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"

#include <bit>
#include <cmath>
#include <cstdint>

GC_DEFINE_GAME_TYPE(gcValRandomNumber, 282)

int gcValRandomNumber::s_nDraws = 0;
float gcValRandomNumber::s_fLowestDrawn = 0.0f;
float gcValRandomNumber::s_fHighestDrawn = 0.0f;

namespace {

// 32-bit two's-complement arithmetic: bounds near the limits wrap instead of overflowing.
int Add(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

int Subtract(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

bool gcValRandomNumber::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nMode) || !block.Read(m_bInteger)) {
        return false;
    }
    m_first.Read(block);
    m_second.Read(block);
    return true;
}

void gcValRandomNumber::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_first.VisitReferences(flags, this, visit, context, mode);
    m_second.VisitReferences(flags, this, visit, context, mode);
}

float gcValRandomNumber::Compute() const
{
    // Both bounds come before cRand, so if a bound draws too, its draw takes the earlier place in
    // the seeded sequence.
    const float a = gcExpressionFrame::Evaluate(m_first.Get());
    const float b = gcExpressionFrame::Evaluate(m_second.Get());
    if (m_nMode != kRange && m_nMode != kSpread) {
        return 0.0f;
    }
    const float number = Draw(m_nMode, m_bInteger, a, b, cRand());
    // The first draw sets both extremes, so their initial 0.0 never counts as a drawn number; the
    // counter must therefore rise only after both tests.
    if (s_nDraws == 0 || number < s_fLowestDrawn) {
        s_fLowestDrawn = number;
    }
    if (s_nDraws == 0 || number > s_fHighestDrawn) {
        s_fHighestDrawn = number;
    }
    ++s_nDraws;
    return number;
}

float gcValRandomNumber::Unit(unsigned int r)
{
    return static_cast<float>(r) * std::bit_cast<float>(kUnitBits);
}

float gcValRandomNumber::Draw(int mode, bool bInteger, float a, float b, unsigned int r)
{
    const float u = Unit(r);
    if (!bInteger) {
        if (mode == kRange) {
            // One fused multiply-add, rounded once.
            return std::fmaf(b - a, u, a);
        }
        if (mode == kSpread) {
            // A higher draw gives a lower number: a = 10 and b = 4 give 14 for u = 0, and 12 for u
            // = 0.25.
            return a + b * (1.0f - 2.0f * u);
        }
        return 0.0f;
    }
    const int ia = gcTruncateToInt(a);
    const int ib = gcTruncateToInt(b);
    if (mode == kRange) {
        // The added 1 makes both ends possible: 1 to 6 gives count 6, and u = 0.5 gives n = 3 and
        // result 4.
        const float count = static_cast<float>(Subtract(ib, ia)) + 1.0f;
        const int n = gcTruncateToInt(count * u);
        const int result = Add(ia, n);
        // The cap is needed because a wide range can round up as a float; it also makes reversed
        // bounds such as 5 and 1 give 1.
        return static_cast<float>(result > ib ? ib : result);
    }
    if (mode == kSpread) {
        // Counts the whole numbers from ia - ib to ia + ib: centre 10 and spread 3 give 7 values,
        // and u = 0.5 gives 7 + 3 = 10.
        const float count = std::fmaf(static_cast<float>(ib), 2.0f, 1.0f);
        const int n = gcTruncateToInt(count * u);
        const int result = Add(Subtract(ia, ib), n);
        const int top = Add(ia, ib);
        return static_cast<float>(result > top ? top : result);
    }
    return 0.0f;
}
