/*
 * Loads a group of rooms with the portals among them, and puts the group into the world or takes
 * it out as one unit. Read fills the tree first, because a version 1 block carries no portal list
 * and the portals must then be collected from the tree's rooms. AddToWorld and RemoveFromWorld are
 * a pair, and the order of the steps inside them matters because room look-ups depend on the
 * world's set list.
 */
#include "engine/world/scene/eRoomSet.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eWorld.h"

SNOW_DEFINE_TYPE(eRoomSet, cObject, 546, "RoomSets", "rst", 3)

eRoomSet::eRoomSet(cBase* owner)
    : cObject(owner), m_tree(), m_portals(), m_pPrevWorld(nullptr), m_pNextWorld(nullptr), m_environment()
{
}

eRoomSet::~eRoomSet() = default;

bool eRoomSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    bool ok = m_tree.Read(block);
    if (ok && version == 2) {
        ok = m_portals.Read(block);
    } else if (ok) {
        // No list in the file: the portals of the rooms, each once in the order first met, at most 1,024.
        cHandleT<ePortal> gathered[kMaxGatheredPortals];
        // Rooms holding portals A, B and then B, C give A, B, C with count 3. The size test in
        // both loop headers keeps the write below inside the array.
        int count = 0;
        for (int r = 0; r < m_tree.m_rooms.GetSize() && count < kMaxGatheredPortals; ++r) {
            // A room handle that does not resolve adds no portals and does not fail the read.
            const eRoom* room = m_tree.m_rooms[r].Get();
            if (room == nullptr) {
                continue;
            }
            for (int i = 0; i < room->m_portals.GetSize() && count < kMaxGatheredPortals; ++i) {
                const cHandleT<ePortal>& portal = room->m_portals[i];
                bool seen = false;
                for (int k = 0; k < count && !seen; ++k) {
                    seen = gathered[k] == portal;
                }
                if (!seen) {
                    gathered[count++] = portal;
                }
            }
        }
        // The array takes its final size before the copy; if it cannot, ok turns false and the
        // block is skipped below.
        ok = m_portals.SetSize(count, cHandleT<ePortal>());
        for (int i = 0; ok && i < count; ++i) {
            m_portals[i] = gathered[i];
        }
    }
    if (!ok) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eRoomSet::AssignCopy(const cBase* source)
{
    const eRoomSet* other = dcast<const eRoomSet*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_tree = other->m_tree;
    m_portals = other->m_portals;
    m_environment = other->m_environment;
}

void eRoomSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_tree.m_rooms, flags, this, visit, context, mode);
    eVisitHandles(m_portals, flags, this, visit, context, mode);
}

void eRoomSet::AddToWorld(eWorld* world)
{
    // Placing comes last, so that what is still unplaced can land in the rooms the tree has just
    // added.
    world->AddRoomSet(this);
    m_tree.AddToWorld(world, this);
    world->MoveIntoRooms();
}

void eRoomSet::RemoveFromWorld(eWorld* world)
{
    // Off the list first: a geometry brought up to date while the rooms hand back what they hold must find
    // none of them, whether it has left already or is still to go.
    world->RemoveRoomSet(this);
    m_tree.RemoveFromWorld(world);
}
