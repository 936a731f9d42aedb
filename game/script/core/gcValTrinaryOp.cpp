/*
 * Computes one float from up to three operand expressions, with the operation picked by a code
 * that is loaded along with them. Evaluate turns unknown codes away first, then handles the two
 * operations that may leave an operand unevaluated, and only after that evaluates all three in
 * order for the switch.
 */
#include "game/script/core/gcValTrinaryOp.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcOperands.h"
#include "game/script/core/gcOperatorMath.h"

#include <cmath>

SNOW_DEFINE_TYPE(gcValTrinaryOp, gcValue, 112)

using namespace gcOperatorMath;

gcValTrinaryOp::gcValTrinaryOp(cBase* owner) : gcValOperatorFrame(owner, kClamp) {}

bool gcValTrinaryOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(m_nFlags);
    ReadCodeAndOperands(block, pool);
    return true;
}

float gcValTrinaryOp::Evaluate() const
{
    if (m_nOp < kClamp || m_nOp > kSmoothLerp) {
        return 0.0f;
    }
    if (m_nOp == kInRange) {
        const float x = Operand(0);
        const float y = Operand(1);
        // A NaN on either side fails the comparison, so the test answers 0.0 and z is not
        // evaluated.
        const bool lower = (m_nFlags & kLowerExclusive) != 0 ? x > y : x >= y;
        if (!lower) {
            return 0.0f;
        }
        const float z = Operand(2);
        return Truth((m_nFlags & kUpperExclusive) != 0 ? x < z : x <= z);
    }
    if (m_nOp == kChoose) {
        // Only the chosen operand is evaluated; a NaN condition compares unequal to 0.0 and so
        // picks operand 1.
        return Operand(0) != 0.0f ? Operand(1) : Operand(2);
    }

    const float x = Operand(0);
    const float y = Operand(1);
    const float z = Operand(2);
    switch (m_nOp) {
    case kClamp:
        // The lower bound is tested first, so y wins when it exceeds z.
        if (x <= y) {
            return y;
        }
        return x >= z ? z : x;
    case kLerp:
        // The weight x is not clamped: x 1.5 between 10 and 20 gives 25.
        return y + x * (z - y);
    case kAngleWithin:
        return Truth(std::fabs(AngleFromTo(x, y)) <= z);
    case kWrap:
        if (x < y) {
            return z;
        }
        // The excess is not carried over: with bounds 0 and 360, 370 gives 0, not 10.
        return x > z ? y : x;
    case kBlend: {
        const float t = Unit(x);
        // The weight belongs to y, the reverse of kLerp: x 0.25 with 10 and 20 gives 17.5.
        return t * y + (1.0f - t) * z;
    }
    case kInverseLerp:
        // With y equal to z the quotient is an infinity (clamped) or NaN (let through).
        return Unit((x - y) / (z - y));
    case kAngleBlend: {
        const float t = Unit(x);
        const float d = AngleFromTo(y, z);
        return WrapOnce(y + (1.0f - t) * d);
    }
    case kSmoothStep: {
        if (x < y) {
            return 0.0f;
        }
        if (x >= z) {
            return 1.0f;
        }
        const float u = (x - y) / (z - y);
        return u * u * (3.0f - 2.0f * u);
    }
    case kSmoothLerp:
        return y + (z - y) * (x * x) * (3.0f - 2.0f * x);
    default:
        return 0.0f;
    }
}
