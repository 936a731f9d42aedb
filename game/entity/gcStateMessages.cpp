/*
 * Looks up one entry of the system-message enumeration, choosing between two copies by load state.
 * During a game load it searches the loading pool's factory by GUID; otherwise it follows the
 * game's own reference. A missing game, owner or enumeration gives an empty handle pair.
 */
#include "game/entity/gcStateMessages.h"

#include "core/objects/cFactory.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/script/definitions/gcEnumeration.h"

cHandlePairT<gcEnumeration, gcEnumerationEntry> gcStateMessages::GetEntry(gcSystemMessage n)
{
    const gcGame* game = gcGame::s_pGame;
    if (game == nullptr) {
        return {};
    }
    const gcEnumeration* messages = nullptr;
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (loader != nullptr && loader->IsGameLoad()) {
        // The game's reference is not read yet: the loading screen's copy answers.
        void* owner = const_cast<gcGame*>(game)->GetLoadingPool().GetOwner();
        if (owner == nullptr) {
            return {};
        }
        // The cast to cFactory is unchecked, so the loading pool's owner must be one.
        cObject* found =
            static_cast<cFactory*>(owner)->FindObject(gcEnumeration::Type(), cGUID(kGuidHigh, kGuidLow), true);
        // An object of another class under that GUID becomes null here and ends as the empty pair.
        messages = dcast<const gcEnumeration*>(static_cast<const cBase*>(found));
    } else {
        messages =
            dcast<const gcEnumeration*>(static_cast<const cBase*>(game->GetReference(gcGame::kRefSystemMessages)));
    }
    return messages != nullptr ? messages->Get(n) : cHandlePairT<gcEnumeration, gcEnumerationEntry>();
}
