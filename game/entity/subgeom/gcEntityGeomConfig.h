#pragma once
// A sub-geometry configuration of an entity template: what the entity attaches to a node of its
// model, when, and which controller drives it.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "core/system/cTimeValue.h"
#include "engine/world/geometry/eGeomTemplate.h"

class gcEntityGeomConfig : public cBase
{
    SNOW_TYPE(gcEntityGeomConfig)
public:
    explicit gcEntityGeomConfig(cBase* owner) : cBase(owner) {}

    // cBase: one block of version 2; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the geometry template.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    // The class of the controller made for this configuration; none in the base.
    virtual const cType* GetControllerType() const { return nullptr; }
    // The read of a kind that adds no fields: one block of version 1 around the base's own block.
    bool ReadInVersion1Block(cFile& file, cMemPool* pool);

    cHandleT<eGeomTemplate> m_geomTemplate;
    cName m_nodeName;
    cTimeValue m_startTime;
    float m_offset[3] = {0.0f, 0.0f, 0.0f};
    float m_fHeading = 0.0f;
    float m_fPitch = 0.0f;
    float m_fRoll = 0.0f;
    bool m_bHasController = false;
};
