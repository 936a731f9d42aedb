#pragma once
// The context a collision query hands to a geometry's collision slots. Only what the slots read so far: the
// geometry being tested and its collision shape, already placed in the geometry's frame.

class eGeom;
class eShape;

class eCollisionInfo
{
public:
    const eGeom* m_pGeom = nullptr;
    const eShape* m_pShape = nullptr;
};
