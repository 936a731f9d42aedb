#pragma once
// The world's geometry as the kinds find it: by class, wherever the world keeps it.

#include "core/objects/cBase.h"
#include "engine/world/geometry/eGeom.h"

#include <vector>

class SnowvaleContent;

// Every geometry in the world: in its geometry bins, among its unplaced geometry, in its rooms, and the geometry of
// the static instances placed in it (which still hold what the world files nowhere, such as geometry without extent);
// each once, in that order.
std::vector<eGeom*> SnowvaleFindWorldGeoms(const SnowvaleContent& content);

// The world's geometry of class T, in the order above.
template <class T> std::vector<T*> SnowvaleFindGeoms(const SnowvaleContent& content)
{
    std::vector<T*> found;
    for (eGeom* geom : SnowvaleFindWorldGeoms(content)) {
        if (T* typed = dcast<T*>(geom)) {
            found.push_back(typed);
        }
    }
    return found;
}
