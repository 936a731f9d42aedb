#pragma once
// Base of the shapes that stand still in the world and answer queries one piece at a time: the triangle mesh
// (a triangle list) and the heightmap (a tile). The world's collision walks name the piece in the collision
// info. Such a shape has no mass, its bounds are a box in its own space turned by the frame, and its sphere
// casts and mover contacts run over the piece's triangles. Not a type of its own: the mesh and the heightmap
// stay children of eShape in the type tree.

#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mTriangle.h"

class eSurface;

class eStaticShape : public eShape
{
public:
    // The largest piece: a mesh's triangle list holds at most 127 triangles, a heightmap tile 32.
    static constexpr int kMaxPieceTriangles = 127;

    eStaticShape(cBase* owner, eKind kind) : eShape(owner, kind) {}

    SNOW_SHAPE_VOLUME_QUERIES
    // No mass: zero inertia and volume.
    SNOW_SHAPE_MASS_QUERIES
    // The turned box's extent along the axis; the limits are left as they are when the shape has no box.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override;

protected:
    // The triangles of one piece.
    struct ePiece
    {
        mTriangle triangles[kMaxPieceTriangles];
        int count = 0;
    };

    // The triangles of the piece the info names; false when it cannot be had.
    virtual bool GetPiece(const eCollisionInfo& info, ePiece* piece) const = 0;
    // The surface the piece's contacts report; null when it is gone.
    virtual const eSurface* GetPieceSurface(const eCollisionInfo& info) const = 0;
    // The box that holds the shape in its own space, as centre and half extents; false without one.
    virtual bool GetBox(mVec3* centre, mVec3* half) const = 0;

private:
    // The box's centre placed by the frame, and its half extents; false without a box.
    bool GetPlacedBox(const mOCS& frame, mVec3* centre, mVec3* half) const;
    // Every sphere against every triangle of the piece, triangle by triangle: touch(i, triangle, hit, feature)
    // tests sphere i, and each touch is a contact of the type on the piece's surface.
    template <typename Touch>
    bool AddContacts(eContactCollector::eContactType type, int count, const eCollisionInfo& info,
                     eContactCollector* collector, Touch touch) const;
};
