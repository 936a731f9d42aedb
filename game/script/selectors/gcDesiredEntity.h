#pragma once
// The entity selector. For now the selection record with its primary kinds, read from its data
// record; relationship steps, relationship entries and relationship objects grow here later (their
// parts of the record are passed over).

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class cReadBlock;
class gcEntity;

// Where an entity comes from, resolved against the running event.
struct gcDesiredEntityHelper
{
    enum gcPrimary : signed char
    {
        kNone = 0,
        kInitiator = 1,
        kHandle = 9,
        kMap = 21,
    };

    // The entity the record names in the running event, or null.
    gcEntity* Get(bool bValidate) const;

    signed char nPrimary = kInitiator;
    signed char nRelationship1 = 0;
    signed char nRelationship2 = 0;
    cHandleT<gcEntity> hEntity;
};

class gcDesiredEntity : public cBase
{
public:
    explicit gcDesiredEntity(cBase* owner) : cBase(owner) {}
    gcDesiredEntity(const gcDesiredEntity&) = delete;
    // Copies the record.
    gcDesiredEntity& operator=(const gcDesiredEntity& source);

    // cBase: outer block version 3 exactly (the selector base block, the entity record block
    // version 2 with the three bytes and the handle, the relationship entry); another version is
    // skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // For holders that embed the selector: Read with the enclosing block's file.
    bool Read(cReadBlock& enclosing);
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the entity of hEntity when it resolves.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected entity, or null.
    gcEntity* Get(bool bValidate) const { return m_record.Get(bValidate); }

    gcDesiredEntityHelper m_record;
};
