#pragma once
// One room of the world, joined to others by portals. Only what the geometry base calls exists so far.

class eGeom;

class eRoom
{
public:
    eRoom() = default;
    eRoom(const eRoom&) = delete;
    eRoom& operator=(const eRoom&) = delete;

    // Removes the geometry from every room it is filed in and returns its link records; the geometry's
    // room pointer is left to the caller.
    void ClearRoomGeomList(eGeom* geom);
};
