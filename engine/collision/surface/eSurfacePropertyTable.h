#pragma once
// The physical properties of surfaces in contact: a table of named surface properties and, for every
// unordered pair of them (a property with itself included), one record of restitution, friction, rolling
// friction and minimum contact radius. Row i holds the pairs of property i with properties i to N - 1.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cNamed.h"
#include "core/objects/cObject.h"

class eSurface;

// What two surfaces in contact do to each other.
struct eSurfacePropertyPair
{
    // Share of the approach speed returned as separation speed.
    float m_fRestitution = 0.3f;
    float m_fFriction = 0.5f;
    float m_fRollingFriction = 0.1f;
    // Lower bound of the contact-patch radius of the friction rows.
    float m_fMinContactRadius = 0.01f;
};

// A named property that surfaces point at by index.
class eSurfaceProperty : public cNamed
{
    SNOW_TYPE(eSurfaceProperty)
public:
    explicit eSurfaceProperty(cBase* owner) : cNamed(owner) {}

    // cBase: block version 1: the name part, then the value. Another version, or a block that ends early,
    // leaves the file at the block's end and the property as it was; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: name and value.
    void AssignCopy(const cBase* source) override;

    unsigned int m_nValue = 0;
};

// A resource ("SurfaceProperties", "spt") holding the properties and their pair records.
class eSurfacePropertyTable : public cObject
{
    SNOW_TYPE(eSurfacePropertyTable)
public:
    explicit eSurfacePropertyTable(cBase* owner) : cObject(owner), m_properties(this) {}
    // Frees the rows and the properties.
    ~eSurfacePropertyTable() override;

    // cBase: block versions 1 and 2: the object part, the properties, then the rows of pairs; version 1
    // pairs carry no minimum contact radius and keep the one they have. Rows and pairs that exist keep
    // their records, new ones take the defaults; the table is then fitted to its properties (Reset). A
    // refused version, a count the block cannot hold or a block that ends early leaves the file at the
    // block's end and the rows as they were; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: fits the rows to the properties when their number differs: one row per property, row i of
    // N - i pairs, records that exist kept, new ones at the defaults.
    void Reset(cMemPool* pool, bool) override;
    // cBase: the object part, copies of the properties and of every row.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then every property.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    int GetPropertyCount() const { return m_properties.GetSize(); }
    // The record of properties a and b (in either order); null when the table holds none for them.
    const eSurfacePropertyPair* GetPair(int a, int b) const;
    // The record of two surfaces in contact: null when either is missing, when either names no table
    // that resolves, when they name different tables, or when the table holds no record for their
    // property indices (each taken in its low 16 bits).
    static const eSurfacePropertyPair* GetPair(const eSurface* a, const eSurface* b);

    // Fields after the object part, in order.
    cBaseArrayT<eSurfaceProperty*> m_properties;
    cArray<cArray<eSurfacePropertyPair>> m_pairs;
};
