#pragma once
// The debug shape helper of a collision mesh shape. It lives beside the shape, since the render module that
// holds the other helpers sits below collision.

#include "engine/render/debug/eGeomHelper.h"

#include <cstdint>

class eMeshShape;

// Draws the triangles of a collision mesh shape, in the shape's own space.
class eMeshShapeHelper : public eGeomHelper
{
public:
    eMeshShapeHelper() = default;
    eGeomHelper* Clone() const override;             // eGeomHelper
    void DrawHelper(const eCamera& camera) override; // eGeomHelper

    const eMeshShape* m_pShape = nullptr;
    // Set by the creator and copied unchanged.
    std::int32_t m_nPart = 0;
};
