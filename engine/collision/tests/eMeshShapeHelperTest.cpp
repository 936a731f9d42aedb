// The debug helper of a collision mesh shape: it draws the shape's triangles, in the shape's space, shaded as
// the other solid helpers are, and copies its parameters.

#include "core/memory/cMemPool.h"
#include "core/system/cByteOrder.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eMeshShapeHelper.h"
#include "engine/collision/tests/ShapeTestSupport.h"
#include "engine/render/tests/RenderTestSupport.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "tools/testsupport/ShapeWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

struct DrawnVertex
{
    float x, y, z;
    std::uint32_t rgba;
};

class MeshShapeHelperTest : public ShapeDataTest
{
protected:
    // Reads a mesh shape of the given triangles (three corners of three floats each).
    void ReadShape(const std::vector<std::array<float, 9>>& triangles)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteMeshShape(w, snowtools::TriangleMesh(triangles));
        cFile file;
        Open(w, &file);
        ASSERT_TRUE(m_shape.Read(file, &m_pool));
    }

    // Draws the helper into fresh display lists: the primitive of its one chunk (0 when it wrote none) and
    // the chunk's vertices.
    int Draw(eGeomHelper& helper, std::vector<DrawnVertex>* vertices)
    {
        ScopedDisplayLists lists(2000);
        EXPECT_TRUE(lists.Ok());
        helper.DrawHelper(m_camera);
        const eDisplayList* list = eDisplayList::GetCurrent();
        const unsigned char* p = list->m_pBase;
        if (p == list->m_pCurrent) {
            return 0;
        }
        const int count = (p[2] << 8) | p[3];
        EXPECT_EQ(list->m_pCurrent - p, static_cast<long>(eDynamicVertChunk::GetBlockSize(count))) << "one chunk";
        for (int i = 0; i < count; ++i) {
            const unsigned char* v = p + 4 + 24 * i;
            vertices->push_back({cLoadBEFloat(v), cLoadBEFloat(v + 4), cLoadBEFloat(v + 8), cLoadBE32(v + 12)});
        }
        return p[1] & ~7;
    }

    cDynamicMemPool m_pool{"MeshShapes", 0x40000, 0};
    eMeshShape m_shape{nullptr};
    eCamera m_camera;
};

} // namespace

TEST_F(MeshShapeHelperTest, DrawsEveryTriangleOfTheShape)
{
    ReadShape({{0, 0, 1, 2, 0, 1, 0, 2, 1}, {0, 0, 3, 0, 2, 3, 2, 0, 3}});
    eMeshShapeHelper helper;
    helper.m_pShape = &m_shape;
    helper.m_color = eColor(0xFF402010u);
    std::vector<DrawnVertex> v;
    EXPECT_EQ(Draw(helper, &v), GX_TRIANGLES);
    ASSERT_EQ(v.size(), 6u);
    const float expected[6][3] = {{0, 0, 1}, {2, 0, 1}, {0, 2, 1}, {0, 0, 3}, {0, 2, 3}, {2, 0, 3}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, expected[i][2]) << i;
        EXPECT_EQ(v[i].rgba, 0x402010FFu) << i;
    }

    // Shaded, each triangle takes the grey of its own normal: up (0.742781) and down (-0.742781).
    helper.m_nFlags = 0x10;
    v.clear();
    Draw(helper, &v);
    ASSERT_EQ(v.size(), 6u);
    const std::uint32_t up = static_cast<std::uint32_t>(255.0f * (0.742781f + 3.0f) * 0.25f);
    const std::uint32_t down = static_cast<std::uint32_t>(255.0f * (-0.742781f + 3.0f) * 0.25f);
    EXPECT_EQ(v[0].rgba >> 24, 0x40u * up / 255);
    EXPECT_EQ(v[3].rgba >> 24, 0x40u * down / 255);
}

TEST_F(MeshShapeHelperTest, WithoutAShapeOrTrianglesNothingIsDrawn)
{
    eMeshShapeHelper helper;
    std::vector<DrawnVertex> v;
    EXPECT_EQ(Draw(helper, &v), 0);
    eMeshShape empty(nullptr);
    helper.m_pShape = &empty;
    EXPECT_EQ(Draw(helper, &v), 0);
    EXPECT_TRUE(v.empty());
}

TEST_F(MeshShapeHelperTest, ClonesShareTheShapeAndCopyThePart)
{
    eMeshShapeHelper helper;
    EXPECT_EQ(helper.m_pShape, nullptr);
    EXPECT_EQ(helper.m_nPart, 0);
    helper.m_pShape = &m_shape;
    helper.m_nPart = 4;
    helper.m_nFlags = 0x11;
    helper.m_color = eColor(0x80402010u);
    std::unique_ptr<eGeomHelper> copy(helper.Clone());
    auto* typed = dynamic_cast<eMeshShapeHelper*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->m_pShape, &m_shape);
    EXPECT_EQ(typed->m_nPart, 4);
    EXPECT_EQ(typed->m_nFlags, 0x11u);
    EXPECT_EQ(typed->m_color, helper.m_color);
    // Clones live on the platform heap, outside every pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(typed), nullptr);
}
