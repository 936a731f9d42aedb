#pragma once
// The entity archetype: everything entities of one kind share, read from its own data file. At
// reset an entity takes from it its geometry, controllers, sound slots, variables and timers,
// relationship defaults and replication behaviour, and consults it at run time for its categories
// and relationship sets. It also creates and frees the entities spawned from it at run time.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cName.h"
#include "core/objects/cObject.h"
#include "engine/world/geometry/eGeomTemplate.h"

class gcEntity;
class gcEntityControllerTemplate;
class gcEntityGeomConfig;
class gcEntityRumbleConfig;
class gcEntitySoundConfig;
class gcEnumeration;
class gcEnumerationEntry;
class gcFloatSet;
class gcPartialEntityControllerTemplate;

class gcEntityTemplate : public cObject
{
    SNOW_TYPE(gcEntityTemplate)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    enum eTemplateFlags : unsigned char
    {
        kFlagDynamicGeomFlags = 0x1,  // the model's dynamic-geometry flags 0x40 and 0x80 on
        kFlagNotSaved = 0x2,          // dynamic instances are left out of save captures
        kFlagKeepRelationships = 0x4, // the relationship tables are kept and sized at reset
        kFlagWorldBin = 0x8,          // the model's geometry flag 0x10 on
        kFlagUpdateLast = 0x10,       // updated after every other entity
    };

    explicit gcEntityTemplate(cBase* owner);
    ~gcEntityTemplate() override;

    // cBase: one block of version 16; any other version, or a failing object part or array count,
    // is skipped and fails. Then the template resets itself.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: resets the sets and controller templates, then keeps or discards the relationship tables.
    void Reset(cMemPool* pool, bool) override;
    // cBase: the object part, the geometry template, the owned configurations and sets, then the
    // handles of the timer enumerations, set keys, categories and tables.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, then every field.
    void AssignCopy(const cBase* source) override;

    // ---- Dynamic instances ----
    // A new active entity of this template in a block of its own in the game's dynamic-instance pool,
    // added to the current map's world. guid all zero generates one; a negative controller takes the
    // template's default primary, a negative client this machine; geom, when it resolves, replaces
    // the template's geometry. Null at the entity limit, without a block, or when the object table
    // is full.
    gcEntity* CreateDynamicInstance(const cGUID& guid, int controller, int client, cHandleT<eGeomTemplate> geom);
    // The first half of CreateDynamicInstance: the entity made in its block, not yet known by its key nor in
    // a world, so that it can still be freed (FreeDynamicInstance) as if it had never been. Null as there.
    gcEntity* BuildDynamicInstance(const cGUID& guid, int controller, int client, cHandleT<eGeomTemplate> geom);
    // The second half: makes a built entity known and adds it to the current map's world. False, with the
    // entity freed, when the object table is full or the key is taken.
    static bool PublishDynamicInstance(gcEntity* entity);
    // Destroys a dynamic entity and releases the memory block it lives in.
    static void FreeDynamicInstance(gcEntity* entity);
    // The block size comes from the data; nothing to work out.
    void CalcInstanceSize() {}

    // The index of the set keyed by enumeration (the first one), or -1.
    int FindRelationshipSetIndex(cHandleT<gcEnumeration> enumeration) const;
    // The set index of entry's enumeration, and the entry's index (the low 16 bits of its sub-handle)
    // when the set exists and the entry is valid in its enumeration, else -1. The bool is not used.
    void FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const;
    // The related object at (set, index) when both lie inside the tables and it resolves; else null.
    cObject* GetRelationship(int set, int index) const;
    // Writes at most nMax related objects of the set keyed by enumeration (null where one does not
    // resolve) and returns how many; 0 without such a set.
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const;
    // Whether entry is valid in its enumeration and listed among the categories.
    bool HasCategory(const EntryRef& entry) const;

    unsigned int m_nInstanceBlockSize = 0;
    cHandleT<eGeomTemplate> m_geomTemplate;
    cBaseArrayT<gcEntityGeomConfig*> m_geomConfigs;
    cBaseArrayT<gcEntitySoundConfig*> m_soundConfigs;
    cBaseArrayT<gcEntityRumbleConfig*> m_rumbleConfigs;
    cBaseArrayT<gcEntityControllerTemplate*> m_controllerTemplates;
    cBaseArrayT<gcPartialEntityControllerTemplate*> m_partialControllerTemplates;
    signed char m_nDefaultPrimaryController = 0;
    unsigned char m_nTemplateFlags = 0;
    cBaseArrayT<gcFloatSet*> m_constants;
    cBaseArrayT<gcFloatSet*> m_variables;
    cArray<cHandleT<gcEnumeration>> m_timerEnumerations;
    cArray<cHandleT<gcEnumeration>> m_relationshipSetKeys;
    cArray<EntryRef> m_categories;
    // Per set, one object handle per entry of the key's enumeration.
    cArray<cArray<cHandle>> m_relationshipTables;
    cName m_attachNode;
    cName m_spawnNode;
    int m_nReplicationMode = 0;
    // Read and copied; projectile templates of the old versions take their collision mask from it.
    unsigned int m_nReserved = 1;
};
