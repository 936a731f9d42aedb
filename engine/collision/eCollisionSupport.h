#pragma once
// The support feature of one shape against a direction: the point, edge, triangle, face or circle of the
// shape that lies farthest against it, as the contact generator reads it. For now only the part that the
// shapes' supports fill: the vertices, the feature's indices into them, a disc, its kind and its edge mask.

#include "math/mBasis.h"
#include "math/mVec3.h"

class eCollisionSupport
{
public:
    // Feature kinds.
    enum eKind : int
    {
        kPoint = 0,
        kEdge = 1,
        kTri = 2,
        kFace = 3,
        kCircle = 4,
    };

    static constexpr int kMaxPoints = 64;

    // Vertex positions; a shape may store more vertices than the feature uses.
    mVec3 points[kMaxPoints];
    // The feature's vertices as indices into points, in polygon order.
    int indices[kMaxPoints];
    // Circle only: the disc's basis (its third row the cylinder's axis), centre and radius.
    mBasis circleBasis;
    mVec3 circleCentre;
    float circleRadius;
    // The shape's own number of a triangle, face or circle feature (a cylinder's cap: 1 the cap at -h).
    int featureId;
    int kind;
    // Entries of indices in use (1 point, 2 edge, 3 triangle, 3 or more face).
    int indexCount;
    // Entries of points in use.
    int pointCount;
    // Edge: nonzero when the edge may make contacts. Triangle: bit i when its edge from vertex i to
    // vertex i + 1 may. Other kinds: all ones.
    unsigned int edgeMask;
};
