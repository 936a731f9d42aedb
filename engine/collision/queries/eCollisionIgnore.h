#pragma once
// The geometry a collision query or a mover leaves out: up to ten dynamic geometries, each either whole or with
// one of its colliders named, and optionally with everything attached below it.

class eDynamicGeom;

class eCollisionIgnore
{
public:
    static constexpr int kMaxEntries = 10;

    struct Entry
    {
        const eDynamicGeom* m_pGeom;
        // The one collider to leave out; -1 for the whole geometry.
        int m_nSubObject;
        // The entry also covers every geometry attached below its geometry.
        bool m_bAttached;
    };

    // No entries.
    eCollisionIgnore() : m_nCount(0) {}

    // Appends an entry; false, with the list unchanged, once it holds ten.
    bool Add(const eDynamicGeom* geom, int subObject, bool attached);
    // Forgets every entry.
    void Clear() { m_nCount = 0; }
    int GetCount() const { return m_nCount; }
    const Entry& GetEntry(int i) const { return m_entries[i]; }

    // Whether the geometry is left out whole. The first entry that matches decides; an entry that names one
    // collider answers false and hands that collider's index out through colliderIndex (which starts at -1),
    // unless no out-parameter was given, in which case the geometry counts as left out.
    bool IsGeomIgnored(const eDynamicGeom* geom, int* colliderIndex) const;

private:
    Entry m_entries[kMaxEntries];
    int m_nCount;
};
