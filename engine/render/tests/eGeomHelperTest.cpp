/*
 * Checks what new debug-drawing helpers hold, what their clones carry over, and where their memory
 * comes from and goes back to. The parameter test marks the shared base part, sets a helper's own
 * fields, clones it and compares; one template checks the class and base part, so just the own
 * fields are spelled out per kind. The lifetime tests measure the platform heap or a pool before
 * and after, and run the heap dry to see Clone answer null. That heap is shared state, so a test
 * that exhausts it must give it back.
 */
#include "engine/render/debug/eGeomHelper.h"

#include "core/memory/cMemPool.h"
#include "platform/gx/GXControl.h"
#include "platform/os/MEMHeap.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Exact comparison with no tolerance. It suits the callers because their two planes are either a
// copy and its source or come from the same SetFOV arguments, so the floats must come out equal.
bool SamePlane(const mPlane& a, const mPlane& b)
{
    return a.normal == b.normal && a.GetD() == b.GetD();
}

// Gives the base part values no default has.
void Mark(eGeomHelper& h)
{
    // A new helper has flags 0, the identity frame and white, so a Clone that forgot the base part
    // would fail on each of the three.
    h.m_nFlags = 0x11;
    h.m_frame.origin.Set(1.0f, 2.0f, 3.0f);
    h.m_color = eColor(0x80402010u);
}

void ExpectBaseCopied(const eGeomHelper& copy, const eGeomHelper& source)
{
    EXPECT_EQ(copy.m_nFlags, source.m_nFlags);
    EXPECT_TRUE(copy.m_frame == source.m_frame);
    EXPECT_EQ(copy.m_color, source.m_color);
    // Clones live on the platform heap, outside every pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(&copy), nullptr);
}

// Clones source and checks the copy's class and base part; the caller checks its own data.
template <class T> std::unique_ptr<T> CloneChecked(const T& source)
{
    eGeomHelper* copy = source.Clone();
    EXPECT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    // The cast yields null both for a null clone and for one of a less derived class, which is
    // what a kind that merely inherits Clone would return. Nothing is dereferenced until it has
    // succeeded.
    T* typed = dynamic_cast<T*>(copy);
    EXPECT_NE(typed, nullptr);
    if (typed != nullptr) {
        ExpectBaseCopied(*typed, source);
    }
    return std::unique_ptr<T>(typed);
}

// One corner on each axis at distance k: 2 gives (2,0,0), (0,2,0) and (0,0,2). Different k give
// triangles that can be told apart in a list.
mTriangle Triangle(float k)
{
    return mTriangle(mVec3(k, 0, 0), mVec3(0, k, 0), mVec3(0, 0, k));
}

} // namespace

TEST(eGeomHelper, DefaultsAreTheDocumentedOnes)
{
    const eBoxHelper box;
    EXPECT_EQ(box.m_nFlags, 0u);
    EXPECT_EQ(box.m_color, eColor(0xFFFFFFFFu));
    EXPECT_TRUE(box.m_frame == mOCS::Identity());
    // The empty box is an inverted one, min above max. Taking the minimum and maximum with a first
    // point then gives just that point, which a box starting at zero would not.
    EXPECT_EQ(box.m_box.min.x, FLT_MAX);
    EXPECT_EQ(box.m_box.max.z, -FLT_MAX);
    EXPECT_TRUE(box.m_box.IsEmpty());

    EXPECT_EQ(eOCSHelper().m_fAxisLength, 0.1f);
    const eRayHelper ray;
    EXPECT_TRUE(ray.m_origin == mVec3(0, 0, 0));
    EXPECT_TRUE(ray.m_direction == mVec3(0, 1, 0));
    EXPECT_EQ(ray.m_direction.w, 0.0f);
    EXPECT_EQ(ray.m_fLength, 1.0f);
    EXPECT_EQ(ray.m_tipColor, ray.m_color);
    EXPECT_EQ(eCapsuleHelper().m_fRadius, -1.0f);
    EXPECT_EQ(eCylinderHelper().m_fRadius, -1.0f);
    EXPECT_EQ(eCircleHelper().m_fRadius, 1.0f);
    EXPECT_EQ(eBspTreeHelper().m_pTree, nullptr);

    const eFrustumHelper frustum;
    mFrustum expected;
    expected.SetFOV(90.0f, 90.0f, 5.0f, 100.0f);
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        EXPECT_TRUE(SamePlane(frustum.m_frustum.planes[i], expected.planes[i])) << i;
    }
    // Near and far lie on the same side of the camera but face opposite ways, which is why one
    // distance is 5 and the other -100.
    EXPECT_EQ(frustum.m_frustum.planes[mFrustum::kNear].GetD(), 5.0f);
    EXPECT_EQ(frustum.m_frustum.planes[mFrustum::kFar].GetD(), -100.0f);

    const eGridHelper grid;
    EXPECT_EQ(grid.m_fSpacing, 0.5f);
    EXPECT_EQ(grid.m_nColumns, 16);
    EXPECT_EQ(grid.m_nRows, 16);

    const eMeshHelper mesh;
    EXPECT_EQ(mesh.m_pTriangles, nullptr);
    EXPECT_EQ(mesh.m_nTriangleCount, 0);
    EXPECT_EQ(mesh.m_fPositionScale, 0.0f);

    const eNavMeshHelper nav;
    // Packed with alpha in the top byte: 0x20FFFFFF is white at alpha 32 of 255. The loop runs to
    // kColorCount, so a colour added to the helper needs an entry here or the loop reads past the
    // table.
    const std::uint32_t navColors[] = {0x1A00CC00, 0x1000AA00, 0x20FFFFFF, 0x2000FF00,
                                       0xF0CCCCCC, 0xFFFAFA00, 0xA1FAFA00, 0x50FAFA00};
    for (int i = 0; i < eNavMeshHelper::kColorCount; ++i) {
        EXPECT_EQ(nav.m_colors[i].GetColor(), navColors[i]) << i;
    }
    EXPECT_EQ(nav.m_polygons[380].m_nFirst, -1);
    EXPECT_EQ(nav.m_edges[126].m_nFirst, -1);
    EXPECT_EQ(nav.m_markers[0].m_nSecond, 0);
    EXPECT_EQ(nav.m_nCount, 11);
    EXPECT_EQ(nav.m_fSizeA, 0.35f);
    EXPECT_EQ(nav.m_fSizeB, 0.1f);

    const ePathHelper path;
    const std::uint32_t pathColors[] = {0xFF00FF00, 0xFF00FFFF, 0x40FFFFFF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFF00};
    for (int i = 0; i < ePathHelper::kColorCount; ++i) {
        EXPECT_EQ(path.m_colors[i].GetColor(), pathColors[i]) << i;
    }
    EXPECT_EQ(path.m_highlights[0], -1);
    EXPECT_EQ(path.m_highlights[ePathHelper::kHighlights - 1], -1);
    EXPECT_EQ(path.m_fPointSize, 0.125f);
    EXPECT_EQ(path.m_fDirectionLength, 1.0f);
    EXPECT_TRUE(path.m_bAllPoints);
    EXPECT_TRUE(path.m_bDirections);

    const eSphereHelper sphere;
    EXPECT_EQ(sphere.m_fRadius, -1.0f);
    EXPECT_TRUE(sphere.m_scale == mVec3(1, 1, 1));
    const eTriangleListHelper list;
    EXPECT_EQ(list.m_triangles.m_pData, nullptr);
    EXPECT_EQ(list.m_colors.m_nCapacity, 0);
}

TEST(eGeomHelper, ClonesCarryEveryParameter)
{
    eBoxHelper box;
    Mark(box);
    box.m_box.min.Set(-1, -2, -3);
    box.m_box.max.Set(4, 5, 6);
    auto boxCopy = CloneChecked(box);
    EXPECT_TRUE(boxCopy->m_box.min == box.m_box.min);
    EXPECT_TRUE(boxCopy->m_box.max == box.m_box.max);

    eRayHelper ray;
    Mark(ray);
    ray.m_origin.Set(1, 1, 1);
    ray.m_direction.Set(0, 0, 1);
    // w is 0 in a new ray. With 7 here and a check of its own below, a clone that rebuilt the
    // direction from x, y and z alone would be caught.
    ray.m_direction.w = 7.0f;
    ray.m_fLength = -1.0f;
    ray.m_tipColor = eColor(0xFF0000FFu);
    auto rayCopy = CloneChecked(ray);
    EXPECT_TRUE(rayCopy->m_origin == ray.m_origin);
    EXPECT_TRUE(rayCopy->m_direction == ray.m_direction);
    EXPECT_EQ(rayCopy->m_direction.w, 7.0f);
    EXPECT_EQ(rayCopy->m_fLength, -1.0f);
    EXPECT_EQ(rayCopy->m_tipColor, ray.m_tipColor);

    eCapsuleHelper capsule;
    Mark(capsule);
    capsule.m_a.Set(1, 2, 3);
    capsule.m_b.Set(4, 5, 6);
    capsule.m_fRadius = 0.5f;
    auto capsuleCopy = CloneChecked(capsule);
    EXPECT_TRUE(capsuleCopy->m_b == capsule.m_b);
    EXPECT_EQ(capsuleCopy->m_fRadius, 0.5f);

    eFrustumHelper frustum;
    Mark(frustum);
    frustum.m_frustum.SetFOV(60.0f, 45.0f, 1.0f, 50.0f);
    auto frustumCopy = CloneChecked(frustum);
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        EXPECT_TRUE(SamePlane(frustumCopy->m_frustum.planes[i], frustum.m_frustum.planes[i])) << i;
    }

    eGridHelper grid;
    Mark(grid);
    grid.m_nColumns = 3;
    grid.m_nMajorInterval = 4;
    grid.m_bAxisLines = true;
    grid.m_extra[13] = 0xDEADBEEF;
    grid.m_fAxisOffsetY = 2.5f;
    auto gridCopy = CloneChecked(grid);
    EXPECT_EQ(gridCopy->m_nColumns, 3);
    EXPECT_EQ(gridCopy->m_nMajorInterval, 4);
    EXPECT_TRUE(gridCopy->m_bAxisLines);
    EXPECT_EQ(gridCopy->m_extra[13], 0xDEADBEEFu);
    EXPECT_EQ(gridCopy->m_fAxisOffsetY, 2.5f);

    const std::uint16_t indices[3] = {1, 2, 3};
    eMeshHelper mesh;
    Mark(mesh);
    mesh.m_pTriangles = indices;
    mesh.m_nTriangleCount = 1;
    mesh.m_nStride = 6;
    mesh.m_fPositionScale = 0.125f;
    auto meshCopy = CloneChecked(mesh);
    // Pointers to data owned elsewhere are shared, not copied.
    EXPECT_EQ(meshCopy->m_pTriangles, indices);
    EXPECT_EQ(meshCopy->m_nStride, 6);
    EXPECT_EQ(meshCopy->m_fPositionScale, 0.125f);

    eNavMeshHelper nav;
    Mark(nav);
    nav.m_colors[7] = eColor(1);
    nav.m_nWordB = 9;
    nav.m_markers[380] = eHelperTableEntry{5, 6};
    nav.m_nCount = 2;
    auto navCopy = CloneChecked(nav);
    EXPECT_EQ(navCopy->m_colors[7], eColor(1));
    EXPECT_EQ(navCopy->m_nWordB, 9u);
    EXPECT_EQ(navCopy->m_markers[380].m_nSecond, 6);
    EXPECT_EQ(navCopy->m_nCount, 2);

    ePathHelper path;
    Mark(path);
    path.m_nHighlightCount = 2;
    // Slot 1023 lies far beyond the count of 2, so this passes only if Clone copies the whole
    // array and not just the highlights in use.
    path.m_highlights[1023] = 77;
    path.m_bDirections = false;
    auto pathCopy = CloneChecked(path);
    EXPECT_EQ(pathCopy->m_nHighlightCount, 2);
    EXPECT_EQ(pathCopy->m_highlights[1023], 77);
    EXPECT_FALSE(pathCopy->m_bDirections);

    eSphereHelper sphere;
    Mark(sphere);
    sphere.m_center.Set(3, 2, 1);
    sphere.m_fRadius = 4.0f;
    sphere.m_scale.Set(1, 2, 1);
    auto sphereCopy = CloneChecked(sphere);
    EXPECT_TRUE(sphereCopy->m_center == sphere.m_center);
    EXPECT_EQ(sphereCopy->m_fRadius, 4.0f);
    EXPECT_TRUE(sphereCopy->m_scale == sphere.m_scale);

    eTriangleHelper triangle;
    Mark(triangle);
    triangle.m_triangle = Triangle(2.0f);
    auto triangleCopy = CloneChecked(triangle);
    EXPECT_TRUE(triangleCopy->m_triangle.c1 == triangle.m_triangle.c1);
    EXPECT_TRUE(SamePlane(triangleCopy->m_triangle.plane, triangle.m_triangle.plane));
    EXPECT_EQ(triangleCopy->m_triangle.flags, triangle.m_triangle.flags);

    // The rest carry one value each.
    eOCSHelper ocs;
    Mark(ocs);
    ocs.m_fAxisLength = 3.0f;
    EXPECT_EQ(CloneChecked(ocs)->m_fAxisLength, 3.0f);
    eLineHelper line;
    Mark(line);
    line.m_end.Set(9, 8, 7);
    EXPECT_TRUE(CloneChecked(line)->m_end == line.m_end);
    eCylinderHelper cylinder;
    Mark(cylinder);
    cylinder.m_fRadius = 2.0f;
    EXPECT_EQ(CloneChecked(cylinder)->m_fRadius, 2.0f);
    eCircleHelper circle;
    Mark(circle);
    circle.m_fRadius = 6.0f;
    EXPECT_EQ(CloneChecked(circle)->m_fRadius, 6.0f);
    eBspTreeHelper bsp;
    Mark(bsp);
    EXPECT_EQ(CloneChecked(bsp)->m_pTree, nullptr);
}

TEST(eGeomHelper, TriangleListClonesAreDeepWithRoundedCapacity)
{
    // The capacities fit the count plus half of it, the half rounded down, taken up to a multiple
    // of 6: 4 gives 6 and stays there, 5 gives 7 and so 12, 9 gives 13 and so 18. An empty list
    // stays at 0.
    const struct
    {
        int count;
        int capacity;
    } table[] = {{0, 0}, {1, 6}, {4, 6}, {5, 12}, {7, 12}, {9, 18}};
    for (const auto& t : table) {
        eTriangleListHelper list;
        Mark(list);
        for (int i = 0; i < t.count; ++i) {
            ASSERT_TRUE(list.Add(Triangle(static_cast<float>(i + 1)), eColor(static_cast<std::uint32_t>(i))));
        }
        auto copy = CloneChecked(list);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_triangles.m_nCount, t.count);
        EXPECT_EQ(copy->m_triangles.m_nCapacity, t.capacity) << t.count;
        EXPECT_EQ(copy->m_colors.m_nCount, t.count);
        EXPECT_EQ(copy->m_colors.m_nCapacity, t.capacity) << t.count;
        // An empty list has a null array, and two nulls would fail the check for different
        // pointers.
        if (t.count > 0) {
            EXPECT_NE(copy->m_triangles.m_pData, list.m_triangles.m_pData);
            EXPECT_NE(copy->m_colors.m_pData, list.m_colors.m_pData);
        }
        for (int i = 0; i < t.count; ++i) {
            EXPECT_TRUE(copy->m_triangles.m_pData[i].c2 == list.m_triangles.m_pData[i].c2);
            EXPECT_EQ(copy->m_colors.m_pData[i], list.m_colors.m_pData[i]);
        }
    }
}

TEST(eGeomHelper, LifetimeFollowsTheMemoryThatHoldsTheHelper)
{
    MEMHeapHandle heap = cPlatformHeap(false);
    const std::uint32_t freeBefore = MEMGetTotalFreeSizeForExpHeap(heap);
    {
        // The inner scope ends the list's life before the heap is measured again. Nine entries
        // need more than the first six places, so arrays replaced while growing must have been
        // returned as well.
        eTriangleListHelper list;
        for (int i = 0; i < 9; ++i) {
            ASSERT_TRUE(list.Add(Triangle(1.0f), eColor(0)));
        }
        eGeomHelper* copy = list.Clone();
        ASSERT_NE(copy, nullptr);
        // Deleting through the base frees the helper and both of its arrays.
        delete copy;
    }
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(heap), freeBefore);

    // A helper made in a pool goes back to that pool.
    cDynamicMemPool pool("Helpers", 0x10000, 0);
    const unsigned int used = pool.GetAllocator()->GetUsedSize();
    // Placement new is given the pool, but the plain delete below is not: the pool has to be found
    // from the pointer. The used size is compared with its earlier value, as a new pool need not
    // start at 0.
    eGeomHelper* pooled = new (&pool) eNavMeshHelper();
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(pooled), &pool);
    EXPECT_GT(pool.GetAllocator()->GetUsedSize(), used);
    delete pooled;
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), used);

    // Clone answers null when the heap has no room.
    eBoxHelper box;
    // Six entries exactly fill the arrays, so the next Add has to allocate. They must go in before
    // the heap is made to refuse.
    eTriangleListHelper list;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(list.Add(Triangle(1.0f), eColor(0)));
    }
    // Only EXPECTs from here to the reset: a failed ASSERT would return at once and leave the heap
    // refusing for the tests that follow.
    platform::os::ForceHeapExhaustion(heap, true);
    EXPECT_EQ(box.Clone(), nullptr);
    EXPECT_EQ(list.Clone(), nullptr);
    // A full list cannot grow: nothing changes.
    EXPECT_FALSE(list.Add(Triangle(2.0f), eColor(0)));
    EXPECT_EQ(list.m_triangles.m_nCount, 6);
    EXPECT_EQ(list.m_colors.m_nCount, 6);
    platform::os::ForceHeapExhaustion(heap, false);
}

TEST(eGeomHelper, DrawingIsLeftToTheHelpersAndImmediateDrawingDoesNothing)
{
    platform::gx::Reset();
    eRayHelper ray;
    eOCSHelper ocs;
    // Nothing here reads the camera.
    alignas(16) static unsigned char storage[64];
    // These are zeroed bytes, not a constructed camera. That works only while neither call touches
    // them, so a helper that starts using the camera needs a real one here.
    const eCamera& camera = *reinterpret_cast<const eCamera*>(storage);
    ocs.DrawImmediate(camera);
    ray.DrawHelper(camera);
    EXPECT_EQ(platform::gx::Log().size(), 0u);
}

// Reaches the same null results with the heap really used up instead of told to refuse, so the
// allocator's own failure is what Clone meets. The helpers and the list's arrays must exist before
// the heap is drained.
TEST(eGeomHelper, CloneIsNullWhenThePlatformHeapIsFull)
{
    eBoxHelper box;
    eTriangleListHelper list;
    ASSERT_TRUE(list.Add(Triangle(1.0f), eColor(0)));

    // Take every block the platform heap can still give, largest first.
    MEMHeapHandle heap = cPlatformHeap(false);
    std::vector<void*> taken;
    // Starts at 64 MiB and halves down to 4 bytes. Each size is taken until the heap answers null,
    // so large blocks go quickly and the small sizes use up the fragments left over.
    for (std::uint32_t size = 1u << 26; size >= 4; size /= 2) {
        while (void* p = MEMAllocFromExpHeapEx(heap, size, 4)) {
            taken.push_back(p);
        }
    }
    EXPECT_EQ(box.Clone(), nullptr);
    EXPECT_EQ(list.Clone(), nullptr);
    for (void* p : taken) {
        MEMFreeToExpHeap(heap, p);
    }
    // With the blocks back a clone works again, so the nulls above came from the lack of room.
    std::unique_ptr<eGeomHelper> copy(box.Clone());
    EXPECT_NE(copy, nullptr);
}
