/*
 * Builds the resource groups of a loading screen, reads them with the handle of its dialog, and
 * takes them down again. The constructor claims up to three pools, found from the pool that holds
 * the object; the destructor looks them up the same way and gives up only those it still owns.
 * Read fills the groups before the dialog's handle, so a dialog held in them exists by the time it
 * is resolved.
 */
#include "game/core/gcLoadingScreen.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/render/video/eGraphicsData.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcLoadingScreen, 399)

const unsigned short gcLoadingScreen::s_groupTypeIds[gcLoadingScreen::kNumGroups] = {
    11, 17, 62, 139, 117, 136, 39, 65, 47, 407, 40, 15, 58, 60, 70, 124, 172, 183, 31, 143,
};

gcLoadingScreen* gcLoadingScreen::s_pLoadingScreen = nullptr;

gcLoadingScreen::gcLoadingScreen(cBase* owner) : cFactory(owner), m_dialog(), m_groups()
{
    s_pLoadingScreen = this;
    cMemPool* pools[3];
    GetPools(pools);
    for (cMemPool* owned : pools) {
        if (owned != nullptr) {
            owned->SetOwner(this);
        }
    }
    cMemPool* pool = pools[0];
    for (int i = 0; i < kNumGroups; ++i) {
        // Each group through its class's creation function, which marks it as keeping its objects
        // or not from its managed type. A group class that is not registered leaves its slot empty.
        const unsigned int id = s_groupTypeIds[i];
        // An id with a row in the game's table is registered on demand; any other is only looked
        // up, so its class must have registered earlier to get a group.
        const cType* type = gcGameTypes::GetRow(id) != nullptr ? gcGameTypes::Register(id) : cType::FromId(id);
        if (type == nullptr || type->GetNewFunc() == nullptr || !type->IsDerivedFrom(cGroup::Type())) {
            continue;
        }
        m_groups[i] = static_cast<cGroup*>(type->GetNewFunc()(pool, this));
    }
}

gcLoadingScreen::~gcLoadingScreen()
{
    DeleteGroups();
    // A loading screen made later has taken the pointer over and keeps it.
    if (s_pLoadingScreen == this) {
        s_pLoadingScreen = nullptr;
    }
    // References read into the pools later must not resolve through a loading screen that is gone.
    cMemPool* pools[3];
    GetPools(pools);
    for (cMemPool* owned : pools) {
        if (owned != nullptr && owned->GetOwner() == this) {
            owned->SetOwner(nullptr);
        }
    }
}

void gcLoadingScreen::GetPools(cMemPool* (&pools)[3]) const
{
    pools[0] = GetPool();
    pools[1] = nullptr;
    pools[2] = nullptr;
    // Without a holding pool there is nowhere to look the companions up, and all three entries
    // stay null.
    if (pools[0] != nullptr) {
        void* value = nullptr;
        if (pools[0]->GetValue(eGraphicsData::kPoolKey, &value)) {
            pools[1] = static_cast<cMemPool*>(value);
        }
        if (pools[0]->GetValue(eSoundData::kAudioPoolKey, &value)) {
            pools[2] = static_cast<cMemPool*>(value);
        }
    }
}

bool gcLoadingScreen::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    // The version is tested first, so a block of another version is skipped before the factory
    // part reads from it.
    if ((version != 1 && version != 2) || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // A version-1 loading screen has no resources of its own: its dialog's come from the game.
    if (version >= 2 && !ReadGroups(block, pool)) {
        block.Skip();
        return false;
    }
    m_dialog.Read(block, pool);
    return block.Finish();
}

void gcLoadingScreen::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    cObject* dialog = m_dialog.Get();
    if (dialog == nullptr) {
        return;
    }
    // Reporting the dialog without entering it again keeps references that lead back to it from
    // sending the pass round in a loop.
    if (dialog->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(this, dialog, context);
        }
        return;
    }
    dialog->VisitReferences(flags, this, visit, context, mode);
}

void gcLoadingScreen::AssignCopy(const cBase*) {}

cGroup** gcLoadingScreen::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}
