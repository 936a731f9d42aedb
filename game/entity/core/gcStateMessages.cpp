/*
 * Finds the enumeration behind the built-in messages, through the loading pool's owner while the
 * game is being read and through the game's own reference otherwise, then pairs it with a message
 * index.
 */
#include "game/entity/core/gcStateMessages.h"

#include "core/objects/cFactory.h"
#include "game/core/gcGame.h"
#include "game/script/definitions/gcEnumeration.h"

const gcEnumeration* gcStateMessages::GetEnumeration()
{
    const gcGame* game = gcGame::s_pGame;
    if (game == nullptr) {
        return nullptr;
    }
    if (gcGame::IsBeingRead()) {
        // The game's reference is not read yet: the loading screen's copy answers.
        void* owner = const_cast<gcGame*>(game)->GetLoadingPool().GetOwner();
        if (owner == nullptr) {
            return nullptr;
        }
        // The lookup yields a plain cObject, so the dcast that follows turns an object of another
        // type into null, as on the normal path.
        cObject* found =
            static_cast<cFactory*>(owner)->FindObject(gcEnumeration::Type(), cGUID(kGuidHigh, kGuidLow), true);
        return dcast<const gcEnumeration*>(static_cast<const cBase*>(found));
    }
    return dcast<const gcEnumeration*>(static_cast<const cBase*>(game->GetReference(gcGame::kRefSystemMessages)));
}

cHandlePairT<gcEnumeration, gcEnumerationEntry> gcStateMessages::GetEntry(gcSystemMessage n)
{
    const gcEnumeration* messages = GetEnumeration();
    return messages != nullptr ? messages->Get(n) : cHandlePairT<gcEnumeration, gcEnumerationEntry>();
}
