/*
 * Draws debug shapes into a dynamic display list and decodes the bytes written there, so that
 * primitives, counts, positions, colours and winding can be checked as numbers. Draw opens fresh
 * lists, runs the helper and reads the chunks back before the lists go out of scope, which makes
 * every result independent of earlier draws. One test goes further and rasterises a box, then
 * inspects the pixels in the frame buffer. The last two tests look at the static vertex and index
 * tables directly, without drawing.
 */
#include "RenderTestSupport.h"

#include "core/system/cByteOrder.h"
#include "engine/render/debug/eGeomHelper.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/navigation/eNavMesh.h"
#include "engine/world/navigation/ePath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The fields follow the 24 bytes of a vertex in the list: three position floats, a packed colour
// and two texture floats. The colour is stored as RGBA while eColor takes ARGB, so 0xFF112233
// reads back as 0x112233FF.
struct DrawnVertex
{
    float x, y, z;
    std::uint32_t rgba;
    float s, t;
};

struct DrawnChunk
{
    int primitive;
    std::vector<DrawnVertex> vertices;
};

// Reads back every chunk written to the current dynamic display list.
std::vector<DrawnChunk> Chunks()
{
    std::vector<DrawnChunk> out;
    const eDisplayList* list = eDisplayList::GetCurrent();
    const unsigned char* p = list->m_pBase;
    while (p < list->m_pCurrent) {
        DrawnChunk chunk;
        // A GX draw command carries the vertex format in its low three bits; masking them off
        // leaves the primitive, which can be compared with the GX constants.
        chunk.primitive = p[1] & ~7;
        const int count = (p[2] << 8) | p[3];
        for (int i = 0; i < count; ++i) {
            // Four header bytes come before the first vertex.
            const unsigned char* v = p + 4 + 24 * i;
            chunk.vertices.push_back({cLoadBEFloat(v), cLoadBEFloat(v + 4), cLoadBEFloat(v + 8), cLoadBE32(v + 12),
                                      cLoadBEFloat(v + 16), cLoadBEFloat(v + 20)});
        }
        out.push_back(chunk);
        p += eDynamicVertChunk::GetBlockSize(count);
    }
    return out;
}

class GeomHelperDraw : public RenderStateTest
{
protected:
    // Draws one helper into fresh display lists and returns its chunks.
    std::vector<DrawnChunk> Draw(eGeomHelper& helper, unsigned int capacity = 2000)
    {
        // The lists live only as long as this call, so the chunks are copied out before it
        // returns.
        ScopedDisplayLists lists(capacity);
        // EXPECT with an early return is used because gtest's ASSERT macros only work in functions
        // that return void.
        EXPECT_TRUE(lists.Ok());
        if (!lists.Ok()) {
            return {};
        }
        helper.DrawHelper(m_camera);
        return Chunks();
    }

    eCamera m_camera;
};

} // namespace

// Flag 0x01 turns a shape into lines. The counts follow from the shapes: six box faces of four
// corners or twelve edges of two both give 24, a fan has its centre and 33 rim points, and a ray
// is its shaft and four tip lines.
TEST_F(GeomHelperDraw, ShapesWriteTheirPrimitiveAndCount)
{
    eBoxHelper box;
    box.m_box.min.Set(-1, -2, -3);
    box.m_box.max.Set(1, 2, 3);
    eBoxHelper wireBox;
    wireBox.m_box = box.m_box;
    wireBox.m_nFlags = 0x01;
    eCircleHelper circle;
    circle.m_fRadius = 2.0f;
    eCircleHelper wireCircle;
    wireCircle.m_nFlags = 0x01;
    eFrustumHelper frustum;
    eFrustumHelper wireFrustum;
    wireFrustum.m_nFlags = 0x01;
    eSphereHelper sphere;
    sphere.m_fRadius = 1.0f;
    eCylinderHelper cylinder;
    cylinder.m_b.Set(0, 0, 2);
    cylinder.m_fRadius = 1.0f;
    eCapsuleHelper capsule;
    capsule.m_b.Set(0, 0, 2);
    capsule.m_fRadius = 1.0f;
    eGridHelper grid;
    eLineHelper line;
    eRayHelper ray;
    eTriangleHelper triangle;

    const struct
    {
        const char* name;
        eGeomHelper* helper;
        int primitive;
        std::size_t vertices;
    } table[] = {
        {"box", &box, GX_QUADS, 24},
        {"box wireframe", &wireBox, GX_LINES, 24},
        {"circle fan", &circle, GX_TRIANGLEFAN, 34},
        {"circle wireframe", &wireCircle, GX_LINES, 64},
        {"frustum", &frustum, GX_QUADS, 24},
        {"frustum wireframe", &wireFrustum, GX_LINES, 24},
        {"sphere", &sphere, GX_TRIANGLES, 540},
        {"cylinder", &cylinder, GX_TRIANGLES, 192},
        {"capsule", &capsule, GX_TRIANGLES, 768},
        {"grid", &grid, GX_LINES, 68},
        {"line", &line, GX_LINES, 2},
        {"ray", &ray, GX_LINES, 10},
        {"triangle", &triangle, GX_TRIANGLES, 3},
    };
    for (const auto& t : table) {
        const auto chunks = Draw(*t.helper);
        // This has to stop the test, since the next lines read the first chunk.
        ASSERT_EQ(chunks.size(), 1u) << t.name;
        EXPECT_EQ(chunks[0].primitive, t.primitive) << t.name;
        EXPECT_EQ(chunks[0].vertices.size(), t.vertices) << t.name;
    }

    // The frame and the path draw all their parts through the immediate path, which draws nothing here; a
    // tree gives no hull here; helpers without their data draw nothing.
    eOCSHelper ocs;
    ePath pathData(nullptr);
    // The path gets real points, so an empty result for it does not come from a lack of data.
    ASSERT_TRUE(pathData.m_points.SetSize(3, ePathPoint()));
    pathData.m_points[1].m_pos.Set(1, 0, 0);
    pathData.m_points[2].m_pos.Set(1, 1, 0);
    ePathHelper path;
    path.m_pPath = &pathData;
    eBspTree tree(nullptr);
    eBspTreeHelper bsp;
    bsp.m_pTree = &tree;
    eBspTreeHelper noTree;
    ePathHelper noPath;
    eNavMeshHelper noNavMesh;
    eMeshHelper mesh;
    // The element type is spelled out because the list mixes pointers to different helper classes,
    // from which no common type could be deduced.
    for (eGeomHelper* h : std::initializer_list<eGeomHelper*>{&ocs, &path, &bsp, &noTree, &noPath, &noNavMesh, &mesh}) {
        EXPECT_TRUE(Draw(*h).empty());
    }
}

TEST_F(GeomHelperDraw, BoxAndFrustumFacesAreWholeAndFaceOutward)
{
    // The graphics processor splits a quad (v0, v1, v2, v3) into (v0, v1, v2) and (v0, v2, v3): both halves of
    // every face must turn away from the shape's inside, and together span the face.
    eBoxHelper box;
    box.m_box.min.Set(-1, 2, -3);
    box.m_box.max.Set(3, 4, 5);
    eFrustumHelper frustum;
    const struct
    {
        const char* name;
        eGeomHelper* helper;
        // A point within each shape, from which outward is judged; for the box it is the centre,
        // (-1 + 3) / 2 = 1 in x and likewise 3 and 1.
        mVec3 inside;
    } table[] = {
        {"box", &box, mVec3(1, 3, 1)},
        {"frustum", &frustum, mVec3(0, 50, 0)},
    };
    for (const auto& t : table) {
        const auto chunks = Draw(*t.helper);
        ASSERT_EQ(chunks.size(), 1u) << t.name;
        const auto& v = chunks[0].vertices;
        ASSERT_EQ(v.size(), 24u) << t.name;
        for (std::size_t f = 0; f < 6; ++f) {
            const DrawnVertex* q = &v[4 * f];
            const mVec3 p[4] = {mVec3(q[0].x, q[0].y, q[0].z), mVec3(q[1].x, q[1].y, q[1].z),
                                mVec3(q[2].x, q[2].y, q[2].z), mVec3(q[3].x, q[3].y, q[3].z)};
            const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& h : halves) {
                mVec3 n;
                n.MakeNormal(p[h[0]], p[h[1]], p[h[2]]);
                // Any corner will do as the end of this vector: all points of a flat face give the
                // same sign against its normal.
                const mVec3 out(p[h[0]].x - t.inside.x, p[h[0]].y - t.inside.y, p[h[0]].z - t.inside.z);
                EXPECT_GT(n.Dot(out), 0.0f) << t.name << " face " << f;
            }
            // The diagonal v0-v2 splits the face: v1 and v3 lie on either side of it.
            mVec3 d;
            d.Sub(p[2], p[0]);
            mVec3 e1;
            e1.Sub(p[1], p[0]);
            mVec3 e3;
            e3.Sub(p[3], p[0]);
            mVec3 c1;
            c1.Cross(d, e1);
            mVec3 c3;
            c3.Cross(d, e3);
            // Corners on opposite sides of the diagonal give cross products that point opposite
            // ways, hence a negative product. Corners listed in a crossed order, or a half without
            // area, would fail here.
            EXPECT_LT(c1.Dot(c3), 0.0f) << t.name << " face " << f;
        }
    }
    // The frustum's faces take the unit square's corners around their outline.
    const auto v = Draw(frustum)[0].vertices;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].s, uv[k][0]);
        EXPECT_EQ(v[k].t, uv[k][1]);
    }
}

// Checks by pixels what the winding test checks by numbers: if culling removed one half of the
// near face, the bounds would still span the square but about half its pixels would be missing.
TEST_F(GeomHelperDraw, ASolidBoxFaceSeenHeadOnCoversItsWholeSquare)
{
    namespace gx = platform::gx;
    ScopedDisplayLists lists(2000);
    ASSERT_TRUE(lists.Ok());
    // The default camera at the origin looks along +y; the box's near face stands square to it, and the
    // engine's culling of faces turned away (GX_CULL_FRONT) is on.
    eVideoPlatform::ConfigureVertexFormats();
    eVideo::SetCamera(m_camera);
    eVideoPlatform::SetLocalToWorld(mOCS::Identity(), mVec3(1.0f, 1.0f, 1.0f));
    GXSetViewport(0, 0, gx::kEfbWidth, gx::kEfbHeight, 0, 1);
    GXSetScissor(0, 0, gx::kEfbWidth, gx::kEfbHeight);
    GXSetCullMode(GX_CULL_FRONT);
    // Depth is neither tested nor written, so culling alone decides which faces reach the frame
    // buffer.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetNumChans(1);
    // Lighting is off and the channel takes the vertex colour, which the single stage passes on
    // unchanged; that is why pixels can be compared with the exact box colour.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // Cleared to black, so that any channel other than zero marks a pixel the box has covered.
    gx::FillColor(0, 0, gx::kEfbWidth, gx::kEfbHeight, GXColor{0, 0, 0, 0});

    eBoxHelper box;
    box.m_box.min.Set(-1, 10, -1);
    box.m_box.max.Set(1, 12, 1);
    box.m_color = eColor(0xFF4080C0u);
    box.DrawHelper(m_camera);

    const auto drawn = [](int x, int y) {
        const GXColor c = gx::ReadColor(x, y);
        return c.r != 0 || c.g != 0 || c.b != 0;
    };
    // The bounds start inside out, so the first drawn pixel sets all four. If nothing is drawn,
    // right - left stays negative and the size check below fails.
    int left = gx::kEfbWidth, right = -1, top = gx::kEfbHeight, bottom = -1;
    for (int y = 0; y < gx::kEfbHeight; ++y) {
        for (int x = 0; x < gx::kEfbWidth; ++x) {
            if (drawn(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(right - left, 10) << "the face is drawn";
    ASSERT_GT(bottom - top, 10);
    // The box is symmetric about the viewing axis, so its face must be centred in the frame, give
    // or take two pixels.
    EXPECT_NEAR((left + right) * 0.5f, gx::kEfbWidth * 0.5f, 2.0f);
    EXPECT_NEAR((top + bottom) * 0.5f, gx::kEfbHeight * 0.5f, 2.0f);
    int holes = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const GXColor c = gx::ReadColor(x, y);
            // Each pixel within the bounds must hold the box's own colour, so a wrong colour
            // counts as a hole just as a gap does.
            holes += (c.r != 0x40 || c.g != 0x80 || c.b != 0xC0) ? 1 : 0;
        }
    }
    EXPECT_EQ(holes, 0) << "of " << (right - left + 1) * (bottom - top + 1) << " pixels";
}

TEST_F(GeomHelperDraw, NavigationMeshDrawsItsTrianglesAndBothEdgeLists)
{
    // Two triangles sharing an edge, one of the second's walls leading through a portal.
    eNavMesh mesh(nullptr);
    // Mesh coordinates are whole numbers with 128 to one world unit, so 128 becomes 1.0 and 64
    // becomes 0.5.
    const short corners[4][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 64}};
    ASSERT_TRUE(mesh.m_verts.SetSize(4, eNavVert()));
    for (int i = 0; i < 4; ++i) {
        mesh.m_verts[i].x = corners[i][0];
        mesh.m_verts[i].y = corners[i][1];
        mesh.m_verts[i].z = corners[i][2];
    }
    ASSERT_TRUE(mesh.m_tris.SetSize(2, eNavTri()));
    // The second group names the triangle across each edge, with 255 for none. Edge k runs from
    // corner k to the next, so here only edge 1, from vertex 1 to vertex 2, has a neighbour.
    mesh.m_tris[0] = eNavTri{{0, 1, 2}, {255, 1, 255}, 0, 0};
    // Edge 2 leads back to triangle 0. Edge 1 has no neighbour, but its link flag, shifted by the
    // edge number, makes it passable; edge 0 remains a wall.
    mesh.m_tris[1] = eNavTri{{1, 3, 2}, {255, 255, 0}, eNavTri::kLinkedEdge1 << 1, 0};
    mesh.m_origin.Set(10, 20, 30);
    eNavMeshHelper helper;
    helper.m_pNavMesh = &mesh;

    const auto chunks = Draw(helper);
    ASSERT_EQ(chunks.size(), 3u);
    // The triangles in the mesh's colour, placed at its origin.
    EXPECT_EQ(chunks[0].primitive, GX_TRIANGLES);
    ASSERT_EQ(chunks[0].vertices.size(), 6u);
    // The origin is added after scaling: 10 + 128 / 128 = 11.
    EXPECT_EQ(chunks[0].vertices[1].x, 11.0f);
    EXPECT_EQ(chunks[0].vertices[1].y, 20.0f);
    // Vertex 4 is the second corner of the second triangle, mesh vertex 3: 30 + 64 / 128 = 30.5.
    EXPECT_EQ(chunks[0].vertices[4].z, 30.5f);
    EXPECT_EQ(chunks[0].vertices[0].rgba, 0x00CC001Au);
    // Walls: the three edges with nothing across them.
    EXPECT_EQ(chunks[1].primitive, GX_LINES);
    // Two walls come from the first triangle and one from the second, at two vertices each.
    EXPECT_EQ(chunks[1].vertices.size(), 6u);
    EXPECT_EQ(chunks[1].vertices[0].rgba, 0xCCCCCCF0u);
    // Passable: the shared edge once, and the portal edge.
    EXPECT_EQ(chunks[2].primitive, GX_LINES);
    // Both triangles name the shared edge, yet it is drawn a single time, so with the portal edge
    // there are two lines.
    ASSERT_EQ(chunks[2].vertices.size(), 4u);
    EXPECT_EQ(chunks[2].vertices[0].rgba, 0xFFFFFF20u);
    EXPECT_EQ(chunks[2].vertices[0].x, 11.0f);
    EXPECT_EQ(chunks[2].vertices[1].y, 21.0f);
}

TEST_F(GeomHelperDraw, AFullDisplayListSkipsTheShape)
{
    eSphereHelper sphere;
    sphere.m_fRadius = 1.0f;
    // Room for 100 vertices, not 540.
    EXPECT_TRUE(Draw(sphere, 100).empty());
}

TEST_F(GeomHelperDraw, CircleFanClosesOnItsFirstRimPoint)
{
    eCircleHelper circle;
    circle.m_fRadius = 2.0f;
    const auto v = Draw(circle)[0].vertices;
    ASSERT_EQ(v.size(), 34u);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(v[1].x, 2.0f);
    // Compared exactly, not nearly: the closing point has to repeat the first rim point, or the
    // fan could show a thin gap.
    EXPECT_EQ(v[33].x, v[1].x);
    EXPECT_EQ(v[33].y, v[1].y);
    // Texture coordinates are the unit rim point.
    EXPECT_NEAR(v[9].s, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(v[9].t, 1.0f);

    circle.m_nFlags = 0x01;
    const auto w = Draw(circle)[0].vertices;
    // Each line starts where the one before ended, and the last returns to the starting point at x
    // = 2.
    EXPECT_FLOAT_EQ(w[1].x, w[2].x);
    EXPECT_FLOAT_EQ(w[63].x, 2.0f);
}

TEST_F(GeomHelperDraw, BoxWireframeRunsAlongTheTwelveEdges)
{
    eBoxHelper box;
    box.m_nFlags = 0x01;
    box.m_box.min.Set(0, 0, 0);
    box.m_box.max.Set(1, 1, 1);
    const auto v = Draw(box)[0].vertices;
    ASSERT_EQ(v.size(), 24u);
    for (std::size_t i = 0; i < v.size(); i += 2) {
        // Every line joins corners that differ in exactly one axis.
        const int diffs = (v[i].x != v[i + 1].x) + (v[i].y != v[i + 1].y) + (v[i].z != v[i + 1].z);
        EXPECT_EQ(diffs, 1) << "line " << i / 2;
    }
}

TEST_F(GeomHelperDraw, RayOfNegativeLengthIsAMillionLong)
{
    eRayHelper ray;
    ray.m_fLength = -1.0f;
    ray.m_tipColor = eColor(0xFF112233u);
    const auto v = Draw(ray)[0].vertices;
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0].y, 0.0f);
    EXPECT_EQ(v[0].rgba, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[1].y, 1000000.0f);
    EXPECT_EQ(v[1].rgba, 0x112233FFu);
    // Vertices 2k and 2k + 1 form one tip line. It starts at the far end and runs back a tenth of
    // the length, ending a twentieth of the length to the side.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_FLOAT_EQ(v[2 * k].y, 1000000.0f);
        EXPECT_NEAR(v[2 * k + 1].y, 900000.0f, 1.0f);
        // Adding both sideways distances gives the same figure whichever axis the tip line leans
        // along.
        EXPECT_NEAR(std::fabs(v[2 * k + 1].x) + std::fabs(v[2 * k + 1].z), 50000.0f, 1.0f);
    }
}

TEST_F(GeomHelperDraw, GridSpansItsCellsAndColoursMajorAndAxisLines)
{
    eGridHelper grid;
    const auto v = Draw(grid)[0].vertices;
    ASSERT_EQ(v.size(), 68u);
    // By default 17 lines of constant x come first and then 17 of constant y, half a unit apart
    // from -4 to 4. Vertex 32 therefore begins the last line of the first set and vertex 34 the
    // first line of the second.
    EXPECT_EQ(v[0].x, -4.0f);
    EXPECT_EQ(v[0].y, -4.0f);
    EXPECT_EQ(v[1].y, 4.0f);
    EXPECT_EQ(v[32].x, 4.0f);
    EXPECT_EQ(v[34].y, -4.0f);
    EXPECT_EQ(v[35].x, 4.0f);
    EXPECT_EQ(v[66].y, 4.0f);

    eGridHelper small;
    small.m_nColumns = 4;
    // No rows still gives one line, as there is always one line more than cells: five and one make
    // six lines, or twelve vertices.
    small.m_nRows = 0;
    small.m_fSpacing = 1.0f;
    small.m_nMajorInterval = 2;
    small.m_majorColor = eColor(0xFF0000FFu);
    small.m_axisColor = eColor(0xFFFF0000u);
    small.m_bAxisLines = true;
    const auto s = Draw(small)[0].vertices;
    ASSERT_EQ(s.size(), 12u);
    // x = -2 (counter 0->1), -1 (major, restart), 0 (axis), 1 (major), 2; then the one row at y = 0 is an axis.
    const std::uint32_t white = 0xFFFFFFFFu;
    // Vertex colours are RGBA, so opaque blue reads 0x0000FFFF. The value 0xFF0000FF below is red
    // here, although the same digits given to eColor above mean blue.
    const std::uint32_t major = 0x0000FFFFu;
    const std::uint32_t axis = 0xFF0000FFu;
    const std::uint32_t expected[6] = {white, major, axis, major, white, axis};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s[2 * i].rgba, expected[i]) << "line " << i;
    }
}

TEST_F(GeomHelperDraw, ShadingFollowsTheLightAndWireframeTurnsItOff)
{
    eTriangleHelper tri;
    tri.m_triangle = mTriangle(mVec3(0, 0, 0), mVec3(1, 0, 0), mVec3(0, 1, 0));
    tri.m_color = eColor(0x80FF8040u);
    // Flag 0x10 turns the shading on.
    tri.m_nFlags = 0x10;
    // Normal (0, 0, 1): g = trunc(255 * (0.742781 + 3) * 0.25) = 238.
    auto v = Draw(tri)[0].vertices;
    // Each colour channel is multiplied by the grey level and divided by 255 in whole numbers, so
    // 0x80 becomes 119 and 0x40 becomes 59. Alpha passes through unshaded.
    EXPECT_EQ(v[0].rgba, (255u * 238 / 255) << 24 | (0x80u * 238 / 255) << 16 | (0x40u * 238 / 255) << 8 | 0x80u);
    EXPECT_EQ(v[2].rgba, v[0].rgba);

    // The placement's basis turns the light: with up and right swapped the light's z becomes its x.
    tri.m_frame.right.Set(0, 0, 1);
    tri.m_frame.up.Set(1, 0, 0);
    v = Draw(tri)[0].vertices;
    // This comes to 255 * 3.37139 / 4 = 214.9, cut to 214.
    const std::uint32_t g = static_cast<std::uint32_t>(255.0f * (0.37139f + 3.0f) * 0.25f);
    EXPECT_EQ(v[0].rgba >> 24, 255u * g / 255);

    // With both bits set, wireframe wins and the colour comes out as given, the same as with no
    // flags.
    tri.m_nFlags = 0x11;
    v = Draw(tri)[0].vertices;
    EXPECT_EQ(v[0].rgba, 0xFF804080u);
    tri.m_nFlags = 0;
    EXPECT_EQ(Draw(tri)[0].vertices[1].rgba, 0xFF804080u);
}

// The shapes are placed off the origin, along x and at a slant, so the turning of the unit tables
// into place is covered along with their winding.
TEST_F(GeomHelperDraw, SolidShapesFaceOutward)
{
    // With the light along each face's own normal the grey level would be 255; facing away, 127. Checking
    // each face's normal against the centre tells the winding directly.
    eSphereHelper sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_center.Set(1, 1, 1);
    eCylinderHelper cylinder;
    cylinder.m_a.Set(1, 0, 0);
    cylinder.m_b.Set(5, 0, 0);
    cylinder.m_fRadius = 0.5f;
    eCapsuleHelper capsule;
    capsule.m_a.Set(0, 0, -1);
    capsule.m_b.Set(0, 3, 3);
    capsule.m_fRadius = 1.0f;
    const struct
    {
        const char* name;
        eGeomHelper* helper;
        float cx, cy, cz;
    } table[] = {
        {"sphere", &sphere, 1, 1, 1},
        {"cylinder", &cylinder, 3, 0, 0},
        {"capsule", &capsule, 0, 1.5f, 1},
    };
    for (const auto& t : table) {
        const auto v = Draw(*t.helper)[0].vertices;
        int inward = 0;
        for (std::size_t i = 0; i < v.size(); i += 3) {
            mVec3 a(v[i].x, v[i].y, v[i].z);
            mVec3 b(v[i + 1].x, v[i + 1].y, v[i + 1].z);
            mVec3 c(v[i + 2].x, v[i + 2].y, v[i + 2].z);
            mVec3 n;
            n.MakeNormal(a, b, c);
            // The vector runs from the shape's centre to the middle of the triangle. All three
            // shapes are convex, so an outward normal always has a positive product with it.
            const mVec3 out((a.x + b.x + c.x) / 3 - t.cx, (a.y + b.y + c.y) / 3 - t.cy, (a.z + b.z + c.z) / 3 - t.cz);
            // A product of zero counts as inward too. Triangles are tallied so that a reversed
            // table gives one message per shape instead of hundreds.
            inward += n.Dot(out) <= 0.0f;
        }
        EXPECT_EQ(inward, 0) << t.name;
    }
}

TEST(eGeomHelperTables, SphereIsAFrequencyThreeGeodesic)
{
    const mVec3* v = eGeomHelper::s_sphereVerts;
    EXPECT_EQ(v[0].z, 1.0f);
    EXPECT_EQ(v[1].x, 0.8944f);
    EXPECT_EQ(v[5].y, -0.8507f);
    EXPECT_EQ(v[11].z, -1.0f);
    for (int i = 0; i < eGeomHelper::kSphereVerts; ++i) {
        EXPECT_NEAR(std::sqrt(v[i].Dot(v[i])), 1.0f, 1e-4f) << i;
        for (int j = 0; j < i; ++j) {
            const mVec3 d(v[i].x - v[j].x, v[i].y - v[j].y, v[i].z - v[j].z);
            // A squared distance of 0.01 is a tenth of the radius; anything closer is taken to be
            // the same vertex listed twice.
            ASSERT_GT(d.Dot(d), 0.01f) << i << " repeats " << j;
        }
    }
    // Every vertex number is in range and every vertex is used; each edge is shared by exactly two triangles.
    std::vector<int> uses(eGeomHelper::kSphereVerts, 0);
    std::vector<int> edges(eGeomHelper::kSphereVerts * eGeomHelper::kSphereVerts, 0);
    for (int t = 0; t < eGeomHelper::kSphereTris; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int a = eGeomHelper::s_sphereIndices[3 * t + k];
            // The remainder closes the triangle: after corner 2 comes corner 0.
            const int b = eGeomHelper::s_sphereIndices[3 * t + (k + 1) % 3];
            // The index table counts from 1, hence the lower limit here and the subtraction
            // wherever a vertex number is used.
            ASSERT_GE(a, 1);
            ASSERT_LE(a, eGeomHelper::kSphereVerts);
            ++uses[a - 1];
            // Edges are counted by direction, from row a to column b, so a neighbour that walks
            // the same edge the other way lands in the mirrored cell.
            ++edges[(a - 1) * eGeomHelper::kSphereVerts + (b - 1)];
        }
    }
    for (int i = 0; i < eGeomHelper::kSphereVerts; ++i) {
        // The twelve corners of the icosahedron come first and touch five triangles each, the
        // others six. With 80 others that is 60 + 480 = 540 uses, matching the 540 vertices drawn.
        EXPECT_EQ(uses[i], i < 12 ? 5 : 6) << i;
        for (int j = 0; j < eGeomHelper::kSphereVerts; ++j) {
            // Consistent winding: an edge is walked once each way.
            ASSERT_EQ(edges[i * eGeomHelper::kSphereVerts + j], edges[j * eGeomHelper::kSphereVerts + i]);
        }
    }
}

TEST(eGeomHelperTables, CylinderAndCapsuleTablesHoldTheirRings)
{
    EXPECT_EQ(eGeomHelper::s_cylinderVerts[0].z, -1.0f);
    EXPECT_EQ(eGeomHelper::s_cylinderVerts[1].x, 1.0f);
    EXPECT_EQ(eGeomHelper::s_cylinderVerts[33].z, 1.0f);
    // The first ring fills entries 0 to 15, so entry 16 begins the second and entry 4 is a quarter
    // turn along the first.
    EXPECT_EQ(eGeomHelper::s_capsuleCylVerts[16].z, 0.5f);
    EXPECT_NEAR(eGeomHelper::s_capsuleCylVerts[4].y, 1.0f, 1e-6f);
    EXPECT_EQ(eGeomHelper::s_capsuleCapVerts[0].z, 1.0f);
    // Rings start at (0, r) and turn toward -x.
    EXPECT_NEAR(eGeomHelper::s_capsuleCapVerts[49].y, 1.0f, 1e-6f);
    // Four entries after the start of a ring of sixteen is a quarter turn.
    EXPECT_NEAR(eGeomHelper::s_capsuleCapVerts[53].x, -1.0f, 1e-6f);
    EXPECT_EQ(eGeomHelper::s_capsuleCapVerts[64].z, 0.0f);
    // The first triangle, one from the middle and the last of the 112 in a cap are sampled.
    for (int i : {0, 63, 111}) {
        for (int k = 0; k < 3; ++k) {
            // The limit includes the vertex count itself because these indices count from 1 as
            // well.
            EXPECT_LE(eGeomHelper::s_capsuleCapIndices[3 * i + k], eGeomHelper::kCapsuleCapVerts);
        }
    }
}
