#pragma once
// One candidate of a collision query, as a geometry's and a shape's collision slots read it: the geometry,
// its collision shape, which part of the shape the candidate is, and the collider and surface it reports.

class eGeom;
class eShape;

class eCollisionInfo
{
public:
    const eGeom* m_pGeom = nullptr;
    const eShape* m_pShape = nullptr;
    // Mesh: the triangle-list record; heightmap: the tile; a whole collider: 0.
    unsigned short m_nSubPartIndex = 0;
    // A dynamic model's collider; static geometry: 0.
    unsigned short m_nColliderIndex = 0;
    // Asked of the geometry (eGeom::GetSurface) for the surface the contacts report.
    unsigned short m_nSurfaceIndex = 0;
};
