#include "engine/collision/eMeshShape.h"

#include "core/files/cReadBlock.h"
#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eMeshShape, eShape, 556)

bool eMeshShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    const bool valid = block.IsValid();
    block.Skip();
    return valid;
}

void eMeshShape::AssignCopy(const cBase*) {}

void eMeshShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min = frame.origin;
    box->max = frame.origin;
}

void eMeshShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const float d = frame.origin.Dot(axis);
    *min = d;
    *max = d;
}
