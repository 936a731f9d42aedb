#include "engine/collision/eHeightmapShape.h"

#include "core/files/cReadBlock.h"
#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eHeightmapShape, eShape, 743)

bool eHeightmapShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    const bool valid = block.IsValid();
    block.Skip();
    return valid;
}

void eHeightmapShape::AssignCopy(const cBase* source)
{
    const eHeightmapShape* other = dcast<const eHeightmapShape*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_fRadius = other->m_fRadius;
    m_heights = other->m_heights;
    m_template = other->m_template;
}

void eHeightmapShape::GetAABB(mBox* box, const mOCS& frame) const
{
    box->min = frame.origin;
    box->max = frame.origin;
}

void eHeightmapShape::GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const
{
    const float d = frame.origin.Dot(axis);
    *min = d;
    *max = d;
}
