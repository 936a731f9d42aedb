/*
 * Sets up the debug shapes with their default values and makes heap copies of them. Helpers that
 * own no memory clone through CloneOf, by plain assignment; eTriangleListHelper owns two arrays
 * and copies them entry by entry. Those arrays run side by side, triangle i with colour i, and
 * share the growth rule in CapacityFor. Running out of heap is reported as null or false.
 */
#include "engine/render/debug/eGeomHelper.h"

#include "core/memory/cMemPool.h"

#include <cfloat>
#include <new>

// The direction (2, 3, 4) divided by its length, the square root of 29, so it has length 1.
mVec3 eGeomHelper::s_lightDir(0.37139f, 0.557086f, 0.742781f);

namespace {

// A helper of class T on the platform heap with its defaults, then every parameter of the source; null when
// the heap has no room.
template <class T> eGeomHelper* CloneOf(const T& source)
{
    // The assignment below copies members one by one, so pointers such as m_pTree, m_pNavMesh or
    // m_pPath end up shared: what they point to must outlive the clone too. A helper that owns
    // memory cannot use this template.
    T* copy = new T();
    if (copy == nullptr) {
        return nullptr;
    }
    *copy = source;
    return copy;
}

mVec3 Zero()
{
    // The constructor takes only x, y and z, so w is given its value separately.
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

} // namespace

// ---- eGeomHelper ------------------------------------------------------------------------------------

eGeomHelper::eGeomHelper() : m_nFlags(0), m_frame(mOCS::Identity()), m_color(0xFFFFFFFFu) {}

eGeomHelper::~eGeomHelper() = default;

void eGeomHelper::DrawImmediate(const eCamera&) {}

void eGeomHelper::CopyBase(const eGeomHelper& source)
{
    // For helpers whose assignment is deleted, such as eTriangleListHelper, which copies its own
    // members itself.
    m_nFlags = source.m_nFlags;
    m_frame = source.m_frame;
    m_color = source.m_color;
}

// ---- Value helpers ----------------------------------------------------------------------------------

eBoxHelper::eBoxHelper()
{
    m_box.min = Zero();
    m_box.max = Zero();
    // The corners start inverted, so the first point merged by minimum and maximum replaces both:
    // (1, 2, 3) makes min and max (1, 2, 3). Zero comes first because Set is given no w.
    m_box.min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    m_box.max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

eGeomHelper* eBoxHelper::Clone() const
{
    return CloneOf(*this);
}

eGeomHelper* eOCSHelper::Clone() const
{
    return CloneOf(*this);
}

// The base is built first, so the tip takes its default colour. It is a copy: changing m_color
// later does not change the tip.
eRayHelper::eRayHelper() : m_origin(Zero()), m_direction(Zero()), m_tipColor(m_color)
{
    m_direction.y = 1.0f;
}

eGeomHelper* eRayHelper::Clone() const
{
    return CloneOf(*this);
}

eLineHelper::eLineHelper() : m_start(Zero()), m_end(Zero()) {}

eGeomHelper* eLineHelper::Clone() const
{
    return CloneOf(*this);
}

eGeomHelper* eBspTreeHelper::Clone() const
{
    return CloneOf(*this);
}

eCapsuleHelper::eCapsuleHelper() : m_a(Zero()), m_b(Zero()) {}

eGeomHelper* eCapsuleHelper::Clone() const
{
    return CloneOf(*this);
}

eCylinderHelper::eCylinderHelper() : m_a(Zero()), m_b(Zero()) {}

eGeomHelper* eCylinderHelper::Clone() const
{
    return CloneOf(*this);
}

eGeomHelper* eCircleHelper::Clone() const
{
    return CloneOf(*this);
}

eFrustumHelper::eFrustumHelper()
{
    m_frustum.SetFOV(90.0f, 90.0f, 5.0f, 100.0f);
}

eGeomHelper* eFrustumHelper::Clone() const
{
    return CloneOf(*this);
}

eGridHelper::eGridHelper() : m_majorColor(0), m_axisColor(0) {}

eGeomHelper* eGridHelper::Clone() const
{
    return CloneOf(*this);
}

eGeomHelper* eMeshHelper::Clone() const
{
    // The triangle and position arrays are not duplicated; the clone reads the same ones.
    return CloneOf(*this);
}

eNavMeshHelper::eNavMeshHelper()
    : m_colors{eColor(0x1A00CC00u), eColor(0x1000AA00u), eColor(0x20FFFFFFu), eColor(0x2000FF00u),
               eColor(0xF0CCCCCCu), eColor(0xFFFAFA00u), eColor(0xA1FAFA00u), eColor(0x50FAFA00u)}
{
    for (eHelperTableEntry& e : m_polygons) {
        e = eHelperTableEntry{-1, 0};
    }
    for (eHelperTableEntry& e : m_edges) {
        e = eHelperTableEntry{-1, 0};
    }
    for (eHelperTableEntry& e : m_markers) {
        e = eHelperTableEntry{-1, 0};
    }
}

eGeomHelper* eNavMeshHelper::Clone() const
{
    // The three tables are arrays inside the object, 381 + 127 + 381 = 889 entries of 8 bytes, so
    // each clone copies 7112 bytes of them.
    return CloneOf(*this);
}

ePathHelper::ePathHelper()
    : m_colors{eColor(0xFF00FF00u), eColor(0xFF00FFFFu), eColor(0x40FFFFFFu),
               eColor(0xFF00FF00u), eColor(0xFFFF0000u), eColor(0xFFFFFF00u)}
{
    // Fills all 1024 slots, although the highlight count starts at 0, so no slot holds a stray
    // point number.
    for (std::int32_t& h : m_highlights) {
        h = -1;
    }
}

eGeomHelper* ePathHelper::Clone() const
{
    return CloneOf(*this);
}

eSphereHelper::eSphereHelper() : m_center(Zero()), m_scale(Zero())
{
    m_scale.Set(1.0f, 1.0f, 1.0f);
}

eGeomHelper* eSphereHelper::Clone() const
{
    return CloneOf(*this);
}

eTriangleHelper::eTriangleHelper()
{
    m_triangle.c0 = m_triangle.c1 = m_triangle.c2 = Zero();
    m_triangle.plane.normal = Zero();
    m_triangle.flags = 0;
}

eGeomHelper* eTriangleHelper::Clone() const
{
    return CloneOf(*this);
}

// ---- eTriangleListHelper ----------------------------------------------------------------------------

namespace {

template <typename T> void Release(eHelperArray<T>& array)
{
    // Frees the storage without running destructors, so T must be a type that needs none. An array
    // that is already empty passes null here.
    cPlatformFree(array.m_pData, false);
    array.m_pData = nullptr;
    array.m_nCount = 0;
    array.m_nCapacity = 0;
}

// Storage for capacity entries on the platform heap (null for none or when the heap has no room).
template <typename T> T* Allocate(std::int32_t capacity)
{
    if (capacity <= 0) {
        return nullptr;
    }
    return static_cast<T*>(
        cPlatformMalloc(static_cast<unsigned long>(capacity) * sizeof(T), false, static_cast<unsigned>(alignof(T))));
}

// dest becomes a copy of source's entries with the capacity for its count; false when the heap has no room.
template <typename T> bool CopyArray(eHelperArray<T>& dest, const eHelperArray<T>& source)
{
    // The old entries go first, so dest must not be source, and a failure below leaves dest empty.
    Release(dest);
    const std::int32_t count = source.m_nCount;
    const std::int32_t capacity = eTriangleListHelper::CapacityFor(count);
    T* data = Allocate<T>(capacity);
    // An empty source has capacity 0 and null data, which counts as success.
    if (capacity > 0 && data == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        new (data + i) T(source.m_pData[i]);
    }
    dest.m_pData = data;
    dest.m_nCount = count;
    dest.m_nCapacity = capacity;
    return true;
}

// Makes room for one more entry; false when the heap has no room.
template <typename T> bool Reserve(eHelperArray<T>& array)
{
    if (array.m_nCount < array.m_nCapacity) {
        return true;
    }
    // Asking for one entry more than is held makes a full array grow 0, 6, 12, 24, 42.
    const std::int32_t capacity = eTriangleListHelper::CapacityFor(array.m_nCount + 1);
    T* data = Allocate<T>(capacity);
    if (data == nullptr) {
        return false;
    }
    for (std::int32_t i = 0; i < array.m_nCount; ++i) {
        new (data + i) T(array.m_pData[i]);
    }
    // The old storage goes only after the new one holds every entry; a failed allocation above
    // leaves the array as it was.
    cPlatformFree(array.m_pData, false);
    array.m_pData = data;
    array.m_nCapacity = capacity;
    return true;
}

} // namespace

eTriangleListHelper::~eTriangleListHelper()
{
    Release(m_triangles);
    Release(m_colors);
}

std::int32_t eTriangleListHelper::CapacityFor(std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    // The division comes first and rounds up to groups of four, each given six places: 4 entries
    // give 6, 5 give 8 / 4 * 6 = 12. The result is never below count.
    return (count + 3) / 4 * 6;
}

eGeomHelper* eTriangleListHelper::Clone() const
{
    eTriangleListHelper* copy = new eTriangleListHelper();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->CopyBase(*this);
    if (!CopyArray(copy->m_triangles, m_triangles) || !CopyArray(copy->m_colors, m_colors)) {
        // The destructor releases whatever was copied; an array that failed or was not reached is
        // still empty.
        delete copy;
        return nullptr;
    }
    return copy;
}

bool eTriangleListHelper::Add(const mTriangle& triangle, eColor color)
{
    // Both arrays get room before either is written, so their counts stay equal. If only the
    // second fails, the first may have gained capacity but no entry.
    if (!Reserve(m_triangles) || !Reserve(m_colors)) {
        return false;
    }
    // The slot past the last entry is raw storage, so the entry is constructed there rather than
    // assigned.
    new (m_triangles.m_pData + m_triangles.m_nCount) mTriangle(triangle);
    ++m_triangles.m_nCount;
    new (m_colors.m_pData + m_colors.m_nCount) eColor(color);
    ++m_colors.m_nCount;
    return true;
}
