#pragma once
// One piece of a sky's geometry: a template instanced either around the camera or at a fixed place with
// a heading, a pitch and a scale.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "math/mVec3.h"

class eGeomTemplate;

class eSkyGeomTemplate : public cBase
{
    SNOW_TYPE(eSkyGeomTemplate)
public:
    // Scales below this are raised to it when the sky makes the geom.
    static constexpr float kMinScale = 0.00001f;

    explicit eSkyGeomTemplate(cBase* owner);

    // cBase: block version 1: template, placed byte, position, heading, pitch, scale. Another version, or a
    // short block, leaves the file at the block's end and the entry unchanged; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the resolved template, reported when already visited, else visited through.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every field of another sky geom entry.
    void AssignCopy(const cBase* source) override;

    cHandleT<eGeomTemplate> m_template;
    // True: stands at m_position; false: follows the camera.
    bool m_bPlaced = false;
    mVec3 m_position{0.0f, 0.0f, 0.0f};
    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    float m_fScale = 1.0f;
};
