/*
 * Loads polyline paths and answers lookups on them by parameter, by distance and by nearest
 * position, then uses those lookups to lead a follower along one. Lookups at a parameter clamp it
 * first and then split it into a point index and a fraction, so an index stays inside the point
 * array. The 3D search relies on the stored distances as segment lengths, while the plan search
 * measures its own. The controller projects the follower onto the path, converts that parameter to
 * units, shifts it by the look-ahead and converts back, so it needs a path and an end from Reset
 * or Read before Update.
 */
#include "engine/world/navigation/ePath.h"
#include "math/mMath.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "math/mBasis.h"

#include <cfloat>
#include <cmath>

SNOW_DEFINE_TYPE(ePath, cObject, 24, "Paths", "pth", 0)

namespace {

// Truncation toward zero of a parameter already limited to the path.
int Trunc(float t)
{
    return static_cast<int>(t);
}

// a / b, with a segment of no length giving the fraction 0.
float Fraction(float a, float b)
{
    return b > 0.0f ? a / b : 0.0f;
}

// One turn of correction is enough: both rolls lie within [-180, 180] and the step between them is
// shortened first. From 170 to -170 the step is 20, so three quarters of the way gives 185, which
// becomes -175.
float WrapRoll(float r)
{
    if (r > 180.0f) {
        return r - 360.0f;
    }
    if (r < -180.0f) {
        return r + 360.0f;
    }
    return r;
}

} // namespace

bool ePathPoint::Read(cReadBlock& block)
{
    cFile& file = block.GetFile();
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // The first failed read ends the chain, so the order here is the order in the file. The
    // position goes through locals and is set only once all five values have arrived.
    if (!file.Read(x) || !file.Read(y) || !file.Read(z) || !file.Read(m_fRoll) || !file.Read(m_fDistance)) {
        return false;
    }
    m_pos.Set(x, y, z);
    // Written as a negated range test so that NaN, which fails both comparisons, also becomes 0.
    if (!(m_fRoll >= -180.0f && m_fRoll <= 180.0f)) {
        m_fRoll = 0.0f;
    }
    return true;
}

ePath::ePath(cBase* owner) : cObject(owner), m_points(), m_fLength(0.0f) {}

ePath::~ePath() = default;

bool ePath::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    float length = 0.0f;
    if (!m_points.Read(block) || !file.Read(length)) {
        // Half-read points are dropped, so later lookups take their exits for a path without
        // points.
        m_points.RemoveAll();
        block.Skip();
        return false;
    }
    m_fLength = length;
    return block.Finish();
}

void ePath::AssignCopy(const cBase* source)
{
    const ePath* other = dcast<const ePath*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_points = other->m_points;
    m_fLength = other->m_fLength;
}

float ePath::Clamp(float t) const
{
    // Without points this would be -1 and a valid-looking t would clamp to it, so callers test for
    // an empty path first.
    const float last = static_cast<float>(m_points.GetSize() - 1);
    // NaN lands on the first point too.
    if (!(t >= 0.0f)) {
        return 0.0f;
    }
    return t > last ? last : t;
}

// Expects a t that Clamp has limited. With four points, 1.25 gives i = 1, j = 2 and f = 0.25,
// while 3 gives i = j = 3 and f = 0, because the next index is capped at the last point.
void ePath::Segment(float t, int* i, int* j, float* f) const
{
    const int n = m_points.GetSize();
    *i = Trunc(t);
    const float next = t + 1.0f;
    if (next <= 0.0f) {
        *j = 0;
    } else if (next >= static_cast<float>(n - 1)) {
        *j = n - 1;
    } else {
        *j = Trunc(next);
    }
    *f = t - static_cast<float>(*i);
}

bool ePath::GetPosAt(float t, mVec3* out) const
{
    if (m_points.GetSize() == 0) {
        return false;
    }
    int i = 0;
    int j = 0;
    float f = 0.0f;
    Segment(Clamp(t), &i, &j, &f);
    const mVec3& a = m_points[i].m_pos;
    if (i == j) {
        *out = a;
        return true;
    }
    const mVec3& b = m_points[j].m_pos;
    out->Set(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z));
    return true;
}

float ePath::PathT2Units(float t) const
{
    if (m_points.GetSize() == 0) {
        return 0.0f;
    }
    int i = 0;
    int j = 0;
    float f = 0.0f;
    Segment(Clamp(t), &i, &j, &f);
    // With distances 0, 10 and 30, t = 1.25 gives 10 + 0.25 * 20 = 15. At the last point both
    // indices are equal and the difference drops out.
    return m_points[i].m_fDistance + f * (m_points[j].m_fDistance - m_points[i].m_fDistance);
}

float ePath::Units2PathT(float units, float hint, bool forward) const
{
    const int n = m_points.GetSize();
    if (n == 0) {
        return 0.0f;
    }
    float u = units < m_fLength ? units : m_fLength;
    u = u > 0.0f ? u : 0.0f;
    hint = Clamp(hint);
    // Walks up from the segment that holds the hint to the first one ending beyond u. With
    // distances 0, 10 and 30, u = 15 passes segment 0 and gives 1 + 5 / 20 = 1.25. The strict
    // comparison steps over segments of no length. A hint past the answer would make u - d0
    // negative, hence the rule on hints.
    if (forward) {
        for (int k = Trunc(hint); k < n - 1; ++k) {
            const float d0 = m_points[k].m_fDistance;
            const float d1 = m_points[k + 1].m_fDistance;
            if (u < d1) {
                return static_cast<float>(k) + Fraction(u - d0, d1 - d0);
            }
        }
        // Reached when u is not below the distance of a later point, as at the very end, and for a
        // path of one point.
        return static_cast<float>(n - 1);
    }
    // Starts one point above the hint because k names the end of a segment here, so the segment
    // holding the hint is tested first. With distances 0, 10 and 30, hint 1.25 and u = 5, k starts
    // at 2, moves to 1 and gives 0.5.
    const float start = hint + 1.0f < static_cast<float>(n - 1) ? hint + 1.0f : static_cast<float>(n - 1);
    for (int k = Trunc(start); k > 0; --k) {
        const float d0 = m_points[k - 1].m_fDistance;
        const float d1 = m_points[k].m_fDistance;
        if (u >= d0) {
            return static_cast<float>(k - 1) + Fraction(u - d0, d1 - d0);
        }
    }
    return 0.0f;
}

// Projects p onto each segment and keeps the smallest squared distance, which orders the same as
// the distance without a square root. On a tie the earlier segment stays. Fewer than two points
// give 0.
float ePath::FindClosestPoint(const mVec3& p) const
{
    const int n = m_points.GetSize();
    float best = FLT_MAX;
    float result = 0.0f;
    for (int k = 0; k + 1 < n; ++k) {
        const mVec3& a = m_points[k].m_pos;
        const mVec3& b = m_points[k + 1].m_pos;
        const float length = m_points[k + 1].m_fDistance - m_points[k].m_fDistance;
        mVec3 d(0.0f, 0.0f, 0.0f);
        // A segment of no length keeps a zero direction, so e becomes 0 and the segment is tested
        // as its start point.
        if (length > 0.0f) {
            d.Set((b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length);
        }
        mVec3 ap;
        ap.Sub(p, a);
        float e = d.Dot(ap);
        // Limits the projection to the segment, so a p beyond either end is measured to that end
        // point.
        e = e < 0.0f ? 0.0f : (e > length ? length : e);
        mVec3 q(a.x + e * d.x - p.x, a.y + e * d.y - p.y, a.z + e * d.z - p.z);
        const float distance = q.Dot(q);
        if (distance < best) {
            best = distance;
            result = static_cast<float>(k) + Fraction(e, length);
        }
    }
    return result;
}

float ePath::FindClosestPoint2DXY(const mVec3& p) const
{
    const int n = m_points.GetSize();
    float best = FLT_MAX;
    float result = 0.0f;
    for (int k = 0; k + 1 < n; ++k) {
        const mVec3& a = m_points[k].m_pos;
        const mVec3& b = m_points[k + 1].m_pos;
        float dx = b.x - a.x;
        float dy = b.y - a.y;
        // The stored distances include height, so the length is taken anew in plan. A segment from
        // (0, 0, 0) to (3, 0, 4) is 5 long but 3 in plan; a p at x = 1.5 gives 1.5 / 3 = 0.5,
        // which is also the halfway point in space. A vertical segment has length 0 and counts as
        // its start point.
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
        }
        float e = dx * (p.x - a.x) + dy * (p.y - a.y);
        e = e < 0.0f ? 0.0f : (e > length ? length : e);
        const float qx = a.x + e * dx - p.x;
        const float qy = a.y + e * dy - p.y;
        const float distance = qx * qx + qy * qy;
        if (distance < best) {
            best = distance;
            result = static_cast<float>(k) + Fraction(e, length);
        }
    }
    return result;
}

bool ePath::GetBasisAt(float t, mBasis* out, bool backward) const
{
    const int n = m_points.GetSize();
    if (n == 0) {
        return false;
    }
    t = Clamp(t);
    const int i = Trunc(t);
    const float f = t - static_cast<float>(i);
    const float last = static_cast<float>(n - 1);
    int a = i;
    int b = Trunc(t + 1.0f < last ? t + 1.0f : last);
    // At the special point the segment that ends there gives the direction.
    const bool special = backward ? (t > 0.0f && f == 0.0f) : t == last;
    // Going forward, the last point has no segment after it. Going backward, a t exactly on a
    // point must look at the segment before it, not the one after.
    if (special) {
        a = Trunc(t - 1.0f > 0.0f ? t - 1.0f : 0.0f);
        b = i;
    }
    if (backward) {
        const int swap = a;
        a = b;
        b = swap;
    }
    const ePathPoint& pa = m_points[a];
    const ePathPoint& pb = m_points[b];
    // Negative when the points are swapped for backward travel, so its absolute value is used as
    // the scale and the direction keeps its sign.
    const float along = pb.m_fDistance - pa.m_fDistance;
    float heading = 0.0f;
    float pitch = 0.0f;
    if (std::fabs(along) > 0.0f) {
        const float scale = std::fabs(along);
        const float vx = (pb.m_pos.x - pa.m_pos.x) / scale;
        const float vy = (pb.m_pos.y - pa.m_pos.y) / scale;
        float vz = (pb.m_pos.z - pa.m_pos.z) / scale;
        // Heading 0 points along +y and 90 along -x. atan2 can return -180 for a negative zero,
        // which the next test turns into 180 so that one direction has one heading.
        heading = std::atan2(-vx, vy) * mRAD_TO_DEG;
        if (heading <= -180.0f) {
            heading += 360.0f;
        }
        // Rounding or a stored distance shorter than the real one can push this past 1, where asin
        // would return NaN.
        vz = vz < -1.0f ? -1.0f : (vz > 1.0f ? 1.0f : vz);
        pitch = std::asin(vz) * mRAD_TO_DEG;
    }
    // The bank turns the short way round between the two points.
    float r = pb.m_fRoll - pa.m_fRoll;
    if (r >= 180.0f) {
        r -= 360.0f;
    } else if (r <= -180.0f) {
        r += 360.0f;
    }
    // The fraction runs from the earlier point to the later one. Between two points going
    // backward, pa is the later one, so its step is weighted by 1 - f, and the sign flips because
    // the frame faces the other way.
    const float roll = backward ? -WrapRoll(pa.m_fRoll + (1.0f - f) * r) : WrapRoll(pa.m_fRoll + f * r);
    out->SetHPR(heading, pitch, roll);
    return true;
}

// ---- Controller ----

void ePathController::Reset(cHandleT<ePath> path, const mVec3& position, float start, float end, bool keep, bool use3D)
{
    // Compared before the handle is overwritten, since keep depends on whether the path changed.
    const bool same = path == m_path;
    m_path = path;
    const ePath* p = path.Get();
    if (p == nullptr || p->GetPointCount() == 0) {
        return;
    }
    // Searching forward from 0 keeps the hint at or before the answer. An end of 0.5 on a path 30
    // long looks up 15 units.
    m_fEnd = p->Units2PathT(end * p->GetLength(), 0.0f, true);
    m_fCurrent = use3D ? p->FindClosestPoint(position) : p->FindClosestPoint2DXY(position);
    if (keep) {
        if (!same) {
            m_fTarget = m_fCurrent;
        }
    } else {
        m_fTarget = p->Units2PathT(start * p->GetLength(), 0.0f, true);
    }
}

bool ePathController::Update(cTimeValue dt, float lookAhead, const mVec3& position, bool use3D, float tolerance)
{
    if (std::fabs(lookAhead) <= 0.00001f) {
        return false;
    }
    const ePath* p = m_path.Get();
    if (p == nullptr || p->GetPointCount() == 0) {
        return true;
    }
    m_fCurrent = use3D ? p->FindClosestPoint(position) : p->FindClosestPoint2DXY(position);
    // With no time passed the place is still refreshed, but the target stays.
    if (static_cast<int>(dt) != 0) {
        // The target is moved by at least 0.01 units, also for a negative look-ahead; direction
        // comes from where the end lies.
        const float ahead = lookAhead > 0.01f ? lookAhead : 0.01f;
        const float here = p->PathT2Units(m_fCurrent);
        // The end may lie before the follower: then the path is followed backward.
        if (m_fEnd < m_fCurrent) {
            m_fTarget = p->Units2PathT(here - ahead, m_fCurrent, false);
        } else {
            m_fTarget = p->Units2PathT(here + ahead, m_fCurrent, true);
        }
    }
    // Compared in path units, because one step of the parameter covers a different distance on
    // each segment.
    const float end = p->PathT2Units(m_fEnd);
    return std::fabs(p->PathT2Units(m_fCurrent) - end) <= tolerance &&
           std::fabs(p->PathT2Units(m_fTarget) - end) <= tolerance;
}

void ePathController::Write(cOutStream& stream) const
{
    m_path.Write(stream);
    stream.Write(m_fTarget, 10, 10, true);
    stream.Write(m_fEnd, 10, 10, true);
    stream.Write(m_fCurrent, 10, 10, true);
}

// Must take the fields in the order and with the widths that Write uses.
void ePathController::Read(cInStream& stream)
{
    m_path.Read(stream);
    stream.Read(m_fTarget, 10, 10, true);
    stream.Read(m_fEnd, 10, 10, true);
    stream.Read(m_fCurrent, 10, 10, true);
}
