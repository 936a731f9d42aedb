#pragma once
// The limits of one look-at point of a model's mesh: how far it may turn in heading and pitch and how smoothly.
// A model template keeps one per look-at record of its mesh and names it after the record.

#include "core/objects/cBase.h"
#include "core/objects/cName.h"

class eDynamicModelLookAtTemplate : public cBase
{
    SNOW_TYPE(eDynamicModelLookAtTemplate)
public:
    // Clamped heading, every range and the smoothing 0, unnamed.
    explicit eDynamicModelLookAtTemplate(cBase* owner);

    // cBase: block version 2 exactly: the clamp byte, then the heading range, the pitch range and the smoothing.
    // Any other version is skipped and fails, leaving the template as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field, the name included.
    void AssignCopy(const cBase* source) override;

    // Fields after cBase's, in order.
    // Clamp the heading to its range instead of wrapping it into -180..180 degrees.
    bool m_bClampHeading;
    // Degrees.
    float m_fMinHeading;
    float m_fMaxHeading;
    float m_fMinPitch;
    float m_fMaxPitch;
    // Weight of the previous angle when blending toward the target (0 snaps).
    float m_fSmoothing;
    // Not in the data: the model template copies the name of the mesh's look-at record.
    cName m_name;
};
