#include "game/cinematic/gcStreamedCinematicConfig.h"

#include "core/memory/cMemPool.h"

// Registered with the values of their rows in the game's type table; not creatable from data yet.
SNOW_DEFINE_ABSTRACT_TYPE(gcStreamedCinematicConfig, cBase, 446)
SNOW_DEFINE_ABSTRACT_TYPE(gcStreamedCinematicConfigGroup, cNamed, 276)

gcStreamedCinematicConfig::~gcStreamedCinematicConfig() = default;

void gcStreamedCinematicConfig::AssignCopy(const cBase* source)
{
    const gcStreamedCinematicConfig& other = *static_cast<const gcStreamedCinematicConfig*>(source);
    m_guid = other.m_guid;
    m_initiator = other.m_initiator;
    m_bFullScreen = other.m_bFullScreen;
    m_bPreload = other.m_bPreload;
}

gcStreamedCinematicConfigGroup::~gcStreamedCinematicConfigGroup() = default;

void gcStreamedCinematicConfigGroup::AssignCopy(const cBase* source)
{
    const gcStreamedCinematicConfigGroup& other = *static_cast<const gcStreamedCinematicConfigGroup*>(source);
    cNamed::operator=(other);
    m_entries = other.m_entries;
}

gcStreamedCinematicConfig* gcStreamedCinematicConfigGroup::AddEntry(const cGUID& guid, bool fullScreen, bool preload,
                                                                    const cHandle& initiator)
{
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcStreamedCinematicConfig* entry =
        pool != nullptr ? new (pool) gcStreamedCinematicConfig(this) : new gcStreamedCinematicConfig(this);
    if (entry == nullptr) {
        return nullptr;
    }
    const int n = m_entries.GetSize();
    if (!m_entries.SetSize(n + 1)) {
        delete entry;
        return nullptr;
    }
    entry->m_guid = cGUIDT<gcStreamedCinematic>(guid);
    entry->m_initiator = initiator;
    entry->m_bFullScreen = fullScreen ? 1 : 0;
    entry->m_bPreload = preload ? 1 : 0;
    m_entries[n] = entry;
    return entry;
}

gcStreamedCinematicConfig*
gcStreamedCinematicConfigGroup::FindStreamedCinematic(const cGUIDT<gcStreamedCinematic>& guid) const
{
    const int n = m_entries.GetSize();
    for (int i = 0; i < n; ++i) {
        gcStreamedCinematicConfig* entry = m_entries[i];
        if (entry != nullptr && entry->m_guid == guid) {
            return entry;
        }
    }
    return nullptr;
}
