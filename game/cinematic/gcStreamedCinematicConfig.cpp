/*
 * Loads, copies, names and looks up the settings that streamed cinematics are started with. Both
 * Read methods work inside a versioned block and leave through Skip when the content fails, so a
 * reader can carry on behind it. A group owns its entries in an array that may have empty slots;
 * AddEntry extends it and FindStreamedCinematic searches it by GUID.
 */
#include "game/cinematic/gcStreamedCinematicConfig.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cName.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntityVisit.h"

#include <cstring>

GC_DEFINE_GAME_TYPE(gcStreamedCinematicConfig, 446)
GC_DEFINE_GAME_TYPE(gcStreamedCinematicConfigGroup, 276)

gcStreamedCinematicConfig::~gcStreamedCinematicConfig() = default;

bool gcStreamedCinematicConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion(3)) {
        return false;
    }
    // Everything is read into locals first, so a failure found at any point leaves the members
    // untouched.
    cGUIDT<gcStreamedCinematic> guid;
    cHandle initiator;
    bool fullScreen = false;
    cGUID second;
    bool chain = false;
    const bool ok = guid.Read(block);
    initiator.Read(block, pool);
    file.Read(fullScreen);
    const bool secondOk = second.Read(block);
    file.Read(chain);
    // The position test catches a block too short for its fields, where the reads ran on into the
    // data behind it. The initiator's own read result is not part of the decision.
    if (!ok || !secondOk || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_guid = guid;
    m_initiator = initiator;
    m_bFullScreen = fullScreen ? 1 : 0;
    m_secondGuid = second;
    m_bChain = chain ? 1 : 0;
    return block.Finish();
}

void gcStreamedCinematicConfig::VisitReferences(unsigned int flags, cBase*, VisitFunc visit, void* context,
                                                unsigned int mode)
{
    gcVisitReference(m_initiator.Get(), flags, this, visit, context, mode);
}

void gcStreamedCinematicConfig::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcStreamedCinematicConfig*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_guid = other->m_guid;
    m_secondGuid = other->m_secondGuid;
    m_initiator = other->m_initiator;
    m_bFullScreen = other->m_bFullScreen;
    m_bChain = other->m_bChain;
}

void gcStreamedCinematicConfig::GetName(char* name) const
{
    cName found;
    // There is no early exit, so when both slots match, the later one overwrites the name found in
    // the earlier.
    for (const gcStreamedCinematic* streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        if (streamed != nullptr && streamed->GetGUID() == m_guid) {
            found = streamed->GetName();
        }
    }
    if (found.IsEmpty()) {
        cObject::GetNameFromGUID(m_guid, gcStreamedCinematic::Type(), false, false, &found);
    }
    // strncpy pads with zeros up to its count, so the buffer must have the full cName::kSize
    // characters even for a short name. It adds no terminator to a name that fills the count,
    // hence the next line.
    std::strncpy(name, found.Get(), cName::kSize - 1);
    name[cName::kSize - 1] = '\0';
}

gcStreamedCinematicConfigGroup::~gcStreamedCinematicConfigGroup() = default;

bool gcStreamedCinematicConfigGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // The order follows the stream, and a failed name stops the entries from being read. Unlike an
    // entry's Read, this fills the group directly, so a later failure can leave a new name behind.
    if (!cNamed::Read(file, pool) || !ReadEntries(block) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcStreamedCinematicConfigGroup::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcStreamedCinematicConfigGroup*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cNamed::operator=(*other);
    m_entries = other->m_entries;
}

gcStreamedCinematicConfig* gcStreamedCinematicConfigGroup::AddEntry(const cGUID& guid, bool fullScreen, bool chain,
                                                                    const cHandle& initiator)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcStreamedCinematicConfig* entry =
        pool != nullptr ? new (pool) gcStreamedCinematicConfig(this) : new gcStreamedCinematicConfig(this);
    if (entry == nullptr) {
        return nullptr;
    }
    // The old size is the new entry's index: with 3 entries the array grows to 4 and slot 3 is
    // filled. If it cannot grow, the entry is deleted, as no slot holds it yet.
    const int n = m_entries.GetSize();
    if (!m_entries.SetSize(n + 1)) {
        delete entry;
        return nullptr;
    }
    // The second GUID keeps its default. Duplicates are not checked for; a lookup returns the
    // earlier entry.
    entry->m_guid = cGUIDT<gcStreamedCinematic>(guid);
    entry->m_initiator = initiator;
    entry->m_bFullScreen = fullScreen ? 1 : 0;
    entry->m_bChain = chain ? 1 : 0;
    m_entries[n] = entry;
    return entry;
}

gcStreamedCinematicConfig*
gcStreamedCinematicConfigGroup::FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const
{
    const int n = m_entries.GetSize();
    for (int i = 0; i < n; ++i) {
        gcStreamedCinematicConfig* entry = m_entries[i];
        // Slots of refused entries are null and must be passed over.
        if (entry != nullptr && entry->m_guid == guid) {
            return entry;
        }
    }
    return nullptr;
}
