/*
 * Reads one look-at point's limits from a versioned block and copies them between templates. Both
 * methods leave the template alone unless their input is acceptable: Read gathers everything in
 * locals first, and AssignCopy checks the source's type.
 */
#include "engine/model/eDynamicModelLookAtTemplate.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(eDynamicModelLookAtTemplate, cBase, 72)

eDynamicModelLookAtTemplate::eDynamicModelLookAtTemplate(cBase* owner)
    : cBase(owner), m_bClampHeading(true), m_fMinHeading(0.0f), m_fMaxHeading(0.0f), m_fMinPitch(0.0f),
      m_fMaxPitch(0.0f), m_fSmoothing(0.0f)
{
}

bool eDynamicModelLookAtTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    bool clamp = false;
    float values[5] = {};
    bool ok = block.GetVersion() == 2 && block.Read(clamp);
    for (float& value : values) {
        ok = ok && block.Read(value);
    }
    // Even when each read succeeded, a position past the block's end means some values came from
    // data beyond it, so they are dropped too.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_bClampHeading = clamp;
    m_fMinHeading = values[0];
    m_fMaxHeading = values[1];
    m_fMinPitch = values[2];
    m_fMaxPitch = values[3];
    m_fSmoothing = values[4];
    return true;
}

void eDynamicModelLookAtTemplate::AssignCopy(const cBase* source)
{
    const eDynamicModelLookAtTemplate* other = dcast<const eDynamicModelLookAtTemplate*>(source);
    if (other == nullptr) {
        return;
    }
    m_bClampHeading = other->m_bClampHeading;
    m_fMinHeading = other->m_fMinHeading;
    m_fMaxHeading = other->m_fMaxHeading;
    m_fMinPitch = other->m_fMinPitch;
    m_fMaxPitch = other->m_fMaxPitch;
    m_fSmoothing = other->m_fSmoothing;
    m_name = other->m_name;
}
