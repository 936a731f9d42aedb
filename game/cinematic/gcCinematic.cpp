#include "game/cinematic/gcCinematic.h"

// Registered with the values of its row in the game's type table; not creatable from data yet.
SNOW_DEFINE_ABSTRACT_TYPE(gcCinematic, cObject, 355, "Cinematics", "cin")

gcCinematic::~gcCinematic() = default;

void gcCinematic::AssignCopy(const cBase* source)
{
    const gcCinematic& other = *static_cast<const gcCinematic*>(source);
    cObject::operator=(other);
    for (int i = 0; i < 3; ++i) {
        m_flags[i] = other.m_flags[i];
    }
}
