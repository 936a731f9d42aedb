#pragma once
// Paths placed in the data: polylines whose points carry a bank angle and their distance along the path,
// with lookups by path parameter (point index plus fraction) and by distance, and the controller that keeps
// a follower's place on one.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "math/mVec3.h"

class mBasis;
class cInStream;
class cOutStream;

// One point of a path.
struct ePathPoint
{
    mVec3 m_pos;
    // Bank in degrees, within [-180, 180].
    float m_fRoll = 0.0f;
    // Path units from the first point; never decreasing along the path.
    float m_fDistance = 0.0f;

    ePathPoint() : m_pos(0.0f, 0.0f, 0.0f) { m_pos.w = 0.0f; }
    // cArray: position, roll and distance as big-endian floats; a roll outside [-180, 180] reads as 0.
    bool Read(cReadBlock& block);
};

class ePath : public cObject
{
    SNOW_TYPE(ePath)
public:
    explicit ePath(cBase* owner);
    ~ePath() override;

    // cBase: block version 1: the object part, the points and the length. Another version is skipped and
    // changes nothing; damaged points leave the path without points.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, the points and the length.
    void AssignCopy(const cBase* source) override;

    // Parameters t are a point index plus the fraction toward the next point; every lookup clamps them to
    // [0, N - 1]. A path without points answers as no path: false, or 0.

    // The position at t; false for a path without points.
    bool GetPosAt(float t, mVec3* out) const;
    // The distance along the path at t.
    float PathT2Units(float t) const;
    // The parameter at a distance (clamped to the length), searching forward or backward from hint, which
    // must not lie past the answer.
    float Units2PathT(float units, float hint, bool forward) const;
    // The parameter of the path's point nearest to p.
    float FindClosestPoint(const mVec3& p) const;
    // The same, measured in plan.
    float FindClosestPoint2DXY(const mVec3& p) const;
    // The frame's rotation at t: heading and pitch along the segment (toward the earlier point when
    // backward), bank interpolated the short way round; false for a path without points.
    bool GetBasisAt(float t, mBasis* out, bool backward) const;

    int GetPointCount() const { return m_points.GetSize(); }
    float GetLength() const { return m_fLength; }

    cArray<ePathPoint> m_points;
    // Total length in path units; distances are clamped to it.
    float m_fLength;

private:
    // t limited to [0, N - 1]; N > 0.
    float Clamp(float t) const;
    // The two points around t and the fraction between them.
    void Segment(float t, int* i, int* j, float* f) const;
};

// A follower's place on a path: the path, where it aims, where it stops and where it is.
class ePathController
{
public:
    ePathController() = default;

    // Starts following: end and start are fractions of the path's length; the follower's place is the
    // path point nearest to position. With keep, the target stays when the path is the one followed
    // already and starts at the follower's place otherwise.
    void Reset(cHandleT<ePath> path, const mVec3& position, float start, float end, bool keep, bool use3D);
    // Refreshes the follower's place and, when time passed, moves the target lookAhead units ahead of it
    // toward the end; true when both lie within tolerance of the end or the path is gone. A look-ahead of
    // 0 changes nothing and answers false.
    bool Update(cTimeValue dt, float lookAhead, const mVec3& position, bool use3D, float tolerance);
    // The path's key and the three parameters in 10.10 fixed point.
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

    cHandleT<ePath> m_path;
    float m_fTarget = 0.0f;
    float m_fEnd = 0.0f;
    float m_fCurrent = 0.0f;
};
