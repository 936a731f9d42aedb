/*
 * Builds collision shapes for tests and finds the nearest hit on them by trying every triangle.
 * FillMesh cuts triangles into lists, has TreeBuilder arrange these under a random tree and copies
 * the results into the shape; FillHeightmap does the like from a height function. Pieces are then
 * added to tBruteForce, whose Ray and Sphere bring the path into each piece's space, test it there
 * and turn the best normal back. The triangles are gathered without using the mesh's nodes, so the
 * tree's form has no part in the answer.
 */
#include "engine/collision/tests/CastTestSupport.h"

#include "engine/collision/queries/eCastCollisionIterators.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "math/mCollide.h"
#include "math/mTriangle.h"
#include "tools/testsupport/HeightmapFill.h"

#include <algorithm>
#include <cmath>

namespace {

template <class T> void Fill(cArray<T>* array, const std::vector<T>& values)
{
    array->SetSize(static_cast<int>(values.size()), T());
    for (std::size_t i = 0; i < values.size(); ++i) {
        (*array)[static_cast<int>(i)] = values[i];
    }
}

// The margin is added on both sides of each axis, so a flat set of points still gets a box with
// thickness. Without points the box would stay empty, so callers pass at least one.
mBox Bounds(const std::vector<mVec3>& points, float margin)
{
    mBox box;
    box.SetEmpty();
    box.Extend(static_cast<int>(points.size()), points.data(), sizeof(mVec3));
    box.min.Set(box.min.x - margin, box.min.y - margin, box.min.z - margin);
    box.max.Set(box.max.x + margin, box.max.y + margin, box.max.z + margin);
    return box;
}

// Builds the tree over list items, emitting the lists in leaf order.
struct TreeBuilder
{
    // The inputs are borrowed and must outlive the build. The last three vectors are the output,
    // and nodes must already hold the root before Build(0, ...) runs.
    const std::vector<eMeshShapeTriList>* lists;
    const std::vector<mBox>* listBoxes;
    std::mt19937* random;
    int perLeaf;
    std::vector<eMeshShapeNode> nodes;
    std::vector<mBox> boxes;
    std::vector<eMeshShapeTriList> ordered;

    // Boxes of nodes and lists share one array and are named by 16-bit index, which limits it to
    // 65536 entries.
    unsigned short AddBox(const mBox& box)
    {
        boxes.push_back(box);
        return static_cast<unsigned short>(boxes.size() - 1);
    }

    // Fills the node at index, which the caller has already made, and recurses into its children.
    // items must not be empty, and perLeaf must be at least 1, or a single item would be split
    // into an empty part.
    void Build(int index, std::vector<int> items)
    {
        mBox box = (*listBoxes)[static_cast<std::size_t>(items[0])];
        for (int i : items) {
            box.Extend((*listBoxes)[static_cast<std::size_t>(i)]);
        }
        nodes[static_cast<std::size_t>(index)].m_nBox = AddBox(box);
        if (static_cast<int>(items.size()) <= perLeaf) {
            // A leaf's word is the place of its first list in ordered. This works because all the
            // leaf's lists are appended together before another node is built.
            nodes[static_cast<std::size_t>(index)].m_nWord = static_cast<unsigned short>(ordered.size());
            for (std::size_t k = 0; k < items.size(); ++k) {
                eMeshShapeTriList list = (*lists)[static_cast<std::size_t>(items[k])];
                // The leaf stores no list count, so its end is marked on its last list. Other bits
                // are cleared first, leaving just the triangle count.
                list.m_nCountAndLast &= eMeshShapeTriList::kCountMask;
                if (k + 1 == items.size()) {
                    list.m_nCountAndLast |= eMeshShapeTriList::kLastInLeaf;
                }
                list.m_nBox = AddBox((*listBoxes)[static_cast<std::size_t>(items[k])]);
                ordered.push_back(list);
            }
            return;
        }
        const int axis = std::uniform_int_distribution<int>(0, 2)(*random);
        // Sorting by min plus max orders the boxes by centre without halving: a box from 1 to 3
        // gives 4 and goes before one from 0 to 5, which gives 5.
        std::stable_sort(items.begin(), items.end(), [this, axis](int a, int b) {
            const mBox& ba = (*listBoxes)[static_cast<std::size_t>(a)];
            const mBox& bb = (*listBoxes)[static_cast<std::size_t>(b)];
            return ba.min[axis] + ba.max[axis] < bb.min[axis] + bb.max[axis];
        });
        // Three children are drawn only when there are at least three items, so that no child is
        // left empty.
        const int count = static_cast<int>(items.size()) >= 3 ? std::uniform_int_distribution<int>(2, 3)(*random) : 2;
        // With two children, which two of the three child slots are marked is random too, so all
        // three pairings can occur.
        static constexpr unsigned short kTwo[3] = {eMeshShapeNode::kChild0 | eMeshShapeNode::kChild1,
                                                   eMeshShapeNode::kChild0 | eMeshShapeNode::kChild2,
                                                   eMeshShapeNode::kChild1 | eMeshShapeNode::kChild2};
        const unsigned short bits =
            count == 3 ? eMeshShapeNode::kChildMask : kTwo[std::uniform_int_distribution<int>(0, 2)(*random)];
        // Children take consecutive nodes from first on, reserved before the recursion appends its
        // own. The resize can move the array, hence the access by index and not by a kept
        // reference.
        const int first = static_cast<int>(nodes.size());
        nodes.resize(nodes.size() + static_cast<std::size_t>(count));
        // The child bits and the first child's index share one word, so the index must stay below
        // those bits.
        nodes[static_cast<std::size_t>(index)].m_nWord = static_cast<unsigned short>(bits | first);
        const std::size_t n = items.size();
        for (int c = 0; c < count; ++c) {
            // Integer division spreads the remainder: 7 items over 3 children are cut at 0, 2, 4
            // and 7, giving parts of 2, 2 and 3.
            const std::size_t from = n * static_cast<std::size_t>(c) / static_cast<std::size_t>(count);
            const std::size_t to = n * static_cast<std::size_t>(c + 1) / static_cast<std::size_t>(count);
            Build(first + c,
                  std::vector<int>(items.begin() + static_cast<long>(from), items.begin() + static_cast<long>(to)));
        }
    }
};

} // namespace

// perList must be at least 1, or the loop over lists would not advance, and small enough for the
// count to fit kCountMask.
void FillMesh(eMeshShape* shape, const std::vector<tTri>& tris, int perList, int perLeaf, std::mt19937* random,
              const std::function<unsigned char(int list)>& surfaceOf)
{
    std::vector<mVec3> vertices;
    std::vector<mPlane> planes;
    std::vector<eMeshShapeTriangle> triangles;
    for (const tTri& t : tris) {
        // Corners are not shared: triangle i owns vertices 3i to 3i + 2 and plane i. With 16-bit
        // indices that allows 21845 triangles, the last one ending at vertex 65534.
        const unsigned short first = static_cast<unsigned short>(vertices.size());
        vertices.push_back(t.a);
        vertices.push_back(t.b);
        vertices.push_back(t.c);
        const mTriangle tri(t.a, t.b, t.c);
        planes.push_back(tri.plane);
        eMeshShapeTriangle record;
        record.m_nCorners[0] = first;
        record.m_nCorners[1] = static_cast<unsigned short>(first + 1);
        record.m_nCorners[2] = static_cast<unsigned short>(first + 2);
        record.m_nPlane = static_cast<unsigned short>(planes.size() - 1);
        record.m_nFlags = 0x3F;
        triangles.push_back(record);
    }
    std::vector<eMeshShapeTriList> lists;
    std::vector<mBox> listBoxes;
    // The last list takes what remains: 10 triangles at 4 per list make lists of 4, 4 and 2.
    for (std::size_t first = 0; first < tris.size(); first += static_cast<std::size_t>(perList)) {
        const std::size_t end = std::min(tris.size(), first + static_cast<std::size_t>(perList));
        eMeshShapeTriList list;
        list.m_nCountAndLast = static_cast<unsigned char>(end - first);
        list.m_nFirstTriangle = static_cast<unsigned short>(first);
        // surfaceOf gets the list number in triangle order, before the tree reorders the lists.
        // Without a function every list has surface 0.
        list.m_nSurface = surfaceOf ? surfaceOf(static_cast<int>(lists.size())) : 0;
        std::vector<mVec3> corners(vertices.begin() + static_cast<long>(3 * first),
                                   vertices.begin() + static_cast<long>(3 * end));
        listBoxes.push_back(Bounds(corners, 1e-3f));
        lists.push_back(list);
    }
    TreeBuilder builder{&lists, &listBoxes, random, perLeaf, {}, {}, {}};
    // Without triangles there is no root, and the shape gets empty arrays.
    if (!lists.empty()) {
        builder.nodes.resize(1);
        std::vector<int> items(lists.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i] = static_cast<int>(i);
        }
        builder.Build(0, items);
    }
    Fill(&shape->m_vertices, vertices);
    Fill(&shape->m_planes, planes);
    Fill(&shape->m_triangles, triangles);
    Fill(&shape->m_nodes, builder.nodes);
    Fill(&shape->m_boxes, builder.boxes);
    // The lists go in leaf order, as the leaf words count in ordered and not in lists.
    Fill(&shape->m_triLists, builder.ordered);
    // The radius is measured from the shape's origin, not from the middle of the mesh, and is 0
    // for an empty mesh.
    float reach = 0.0f;
    for (const mVec3& v : vertices) {
        reach = std::max(reach, std::sqrt(v.Dot(v)));
    }
    shape->m_fBoundingRadius = reach;
}

std::vector<tTri> RandomTris(int n, const mBox& box, float size, std::mt19937* random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-size, size);
    // Clamping keeps every corner in the box: with x from 0 to 10, a corner at 9 moved by 2.5 ends
    // at 10, not 11.5.
    auto inside = [&](float x, float y, float z) {
        return V(std::clamp(x, box.min.x, box.max.x), std::clamp(y, box.min.y, box.max.y),
                 std::clamp(z, box.min.z, box.max.z));
    };
    std::vector<tTri> out;
    for (int i = 0; i < n; ++i) {
        const mVec3 a =
            V(box.min.x + unit(*random) * (box.max.x - box.min.x), box.min.y + unit(*random) * (box.max.y - box.min.y),
              box.min.z + unit(*random) * (box.max.z - box.min.z));
        const mVec3 b = inside(a.x + offset(*random), a.y + offset(*random), a.z + offset(*random));
        const mVec3 c = inside(a.x + offset(*random), a.y + offset(*random), a.z + offset(*random));
        out.push_back({a, b, c});
    }
    return out;
}

void FillHeightmap(eHeightmap* heightmap, const std::function<float(float x, float y)>& height)
{
    eHeightmapTemplate* t = static_cast<eHeightmapTemplate*>(heightmap->GetTemplate());
    // The shape refers to its template by handle, so a template that has none is added to the
    // manager first.
    if (t->GetHandle().IsNull()) {
        cManager::Add(t);
    }
    eHeightmapShape* shape = t->m_pCollision;
    shape->m_template = t->GetHandle();
    FillHeightmapHeights(t, shape, height);
}

// ---- Brute force ----

void tBruteForce::AddMesh(const eGeom* geom, const eMeshShape* shape, const mOCS& frame)
{
    // The shape's pointer is kept and its triangles are gathered anew at each query, so it must
    // outlive the queries, and later changes to it count.
    m_pieces.push_back({geom, shape, frame});
}

void tBruteForce::AddHeightmap(const eGeom* geom, const eHeightmapShape* shape, const mOCS& frame)
{
    m_pieces.push_back({geom, shape, frame});
}

void tBruteForce::AddSphere(const eGeom* geom, const eSphereShape* shape, const mOCS& frame)
{
    m_pieces.push_back({geom, shape, frame});
}

namespace {

// Every triangle of a piece in its own space.
std::vector<mTriangle> Triangles(const eShape* shape)
{
    std::vector<mTriangle> out;
    // A shape that is neither mesh nor heightmap yields no triangles; spheres are dealt with by
    // the callers.
    if (const eMeshShape* mesh = dcast<const eMeshShape*>(shape)) {
        for (int i = 0; i < mesh->m_triangles.GetSize(); ++i) {
            mTriangle tri;
            mesh->GetTriangle(i, &tri);
            out.push_back(tri);
        }
    } else if (const eHeightmapShape* heightmap = dcast<const eHeightmapShape*>(shape)) {
        mVec3 verts[eHeightmapShape::kTileVerts];
        const unsigned short* indices = nullptr;
        // Tiles are taken in order until GetTriangles returns 0.
        for (int tile = 0; heightmap->GetTriangles(tile, verts, &indices) != 0; ++tile) {
            for (int k = 0; k < eHeightmapShape::kTileTris; ++k) {
                out.emplace_back(verts[indices[3 * k]], verts[indices[3 * k + 1]], verts[indices[3 * k + 2]],
                                 mTriangle::kFlagsAll);
            }
        }
    }
    return out;
}

} // namespace

tBruteHit tBruteForce::Ray(const mRay& ray) const
{
    tBruteHit best;
    for (const Piece& piece : m_pieces) {
        eRayHit unused;
        // The path in the piece's space, as the walk brings it there.
        eCastCollisionQuery local(nullptr, nullptr, 0, 0, ray, 0.0f, &unused);
        // This query is built only for its path conversion; setting the frame gives m_localPath.
        local.SetLocalToWorld(piece.frame);
        const mRay& r = local.m_localPath;
        float t = 0.0f;
        mVec3 normal;
        bool hit = false;
        if (const eSphereShape* sphere = dcast<const eSphereShape*>(piece.shape)) {
            mRayVolHit h;
            bool inside = false;
            hit = r.Intersect(mSphere(V(0, 0, 0), sphere->GetRadius()), &h, &inside);
            t = h.t;
            normal = h.normal;
        } else {
            mRayTriHit h;
            for (const mTriangle& tri : Triangles(piece.shape)) {
                mRayTriHit one;
                // The first hit is taken whatever its t, as h holds nothing to compare with before
                // that. On equal t the earlier triangle stays.
                if (r.Intersect(&tri, 1, false, &one) && (!hit || one.t < h.t)) {
                    h = one;
                    hit = true;
                }
            }
            t = h.t;
            normal = h.normal;
        }
        // Pieces compete by t in the order they were added, and a tie keeps the earlier one.
        if (hit && (!best.hit || t < best.t)) {
            best.hit = true;
            best.t = t;
            best.normal.XformVec(normal, piece.frame);
            best.geom = piece.geom;
        }
    }
    return best;
}

tBruteHit tBruteForce::Sphere(const mRay& path, float radius) const
{
    tBruteHit best;
    for (const Piece& piece : m_pieces) {
        eRayHit unused;
        eCastCollisionQuery local(nullptr, nullptr, 0, 0, path, radius, &unused);
        local.SetLocalToWorld(piece.frame);
        const mRay& r = local.m_localPath;
        // The radius is used unchanged in the piece's space, so frames are expected to keep
        // lengths.
        const mSphere moving(r.origin, radius);
        mCollideInfo move;
        move.start = r.origin;
        // Start, end, direction and length describe one move and must agree: from x = 2 along +x
        // with length 10, the end is x = 12.
        move.end.AddScaled(r.origin, r.dir, r.length);
        move.dir = r.dir;
        move.length = r.length;
        bool hit = false;
        mCollideHit h;
        if (const eSphereShape* sphere = dcast<const eSphereShape*>(piece.shape)) {
            hit = moving.Collide(move, mSphere(V(0, 0, 0), sphere->GetRadius()), &h);
        } else {
            for (const mTriangle& tri : Triangles(piece.shape)) {
                mCollideHit one;
                mTriangle::mTriColPos pos;
                if (moving.Collide(move, tri, &one, &pos) && (!hit || one.distance < h.distance)) {
                    h = one;
                    hit = true;
                }
            }
        }
        if (hit && (!best.hit || h.distance < best.t)) {
            best.hit = true;
            best.t = h.distance;
            // The normal was found in the piece's space and must be turned by that piece's frame,
            // whereas the distance is taken over as it is.
            best.normal.XformVec(h.normal, piece.frame);
            best.geom = piece.geom;
        }
    }
    return best;
}
