#pragma once
// The draw list that culling fills for one pass. Only what culling reads and sets is here so far: the
// geometry cull flags, the forced layer and the current bin; the records, their sort and their drawing
// come with the draw bins' work.

class eWorld;

class eCameraBins
{
public:
    // An empty list taking records whose cull flags share a bit with geomCullFlags.
    eCameraBins(unsigned short geomCullFlags, const eWorld* world);

    // The passes the list takes; geometry tests it before culling into the list.
    unsigned short GetGeomCullFlags() const { return m_nGeomCullFlags; }

    const eWorld* m_pWorld;
    unsigned short m_nGeomCullFlags;
    // While set, every record added gets m_nForcedLayer instead of its material's layer.
    bool m_bForceLayer;
    int m_nForcedLayer;
    // The bin new records go to (the map uses the viewport index).
    unsigned char m_nCurrentBin;
};
