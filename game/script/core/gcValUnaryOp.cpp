#include "game/script/core/gcValUnaryOp.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "game/script/core/gcOperatorMath.h"
#include "math/mMath.h"

#include <cmath>
#include <cstdint>

SNOW_DEFINE_TYPE(gcValUnaryOp, gcValue, 110)

using namespace gcOperatorMath;

bool gcValUnaryOp::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(m_nOp);
    // Taken out first: the read may delete the old operand, which the pointer must not touch then.
    gcValue* operand = m_pOperand;
    m_pOperand.Store(nullptr);
    // An operand whose own record was refused is kept as its read left it.
    block.ReadBase(pool, this, operand);
    m_pOperand.Store(operand);
    return true;
}

void gcValUnaryOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(static_cast<gcValue*>(m_pOperand), flags, this, visit, context, mode);
}

void gcValUnaryOp::SetOperand(gcValue* operand)
{
    gcValue* old = m_pOperand;
    m_pOperand.Store(nullptr);
    delete old;
    m_pOperand.Store(operand);
}

float gcValUnaryOp::Evaluate() const
{
    const gcValue* operand = m_pOperand;
    const float x = operand != nullptr ? operand->Evaluate() : 0.0f;
    switch (m_nOp) {
    case kNot:
        return Truth(x == 0.0f);
    case kAbs:
        return std::fabs(x);
    case kFloor:
        return Floor(x);
    case kCeil:
        return Ceil(x);
    case kRound:
        // NaN takes the first branch and converts to 0.
        if (!(x < 0.0f)) {
            return static_cast<float>(cSaturateCast<std::int32_t>(x + 0.5f));
        }
        return static_cast<float>(cSaturateCast<std::int32_t>(x - 0.5f));
    case kSqrt:
        return mSqrt(x);
    case kSin:
        return mSin(x * mDEG_TO_RAD);
    case kCos:
        return mCos(x * mDEG_TO_RAD);
    case kIncrement:
        return x + 1.0f;
    case kDecrement:
        return x - 1.0f;
    case kNegate:
        return -x;
    case kWrapAngle:
        return WrapOnce(x);
    case kHours:
        return Floor(x / 3600.0f);
    case kMinutes:
        return Floor(Fmod(x / 60.0f, 60.0f));
    case kSeconds:
        return Floor(Fmod(x, 60.0f));
    case kIsEven:
        // NaN converts to 0 (even); beyond the range the bounds decide: INT32_MAX is odd, INT32_MIN even.
        return Truth(cSaturateCast<std::int32_t>(x) % 2 == 0);
    case kAsin:
        return mAsin(x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x)) * mRAD_TO_DEG;
    case kAcos:
        return mAcos(x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x)) * mRAD_TO_DEG;
    case kSquare:
        return x * x;
    case kCube:
        return x * x * x;
    case kSign:
        return x < 0.0f ? -1.0f : 1.0f;
    default:
        return 0.0f;
    }
}
