#pragma once
// What relaxing a row shares between the controllers' path and the gathered copies, and the four-lane arithmetic
// both the rows' setup and the copies use. Four lanes for x, y, z and the spare word: each lane takes the same
// single operations the scalar forms take, in the same order, so the bits agree.

#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "math/mVec3.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace eSolverLanes {

inline bool IsSimulated(const eRigidBodyState* body)
{
    return body != nullptr && body->HasFlags(eRigidBodyState::kFlagSimulated);
}

// The accumulated impulse a relaxation makes of old, given the relative velocity vn along the row: clamped at 0
// without a link, within the friction limit of the linked rows' impulse sum (linkedSum()) with one.
template <class tLinkedSum>
inline float NextImpulse(float effectiveMass, float target, float vn, float old, bool linked, float friction,
                         tLinkedSum&& linkedSum)
{
    const float delta = effectiveMass * (target - vn);
    float impulse = old + delta;
    if (!linked) {
        if (impulse <= 0.0f) {
            impulse = 0.0f;
        }
    } else {
        const float limit = friction * linkedSum();
        if (impulse <= -limit) {
            impulse = -limit;
        }
        if (impulse >= limit) {
            impulse = limit;
        }
    }
    return impulse;
}

// A change too small to apply is not stored either: the accumulator must hold what the bodies received, or the
// warm start and the clamps work on impulses that never happened and a tall stack drifts until it topples.
inline bool Applies(float change)
{
    return std::fabs(change) > eConstraintSolver::kChangeThreshold;
}

#if defined(__SSE2__)
using tLanes = __m128;

inline tLanes Load(const mVec3& v)
{
    return _mm_loadu_ps(&v.x);
}

inline void Store(tLanes v, mVec3* out)
{
    _mm_storeu_ps(&out->x, v);
}

inline tLanes Splat(float f)
{
    return _mm_set1_ps(f);
}

inline tLanes Add(tLanes a, tLanes b)
{
    return _mm_add_ps(a, b);
}

inline tLanes Sub(tLanes a, tLanes b)
{
    return _mm_sub_ps(a, b);
}

inline tLanes Mul(tLanes a, tLanes b)
{
    return _mm_mul_ps(a, b);
}

inline tLanes Cross(tLanes a, tLanes b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

// v in the axes brought to world: x times right plus y times forward, then plus z times up.
inline tLanes ToWorld(tLanes v, tLanes right, tLanes forward, tLanes up)
{
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, right), _mm_mul_ps(y, forward)), _mm_mul_ps(z, up));
}

// v.Dot(d): the products summed x, y, then z.
inline float Dot(tLanes v, tLanes d)
{
    const __m128 p = _mm_mul_ps(v, d);
    const __m128 y = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_movehl_ps(p, p);
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, y), z));
}

// Whether the squares of x, y and z are all 0, as a squared length is exactly when each square is.
inline bool ZeroSquares(tLanes v)
{
    return (_mm_movemask_ps(_mm_cmpeq_ps(_mm_mul_ps(v, v), _mm_setzero_ps())) & 7) == 7;
}

// Every lane set where the change applies (Applies), none where it does not.
using tMask = __m128;

inline tMask AppliesMask(float change)
{
    const __m128 size = _mm_andnot_ps(_mm_set_ss(-0.0f), _mm_set_ss(change));
    const __m128 applies = _mm_cmpgt_ss(size, _mm_set_ss(eConstraintSolver::kChangeThreshold));
    return _mm_shuffle_ps(applies, applies, _MM_SHUFFLE(0, 0, 0, 0));
}

// Where the mask is set, a; elsewhere b.
inline tLanes Select(tMask mask, tLanes a, tLanes b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline float Select(tMask mask, float a, float b)
{
    return _mm_cvtss_f32(Select(mask, _mm_set_ss(a), _mm_set_ss(b)));
}

inline tMask Either(tMask a, tMask b)
{
    return _mm_or_ps(a, b);
}

inline tMask NoLanes()
{
    return _mm_setzero_ps();
}

inline bool Any(tMask mask)
{
    return (_mm_movemask_ps(mask) & 1) != 0;
}

// NextImpulse in every lane, without branches: for an unlinked row, raised to 0 when it is 0 or less; for a linked
// one, set to -limit when it is -limit or less, then to limit when it is limit or more.
template <bool tLinked>
inline tLanes NextImpulseLanes(float effectiveMass, float target, float vn, tLanes old, float friction, float sum)
{
    const tLanes impulse = _mm_add_ps(old, _mm_set1_ps(effectiveMass * (target - vn)));
    if constexpr (!tLinked) {
        return _mm_andnot_ps(_mm_cmple_ps(impulse, _mm_setzero_ps()), impulse);
    } else {
        const tLanes limit = _mm_set1_ps(friction * sum);
        const tLanes low = _mm_xor_ps(limit, _mm_set1_ps(-0.0f));
        const tLanes raised = Select(_mm_cmple_ps(impulse, low), low, impulse);
        return Select(_mm_cmpge_ps(raised, limit), limit, raised);
    }
}

// Every lane set where the change in it applies.
inline tMask AppliesLanes(tLanes change)
{
    return _mm_cmpgt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), change), _mm_set1_ps(eConstraintSolver::kChangeThreshold));
}

inline float First(tLanes v)
{
    return _mm_cvtss_f32(v);
}

// -v in every lane.
inline tLanes Negate(tLanes v)
{
    return _mm_xor_ps(v, _mm_set1_ps(-0.0f));
}
// A world vector in the axes whose columns these are (column k: the k-th component of right, forward and up):
// right.Dot(v), forward.Dot(v), up.Dot(v), each summed x, y, then z.
inline tLanes ToBody(tLanes v, tLanes column0, tLanes column1, tLanes column2)
{
    return ToWorld(v, column0, column1, column2);
}

// The columns of the axes right, forward and up (spare words 0).
inline void Columns(tLanes right, tLanes forward, tLanes up, tLanes* column0, tLanes* column1, tLanes* column2)
{
    __m128 r = right;
    __m128 f = forward;
    __m128 u = up;
    __m128 zero = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r, f, u, zero);
    *column0 = r;
    *column1 = f;
    *column2 = u;
}

// Stores x, y and z with a spare word of 0.
inline void StoreVector(tLanes v, mVec3* out)
{
    _mm_storeu_ps(&out->x, _mm_and_ps(v, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))));
}

inline tLanes Zeros()
{
    return _mm_setzero_ps();
}
#else
struct tLanes
{
    float x;
    float y;
    float z;
    float w;
};

inline tLanes Load(const mVec3& v)
{
    return {v.x, v.y, v.z, v.w};
}

inline void Store(tLanes v, mVec3* out)
{
    out->Set(v.x, v.y, v.z);
    out->w = v.w;
}

inline tLanes Splat(float f)
{
    return {f, f, f, f};
}

inline tLanes Add(tLanes a, tLanes b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

inline tLanes Sub(tLanes a, tLanes b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

inline tLanes Mul(tLanes a, tLanes b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

inline tLanes Cross(tLanes a, tLanes b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, a.w * b.w - a.w * b.w};
}

inline tLanes ToWorld(tLanes v, tLanes right, tLanes forward, tLanes up)
{
    return Add(Add(Mul(Splat(v.x), right), Mul(Splat(v.y), forward)), Mul(Splat(v.z), up));
}

inline float Dot(tLanes v, tLanes d)
{
    return v.x * d.x + v.y * d.y + v.z * d.z;
}

inline bool ZeroSquares(tLanes v)
{
    return v.x * v.x == 0.0f && v.y * v.y == 0.0f && v.z * v.z == 0.0f;
}

using tMask = bool;

inline tMask AppliesMask(float change)
{
    return Applies(change);
}

inline tLanes Select(tMask mask, tLanes a, tLanes b)
{
    return mask ? a : b;
}

inline float Select(tMask mask, float a, float b)
{
    return mask ? a : b;
}

inline tMask Either(tMask a, tMask b)
{
    return a || b;
}

inline tMask NoLanes()
{
    return false;
}

inline bool Any(tMask mask)
{
    return mask;
}

template <bool tLinked>
inline tLanes NextImpulseLanes(float effectiveMass, float target, float vn, tLanes old, float friction, float sum)
{
    return Splat(NextImpulse(effectiveMass, target, vn, old.x, tLinked, friction, [sum] { return sum; }));
}

inline tMask AppliesLanes(tLanes change)
{
    return Applies(change.x);
}

inline float First(tLanes v)
{
    return v.x;
}

inline tLanes Negate(tLanes v)
{
    return {-v.x, -v.y, -v.z, -v.w};
}
inline tLanes ToBody(tLanes v, tLanes column0, tLanes column1, tLanes column2)
{
    return ToWorld(v, column0, column1, column2);
}

inline void Columns(tLanes right, tLanes forward, tLanes up, tLanes* column0, tLanes* column1, tLanes* column2)
{
    *column0 = {right.x, forward.x, up.x, 0.0f};
    *column1 = {right.y, forward.y, up.y, 0.0f};
    *column2 = {right.z, forward.z, up.z, 0.0f};
}

inline void StoreVector(tLanes v, mVec3* out)
{
    out->Set(v.x, v.y, v.z);
    out->w = 0.0f;
}

inline tLanes Zeros()
{
    return {0.0f, 0.0f, 0.0f, 0.0f};
}
#endif

// A vector with its spare word 0: the four-lane forms carry it along.
inline void CopyVector(const mVec3& v, mVec3* out)
{
#if defined(__SSE2__)
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    _mm_storeu_ps(&out->x, _mm_and_ps(_mm_loadu_ps(&v.x), xyz));
#else
    out->Set(v.x, v.y, v.z);
    out->w = 0.0f;
#endif
}

// x, y and z of a vector with a spare word of 0, in lanes.
inline tLanes LoadVector(const mVec3& v)
{
#if defined(__SSE2__)
    return _mm_and_ps(_mm_loadu_ps(&v.x), _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
#else
    return {v.x, v.y, v.z, 0.0f};
#endif
}

} // namespace eSolverLanes
