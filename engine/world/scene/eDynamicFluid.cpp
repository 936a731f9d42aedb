#include "engine/world/scene/eDynamicFluid.h"

SNOW_DEFINE_TYPE(eDynamicFluid, eDynamicGeom, 601)

eDynamicFluid::eDynamicFluid(cBase* owner) : eDynamicGeom(owner), m_pHull(nullptr) {}

void eDynamicFluid::AssignCopy(const cBase* source)
{
    if (const eDynamicFluid* other = dcast<const eDynamicFluid*>(source)) {
        eDynamicGeom::operator=(*other);
        m_pHull = other->m_pHull;
    }
}

void eDynamicFluid::Update(cTimeValue) {}

void eDynamicFluid::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                         const cHandleT<eMaterial>*, float) const
{
}

void eDynamicFluid::Draw(const eDrawInfo&) const {}
