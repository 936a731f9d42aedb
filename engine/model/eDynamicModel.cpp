#include "engine/model/eDynamicModel.h"

SNOW_DEFINE_TYPE(eDynamicModel, eDynamicGeom, 45)

void eDynamicModel::AssignCopy(const cBase* source)
{
    if (const eDynamicModel* other = dcast<const eDynamicModel*>(source)) {
        eDynamicGeom::operator=(*other);
    }
}

void eDynamicModel::Update(cTimeValue) {}

void eDynamicModel::Cull(unsigned int, const eCamera&, const mFrustum&, eCameraBins*, unsigned int, int,
                         const cHandleT<eMaterial>*, float) const
{
}

void eDynamicModel::Draw(const eDrawInfo&) const {}
