#pragma once
// Small registered classes for the type, object and data-file tests. They use the ids 744 to 749,
// which no engine class takes (the highest the program registers is 743).

#include "core/objects/cBase.h"

// Creatable; its block (version 1) holds one word.
class tBase : public cBase
{
    SNOW_TYPE(tBase)
public:
    explicit tBase(cBase* owner) : cBase(owner)
    {
        ++s_live;
        ++s_constructed;
    }
    ~tBase() override { --s_live; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    unsigned int m_value = 0;
    static int s_live;
    static int s_constructed;
};

// Creatable, derived from tBase; block version 1 or 2: the base block, a word, and from version 2 a
// second word.
class tDerived : public tBase
{
    SNOW_TYPE(tDerived)
public:
    explicit tDerived(cBase* owner) : tBase(owner) {}
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;

    unsigned int m_extra = 0;
    unsigned int m_extra2 = 0;
};

// Not creatable.
class tAbstract : public cBase
{
    SNOW_TYPE(tAbstract)
public:
    explicit tAbstract(cBase* owner) : cBase(owner) {}
};

// Has a creation function that always fails.
class tNullNew : public cBase
{
    SNOW_TYPE(tNullNew)
public:
    explicit tNullNew(cBase* owner) : cBase(owner) {}
    void AssignCopy(const cBase*) override {}
};

// Creatable; block version 1: a word and a polymorphic child it owns.
class tNode : public cBase
{
    SNOW_TYPE(tNode)
public:
    explicit tNode(cBase* owner) : cBase(owner) {}
    ~tNode() override { delete m_pChild; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}

    unsigned int m_value = 0;
    tBase* m_pChild = nullptr;
};

// A resource-like class with a directory, an extension and the external flag.
class tMeshLike : public cBase
{
    SNOW_TYPE(tMeshLike)
public:
    explicit tMeshLike(cBase* owner) : cBase(owner) {}
    void AssignCopy(const cBase*) override {}
};
