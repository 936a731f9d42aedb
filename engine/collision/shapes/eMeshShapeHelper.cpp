/*
 * Draws a collision mesh as one batch of triangles, fetched one by one from the shape and written
 * in its own space; without a shape, without triangles or when the batch cannot begin, nothing is
 * drawn.
 */
#include "engine/collision/shapes/eMeshShapeHelper.h"

#include "engine/collision/shapes/eMeshShape.h"
#include "engine/render/video/eDynamicVertChunk.h"

eGeomHelper* eMeshShapeHelper::Clone() const
{
    eMeshShapeHelper* copy = new eMeshShapeHelper();
    if (copy == nullptr) {
        return nullptr;
    }
    *copy = *this;
    // The copy points at the same shape, which must outlive both helpers.
    return copy;
}

void eMeshShapeHelper::DrawHelper(const eCamera&)
{
    if (m_pShape == nullptr) {
        return;
    }
    const int count = m_pShape->m_triangles.GetSize();
    eDynamicVertChunk chunk;
    if (count <= 0 || !chunk.BeginTriList(count, 0.0f, mVec3(0.0f, 0.0f, 0.0f))) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        mTriangle triangle;
        m_pShape->GetTriangle(i, &triangle);
        WriteTriangle(chunk, triangle.c0, triangle.c1, triangle.c2);
    }
    DrawChunk(chunk);
}
