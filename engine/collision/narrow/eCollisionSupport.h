#pragma once
// The records the narrow phase passes between shapes and contact routines: a shape's support feature and one
// contact point pair made from two features.

#include "math/mBasis.h"
#include "math/mVec3.h"

// The face, edge, point or disc of one shape that faces the other shape along a contact normal. A plain record
// on the caller's stack; the caller prepares it with Prepare before the shape fills it.
class eCollisionSupport
{
public:
    // Feature kinds; also the top three bits of a feature word.
    enum eKind
    {
        kPoint = 0,
        kEdge = 1,
        kTri = 2,
        kFace = 3,
        kCircle = 4,
        kNumKinds = 5,
    };
    static constexpr int kMaxPoints = 64;

    // Vertex positions; a shape may store more than the feature uses.
    mVec3 points[kMaxPoints];
    // The feature's vertices as indices into points, in polygon order.
    int indices[kMaxPoints];
    // Circle only: rows are the disc's in-plane x and y axes and its normal.
    mBasis circleBasis;
    mVec3 circleCentre;
    float circleRadius;
    // The shape's own number for a Tri, Face or Circle feature (face, triangle or disc number).
    int featureId;
    int kind;
    // Entries of indices in use: 1 point, 2 edge, 3 tri, 3 or more face.
    int indexCount;
    // Entries of points in use; the narrow phase does not read it.
    int pointCount;
    // Edge: zero when the edge may not make contacts. Tri: bit i enables the edge from vertex i to i + 1 for
    // clipping. Other kinds: all ones.
    unsigned int edgeMask;

    // The state a pair routine gives the record before asking a shape: a point with no indices, every edge
    // enabled, feature number 0. A mesh or heightmap triangle names no number of its own, and its contacts'
    // feature words must not carry whatever the stack held.
    void Prepare()
    {
        kind = kPoint;
        indexCount = 0;
        edgeMask = ~0u;
        featureId = 0;
    }

    // The feature word of a contact: kind in bits 13-15, first index in bits 7-12, second in bits 1-6; bit 0
    // stays clear. Indices keep their low six bits.
    static unsigned short MakeFeature(int kind, int first, int second = 0)
    {
        return static_cast<unsigned short>(((kind & 7) << 13) | ((first & 63) << 7) | ((second & 63) << 1));
    }
};

// One contact point pair as a feature routine makes it: pointA on or nearest the first feature, pointB on or
// nearest the second, and the feature words that name them.
class eContactResult
{
public:
    mVec3 pointA;
    mVec3 pointB;
    unsigned short featureA;
    unsigned short featureB;
    // Part numbers of compound, mesh and heightmap pairs; the feature routines write 0.
    unsigned short subShapes;
};
