#pragma once
// Resource factories: resource objects that own one group per managed type, find objects by type
// and GUID through the factory chain, create, copy and load them, and clean up what nothing uses.

#include "core/objects/cObject.h"

class cGroup;
class cReadBlock;
struct cReferenceResolver;

// Base of the game, maps, regions and every other container of resources. The derived class owns
// the group array (GetGroups) and deletes its groups with DeleteGroups when it goes.
class cFactory : public cObject
{
    SNOW_TYPE(cFactory)
public:
    // The visit bit every factory's clean-up uses.
    static constexpr unsigned int kDefaultVisitMask = 0x2000;

    explicit cFactory(cBase* owner);
    // Copies the object part and the visit mask.
    cFactory& operator=(const cFactory& other);

    // cBase: block version 1 holding the object part; derived factories read their groups after it.
    bool Read(cFile& file, cMemPool* pool) override;
    // cObject: applies the localisation file first, then loads the factory's own file.
    bool Load() override;
    // cBase: visits itself and then its groups.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cNamed: names the pool that holds the factory after it.
    void OnNameChanged() override;
    void AssignCopy(const cBase* source) override = 0;

    // Whether types this factory does not manage are looked up in the parent factory.
    virtual bool AllowParentCreate() const;
    // The group slots (a slot may be null) and their count.
    virtual cGroup** GetGroups(int* count) = 0;
    // The factories this one contains and their count; none here.
    virtual cFactory** GetContainedFactories(int* count);
    // Deletes the unreferenced objects of external types here and in the contained factories
    // (checkOnly spares this factory's own groups); false when the clean notification stopped it.
    virtual bool Clean(bool checkOnly);

    // The first group that manages type or one of its ancestors, then the parent's when parent
    // creation is allowed; null when none.
    cGroup* FindGroup(const cType* type);
    // The object of type with guid in its group, then (when searchParents) up the factory chain.
    cObject* FindObject(const cType* type, const cGUID& guid, bool searchParents);
    // Creates the object in its group and reads it from file (a packed file, or an embedded class)
    // or loads it from its own file; null when no group manages the type or creation fails.
    cObject* LoadObject(const cType* type, const cGUID& guid, unsigned int memorySize, cFile* file, bool embedded);
    // Creates an empty object in its group inside a memory block of memorySize bytes.
    cObject* CreateObject(const cType* type, const cGUID& guid, bool platform, unsigned int memorySize, bool embedded);
    // A copy of source under guid in the group of its class; null when no group manages it.
    cObject* CopyObject(const cObject* source, const cGUID& guid);
    // Reads the group records of the factory's data into the group slots, in slot order.
    bool ReadGroups(cReadBlock& block, cMemPool* pool);
    // Deletes every group with its objects and clears the slots.
    void DeleteGroups();
    // The nearest factory up the owner chain; null when none.
    cFactory* GetParentFactory() const;
    static cFactory* GetParentFactory(const cBase* object);
    // The pool that holds the factory (null on the main heap); objects are made in it.
    cMemPool* GetPool() const;

    // Applies the factory's localisation file for the current language.
    void LoadLocalized();
    // Applies the localisation file at path; a missing file is not an error.
    void LoadLocalized(const char* path);

    // The clean-up steps: clear visit bits here, in every group and contained factory; mark what
    // is reachable; delete the rest.
    void ClearVisitedReferences(unsigned int bits);
    void MarkForClean(unsigned int bits);
    bool DeleteMarkedForClean(unsigned int bits, bool checkOnly);
    bool CleanGroups(unsigned int bits, bool checkOnly);

    unsigned int GetVisitMask() const { return m_visitMask; }
    // The map gives each region it makes the visit bit of its slot.
    void SetVisitMask(unsigned int bits) { m_visitMask = bits; }

    // Resolves references read from data through the factory that owns the pool read into.
    static const cReferenceResolver s_referenceResolver;

protected:
    unsigned int m_visitMask;
};
