/*
 * Builds a box-shaped fluid from a template's sizes, buoyancy and drag. The template reads and
 * copies those settings; the instance turns them into an owned eFluidVolume whose region is a
 * six-plane BSP hull. Reset does this work, so the volume exists only after a Reset with a
 * template, and changed settings reach it at the next one. Update keeps just the world frame
 * current, because the hull is stored in the geometry's own frame. Cull and Draw do nothing.
 */
#include "engine/world/scene/eDynamicFluid.h"

#include "core/files/cReadBlock.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eFluidVolume.h"

#include <cmath>

SNOW_DEFINE_TYPE(eDynamicFluidTemplate, eDynamicGeomTemplate, 600)
SNOW_DEFINE_TYPE(eDynamicFluid, eDynamicGeom, 601)

namespace {

constexpr int kBoxPlanes = 6;

template <class T> T* NewIn(cMemPool* pool, cBase* owner)
{
    return pool != nullptr ? new (pool) T(owner) : new T(owner);
}

} // namespace

eDynamicFluidTemplate::eDynamicFluidTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_fSizeX(4.0f), m_fSizeY(4.0f), m_fSizeZ(3.0f), m_fBuoyancy(1.0f), m_fDrag(0.0f)
{
    // Inherited from the base template, so it has to be set in the body rather than in the
    // initialiser list.
    m_fFadeDistance = 50.0f;
}

bool eDynamicFluidTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eDynamicGeomTemplate>(this, pool, 1)) {
        return false;
    }
    // Read into locals first, so a short block leaves the five settings as they were; the base
    // part has been read by then.
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float sizeZ = 0.0f;
    float buoyancy = 0.0f;
    float drag = 0.0f;
    // A block cut short would take the rest from the records after it.
    if (!block.Read(sizeX) || !block.Read(sizeY) || !block.Read(sizeZ) || !block.Read(buoyancy) || !block.Read(drag) ||
        block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_fSizeX = sizeX;
    m_fSizeY = sizeY;
    m_fSizeZ = sizeZ;
    m_fBuoyancy = buoyancy;
    m_fDrag = drag;
    return block.Finish();
}

void eDynamicFluidTemplate::AssignCopy(const cBase* source)
{
    const eDynamicFluidTemplate* other = dcast<const eDynamicFluidTemplate*>(source);
    if (other == nullptr) {
        return;
    }
    eDynamicGeomTemplate::operator=(*other);
    m_fSizeX = other->m_fSizeX;
    m_fSizeY = other->m_fSizeY;
    m_fSizeZ = other->m_fSizeZ;
    m_fBuoyancy = other->m_fBuoyancy;
    m_fDrag = other->m_fDrag;
}

const cType* eDynamicFluidTemplate::GetInstanceType() const
{
    return eDynamicFluid::Type();
}

eDynamicFluid::eDynamicFluid(cBase* owner) : eDynamicGeom(owner), m_pFluidVolume(nullptr) {}

eDynamicFluid::~eDynamicFluid()
{
    delete m_pFluidVolume;
}

bool eDynamicFluid::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eDynamicGeom>(this, pool, 1) && block.Finish();
}

void eDynamicFluid::Reset(cMemPool* pool, bool)
{
    m_nCullFlags = 1;
    const eDynamicFluidTemplate* geomTemplate = dcast<const eDynamicFluidTemplate*>(m_pTemplate);
    if (geomTemplate == nullptr) {
        // The negative radius stands for no extent; a volume left from an earlier template goes
        // too.
        m_fRadius = -1.0f;
        delete m_pFluidVolume;
        m_pFluidVolume = nullptr;
        return;
    }
    if (m_pFluidVolume == nullptr) {
        m_pFluidVolume = NewIn<eFluidVolume>(pool, this);
        if (m_pFluidVolume == nullptr) {
            m_fRadius = -1.0f;
            return;
        }
    }
    const float hx = 0.5f * geomTemplate->m_fSizeX;
    const float hy = 0.5f * geomTemplate->m_fSizeY;
    const float hz = 0.5f * geomTemplate->m_fSizeZ;
    // Half the box diagonal: the default 4 x 4 x 3 box gives sqrt(4 + 4 + 2.25), about 3.2.
    m_fRadius = std::sqrt(hx * hx + hy * hy + hz * hz);
    m_pFluidVolume->m_fDensityScale = geomTemplate->m_fBuoyancy;
    m_pFluidVolume->m_fExtraDrag = geomTemplate->m_fDrag;

    eBspTree* hull = dcast<eBspTree*>(m_pFluidVolume->m_pRegion);
    if (m_pFluidVolume->m_pRegion == nullptr) {
        hull = NewIn<eBspTree>(pool, this);
        if (hull == nullptr) {
            return;
        }
        // Both arrays must be sized before the volume takes the hull; a failure here leaves the
        // region null, so the next Reset tries again.
        if (!hull->m_nodes.SetSize(kBoxPlanes, eBspNode()) || !hull->m_planes.SetSize(kBoxPlanes, mPlane())) {
            delete hull;
            return;
        }
        m_pFluidVolume->m_pRegion = hull;
    }
    // A region of another class or with other array sizes is left untouched, since the writes
    // below index exactly six entries.
    if (hull == nullptr || hull->m_nodes.GetSize() != kBoxPlanes || hull->m_planes.GetSize() != kBoxPlanes) {
        return;
    }
    // A chain through the six faces: in front of any one is outside, behind all six is the fluid.
    for (int k = 0; k < kBoxPlanes; ++k) {
        // Node k tests plane k and passes points behind it to node k + 1. In the default box a
        // point at z = 2 is in front of plane 0 (hz is 1.5) and ends there as outside; the centre
        // passes all six and reaches the back leaf.
        eBspNode& node = hull->m_nodes[k];
        node.plane = static_cast<unsigned char>(k);
        node.back = k == kBoxPlanes - 1 ? eBspTree::kBackLeaf : static_cast<unsigned char>(k + 1);
        node.front = eBspTree::kFrontLeaf;
    }
    hull->m_planes[0].Set(0.0f, 0.0f, 1.0f, hz);
    hull->m_planes[1].Set(0.0f, 0.0f, -1.0f, hz);
    hull->m_planes[2].Set(1.0f, 0.0f, 0.0f, hx);
    hull->m_planes[3].Set(-1.0f, 0.0f, 0.0f, hx);
    hull->m_planes[4].Set(0.0f, 1.0f, 0.0f, hy);
    hull->m_planes[5].Set(0.0f, -1.0f, 0.0f, hy);
}

void eDynamicFluid::AssignCopy(const cBase* source)
{
    if (const eDynamicFluid* other = dcast<const eDynamicFluid*>(source)) {
        eDynamicGeom::operator=(*other);
    }
}

void eDynamicFluid::Update(cTimeValue)
{
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
}

void eDynamicFluid::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                         const cHandleT<eMaterial>*, float) const
{
}

void eDynamicFluid::Draw(const eDrawInfo&) const {}

const eBspTree* eDynamicFluid::GetFluidHull() const
{
    return m_pFluidVolume != nullptr ? dcast<const eBspTree*>(m_pFluidVolume->m_pRegion) : nullptr;
}
