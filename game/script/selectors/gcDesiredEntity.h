#pragma once
// The entity selector: names the entity a statement acts on by a vocabulary of its own (the running
// event's parameter and object slots, player slots, the player a frame variable numbers, the map's
// manager entity), then steps to its parent or originator, and finally to the entity it relates to
// under a relationship entry.

#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObject.h"

class cReadBlock;
class gcEntity;
class gcDesiredEntity;

// Where an entity comes from and the steps taken from it, resolved against the running event. Held
// by itself too (entity relationship objects).
struct gcDesiredEntityHelper
{
    // Stored in script data by these numbers; other values, negative ones included, name nothing.
    enum gcPrimary : signed char
    {
        kNone = 0,
        kInitiator = 1,
        kParticipant1 = 2,
        kParticipant2 = 3,
        kParticipant3 = 4,
        kPlayer1 = 5,
        kPlayer2 = 6,
        kPlayer3 = 7,
        kPlayer4 = 8,
        kHandle = 9,
        kIterator = 10,
        kTempObject1 = 11,
        kTempObject2 = 12,
        kPlayerTemp1 = 13,
        kPlayerTemp2 = 14,
        kPlayerTemp3 = 15,
        kTempObject3 = 16,
        kTempObject4 = 17,
        kTempObject5 = 18,
        kPlayerTemp4 = 19,
        kPlayerTemp5 = 20,
        kMap = 21,
        kTempObject6 = 22,
        kTempObject7 = 23,
        kTempObject8 = 24,
        kTempObject9 = 25,
        kTempObject10 = 26,
    };

    // A step from an entity; other values take no step.
    enum gcRelationship : signed char
    {
        kSelf = 0,
        kParent = 1,
        kOriginator = 2,
    };

    explicit gcDesiredEntityHelper(gcPrimary primary = kInitiator, gcRelationship relationship1 = kSelf,
                                   gcRelationship relationship2 = kSelf)
        : nPrimary(primary), nRelationship1(relationship1), nRelationship2(relationship2)
    {
    }

    // The entity the record names in the running event after both steps, or null (always null while
    // no script runs). With bValidate every result passes through Validate.
    gcEntity* Get(bool bValidate) const;
    // The validation hook: returns entity unchanged.
    gcEntity* Validate(gcEntity* entity) const { return entity; }
    // The display text of a primary kind; "?" for values without one.
    static const char* GetPrimaryText(gcPrimary primary);
    // Reads the record's block (version not checked) from the enclosing record: the three bytes and
    // the handle record, read with the pool that holds the record. False when the block was damaged
    // or ran past its end; the file is left at the block's end either way.
    bool Read(cReadBlock& enclosing);
    // The entity of hEntity, when it resolves, as a child of parent.
    void VisitReferences(unsigned int flags, cBase* parent, cBase::VisitFunc visit, void* context,
                         unsigned int mode) const;

    gcPrimary nPrimary;
    gcRelationship nRelationship1;
    gcRelationship nRelationship2;
    // The entity chosen in data (primary 9).
    cHandleT<gcEntity> hEntity;
};

// The layer of the entity selector that holds the record.
template <> class gcDesiredObjectT<gcDesiredEntity, gcDesiredEntityHelper, gcEntity> : public gcDesiredObject
{
public:
    explicit gcDesiredObjectT(cBase* owner, const gcDesiredEntityHelper& record = gcDesiredEntityHelper())
        : gcDesiredObject(owner), m_record(record)
    {
    }
    // The relationship (deep) and the record (the handle word not resolved).
    gcDesiredObjectT& operator=(const gcDesiredObjectT& source);

    // gcDesiredObject: gcDesiredEntity::Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: nothing.
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: the entity's type.
    const cType* GetDesiredType() const override;
    // cBase: itself, the relationship, then the entity of hEntity (whatever the primary).
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    gcDesiredEntityHelper m_record;
};

class gcDesiredEntity : public gcDesiredObjectT<gcDesiredEntity, gcDesiredEntityHelper, gcEntity>
{
    SNOW_TYPE(gcDesiredEntity)
public:
    using Layer = gcDesiredObjectT<gcDesiredEntity, gcDesiredEntityHelper, gcEntity>;

    // No relationship, primary 1 (or primary), no steps, null handle; relationship entry of kind 1
    // with an empty entry and no offset.
    explicit gcDesiredEntity(cBase* owner);
    gcDesiredEntity(cBase* owner, gcDesiredEntityHelper::gcPrimary primary);
    gcDesiredEntity(const gcDesiredEntity&) = delete;
    // Deep: the relationship, the record, the relationship entry and its offset.
    gcDesiredEntity& operator=(const gcDesiredEntity& source);
    ~gcDesiredEntity() override;

    // cBase: outer block version 3 exactly: the base record, the entity record block, the
    // relationship entry's record. Another version, or a base record that fails, is skipped and
    // gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // For holders that embed the selector: Read with the enclosing block's file and the pool that
    // holds the selector.
    bool Read(cReadBlock& enclosing);
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: the layer's visit, then the relationship entry as a child.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected entity: through the relationship when one is held; else the record's entity, or,
    // when the relationship entry names an entry, the entity it relates to under that entry (null
    // when it relates to none, or to an object that is not an entity).
    gcEntity* Get(bool bValidate) const;
    // The selected entity for a writer that changes it: Get(bValidate), but null when this peer
    // does not control the entity (in a network game each entity is changed by its owner alone).
    gcEntity* GetLocallyControlled(bool bValidate) const;
    // gcDesiredObject: nothing with a relationship; else the relationship entry's text in "[...]"
    // when it has one. The primary does not show.
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: queries on the selected entity (Get(true)); false, false and 0 without one.
    bool HasRelationship(const EntryRef& entry, bool bWithEntry) const override;
    bool HasCategory(const EntryRef& entry) const override;
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const override;

    gcDesiredEnumerationEntry m_relationshipEntry;
};
