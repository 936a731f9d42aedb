#pragma once
// Configuration entries of streamed cinematics, held by the map and by every region in groups.

#include "core/containers/cBaseArray.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"

class gcStreamedCinematic;

// How one streamed cinematic is started: who initiates it, full-screen or not, preloadable or not.
class gcStreamedCinematicConfig : public cBase
{
    SNOW_TYPE(gcStreamedCinematicConfig)
public:
    explicit gcStreamedCinematicConfig(cBase* owner) : cBase(owner) {}
    ~gcStreamedCinematicConfig() override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    cGUIDT<gcStreamedCinematic> m_guid;
    cHandle m_initiator;
    unsigned char m_bFullScreen = 0;
    unsigned char m_bPreload = 0;
};

// A named list of configuration entries.
class gcStreamedCinematicConfigGroup : public cNamed
{
    SNOW_TYPE(gcStreamedCinematicConfigGroup)
public:
    explicit gcStreamedCinematicConfigGroup(cBase* owner) : cNamed(owner), m_entries(this) {}
    ~gcStreamedCinematicConfigGroup() override;
    // cBase: the name and deep copies of the entries.
    void AssignCopy(const cBase* source) override;

    // Appends a new entry made in the group's pool; null when it cannot be had.
    gcStreamedCinematicConfig* AddEntry(const cGUID& guid, bool fullScreen, bool preload,
                                        const cHandle& initiator = cHandle());
    // The group's entry for guid, or null.
    gcStreamedCinematicConfig* FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const;
    int GetNumEntries() const { return m_entries.GetSize(); }
    // Reads the entries as an owned-object array (what older region files hold in place of groups).
    bool ReadEntries(cReadBlock& block) { return m_entries.Read(block); }

private:
    cBaseArrayT<gcStreamedCinematicConfig*> m_entries;
};
