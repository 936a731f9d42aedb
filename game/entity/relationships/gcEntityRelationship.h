#pragma once
// The relationship slots that script actions hold: which relationship of which entity, or of which
// entity template.

#include "core/objects/cHandle.h"
#include "game/entity/relationships/gcObjectRelationship.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObject.h"

class gcEntity;
class gcEntityTemplate;

// The relationship of the entity a selector record names.
class gcEntityRelationship : public gcObjectRelationship
{
    SNOW_TYPE(gcEntityRelationship)
public:
    explicit gcEntityRelationship(cBase* owner) : gcObjectRelationship(owner) {}

    // cBase: block version 1 exactly: the base block, then a nested block with the selector's three
    // bytes and the entity handle record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part, the selector bytes and the handle.
    void AssignCopy(const cBase* source) override;
    // cBase: the base's visit, then the entity of the handle.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // gcObjectRelationship: the selected entity's override, else its template's entry.
    cBase* Get(bool bValidate, const cType* type) const override;
    // gcObjectRelationship: overrides the selected entity's entry when this machine controls it.
    void Set(cObject* object) const override;

    // Primary 1 (the initiator), no steps, no entity.
    gcDesiredEntityHelper m_record;
};

// The relationship of an entity template; templates are read-only, so Set changes nothing.
class gcEntityTemplateRelationship : public gcObjectRelationship
{
    SNOW_TYPE(gcEntityTemplateRelationship)
public:
    explicit gcEntityTemplateRelationship(cBase* owner) : gcObjectRelationship(owner) {}

    // cBase: block version 1 exactly: the base block, then a nested block with the selector kind
    // (4 bytes) and the template handle record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base part, the selector kind and the handle.
    void AssignCopy(const cBase* source) override;
    // cBase: the base's visit, then the template of the handle.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // gcObjectRelationship: the selected template's entry.
    cBase* Get(bool bValidate, const cType* type) const override;
    // gcObjectRelationship: nothing.
    void Set(cObject* object) const override;

    // The template the slot names, or null.
    gcEntityTemplate* GetEntityTemplate() const;

    gcDesiredObjectHelper::gcPrimary m_nPrimary = gcDesiredObjectHelper::kHandle;
    cHandle m_hTemplate;
};
