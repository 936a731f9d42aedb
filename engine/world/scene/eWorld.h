#pragma once
// The spatial index of one map: rooms, room sets and what is filed in them. Only the queries the
// camera needs exist so far; a world without rooms holds no point.

class eRoom;
class mVec3;

class eWorld
{
public:
    eWorld() = default;
    eWorld(const eWorld&) = delete;
    eWorld& operator=(const eWorld&) = delete;

    // The room that holds p, searched from the hint room first; null when none does.
    eRoom* GetRoomFromPos(const eRoom* hint, const mVec3& p) const;
};
