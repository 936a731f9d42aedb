#pragma once
// Small resource classes for the name, handle and reference tests, on ids 740 to 742, which no
// engine class takes.

#include "core/objects/cObject.h"

#include <atomic>

// A creatable resource kept in its factory's data; block version 1 holds the cObject block (here the
// name block) and one word.
class tObject : public cObject
{
    SNOW_TYPE(tObject)
public:
    explicit tObject(cBase* owner) : cObject(owner) { ++s_live; }
    ~tObject() override { --s_live; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    unsigned int m_value = 0;
    // Objects are made and deleted on several threads at once in the instance-table tests.
    static std::atomic<int> s_live;
};

// A resource kept in a file of its own (external).
class tExternalObject : public tObject
{
    SNOW_TYPE(tExternalObject)
public:
    explicit tExternalObject(cBase* owner) : tObject(owner) {}
};

// Counts renames, to tell which operations announce them.
class tNamedCounter : public cNamed
{
    SNOW_TYPE(tNamedCounter)
public:
    explicit tNamedCounter(cBase* owner) : cNamed(owner) {}
    void OnNameChanged() override { ++m_changes; }

    int m_changes = 0;
};

// Owns the objects a test adds to the instance table and removes them at the end.
class tObjectScope
{
public:
    tObjectScope() = default;
    ~tObjectScope();
    tObjectScope(const tObjectScope&) = delete;
    tObjectScope& operator=(const tObjectScope&) = delete;

    // A new object with the GUID, added to the instance table when add is set.
    tObject* Make(const cGUID& guid, bool add = true);
    // Deletes one of the scope's objects now.
    void Destroy(tObject* object);

private:
    static constexpr int kMax = cManager::kSlotCount + 8;
    tObject* m_objects[kMax] = {};
    int m_count = 0;
};
