#include "math/mRandom.h"

#include "core/system/cRand.h"
#include "math/mRandomControl.h"

#include <cmath>

namespace {

mRandomControl::Source s_source = cIRand;

// The next draw as a fraction: u * 2^-32 in single precision.
float NextFraction()
{
    return static_cast<float>(s_source()) * 2.3283064e-10f;
}

} // namespace

mRandomControl::Source mRandomControl::SetSource(Source source)
{
    const Source previous = s_source;
    s_source = source != nullptr ? source : cIRand;
    return previous;
}

float mIRand()
{
    return NextFraction();
}

float mIRandTol()
{
    return 1.0f - 2.0f * NextFraction();
}

int mIRandIntRange(int lo, int hi)
{
    const float x = NextFraction();
    // The span is formed in 64 bits so that extreme bounds cannot overflow; for ordinary bounds the value, and
    // so the float product, is the same as in 32 bits.
    const long long span = 1 + (static_cast<long long>(hi) - lo);
    const long long n = static_cast<long long>(std::trunc(static_cast<float>(span) * x));
    const long long result = lo + n;
    return result > hi ? hi : static_cast<int>(result);
}
