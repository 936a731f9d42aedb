#pragma once
// Configuration entries of streamed cinematics, held by the map and by every region in named lists.

#include "core/containers/cBaseArray.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"

class gcStreamedCinematic;

// How one streamed cinematic is started: who initiates it, full-screen or not, whether the next
// one may follow it directly.
class gcStreamedCinematicConfig : public cBase
{
    SNOW_TYPE(gcStreamedCinematicConfig)
public:
    explicit gcStreamedCinematicConfig(cBase* owner) : cBase(owner) {}
    ~gcStreamedCinematicConfig() override;

    // cBase: a block of version 3 exactly: the package GUID, the initiator, the full-screen flag,
    // the second GUID and the chain flag. Another version, or a block too short for them, leaves
    // the entry as it was and the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the initiator.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every field.
    void AssignCopy(const cBase* source) override;

    // Writes the name of the package the entry describes into name (cName::kSize characters): the
    // loaded package's (slot 1 before slot 0), else one made from the GUID.
    void GetName(char* name) const;

    cGUIDT<gcStreamedCinematic> m_guid;
    // Read and copied; nothing uses it.
    cGUID m_secondGuid;
    cHandle m_initiator;
    unsigned char m_bFullScreen = 0;
    // Copied into the package when it is built.
    unsigned char m_bChain = 0;
};

// A named list of configuration entries.
class gcStreamedCinematicConfigGroup : public cNamed
{
    SNOW_TYPE(gcStreamedCinematicConfigGroup)
public:
    explicit gcStreamedCinematicConfigGroup(cBase* owner) : cNamed(owner), m_entries(this) {}
    ~gcStreamedCinematicConfigGroup() override;

    // cBase: a block of version 1 exactly: the name, then the entries. Another version leaves the
    // list as it was; that or entries that fail leave the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the name and deep copies of the entries.
    void AssignCopy(const cBase* source) override;

    // Appends a new entry made in the group's pool; null when it cannot be had.
    gcStreamedCinematicConfig* AddEntry(const cGUID& guid, bool fullScreen, bool chain,
                                        const cHandle& initiator = cHandle());
    // The first entry for guid, or null.
    gcStreamedCinematicConfig* FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const;
    int GetNumEntries() const { return m_entries.GetSize(); }
    gcStreamedCinematicConfig* GetEntry(int i) const
    {
        return i >= 0 && i < m_entries.GetSize() ? m_entries[i] : nullptr;
    }
    // Reads the entries as an owned-object array (what older region files hold in place of groups).
    // A refused entry is left out, its slot empty; only a damaged count fails.
    bool ReadEntries(cReadBlock& block) { return m_entries.ReadEach(block, true); }

private:
    cBaseArrayT<gcStreamedCinematicConfig*> m_entries;
};
