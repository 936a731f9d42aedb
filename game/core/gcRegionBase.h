#pragma once
// What the map and the regions share: their streamed-cinematic configuration groups, the look-up
// of a streamed cinematic's owner, the room set and the room environment; placed content grows
// here later.

#include "core/containers/cBaseArray.h"
#include "core/objects/cFactory.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"

class eRoomEnvironment;
class eRoomSet;
class gcStreamedCinematic;
class gcStreamedCinematicConfig;
class gcStreamedCinematicConfigGroup;

class gcRegionBase : public cFactory
{
    SNOW_TYPE(gcRegionBase)
public:
    // Builds a streamed cinematic of guid for region (on the loader thread); null when it cannot.
    using StreamedCinematicBuilder = gcStreamedCinematic* (*)(gcRegionBase* region, const cGUID& guid);

    explicit gcRegionBase(cBase* owner);
    // Deletes the configuration groups.
    ~gcRegionBase() override;
    // cBase: nothing; maps and regions are loaded, never copied.
    void AssignCopy(const cBase*) override {}
    // cFactory: none here; maps and regions have their own.
    cGroup** GetGroups(int* count) override;
    // cBase: the factory part, the configuration groups, the room set, the room environment.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The current map when one of its configuration groups holds guid, else the region in slot 0,
    // else the region in slot 1 with such a group; null when none or when there is no map.
    static gcRegionBase* FindStreamedCinematicOwner(const cGUIDT<gcStreamedCinematic>& guid);
    // The first configuration entry for guid among the groups in order (null groups skipped).
    gcStreamedCinematicConfig* FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const;
    // Builds the streamed cinematic of guid; runs on the loader thread. Null when it cannot.
    gcStreamedCinematic* LoadStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid);

    // Appends an empty configuration group made in the region's pool; null when it cannot be had.
    gcStreamedCinematicConfigGroup* AddStreamedCinematicGroup();
    int GetNumStreamedCinematicGroups() const { return m_streamedCinematicGroups.GetSize(); }
    gcStreamedCinematicConfigGroup* GetStreamedCinematicGroup(int i) const;

    cHandleT<eRoomSet> m_roomSet;
    cHandleT<eRoomEnvironment> m_roomEnvironment;

    // What builds streamed cinematics until their data files are read: null builds none.
    static StreamedCinematicBuilder s_pStreamedCinematicBuilder;

private:
    cBaseArrayT<gcStreamedCinematicConfigGroup*> m_streamedCinematicGroups;
};
